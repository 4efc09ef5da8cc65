// dravin's run settings and the helpers every format unit shares.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format.h"

struct OutputEntry {
    int row = 0;
    std::string name;
    bool named = false;
};

struct DravinRun {
    int verbose = 0;
    bool list_mode = false;
    bool identify = false;
    bool fake_globals = false;    // -f
    bool fake_blocks = false;     // -k
    int forced_row = 0;           // -i
    std::vector<OutputEntry> outputs;
    std::vector<std::string> inputs;
    // Every file read: the inputs and the files they lead to (each module's
    // symbolic-debug file); no output is written over one of them.
    std::vector<std::string> files_read;
    bool strip_underscore = false;  // -m
    bool strip_extensions_option = false;  // -e
    std::string processor;          // first -p name
    std::vector<std::string> processor_list;
    std::vector<std::string> sections;  // -n names
};

// The settings of this run.
DravinRun &run();
void run_reset();

// Bytes per program-memory address of the target the -p names give: 2 for
// the 12-, 14- and 16-bit cores ("QEL12", "QEL14", "QEL14E", "QEL16"), whose
// symbols and line numbers count words while the image counts bytes; else 1.
uint32_t program_unit();

// "==> text" on standard error when verbose.
void log_progress_v(const char *format, FmtArgs args);
template <typename... Args>
void log_progress(const char *format, const Args &...args) {
    if constexpr (sizeof...(Args) == 0) {
        log_progress_v(format, FmtArgs{});
    } else {
        const FmtArg arr[] = {FmtArg(args)...};
        log_progress_v(format, FmtArgs(arr, sizeof...(Args)));
    }
}

// The listing line printer: address, up to `width` bytes, and with `printable`
// the same bytes as characters.
void hexlist(FILE *out, uint32_t address, int width, const uint8_t *bytes, size_t count, const char *address_format,
             bool printable);

// The whole text of an input file, read at once; the format units work on it
// within its bounds.
struct InputFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

// Lines of a text input: each call gives the next line without its line feed
// (and a carriage return before it). A line longer than `limit` characters, or
// a last line without a line feed, ends the reading as the end of the text does.
class LineReader {
public:
    LineReader(const InputFile &in, size_t limit) : in_(in), limit_(limit) {}
    bool next(std::string &line);
    unsigned number() const { return number_; }

private:
    const InputFile &in_;
    size_t limit_;
    size_t pos_ = 0;
    unsigned number_ = 0;
    bool done_ = false;
};

// Splits a line at blanks into words.
std::vector<std::string> split_words(const std::string &line);
