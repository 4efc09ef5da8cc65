// Pointer-target records and the pointer-target analysis.
//
// Pointers are 1 or 2 bytes on these chips, depending on the spaces and banks
// of what they may point to. Every pointer assignment of the program is
// recorded as a flow between records; the analysis propagates targets along
// the flows until nothing grows. Then the graph is completed
// (gen.pointGraphCompleted) and every pointer gets its size from its targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "vector.h"

struct Symbol;
struct TypeNode;
struct PointerInfo;

// Record sets are ordered by serial number, newest first.
struct PointerInfoOrder {
    bool operator()(const PointerInfo *a, const PointerInfo *b) const;
};
using PointerSet = std::set<PointerInfo *, PointerInfoOrder>;

// Pointer class flags (set by pointerSize).
enum : uint32_t {
    PC_CODE = 0x40000,  // program space
};

// What a question about a pointer works out from its targets, kept with the
// record for the window it was worked out in (see PointerTargetsSteady) and
// for the targets it had then.
struct TargetsMemo {
    uint64_t window = 0;   // 0: nothing kept
    std::size_t count = 0;
    uint32_t first = 0, last = 0;  // serials of the first and the last target
    uint32_t flags = 0;
    uint32_t largest = 0;
};

struct PointerInfo {
    Symbol *sym = nullptr;          // none for an address record or a member within a target
    PointerSet records;             // holds the record itself
    PointerSet targets;             // what this pointer may point to
    std::vector<PointerInfo *> list;
    PointerInfo *addr = nullptr;    // the record of this record's address
    PointerInfo *next = nullptr;    // address record: the record of the object whose address it is
    uint32_t classFlags = 0;        // written by pointerSize
    bool hasTargets = false;
    uint32_t size = 0;              // address record: the object's size; pointer: largest target size
    std::vector<int> *regs = nullptr;  // registers clobbered by calling through this pointer (unused)
    uint32_t serial = 0;
    // Stand-ins for the function pointers called through this record, by
    // level (see callTargetSym).
    std::vector<Symbol *> calledThrough;
    // The class flags and largest target that the targets give (pointer
    // classes), and the largest target an offset into them may reach.
    mutable TargetsMemo classMemo;
    mutable TargetsMemo offsetMemo;
};

// One recorded pointer assignment. Source level 0: the source record itself
// is the value (an address); k >= 1: what the source points to, through k - 1
// further dereferences. Destination level 1: the destination receives the
// value; k >= 2: what it points to, through k - 2 further dereferences.
struct PointerFlow {
    PointerInfo *from = nullptr;
    PointerInfo *to = nullptr;
    int fromLevel = 0;
    int toLevel = 1;
    uint32_t serial = 0;
};

// Groups of member copies of a structure variable.
struct MemberCopyGroup {
    Symbol *key = nullptr;            // tag symbol of the structure type
    std::vector<Symbol *> copies;     // one per member, in member order
};

// Forgets every record, flow and member copy (start of a run, tests).
void pointers_reset();

// ---- records ----
PointerInfo *newPointerInfo();
// The symbol's record, made on first use.
PointerInfo *symPointerInfo(Symbol *sym);
// The record of a symbol's address (before completion: its own record).
PointerInfo *symAddrInfo(Symbol *sym);
// The record of a record's address (before completion: the record itself).
PointerInfo *addrOfInfo(PointerInfo *info);
// What the record points to (before completion: the record itself).
PointerInfo *derefInfo(PointerInfo *info);
// Member copies: the symbol that stands for `member` inside `variable`.
Symbol *memberCopy(Symbol *variable, Symbol *member, int level);
// The record of `member` reached through `info`.
PointerInfo *memberInfo(Symbol *member, PointerInfo *info, int level);
// The n-th parameter of a function or of what a function pointer calls.
Symbol *funcParamAt(Symbol *sym, unsigned n);
// Report names.
const char *pointerInfoName(PointerInfo *info);
const char *pointerSetName(PointerInfo *info);

// ---- flows and the analysis ----
// Records a flow; 1 when it was new, 0 when known or after completion.
int addPointerFlow(PointerInfo *to, int toLevel, PointerInfo *from, int fromLevel);
// A plain pointer copy: `to` = `from` (levels 1 and 1).
void addPointerFlow(PointerInfo *from, PointerInfo *to);
bool addTarget(PointerInfo *info, PointerInfo *target);
// Whether a value of type b may be used as one of type a (pointers compared
// by what they point to; a structure is compatible with one of the same
// layout and with one that begins with it). Pointer members met in step
// share their targets from then on.
bool typesCompatible(TypeNode *a, TypeNode *b);
// A pointer to structure b made a pointer to structure a: message 1264 when
// the two do not match (only while the pointer flows are collected).
void checkAssignTypes(TypeNode *a, TypeNode *b);
// One run of the analysis; true while something grew.
bool pointerAnalysis();
void prunePointerTargets();
// A type whose pointer has the size its target record calls for.
TypeNode *typeWithPointerSize(TypeNode *type, PointerInfo *info);
// Symbols whose pointer size changed.
std::vector<Symbol *> resizePointers();
// Symbols whose pointer class changed since `seen` noted it (see pointers.cpp).
std::vector<Symbol *> reclassifiedPointers(std::map<const PointerInfo *, uint32_t> &seen);
// A global pointer object a library module defines: the modules built with
// it read and write it as one whose definition they do not see (two bytes).
bool isLibraryPointerObject(const Symbol *s);
// The size of a pointer of this type passed to or from a function compiled
// apart: read-only data anywhere in RAM or program memory, other data
// anywhere in RAM.
uint32_t boundaryPointerSize(TypeNode *pointerType);
// Placeholder target objects for pointers whose targets are not known:
// "ROM" for const targets, else "RAM", or "NULL" (explicit without address).
Symbol *baseObject(TypeNode *pointedTo);
Symbol *baseObject(TypeNode *pointedTo, TypeNode *pointerType, uint32_t address, bool explicitFlag);

// All pointer records that matter to the analysis.
PointerSet &globalPointerRecords();
std::vector<PointerInfo *> allPointerInfos();
std::vector<PointerFlow *> allPointerFlows();   // newest first
// Readers for reports and the other phases.
Symbol *pointerInfoSym(PointerInfo *info);
std::vector<Symbol *> pointerTargetSyms(PointerInfo *info);

// A stretch of work (one function's preparation or compilation) during which
// the targets of every pointer keep their regions, banks, addresses, sizes
// and flags: what the pointer questions work out from a pointer's targets
// is kept with its record until the window closes or the targets change.
// Windows nest; the outermost one counts.
class PointerTargetsSteady {
public:
    PointerTargetsSteady();
    ~PointerTargetsSteady();
    PointerTargetsSteady(const PointerTargetsSteady &) = delete;
    PointerTargetsSteady &operator=(const PointerTargetsSteady &) = delete;

private:
    bool outer_;
};
// The open window (0 outside every window).
uint64_t pointerTargetsWindow();
// Whether a memo still holds for the record's targets in the open window.
bool targetsMemoHolds(const TargetsMemo &memo, const PointerInfo *info);
// Marks a memo as worked out now for the record's targets.
void targetsMemoTake(TargetsMemo &memo, const PointerInfo *info);
