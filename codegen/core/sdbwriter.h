// The symbolic-debug file: line markers, type strings, variable, typedef,
// structure, union and enumeration records, and the signature value of a
// function. Everything goes to gen.sdbFile; nothing is written while it is
// not open.
#pragma once

#include <cstdint>
#include <string>

struct Symbol;

// Symbol flag: the variable record of the symbol has been written.
inline constexpr uint32_t kSdbWritten = 0x1000;

// A marker for the current source position when it differs from the last
// one written: '"' line and file after a change of file, '"' line alone
// after a change of line.
void sdbLineMarker();
// The type string of a symbol's type: a back-quote, one item per level and
// the name of the base type followed by a blank. `typedefForm` leaves out
// the outermost array level (below one qualifier) that a typedef record's
// count carries.
std::string sdbTypeString(Symbol *sym, bool typedefForm = false);
void sdbWriteType(Symbol *sym);
// The variable record of a function, parameter, auto or file-level object.
void sdbWriteVar(Symbol *sym);
// Declaration records, written as they are read.
void sdbWriteTypedef(Symbol *sym);
void sdbWriteStruct(Symbol *tag);
void sdbWriteEnum(Symbol *tag);

// A statement made just after a line marker belongs to the marker's line:
// when the current line is one past the last marker's, it goes back to it.
void holdSdbLine();

// The 16-bit value of a function's "signat" directive.
uint32_t signatValue(Symbol *func);

// Forgets the last marker written (start of a run, tests).
void sdbReset();
