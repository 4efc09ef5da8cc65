// Symbols and type nodes. Types are chains of TypeNodes: pointer, function,
// array and qualifier nodes over a basic type, a structure or union, or an
// enumeration. The 18 basic types are nodes made once and found by name as
// symbols. Type strings of the intermediate code are read here.
#pragma once

#include <cstdint>

#include <vector>

#include "set.h"
#include "vector.h"

// TypeKind.
enum : uint32_t {
    TK_NONE = 0,
    TK_POINTER = 1,
    TK_FUNCTION = 2,
    TK_ARRAY = 3,
    TK_QUALIFIER = 4,
    TK_BASIC = 5,
    TK_STRUCT = 6,
    TK_ENUM = 7,
};

// ArithClass.
enum : uint8_t { AC_NONE = 0, AC_SIGNED = 1, AC_UNSIGNED = 2, AC_FLOAT = 3, AC_BIT = 4 };

// TypeNode flags.
enum : uint32_t {
    TF_FUNC_POINTER = 0x02,
    TF_POINTER = 0x08,
    TF_VARIADIC = 0x10,
    TF_COMPARING = 0x200,
    TF_UNION = 0x800,
    TF_SDB_WRITTEN = 0x1000,
};

// Symbol flags (Symbol::flags). A bit may mean different things on objects,
// functions and tags, as its comment says.
enum : uint32_t {
    SF_LABEL_WRITTEN = 0x1,       // the object's label is in the assembly output
    SF_MODIFIED = 0x2,            // written other than by its initialiser
    SF_WRITTEN = 0x4,             // written somewhere (also by start-up code)
    SF_REG_PARAM = 0x8,           // a parameter passed in a register
    SF_VARIADIC = 0x10,           // a variadic function
    SF_INDEX_OPERAND = 0x20,      // a variable used as the integer operand of pointer arithmetic
    SF_PARAM = 0x40,              // a parameter; on a function, a prototyped one
    SF_ABSOLUTE = 0x80,           // the object is at its absolute address
    SF_LIBRARY_READ = 0x100,      // a global object read from library code
    SF_RESULT_USED = 0x200,       // a function whose result a caller uses
    SF_MADE = 0x400,              // compiler-made: never written to the debug file
    SF_OUTSIDE_TARGETS = 0x800,   // pointer parameter: targets for outside callers added (a union on tags)
    SF_SDB_WRITTEN = 0x1000,      // written to the symbolic-debug file
    SF_KEEP = 0x2000,             // keep mark: never dropped, never walked as a root
    SF_MEM_PARAM = 0x4000,        // parameter passed in memory
    SF_FRAME = 0x8000,            // a function's frame symbol ...
    SF_NO_PREFIX = 0x8000,        // ... whose assembly name has no global name prefix
    SF_UNDEFINED = 0x10000,       // declared but not defined in the intermediate code
    SF_RESTART = 0x40000,         // main after the mainexit pragma
    SF_STRING = 0x80000,          // a string constant
    SF_ABS_ADDR = 0x100000,       // fixed address given by the program (never made reentrant)
    SF_LINEAR_ADDRESS = 0x400000, // the absolute address is a linear-memory address
    SF_LINEAR_PLACED = 0x1000000, // the address was chosen by linear-memory placement
    SF_MEMBER_COPY = 0x2000000,   // a member copy made for the pointer-target analysis
    SF_PROPAGATING = 0x8000000,   // region propagation in progress
};

// Location flags (Symbol::locFlags).
enum : uint32_t {
    LF_STATE_MASK = 0xf,          // the location state:
    LF_IN_MEMORY = 0x1,           //   bit set: the variable lives in memory
    LF_IN_REGISTER = 0x6,         //   the state of a variable kept in a register
    LF_MEMORY_STATE = 0x9,        //   the state of a variable kept in memory
    LF_VOLATILE = 0x10,           // volatile, or referenced by object files outside the compilation
    LF_NEVER_READ = 0x20,         // stores into the object are dropped (on a function: no pointer target)
    LF_PARAM = 0x40,              // a parameter
    LF_ADDRESS_TAKEN = 0x100,     // the address is taken (a function: called through a pointer)
    LF_IN_USE = 0x200,            // gets frame or data memory
    LF_UNREACHED = 0x400,         // no root of the call graph reaches the function
    LF_INT_ACCESS = 0x1000,       // accessed from interrupt code
    LF_MULTI_TARGET = 0x2000,     // target of a pointer with several targets
    LF_REENTRANT = 0x4000,        // frame, parameters and autos on the stack
    LF_NO_CODE = 0x8000,          // a function that generates no code
    LF_STORE_AT_ENTRY = 0x10000,
    LF_FRAME_PLACED = 0x40000,    // frame laid out in the current pass
    LF_HW_STACK = 0x80000,        // marked by the hardware-stack check
    LF_EXCLUDED = 0x100000,       // a function never written
    LF_PLACED = 0x4000000,        // placed among the global objects
    LF_ARG_IN_W = 0x8000000,      // the first argument arrives in W
    LF_STRING_LEVEL = 0x10000000, // a function that reads the string table
    LF_ENTRY_STUB = 0x20000000,   // also called by name
};

