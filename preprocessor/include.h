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

struct SourceStream;

// Finds and opens an include file; quoted is true for "name", false for
// <name>. True when a file was opened (or, in list-only mode, is known).
bool include_search(const std::string &name, bool quoted);
// Opens the file and pushes it as the current input stream; `opened` gets
// the name of the file that exists (the lower-case one when that was found).
// A file known to be wholly guarded by a macro that is now defined is left
// unread, as if it had been read (and, when the path is one it was opened
// by before, not even opened).
bool open_include(const std::string &path, std::string *opened = nullptr);
// The end of an include file that was watched since it was opened: when it
// was wholly guarded, later inclusions while its macro is defined neither
// open nor read it.
void include_file_read(SourceStream *s);
// A text line starts: outside the guarded group it means the file is not
// wholly guarded.
void include_text_line();
// Include files opened so far (an inclusion that was skipped opens none).
unsigned include_files_opened();
// Makes `file` the main input stream under `name` (line 1, marker due).
SourceStream *open_main_stream(FILE *file, const char *name);
