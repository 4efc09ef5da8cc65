// What the core calls back in the back end, and all it knows of it: the
// services the global data emission writes through (data definitions, the
// start-up code around the RAM clear and initialise code, statements covered
// by the code rules), the rule predicates and their hook table (which the
// region set-up fills in), the target's floating formats and the pointer
// classes. The back end defines every one (backend/datadef.cpp,
// funcentry.cpp, matcher.cpp, predicates.cpp, emit.cpp); the small target
// questions are in targethooks.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "regmodel.h"

struct ExprNode;
struct PointerInfo;
struct Symbol;
struct TypeNode;

// ---- data definitions (backend/datadef.cpp) ----
void emitGlobalDecl(Symbol *sym);
void emitLabel(Symbol *sym);
void emitSpace(uint32_t bytes);
void emitObjectDef(Symbol *sym);

// ---- pointer classes (backend/datadef.cpp) ----
// Pointer class flags.
enum : uint32_t {
    kPtrBankPairs = 0xffff,     // one bit per pair of RAM banks
    kPtrCommon = 0x20000,
    kPtrCode = 0x40000,
    kPtrEeprom = 0x80000,
    kPtrNullOnly = 0x200000,
    kPtrAbsCode = 0x400000,
    kPtrAnywhere = 0x4ffff,
};

// 1 or 2; fills the record's class flags and largest target size.
uint32_t pointerSize(PointerInfo *info, TypeNode *pointerType);
// The class letter of the record for the debug file; 0 when it has none.
char ptrClassLetter(PointerInfo *info);

// Pointer classification on plain values (what pointerSize does to a record).
struct PointerClass {
    uint32_t flags = 0;
    uint32_t largest = 0;
    uint32_t size = 2;
};
PointerClass classifyPointer(Symbol *pointerSym, const std::vector<Symbol *> &targets, uint32_t largest);
char classLetterOf(uint32_t flags, uint32_t size);

// ---- start-up code (backend/funcentry.cpp) ----
// What the start-up code reads of one RAM region.
struct RamRegionView {
    std::string name;
    int bank = 0;
    uint32_t serial = 0;
    unsigned bitsPerUnit = 8;   // 1 for bit regions
    uint32_t start = 0;         // low address
    uint32_t clearBytes = 0;    // size of its bss psect
    uint32_t initBytes = 0;     // size of its data psect
    std::string bssName, dataName, idataName;
    bool linear = false;
};

// The start-up psect around the clear and initialise code.
void emitStartInit();
void emitEndInit();
void emitLibraryInitEnd();
void emitClearRam(const std::vector<RamRegionView> &regions);
void emitInitRam(const std::vector<RamRegionView> &regions);
// Forgets the psect equates of objects in linear memory (the placement of
// absolute objects starts again).
void forgetAbsPsectEquates();

// ---- statements through the code rules (backend/matcher.cpp) ----
// Result codes: 0 covered; bits 1 (no rule fits), 2 (registers missing:
// regmodel().missingRegs), 4 (a wanted register could not be given); 7 when
// no failure bit was recorded.
int tryMatch(ExprNode *tree, unsigned goal, RegisterSet *available);
// Matches a statement against the statement goal; message 712 (once per
// line) and no code when it cannot be covered.
void genStatement(ExprNode *tree);

// ---- rule predicates (backend/predicates.cpp) ----
// Facts the predicates read from records owned elsewhere (regions, frame
// symbols, pointer targets, tree comparisons). A fact without its hook reads
// as unknown: the predicate that needs it is false.
struct RegionFacts {
    bool exists = false;
    int bank = -3;
    int space = 1;
    unsigned flags = 0;    // 0x4 SFR, 0x10 linear
    const char *name = "";
};
struct PredicateHooks {
    RegionFacts (*symRegion)(const Symbol *) = nullptr;
    uint32_t (*symAddress)(const Symbol *) = nullptr;
    int32_t (*symOffset)(const Symbol *) = nullptr;       // the 16-bit offset field
    unsigned (*symRegister)(const Symbol *) = nullptr;    // register of a variable kept in one
    const Symbol *(*funcParamSym)(const Symbol *func) = nullptr;
    unsigned (*bitOffset)(const Symbol *member) = nullptr;
    unsigned (*bitWidth)(const Symbol *member) = nullptr;
    // Pointer-target record of a node: its class flags (false when it has none).
    bool (*targetFlags)(const ExprNode *, uint32_t &flags) = nullptr;
    const Symbol *(*targetSymbol)(const ExprNode *) = nullptr;   // one target symbol of the record
    const char *(*addrOfName)(const ExprNode *) = nullptr;       // assembly name of the designated object
    bool (*operandsOverlap)(const ExprNode *) = nullptr;
    bool (*treeEqual)(const ExprNode *, const ExprNode *) = nullptr;
    bool (*nodeEffects)(const ExprNode *) = nullptr;
    const Symbol *curFunc = nullptr;
    // The destination of the assignment statement being matched (null when
    // the statement is no assignment): STORED holds there.
    const ExprNode *storeTarget = nullptr;
    bool pointGraphCompleted = false;
    int family = 0;
};
PredicateHooks &predicateHooks();

// Nonzero when predicate id holds at the node; message 689 for id 0 or above kPredicateLast.
int evalPredicate(const ExprNode *node, unsigned id);
// True when constant data fit the one-byte string-table pointers.
bool smallConstData();

// ---- the target's floating formats (backend/emit.cpp) ----
// A floating value as the target's format of that size (3 or 4 bytes) holds
// it: rounded to nearest (ties to even), infinity when too large, zero of
// its sign when too small to be normal. Other sizes leave it as it is.
double floatRound(double value, uint32_t size);
// Bit pattern of a floating constant in the target format (3 or 4 bytes),
// rounded as floatRound does.
uint32_t floatBits(double value, uint32_t size);
