// The scope tree of the symbolic-debug files, its type chains and the target
// machine descriptions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DebugSymbol;
struct LineEntry;

enum TypeKind : uint32_t {
    TY_BASIC = 1,
    TY_FUNCTION = 2,
    TY_POINTER = 3,
    TY_ENUM = 4,
    TY_STRUCT = 5,
    TY_ARRAY = 6,
    TY_QUALIFIER = 7,
};

struct TypeElement {
    uint32_t kind = 0;
    std::string name;
    uint32_t v1 = 0;               // class, '.', dimension or qualifier bits
    uint32_t v2 = 0;               // size of a basic element
    DebugSymbol *ref = nullptr;    // the enum or struct entry
};

// Innermost first: element 0 is the base, the last the outermost declarator.
using TypeChain = std::vector<TypeElement>;

enum StorageKind : uint32_t {
    SK_NULL = 0, SK_EXTERN = 1, SK_GLOBAL = 2, SK_STATIC = 3, SK_AUTO = 4, SK_PARAM = 5, SK_TYPEDEF = 6,
    SK_MODULE = 7, SK_LINE = 8, SK_BLOCK = 9, SK_FUNC = 10, SK_REG = 11, SK_STRUCT = 12, SK_ENUM = 13,
    SK_FILENAME = 14, SK_NODEBUG = 15,
};

struct StructMember {
    std::string name;
    bool has_name = false;
    TypeChain type;
    uint32_t size = 0, offset = 0, bit_offset = 0, bit_width = 0;
};

struct EnumMember {
    std::string name;
    int32_t value = 0;
};

enum : uint8_t { DS_RESOLVED = 1, DS_TRANSPARENT = 2 };

struct DebugSymbol {
    std::string name;
    bool has_name = false;
    uint8_t flags = 0;
    uint32_t line = 0;
    uint32_t kind = 0;
    uint32_t size = 0;
    std::string second;        // second name, scope file name
    bool has_second = false;
    std::string tag;           // struct and enum tags
    bool has_tag = false;
    bool is_union = false;
    TypeChain type;
    uint32_t value = 0;
    uint32_t first_line = 0, last_line = 0;  // scopes
    uint32_t slots[4] = {0, 0, 0, 0};
    uint32_t address = 0, segment = 0;       // resolved location
    std::vector<StructMember> members;
    std::vector<EnumMember> enumerators;
    std::vector<DebugSymbol *> entries;
    std::vector<std::vector<DebugSymbol *>> buckets;  // 47 for scopes
    DebugSymbol *function = nullptr;
    DebugSymbol *parent = nullptr;
    uint32_t index = 0;
    // Scratch of the debug writers.
    uint32_t coff_index = 0;
    uint32_t tag_index = 0;
    std::vector<LineEntry *> coff_lines;
    bool is_scope() const { return kind == SK_MODULE || kind == SK_BLOCK || kind == SK_FUNC || kind == SK_NODEBUG; }
};

// ---- Scope tree ------------------------------------------------------------

DebugSymbol *scope_root();
DebugSymbol *scope_current();
void scope_set_current(DebugSymbol *scope);
uint32_t sdb_current_line();
// Forgets the whole tree and the machine (tests).
void debuginfo_reset();
DebugSymbol *new_debug_symbol();
void scope_add_entry(DebugSymbol *scope, DebugSymbol *entry, bool hashed);

DebugSymbol *root_scope_new();
DebugSymbol *sdb_read(const std::string &module_path);
// The first entry of a name in the whole tree, depth first.
DebugSymbol *global_find(std::string_view name);
// An entry's name was changed (the location resolver renames some).
void scope_names_changed();
DebugSymbol *scope_lookup(std::string_view type_name, DebugSymbol *scope);
void scope_list();

// ---- Type chains -----------------------------------------------------------

// The most elements a type chain may have (far above the 12 declarators that C
// asks a compiler to take): a longer one is refused when it is read, so the
// writers that follow chains element by element stay within the stack.
constexpr size_t kMaxTypeLevels = 256;
// The deepest the writers follow types into types (members, pointed-to and
// element types): beyond it they report 3651, and the ELF and OMF writers refuse the output.
constexpr unsigned kMaxTypeNesting = 1024;

// False for a token that gives no type; `too_deep` (when given) tells a chain
// of more than kMaxTypeLevels elements, which is refused.
bool parse_type(std::string_view token, TypeChain &out, bool *too_deep = nullptr);
void type_print(const TypeChain &chain, std::string &out);
bool is_function_type(const TypeChain &chain);
bool is_bit_type(const TypeChain &chain);
uint32_t type_hash(const TypeChain &chain, int at);
bool type_equal(const TypeChain &a, int ai, const TypeChain &b, int bi);
bool type_same(const DebugSymbol *x, const DebugSymbol *y);

// The depth of a writer's walk into types: one level for the life of the
// object. `too_deep` is true past kMaxTypeNesting; message 3651 is reported
// the first time in a run.
class TypeNesting {
public:
    TypeNesting();
    ~TypeNesting();
    TypeNesting(const TypeNesting &) = delete;
    TypeNesting &operator=(const TypeNesting &) = delete;
    bool too_deep() const { return too_deep_; }

private:
    bool too_deep_ = false;
};
// How many walks went past the limit in this run: a writer that sees it grow
// while it writes refuses its output (the deeper types would be missing).
unsigned type_nesting_overflows();
// Forgets that 3651 was reported (tests).
void type_nesting_reset();

// A table of types compared by shape and structure.
class TypeTable {
public:
    bool put(const TypeChain &chain, int at, uint32_t value);
    const uint32_t *get(const TypeChain &chain, int at) const;
    void clear() {
        buckets_.clear();
        count_ = 0;
    }

private:
    struct Cell {
        const TypeChain *chain;
        int at;
        uint32_t value;
        uint32_t hash;
    };
    std::vector<std::vector<Cell>> buckets_;
    size_t count_ = 0;
};

// ---- Machines --------------------------------------------------------------

struct QualifierDesc {
    const char *name;
    char letter;
    uint32_t bits;
};
struct BasicTypeDesc {
    const char *name;
    uint32_t size;
    uint32_t klass;
};

enum MachineId { M_NONE = 0, M_QEL = 1, M_QEL18, M_DSQEL, M_MIPS, M_8051, M_ARM, M_HOLTEK };

struct MachineDesc {
    MachineId id;
    const char *name;
    std::vector<std::string> registers;  // row 0 empty
    std::vector<std::string> keywords;
    std::vector<BasicTypeDesc> basics;
    std::vector<QualifierDesc> qualifiers;
    uint32_t line_step;
    uint32_t last_line_span;
};

const MachineDesc *machine();
bool machine_init(const std::string &header);
bool machine_select(const std::string &header);
uint32_t register_number(std::string_view name);
std::string register_name(uint32_t number);
bool build_flag(std::string_view token);
bool machine_resolve(DebugSymbol *entry, DebugSymbol *scope, uint32_t &address, uint32_t &segment);
uint32_t machine_type_size(const TypeChain &chain, int at);
// True when the selected machine gives automatic variables and parameters
// fixed addresses (a compiled stack) rather than offsets in a stack frame.
bool machine_static_frames();
// The part-number lists (dat/dravin_parts.txt); a path for tests, else the installation's file.
void machine_parts_file(const std::string &path);
// Forgets the selected machine (tests).
void machine_forget();