struct Symbol;
struct FuncInfo;
struct CallGraphNode;
struct MemoryRegion;
struct PointerInfo;
struct MemberCopyGroup;

struct TypeNode {
    uint32_t kind = TK_NONE;
    TypeNode *inner = nullptr;
    uint32_t count = 0;        // array elements
    uint32_t accessWidth = 0;  // cache (structures)
    uint8_t arith = AC_NONE;
    uint32_t qualifiers = 0;   // qualifier node
    const char *name = nullptr;  // interned
    Symbol *tag = nullptr;
    uint32_t size = 0;         // kinds 1, 5, 6, 7
    uint32_t alignMask = 0;
    Vector *members = nullptr; // kinds 2, 6, 7
    uint32_t flags = 0;
};

struct Symbol {
    const char *name = nullptr;  // interned
    TypeNode *type = nullptr;
    int kind = 0;                // SymbolKind
    int storage = 0;             // StorageClass
    uint32_t flags = 0;
    uint32_t locFlags = 0;
    uint16_t levelMask = 0;      // interrupt levels
    int16_t blockLevel = 0;
    uint32_t printfMask = 0;
    uint32_t frameSize[2] = {0, 0};
    const char *labelName = nullptr;
    const char *asmName = nullptr;
    const char *debugName = nullptr;  // the C name
    uint32_t serial = 0;
    uint32_t address = 0;        // absolute objects
    Symbol *chain = nullptr;     // the symbol of the same name one level out
    // ---- declarations ----
    const char *srcFile = nullptr;  // interned
    uint32_t srcLine = 0;
    uint8_t paramCount = 0;
    uint32_t labelNum = 0;
    uint32_t smallSize = 0;
    Symbol *owner = nullptr;        // function of a parameter or auto
    Symbol *placeBase = nullptr;    // "@name" placement
    std::vector<Symbol *> params, autos, localStatics;
    bool funcDefined = false;       // a body was read
    const char *initFile = nullptr; // where an initial value was read (a file-level object)
    int initLine = 0;
    // Members of structures, unions and enumerations.
    TypeNode *memberOf = nullptr;
    uint32_t memberIndex = 0;
    uint16_t offset = 0;
    bool bitField = false;
    uint8_t bitWidth = 0;
    uint8_t bitOffset = 0;
    int16_t enumValue = 0;
    Symbol *tagAlias = nullptr;
    // ---- whole-program phase: function records, call graph, frames ----
    FuncInfo *funcInfo = nullptr;
    CallGraphNode *cgNode = nullptr;
    uint16_t rootLevel = 0;
    Symbol *copyOf = nullptr;            // a level copy: the symbol it copies
    std::vector<Symbol *> levelCopies;   // a function run at several interrupt levels: the function
                                         // of each level by slot (shared by the function and its copies)
    std::vector<Symbol *> paramGroup;    // functions sharing one parameter area
    uint32_t externIndex = 0;            // 1-based position in the externals list
    // Frame sizes: auto area, temporaries, argument area, save area, the extra
    // a group's largest member imposes on the parameter area, the extra of a
    // returned value larger than the arguments.
    uint32_t autoSize = 0, tempSize = 0, argSize = 0, saveSize = 0, paramExtra = 0, retExtra = 0;
    // The most argument bytes a call places in the parameter area (more than
    // the named parameters take for a variadic function).
    uint32_t callArgBytes = 0;
    // Hardware stack: own increment (and extra, frame-pointer extra), use,
    // the need of the callees, the stack base, own-path need, depth.
    uint32_t stackInc = 0, stackIncExtra = 0, fpExtra = 0;
    uint32_t stackUse = 0, calleeStackNeed = 0, stackBase = 0, ownPathNeed = 0, stackDepth = 0;
    // Bank state: at entry, at exit, after the entry code, bits never changed.
    uint32_t bankEntryKnown = 0, bankEntryValues = 0, bankExitKnown = 0, bankExitValues = 0;
    uint32_t bankPostKnown = 0, bankPostValues = 0, bankUnchanged = 0;
    bool bankVisited = false;
    uint32_t emittedLevels = 0, offsetsDone = 0;
    uint32_t endLine = 0;
    int32_t firstUse = 0, lastUse = 0;   // range of statement numbers that use it
    bool libraryDecl = false;            // declared while a p-code library was read
    // ---- placement, pointer records and data layout ----
    MemoryRegion *region = nullptr;
    PointerInfo *ptrInfo = nullptr;     // the symbol's pointer-target record
    PointerInfo *addrInfo = nullptr;    // the record of its address, after completion
    Vector *initList = nullptr;         // initializer: node sequences (Vector *) in order
    uint8_t dataList = 0;               // the data list it is on (datalayout.h)
    uint32_t useWeight = 0;             // placement weight from its uses
    std::vector<Symbol *> users;        // functions that use the object
    std::vector<MemberCopyGroup *> memberGroups;  // a structure variable's member copies
    int copyLevel = 0;                  // member copies: dereferences from the owner to the structure
    // ---- instruction emission ----
    int32_t wArgOffset = 0;         // where an argument arriving in W is stored in the parameter area
    // ---- frames, parameters and compiler-made symbols ----
    Symbol *paramArea = nullptr;            // "?name" frame symbol
    Symbol *autoArea = nullptr;             // "??name" frame symbol
    Symbol *valueCompanion = nullptr;       // "sp_name"
    uint32_t reg = 0;                       // register while kept in one
    uint32_t paramReg = 0;                  // register the parameter arrives in
    IntSet *usedRegs = nullptr;             // registers the function uses
    std::vector<Symbol *> temps;            // compiler temporaries of a function
    bool paramListMade = false;             // function-pointer parameters made
    int16_t paramBase = 0;                  // offset of the first parameter
    // ---- uses seen by the per-function passes ----
    uint32_t useCount = 0;
    uint32_t savedUseCount = 0;
    std::vector<Symbol *> dependents;       // users and the functions reaching them
    std::vector<Symbol *> hoistTemps;       // temporaries that protect call arguments
    const char *ownPsect = nullptr;     // a function defined under a "text" psect mapping: that psect
};

