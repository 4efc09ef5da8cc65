// Object libraries (and p-code libraries, which share the directory): a
// head, a directory of the modules with the names each defines and
// references, then the modules in directory order.
//
// Library file (numbers little-endian whatever the target order):
//   head       u16 directory size, u16 module count
//   directory  per module: u16 symbol-list size, u16 symbol count,
//              u32 module length, 4 bytes unused, module name (NUL-ended),
//              symbol list: per symbol a flag byte (0 defines, else
//              references) and the name (NUL-ended)
//   modules    in directory order, from offset 4 + directory size
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "objfmt.h"

constexpr unsigned LIB_HEAD_SIZE = 4;
constexpr unsigned LIB_ENTRY_FIXED = 12;   // sizes, length and the unused bytes before the name

struct LibSymbol {
    std::string name;
    bool defined = false;
    bool operator==(const LibSymbol &) const = default;
};

struct LibEntry {
    std::string name;
    uint64_t offset = 0;   // of the module in the file
    uint32_t length = 0;
    std::array<uint8_t, 4> unused{};
    std::vector<LibSymbol> symbols;
};

enum class LibStatus {
    Ok,
    ShortHead,       // the file ends inside the head
    ShortDirectory,  // the file ends inside the directory
    BadEntry,        // an entry does not fit its directory
    PastEnd,         // a module runs past the end of the file
    Failed,          // the stream could not be positioned or sized
};

struct LibDirectory {
    uint32_t directory_size = 0;
    uint32_t count = 0;
    uint64_t file_size = 0;
    std::vector<LibEntry> entries;   // the entries read before any fault
    unsigned bad_index = 0;          // 0-based index of the entry at fault
    uint64_t modules_start() const { return LIB_HEAD_SIZE + uint64_t{directory_size}; }
};

// Reads the head and directory from the start of a buffer holding the whole
// file. Every size and length must stay inside the directory and the file.
LibStatus lib_parse_directory(std::span<const uint8_t> file, LibDirectory &dir);
// The same for the head and directory bytes alone, in a file of the given size.
LibStatus lib_parse_directory(std::span<const uint8_t> head_and_directory, uint64_t file_size, LibDirectory &dir);
// Reads head and directory of an open stream (positioned anywhere; left
// after the directory).
LibStatus lib_read_directory(std::FILE *f, LibDirectory &dir);

// Reports a directory fault: the short-file statuses with `short_message`
// and the library name (the caller's own number), the others with the one
// message of a malformed library (3800: library, module number).
// A library read whole as far as its head and directory describe it, so
// that a device or a pipe that never ends is no endless input: the head, the
// directory, then each module of the entries well formed (a plain file up to
// its size; any other file by the module's content as objf_load reads it,
// stopping at the first module that ends before its length). What was read
// is parsed as usual (lib_parse_directory reports what is missing).
LoadStatus lib_load(const char *path, ObjContent modules, std::vector<uint8_t> &bytes);

void lib_report(LibStatus status, const LibDirectory &dir, const char *library, unsigned short_message);

// One member of a library to be written.
struct LibMember {
    std::string name;
    std::vector<LibSymbol> symbols;
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 4> unused{};
};
enum class LibBuildStatus { Ok, DirectoryTooLarge, TooManyMembers, MemberTooLarge };
// The whole library file. The directory must fit 65535 bytes.
LibBuildStatus lib_build(const std::vector<LibMember> &members, std::vector<uint8_t> &out);

// The names an object module lists in a directory: global SYM kinds 0, 2 and
// 7 define a name, kind 6 references it; each name once, a definition
// winning over a reference, in order of first appearance. False when the
// module's framing breaks before its END (the names before it are kept).
bool lib_module_symbols(std::span<const uint8_t> module, std::vector<LibSymbol> &symbols);
// True when the bytes are one object module: records up to an END that ends the data.
bool lib_is_object(std::span<const uint8_t> module);
