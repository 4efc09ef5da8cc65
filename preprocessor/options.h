// The command line, the predefined macros and the table of type sizes.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Type bits of the size table.
enum TypeBits : int16_t {
    kTypeChar = 0x1,
    kTypeInt = 0x2,
    kTypeFloat = 0x4,
    kTypeDouble = 0x8,
    kTypeShort = 0x10,
    kTypeLong = 0x20,
    kTypeFuncPointer = 0x200,
    kTypeShortLong = 0x400,
};

// One row of the sizes that sizeof gives in #if.
struct SizeEntry {
    int16_t bits;
    int16_t size;
    int16_t pointer_size;
};

// The table, ending with a row of type bits 0.
constexpr int kSizeRows = 9;
extern SizeEntry size_table[kSizeRows];

constexpr size_t kMaxIncludeDirs = 255;
const std::vector<std::string> &include_dirs();

// Reads the options in command-line order. args[0] is the program name;
// the file names are moved, in order, to args[1], args[2], ... Returns the
// number of file names plus 1.
int parse_options(std::vector<std::string> &args);

// Defines __STDC__, __LINE__, __FILE__, __DATE__ and __TIME__.
void predefine_macros();

// The time __DATE__ and __TIME__ show. The environment variable
// PREXEL_CLOCK, when set to a decimal number of seconds since 1970-01-01
// UTC, fixes it (for reproducible output and for tests); else the clock.
std::time_t prexel_clock();
// Writes the arguments as given to the information page when it is open.
void write_page_arguments();