// ---- symbols ----
// The visible symbol of a name, made (kind 0, "v" type) when missing.
Symbol *symLookup(const char *name);
// The visible symbol of a name, or nullptr.
Symbol *symFind(const char *name);
// A new symbol that no lookup finds yet (see symInsert).
Symbol *symNew(const char *name);
// Makes a symbol from symNew visible: a symbol of block level 0 goes behind
// every deeper one of its name, any other in front.
void symInsert(Symbol *s);
// Drops the symbols deeper than `level` from the lookup chains.
void symDropAbove(int level);
// Every symbol of block level 0 in the lookup chains, in no fixed order.
std::vector<Symbol *> symGlobals();
// Forgets every symbol and type and makes the basic types again (start of
// a run, tests). The -M flags IEEE_DBL and IEEE_FLT widen "d" and "f".
void symReset(uint32_t mFlags = 0);

// ---- basic types ----
struct BasicType {
    const char *name;
    uint32_t size;
    uint32_t alignMask;
    uint8_t arith;
};
inline constexpr int kBasicTypeCount = 18;
extern const BasicType basicTypes[kBasicTypeCount];

TypeNode *typeVoid();
TypeNode *typeLong();    // default constant type: 4 bytes, signed
TypeNode *typeDouble();
TypeNode *typeNamed(const char *basicName);  // the node of a basic type, or nullptr

// ---- type operations ----
TypeNode *typeDerive(TypeNode *inner, uint32_t kind);
// A new structure, union or enumeration type with an empty member list.
TypeNode *typeNewAggregate(uint32_t kind);
TypeNode *typeUnqual(TypeNode *t);
uint32_t typeQualBits(const TypeNode *t);
TypeNode *typeQualify(TypeNode *t, uint32_t bits);
TypeNode *typeStripQual(TypeNode *t, uint32_t bits);
TypeNode *typeInner(TypeNode *t);
uint32_t typeSize(TypeNode *t);
uint8_t typeArith(TypeNode *t);
inline bool isBitType(TypeNode *t) { return t != nullptr && typeArith(t) == AC_BIT; }
bool typeIsInteger(TypeNode *t);
bool typeIsPointer(TypeNode *t);
TypeNode *typeBase(TypeNode *t);
// A copy of a type down to its pointer, array and function levels (the
// pointee, structures and basic types are shared).
TypeNode *typeCopy(TypeNode *t);
uint32_t minIntSize(uint32_t value);
// The access width of a type for placement priorities: the element size, for
// a structure the rounded mean over its members; at least 1.
uint32_t typeAccessWidth(TypeNode *t);
// Stores the element count of an array type (below its qualifier); returns it.
uint32_t setArrayCount(TypeNode *t, uint32_t count);

// ---- type strings and type questions ----
// The type of a type string (without its marker character); nullptr after
// message 1097.
TypeNode *parseTypeString(const char *text);
// The basic type of this size and arithmetic class. None such is an
// internal error (message 3510): the run has failed, and the caller gets
// int in its place so that it never has to test for a missing type.
TypeNode *basicTypeFor(uint32_t size, uint8_t arith);
TypeNode *arithResultType(TypeNode *a, TypeNode *b);
bool typesEqual(TypeNode *a, TypeNode *b);

// A readable text of a type for reports and messages ("PTR const char ");
// at most 1023 characters, cut at the last piece that fits. Valid until the
// next call.
const char *typeText(TypeNode *t);
