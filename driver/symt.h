// The linker's symbol file, as the driver reads it between its two links
// and after the final one: the global symbols, the bounds of every psect
// (from the linker's __L, __H and __B symbols), the segments, and the code
// size of each function (from the code generator's __end_of symbols).
//
// Every reading also writes the function list "funclist" in the current
// directory: one line per function with its class, start, base and size,
// then the total of the sizes. It replaces only a function list (of an
// earlier build): a file of that name in any other form is left as it is
// (warning 3711, once a run).
#pragma once

#include <cstdint>

#include "hash.h"
#include "stringcache.h"
#include "vector.h"

struct SymtPsect;

struct SymtSymbol {
    InternedString name;
    uint32_t value;
    uint32_t delta;         // load minus link address of the symbol's psect (0: none given)
    InternedString klass;   // class of the symbol's psect, "ABS", or null
    SymtPsect *psect;       // set once the whole file is read; null: none
};

struct SymtPsect {
    InternedString name;
    uint32_t low;
    uint32_t base;
    uint32_t size;          // holds the high address while only __H was seen
    InternedString klass;
    int state;              // 0 nothing seen, 1 low seen, 2 high seen first
};

struct SymtSegment {
    InternedString name;
    InternedString klass;
    uint32_t start;
    uint32_t size;
    uint32_t load;          // the last field: the load address of the segment
};

struct SymtFunction {
    InternedString name;
    InternedString klass;
    uint32_t start;
    uint32_t base;
    uint32_t end;
    uint32_t size;
};

// Empties the tables (freeing their records) and makes them anew.
void symt_new();
// Frees the tables and their records.
void symt_clear();
// Reads a symbol file into the tables and writes "funclist". False, with the
// tables unchanged, when the file cannot be opened or is a directory. Malformed lines are
// reported (message 1470) and skipped.
bool symt_read(const char *path);

uint32_t symt_value(const char *name);      // 0 when absent
uint32_t symt_psect_size(const char *name); // 0 when absent
// 0 rewinds (result null); 1 gives the next symbol name in bucket order, or
// null after the last.
const char *symt_next_symbol(int command);

// The records themselves (null when no table exists).
const SymtSymbol *symt_symbol(const char *name);
const SymtPsect *symt_psect(const char *name);
const Vector *symt_segments();   // of SymtSegment, file order
const Vector *symt_functions();  // of SymtFunction, file order
