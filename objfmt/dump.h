// The readable text form of object files and libraries: one line per
// record, one indented line per entry of a repeated-entry record; a library
// as its head, then per module its name, length, directory names and records.
// Fields follow the byte order of the first IDENT. Malformed bodies are
// marked "(malformed)", broken framing ends with a "FRAMING" line, a broken
// directory with a "LIBRARY-ERROR" line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// False when the file (or a body in it) is malformed; the text says where.
bool objf_dump_object(std::span<const uint8_t> file, std::string &text);
bool objf_dump_library(std::span<const uint8_t> file, std::string &text);
