// The linker's symbol table: every symbol, psect and class of a link by
// name and namespace. Global names live in an open-addressed table of 47629
// slots; a module's own psects and (from object-code version 3.0 on) its
// non-global symbols live in the module's InputRecord, so that equal local
// names of different modules never meet.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

struct PsectRecord;

// Flag bits of a LinkSymbol.
constexpr uint32_t SYM_KIND = 0xF;           // bits 0-3: the kind
constexpr uint32_t SYM_GLOBAL = 0x10;
constexpr uint32_t SYM_OVERLAID = 0x40;
constexpr uint32_t SYM_ABSOLUTE = 0x80;
constexpr uint32_t SYM_ALIGN64K = 0x100;     // XPSECT alignment in units of 65536
constexpr uint32_t SYM_BIT = 0x400;          // bit psect (addresses count bits)
constexpr uint32_t SYM_SIGNATURE = 0x800;    // symbols: has a signature; psects: selector used
constexpr uint32_t SYM_RANGES = 0x1000;      // class: has address ranges
constexpr uint32_t SYM_MERGED = 0x2000;      // psect made for merged local psects
constexpr uint32_t SYM_CLASS = 0x4000;       // class namespace
constexpr uint32_t SYM_PSECT = 0x8000;       // psect namespace
constexpr uint32_t SYM_BOUNDS = 0x10000;     // PSECTBOUND bounds set
constexpr uint32_t SYM_NAMESPACE = SYM_CLASS | SYM_PSECT;
// Psect flags that object records may carry; the others are the table's own.
constexpr uint32_t SYM_RECORD_PSECT_FLAGS = 0x07FF;

// Kinds.
enum SymKind : uint32_t {
    KIND_LABEL = 0,
    KIND_STACK = 1,
    KIND_COMMON = 2,
    KIND_REGISTER = 3,
    KIND_LINE = 4,
    KIND_FILE = 5,
    KIND_UNDEFINED = 6,
    KIND_DEFINITION = 7,
    KIND_RELATIVE = 8,
};

// State bits.
constexpr uint16_t STATE_LIBRARY = 1;     // defined by a library module already taken
constexpr uint16_t STATE_PASS1 = 2;       // defined in pass 1
constexpr uint16_t STATE_NO_RANGE = 4;    // placement failed: no more range messages
constexpr uint16_t STATE_SEPARATE_LOAD = 8;

struct LinkSymbol {
    const char *name = "";
    uint32_t value = 0;
    PsectRecord *rec = nullptr;      // psects and classes: their record
    LinkSymbol *link = nullptr;      // symbols: their psect (kind 8: the symbol they follow);
                                     // module psects: the global psect they were merged into
    void *call_node = nullptr;       // call-graph records of a function
    void *call_data = nullptr;
    uint32_t flags = 0;
    uint16_t signature = 0;
    uint16_t input_index = 0;
    uint16_t module_index = 0;
    uint16_t state = 0;
    std::vector<void *> call_list;
    uint32_t sequence = 0;
};

inline uint32_t sym_kind(const LinkSymbol *s) { return s->flags & SYM_KIND; }
inline uint32_t sym_namespace(uint32_t flags) { return flags & SYM_NAMESPACE; }

// A line number of a module (SYM kind 4), made in pass 1.
struct LineRecord {
    uint32_t line;
    LinkSymbol *psect;
    uint32_t address;
    const char *file;
};

struct ReserveEntry {
    uint8_t space;
    uint32_t address;
    uint32_t size;
    uint32_t sequence;
};

struct SpaceLimit {
    uint8_t space;
    uint32_t limit;
};

constexpr unsigned SYM_TABLE_SLOTS = 47629;

// Makes the table empty (before pass 0).
void sym_init();

// The slot of a name: the sum of its unsigned bytes, each shifted left by
// its index mod 16, in 32 bits, mod 47629.
unsigned sym_hash(const char *name);

// Looks a name up in the namespace of `flags`; never creates.
LinkSymbol *sym_lookup(const char *name, uint32_t flags);
// Looks a name up, creating it when needed; the flags' bits above the kind
// are ORed into the symbol's.
LinkSymbol *sym_enter(const char *name, uint32_t flags);
// Defines a symbol in pass 0 (sym_define) or pass 1 (sym_redefine): psect P
// (for kind 8 the symbol it follows), value and flags (kind and global bit).
void sym_define(const char *name, LinkSymbol *psect, uint32_t value, uint32_t flags);
void sym_redefine(const char *name, LinkSymbol *psect, uint32_t value, uint32_t flags);

// Defines a symbol that is still undefined (kind 6), of the global table or
// of a module's own list, as a label at the value in the psect (the psect's
// current size added, as for every psect-relative definition).
void sym_define_undefined(LinkSymbol *s, LinkSymbol *psect, uint32_t value);

// Where a symbol was defined, for messages.
std::string sym_origin(const LinkSymbol *s);

// The next number of the counter that numbers every symbol, psect, class
// and segment.
uint32_t sym_next_sequence();

// The global table in slot order (empty slots are null).
std::span<LinkSymbol *const> sym_slots();

// Counts and lists.
unsigned sym_undefined_count();
unsigned sym_longest_name();
const std::vector<LineRecord> &sym_lines();
// After placement: every line's address grows by its psect's link address
// (in delta units), and the list is sorted by address, then line number.
void sym_finish_lines();
const std::vector<ReserveEntry> &sym_reserves();
const std::vector<SpaceLimit> &sym_space_limits();
// The SPACELIM limit of a space, or 0 when it has none.
uint32_t sym_space_limit(uint8_t space);

// True when a name is one the compiler makes for its own labels: one of the
// letters of "klfLSuh" followed only by decimal digits.
bool sym_compiler_generated(const char *name);

// Record handlers.
void sym_record_pass0();
void sym_record_pass1();
void sym_record_pass2();
void signat_record();
void reserve_record();
void spacelim_record();
// Start of every module: the current source file name is cleared.
void sym_module_start();
// END in pass 2 clears the current source file name too.
void sym_clear_source_file();

// The symbol writer that the pass-2 SYM entries go to (name, value, flags,
// psect or none).
using SymWriter = void (*)(const char *name, uint32_t value, uint32_t flags, LinkSymbol *psect);
void sym_set_writer(SymWriter writer);
