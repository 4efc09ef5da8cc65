// Include files: the search, opening, the set of files opened, and the
// main input stream.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Longest path an include file is opened under.
constexpr size_t kMaxIncludePath = 255;
// Size of a file stream's line buffer in units.
constexpr uint32_t kFileStreamSize = 8192;

// The path as the host opens it: every "\" becomes "/".
std::string host_path(std::string_view path);

// Creates the set of include files opened (path -> path).
void include_names_create();
unsigned include_name_hash(const void *path);

// Finds and opens an include file; quoted is true for "name", false for
// <name>. True when a file was opened (or, in list-only mode, is known).
bool include_search(const std::string &name, bool quoted);
// Opens the file and pushes it as the current input stream; `opened` gets
// the name of the file that exists (the lower-case one when that was found).
bool open_include(const std::string &path, std::string *opened = nullptr);
// Makes `file` the main input stream under `name` (line 1, marker due).
struct SourceStream;
SourceStream *open_main_stream(FILE *file, const char *name);
