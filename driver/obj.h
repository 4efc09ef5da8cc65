// The scan of the user's object files and object libraries before code
// generation: which global symbols the modules define and which they
// reference without any of them defining it, the call edges and frame sizes
// of their function-information records, and the order in which the modules
// are best linked.
//
// Records are read in the object-record framing: a 3-byte header {length low,
// length high, type 1-23} and a body of at most 509 bytes. Multi-byte fields
// in bodies follow the byte-order maps of the first IDENT record read
// (little-endian before it); they stay for the rest of the scan. Nothing is
// ever read outside a record's body or the file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "hash.h"
#include "stringcache.h"
#include "vector.h"

struct DagNode;
struct ObjSymbol;

// One object file, one module of a library, or a library itself.
struct ObjModule {
    InternedString name;   // the file name given, or the module's name in its library
    Vector *defined;       // ObjSymbol records this module defines
    Vector *referenced;    // ObjSymbol records it references, each once; for a
                           // library's own record: the names of its modules that
                           // the ordering placed (InternedString), in order
    DagNode *node;         // its node in the scan's graph; the node's data is the module
    ObjModule *library;    // for a library module, the library's record
    bool is_library;       // the record of a library itself
};

// One global symbol name met in any module.
struct ObjSymbol {
    InternedString name;
    InternedString psect;  // of the definition
    uint8_t flags;         // low 5 bits of the defining entry's flags; 0x16 while only referenced
    uint32_t value;
    ObjModule *module;     // the module that defines it, null while none does
};

// Flag bits of symbol entries.
constexpr uint16_t OBJ_SYM_GLOBAL = 0x10;
constexpr uint16_t OBJ_SYM_KIND_MASK = 0x0F;
constexpr uint8_t OBJ_SYM_REFERENCE = 0x16;  // global external reference

// One FI_CALL sub-record.
struct ObjCallEdge {
    InternedString caller;
    InternedString callee;
};

// One FI_SIZES sub-record.
struct ObjFnSize {
    InternedString name;
    uint32_t auto_size;
    uint32_t arg_size;
};

// Reads every file of `objects` (a Vector of file names), builds the symbols,
// the two function lists and the module graph, and rewrites `objects` in link
// order: the object files first, then the libraries in the order given. For
// each library some of whose modules were placed, the library-order hook is
// called with the library and the placed modules' names in order. Starts from
// an empty state (obj_reset).
void obj_scan(Vector *objects);

// Reads one object module record by record up to its END record.
ObjModule *obj_read_object(std::FILE *file, const char *name);
// Reads a library; the library's record, or null when its head cannot be read.
ObjModule *obj_read_library(std::FILE *file, const char *name);

// A new Vector of every symbol record, in the table's bucket order.
Vector *obj_symbols();
// The FI_SIZES list (ObjFnSize) and the FI_CALL list (ObjCallEdge), in
// reading order; empty (never null) before any was read.
Vector *obj_fn_sizes();
Vector *obj_fn_calls();
// True while no module defines the symbol.
bool obj_symbol_undefined(const ObjSymbol *symbol);
// A new Vector of the names the code generator is told about as referenced
// and undefined: the undefined symbols whose name begins with "_", other than
// "_main", in obj_symbols order.
Vector *obj_codegen_undefined();

// The symbol table's callbacks: h = 2h + c over the name's bytes (signed,
// terminating zero included), and strcmp.
unsigned obj_symbol_hash(const void *name);
int obj_symbol_compare(const void *a, const void *b);

// Called by obj_scan for a library with placed modules: the library's name
// and a Vector of the module names in order. By default the librarian
// reorders the library (build_library_order); null: not called. Returns
// the one in place before.
using ObjLibraryOrderFn = bool (*)(const char *library, Vector *names);
ObjLibraryOrderFn obj_set_library_order(ObjLibraryOrderFn fn);

// Drops the symbols, lists, modules, graph and byte order of an earlier scan.
void obj_reset();
