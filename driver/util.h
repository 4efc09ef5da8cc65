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
#include <cstdio>

#include "alert.h"
#include "arglist.h"
#include "lists.h"
#include "stringcache.h"

// The helpers read the driver's option state (options.h): the output name,
// output and object directories, --nodel, -V, the user's -L options, the
// --summary keywords and --ide.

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

// Builds run at once in one directory take turns at the files of fixed names
// there ("l.obj", "funclist", the kept start-up module, "morvid.tmp", the
// "html" pages): an exclusive lock on the current directory and on the object
// directory, taken in the order of their absolute paths and held until the
// driver ends (never by a pass). While another build holds one, message 3710
// is shown once and `between_tries` runs every 50 ms (the driver's interrupt
// test). A directory that cannot be locked (a file system without locks) is
// used unlocked. Calls after the first do nothing.
void lock_build_directories(void (*between_tries)());

// The driver's linker option after the merge with the user's -L options that
// begin with '-': the text itself, the text cut before the first of its psect or class names
// that a user option of the same letter also names (ignoring case), or null
// when nothing is left of it.
const char *merge_linker_cut(const char *text);

// Adds a driver linker option to the list as a configurable argument, after
// the merge above (nothing when the merge drops it).
void merge_linker_option(ArgList *list, const char *text);
void merge_linker_option_text(ArgList *list, const char *text);  // an interned copy
void merge_linker_voptionf(ArgList *list, const char *format, FmtArgs args);
template <typename... Args>
void merge_linker_optionf(ArgList *list, const char *format, const Args &...args) {
    QEL_ALERT_PACK(merge_linker_voptionf(list, format, pack))
}

// For each class of the space in order, "-A<class>=<ranges>" with the class's
// available ranges, through merge_linker_option (classes without any skipped).
void class_range_options(const MemSpace *space, ArgList *list);

// The summaries after a link or for --memmap: the reports chosen by the
// --summary keywords on the screen and, with `files`, in the summary files
// .pum, .mcu, .mum and .hum beside the output. After a failed pass only the
// psect map and the HEX usage map are shown and no file is written.
void write_summaries(MemSpace *spaces, bool files);

// --memmap: reads the open map file into the driver's memory spaces, completes
// the psect descriptions and prints the summaries (no summary files).
void memory_map_summaries(std::FILE *map, const char *path);
