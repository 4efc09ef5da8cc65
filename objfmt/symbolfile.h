// The linker's symbol file, every form, written and read in one place.
//
//   short    "%4.4lX %s"              value, name (labels and undefined symbols)
//   long     "<path>"                 the input the following locals come from
//            "name stk %ld"           stack-relative local (flags exactly 1)
//            "name reg %lX"           register local (flags exactly 3)
//            "name"                   source file (flags exactly 5)
//            "name %lX[ %lX| -%lX][ class]"
//                                     value, load - link of its psect (or
//                                     "-" link - load), its class ("ABS" for none)
//            "%segments"              then "name link high class load" per segment
//            "%locals"                then the module locals, after their paths
//   mapped   "SY name space:value", "AS name space:value", "SG name space:link high"
//
// Readers never hold more than kSymfMaxLine characters of a line: a longer
// line is reported (message 3801 with the file and line number) and skipped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

constexpr const char *kSymfSegments = "%segments";
constexpr const char *kSymfLocals = "%locals";
constexpr size_t kSymfMaxLine = 8192;

// ---- Writing --------------------------------------------------------------------

std::string symf_short_line(uint32_t value, std::string_view name);
std::string symf_path_line(std::string_view path);
// The psect of a long-form symbol line: its link and load addresses and its
// class name (null or empty: "ABS"); `with_class` adds the class (-H+).
struct SymfPsect {
    uint32_t link = 0, load = 0;
    const char *klass = nullptr;
};
// The long-form line by the whole 16-bit flags value; psect may be null.
std::string symf_long_line(std::string_view name, uint32_t value, uint32_t flags, const SymfPsect *psect,
                           bool with_class);
// A "%segments" line: name, link, link + size - 1, class (empty: "ABS"), load.
std::string symf_segment_line(std::string_view name, uint32_t link, uint32_t size, std::string_view klass,
                              uint32_t load);
std::string symf_mapped_symbol_line(std::string_view name, std::string_view space, uint32_t value, bool in_psect);
std::string symf_mapped_segment_line(std::string_view name, std::string_view space, uint32_t link, uint32_t size);

// ---- Reading -----------------------------------------------------------------------

// Lines of a text file, each without its newline and carriage return.
class SymfLineReader {
public:
    SymfLineReader(std::FILE *f, const char *path) : f_(f), path_(path ? path : "") {}
    // False at the end of the file. A line longer than the limit is reported
    // and skipped whole (the next line is returned instead).
    bool next(std::string &line);
    unsigned line_number() const { return line_number_; }
    bool failed() const { return f_ && std::ferror(f_); }

private:
    std::FILE *f_;
    std::string path_;
    unsigned line_number_ = 0;
};

std::vector<std::string_view> symf_words(std::string_view line);
// Hexadecimal digits only, at most 32 bits.
bool symf_hex(std::string_view word, uint32_t &out);

// A symbol line of the long form as the driver reads it: a name, an optional
// value, an optional psect delta ("-" for a negative one, kept in two's
// complement) and an optional class. A path line (a name with a separator
// and no value after it, which may hold blanks) is taken whole as a name.
struct SymfSymbol {
    std::string name;
    uint32_t value = 0;
    uint32_t delta = 0;
    bool has_class = false;
    std::string klass;
};
// False with the field at fault ("symbol value", "psect delta") in `what`.
bool symf_parse_symbol(std::string_view line, SymfSymbol &out, const char *&what);

// A "%segments" line.
struct SymfSegment {
    std::string name, klass;
    uint32_t start = 0, size = 0, load = 0;
};
// False with "segment line", "segment address" or "segment bounds" in `what`.
bool symf_parse_segment(std::string_view line, SymfSegment &out, const char *&what);

// A short-form line; false when it is not one.
bool symf_parse_short(std::string_view line, uint32_t &value, std::string &name);

// A mapped-form line: kind 'Y' (SY), 'A' (AS) or 'G' (SG); false when it is not one.
struct SymfMapped {
    char kind = 0;
    std::string name, space;
    uint32_t value = 0, high = 0;   // high: SG lines only
};
bool symf_parse_mapped(std::string_view line, SymfMapped &out);
