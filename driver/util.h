// Small services of the driver that the main program and the pass builders
// share: how every file name of a build is formed (from a source, or from the
// output name), how files are deleted (kept under --nodel), the merge that
// lets a user's linker option replace the driver's own, and the memory
// summaries written after a link.
//
// File names of a build:
//   intermediate code of a C source      object_name(source, "tov")
//   object file of an assembly source    object_name(source, "obj")
//   preprocessed file, dependency list,  stem + "pre", "dep", "lst", "pro"
//   listing, prototype file              (stem = object_name(source, ""))
//   assembly, debug, object of C code    output_name("as"), ("sdb"), ("obj")
//   symbol, map, HEX file                output_name("sym"), ("map"), ("hex")
//   HEX usage log, summary files         output_name("hxl"), ("pum"), ("mcu"),
//                                        ("mum"), ("hum")
// Every result is an interned string.
#pragma once

#include <cstdint>

#include "stringcache.h"

// What these helpers read of the driver's option state. The option handlers
// and the main program fill it; the helpers only read it.
struct UtilSettings {
    const char *output_name = nullptr;  // base name with its extension, no directory
    const char *output_dir = nullptr;   // absolute; null: the current directory
    const char *object_dir = nullptr;   // absolute; null: the current directory
    bool nodel = false;                 // --nodel: remove_file deletes nothing
    int32_t verbose = 0;                // -V count: remove_file prints "del <path>"
};

extern UtilSettings util_settings;

// The path with the text from its last '.' on replaced by '.' and the
// extension; '.' and the extension appended when it has no '.'.
InternedString replace_extension(const char *path, const char *extension);

// The file's base name cut at its last '.', then '.' and the extension; in
// the object directory when one is set (relative to the current directory
// when it lies inside it). An empty extension leaves the name ending in '.'.
InternedString object_name(const char *file, const char *extension);

// The same from the output name, in the output directory.
InternedString output_name(const char *extension);

// True for names ending in ".as" or ".asm", ignoring case.
bool is_assembly_source(const char *name);

// Deletes a file unless --nodel is on or the path is null; under -V prints
// "del <path>" first. The result of the removal (0 on success, also when
// nothing was to be done).
int remove_file(const char *path);
