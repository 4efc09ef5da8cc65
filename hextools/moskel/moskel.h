// moskel: merges Intel HEX files into one memory image, edits it (masks,
// finds, serial codes, strings, fills, checksums), writes it as Intel HEX and
// describes it in a usage log. The whole run state lives in one MoskelState.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct IntSet;

// ---- Image --------------------------------------------------------------------------

// Kind numbers (low four bits of a cell's kind byte) and the kind bits.
enum : uint8_t {
    KIND_UNUSED = 0,
    KIND_FILL = 1,
    KIND_SERIAL = 2,
    KIND_STRING = 3,
    KIND_RESERVED = 4,
    KIND_CHECKSUM = 5,
    KIND_TRAILING = 6,
    KIND_REPLACED = 7,
    KIND_DELETED = 8,
    KIND_INPUT = 9,  // 9 + input index
    KIND_PACKED = 0x40,
    KIND_FORCED = 0x80,
};

using MemoryKind = uint8_t;

constexpr unsigned kPageSize = 64;
constexpr unsigned kMaxInputs = 5;
constexpr unsigned kKindRows = 14;  // rows 0 to 13; the log lists rows 0 to 11

struct Cell {
    uint8_t value = 0;
    MemoryKind kind = 0;
};

struct ImagePage {
    uint32_t base = 0;
    std::array<Cell, kPageSize> cells{};
};

struct MaskSpec {
    uint32_t start = 0, end = 0;
    std::vector<uint8_t> bytes;
};

// The sparse image: pages by base address (page 0 always exists).
class Image {
public:
    Image();
    // Existing page holding `address`, or null.
    const ImagePage *find(uint32_t address) const;
    ImagePage &page(uint32_t address);  // found or created
    // The page at or after `base` (null: none).
    const ImagePage *first_at_or_after(uint32_t base) const;
    const ImagePage *next(const ImagePage *page) const;
    const ImagePage *first() const { return &pages_.begin()->second; }
    size_t page_count() const { return pages_.size(); }
    void clear();

private:
    std::map<uint32_t, ImagePage> pages_;
    ImagePage *last_ = nullptr;  // the page of the latest store
};

// ---- Option records -----------------------------------------------------------------

struct InputSpec {
    std::string name;
    std::string argument;  // as written, without a leading "+"
    unsigned records = 0;
    FILE *stream = nullptr;
    MemoryKind forced = 0;
    uint32_t shift = 0;
    uint32_t range_start = 0, range_end = 0xFFFFFFFFu;
};

struct ChecksumSpec {
    uint32_t dest = 0, start = 0, end = 0;
    uint32_t offset = 0;  // the result once computed
    bool big_endian = false;
    enum State { PENDING, ENDED, DONE } state = PENDING;
    unsigned width = 2;
    int algorithm = 1;
    uint32_t trailing = 0;
    unsigned trailing_bytes = 0;
    MemoryKind forced = 0;
    bool even_only = false;
};

struct FillSpec {
    uint32_t start = 0, end = 0;
    std::vector<uint8_t> code;
    bool data_only = false;
};

struct FindSpec {
    unsigned bytes = 0;
    uint32_t code = 0, mask = 0xFFFFFFFFu;
    unsigned found = 0;
    bool warn = false;
    uint32_t start = 0, end = 0, align = 1;
    bool del = false;
    uint32_t replace = 0, replace_mask = 0;
    std::string title = "OPCode";
};

struct SerialSpec {
    uint32_t address = 0, value = 0;
    unsigned bytes = 0;
    long long repetitions = 1;
    uint32_t increment = 0, interval = 0;
    MemoryKind forced = 0;
};

struct StringSpec {
    uint32_t address = 0;
    std::string text;
    uint32_t trailing = 0;
    unsigned trailing_bytes = 0;
    bool packed = false;
    MemoryKind forced = 0;
};

enum class HexFormat { INHX8M, INHX32, INHX032 };

// ---- Run state ----------------------------------------------------------------------

struct MoskelState {
    std::string program_path = "moskel";
    uint32_t unit = 1;
    enum class Dest { STDOUT, FILE, NONE } dest = Dest::STDOUT;
    std::string output;
    HexFormat format = HexFormat::INHX32;
    unsigned record_length = 16;
    std::string logfile;
    bool size_flag = false;
    uint32_t total = 0;
    IntSet *breaks = nullptr;
    bool any_argument = false;

    std::vector<InputSpec> inputs;
    std::vector<ChecksumSpec> checksums;
    std::vector<FindSpec> finds;
    std::vector<SerialSpec> serials;
    std::vector<StringSpec> strings;
    std::vector<FillSpec> fills;
    std::vector<MaskSpec> masks;

    std::array<std::string, kKindRows> kind_text;
    Image image;
};

extern MoskelState ms;

// Limits of the option tables.
constexpr unsigned kMaxChecksums = 3, kMaxFinds = 3, kMaxSerials = 4, kMaxStrings = 4, kMaxFills = 50,
                   kMaxMasks = 50;
// The largest range one -FILL may cover (16 MiB, beyond every chip's memory).
constexpr uint32_t kMaxFillBytes = 0x1000000;

// image.cpp
void kinds_init();
const char *kind_text(MemoryKind kind);
char kind_char(unsigned kind_number);
void store_byte(uint8_t value, uint32_t address, MemoryKind kind);
// Stores `count` bytes of `value` (most significant first) from `address`;
// false (message 3301) when the bytes would pass the end of the address space.
bool address_room(uint32_t address, uint64_t count, const char *what);

// parse.cpp: the number readers of the option texts.
int hex_value(int c);  // 0 to 15; -1 for a character that is no hexadecimal digit
bool scan_hex(const char *p, uint32_t &value, const char **end = nullptr);  // like "%lx"
bool scan_int(const char *p, long long &value, const char **end = nullptr);  // like "%i"
bool word_is(std::string_view arg, std::string_view word, size_t count);     // any case, `count` chars
// Multiplies an option's address by the address unit (an end address also
// covers the last unit); false (message 3302) when that passes 32 bits.
bool scale(uint32_t &a, bool end, const char *option);
// Hexadecimal code bytes: the run of digits at p; messages 1203/1204 with the option name.
bool read_code(const char *p, const char *option, std::vector<uint8_t> &bytes, unsigned &digits);

// hexio.cpp
void input_register(const std::string &argument, MemoryKind forced);
void inputs_read();
void option_format(const char *arg);
void option_break(const char *arg);
void output_write();

// edits.cpp
void option_mask(const char *arg);
void option_fill(const char *arg);
void option_find(const char *arg);
void option_serial(const char *arg, MemoryKind forced);
void option_string(const char *arg, bool packed, MemoryKind forced);
void finds_apply(FILE *log);
void serials_apply();
void strings_apply();
void fills_apply();

// checksum.cpp
void option_checksum(const char *arg, MemoryKind forced);
void checksums_reserve();
void checksums_compute();

// usagelog.cpp
// The log is opened (with its header) before the edits, which add their
// lines through log_stream (null without a log); log_usage completes it and
// puts it under its name, log_discard drops it.
void log_header();
FILE *log_stream();
void log_usage();
void log_discard();

// options.cpp
int moskel_main(int argc, char **argv);
void moskel_exit_hook(int status);
