// Address spaces and memory regions, and the placement of global objects.
//
// A region is one address space (CODE, DATA, ABS, NULL, STACK) or one address
// range of the memory map given on the command line, with psects of its own
// and usage counters. Every global object is placed in one region, so that its
// psect already names its bank when the assembly is written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vector.h"

struct ExprNode;
struct MemClass;
struct PsectDesc;
struct Symbol;

// Region flags (the same bits as kRegion* of targetmem.h).
enum : unsigned {
    RF_STACK = 0x1,   // has a compiled-stack psect
    RF_BIT = 0x2,     // bit region
    RF_SFR = 0x4,     // special-function registers: never used for placement
    RF_SPLIT = 0x8,   // trimmed or split around an absolute object
    RF_LINEAR = 0x10, // linear memory
};

// The five psects of a region, in this order.
enum : unsigned { RP_CSTACK = 0, RP_BSS = 1, RP_DATA = 2, RP_IDATA = 3, RP_NV = 4, RP_COUNT = 5 };

struct MemoryRegion {
    const char *name = nullptr;           // interned
    MemoryRegion *enclosing = nullptr;
    int bank = 0;                         // -3 no digit in the class name, -1 COMMON
    unsigned unitBits = 8;                // 8 bytes, 1 bits
    PsectDesc *psects[RP_COUNT] = {};     // none for the address spaces
    std::vector<Symbol *> uninit;         // objects to clear at start-up (filled by the data emission)
    uint32_t clearBytes = 0;              // their size
    std::vector<Symbol *> init;           // objects to initialise at start-up
    uint32_t initBytes = 0;               // their size, once the emission is done
    uint32_t qualifiers = 0;              // qualifier bits that select this region
    MemClass *memClass = nullptr;
    uint32_t size = 0;                    // capacity in bytes (0 for the address spaces)
    uint32_t low = 0;                     // first address
    uint32_t autos = 0;                   // compiled-stack bytes placed here
    uint32_t objects = 0;                 // bytes of placed objects
    uint32_t bits = 0;                    // bit objects placed here, in bits
    uint32_t nvBits = 0;                  // persistent bit objects, in bits
    uint32_t other[2] = {0, 0};           // further byte counters of the layout and the whole-program phase
    uint32_t nestedUsage = 0;             // bytes used by the regions nested in this one
    std::vector<MemoryRegion *> nested;   // regions whose enclosing region this is
    int number = 0;                       // cost number: lower is preferred
    unsigned flags = 0;                   // RF_*
    uint32_t serial = 0;                  // order of creation, from 1
    int space = 1;                        // memory space: 0 program, 1 data, -1 none
};

// Region lists and the well-known regions.
struct RegionTables {
    std::vector<std::unique_ptr<MemoryRegion>> store;  // owns every region
    std::vector<std::unique_ptr<PsectDesc>> psectStore;
    std::vector<MemoryRegion *> all;                   // every region in use, sorted
    std::vector<MemoryRegion *> stackRegions;          // regions with a compiled-stack psect
    std::vector<MemoryRegion *> bitRegions;
    std::vector<std::pair<uint32_t, std::vector<MemoryRegion *>>> groups;  // selecting bits -> regions
    uint32_t selectingBits = 0;                        // union of all selecting bits
    MemoryRegion *code = nullptr, *data = nullptr, *abs = nullptr, *null = nullptr, *stack = nullptr;
    std::vector<Symbol *> absObjects;
    bool absCarved = false;
    bool nestedDone = false;
    uint32_t serial = 0;
    // Linear memory (the family with linear addressing).
    std::vector<MemoryRegion *> bigramRegions;
    MemClass *bigramClass = nullptr;
    std::vector<Symbol *> linearObjects;               // objects bigger than a bank
    bool linearObjectsExist = false;
    bool linearPlaced = false;
    std::vector<MemoryRegion *> linearBanks;           // the banks the linear placement carves
    std::vector<MemoryRegion *> autoList;              // the regions autos may use
    std::vector<const Symbol *> unplaced;              // objects already reported as finding no room
};
RegionTables &regiontables();
// Forgets every region (start of a run, tests).
void regions_reset();

// The set-up of the regions from the memory map (-PMS options): the five
// address spaces, one region per range of every data class, bit regions for
// the banks, then the grouping. Runs once after the options.
void setupRegions();

// The groups of run-time routines that the code rules call (gen.runtimeNeeds).
enum : uint32_t {
    kNeedMultiply = 1u << 0,
    kNeedDivide = 1u << 1,  // division and remainder
    kNeedShift = 1u << 2,   // shifts by a count known at run time
    kNeedCopy = 1u << 3,    // structure copies
    kNeedTriFloat = 1u << 4,
    kNeedWideFloat = 1u << 5,
    kNeedAll = (1u << 6) - 1,
    // Facts of a statement that give groups only together.
    kNeedArithmetic = 1u << 6,  // addition or subtraction
    kNeedPointer = 1u << 7,     // a pointer or array
};
// Adds the groups that a statement or initializer as read may call once
// rewritten: every operator of a group, and every floating type, counts.
void noteRuntimeNeeds(const ExprNode *tree);
// The same for a statement as read (its nodes in prefix order): the
// operators' types are those of its leaves.
void noteRuntimeNeedsOfSequence(const Vector *seq);
// Requests the names of the run-time routines of the groups noted so far
// (and the EEPROM copies, always), so that the p-code libraries load the
// modules that define them.
void requestRuntimeNames();

MemoryRegion *newRegion(const char *name, unsigned unitBits, MemoryRegion *enclosing, int space);
// Bytes used in a region.
uint32_t regionUsed(MemoryRegion *region);
// Whether the region can take the object now.
bool regionFits(MemoryRegion *region, Symbol *sym);
// A region for one object; nullptr after message 1250.
MemoryRegion *findRegion(Symbol *sym, bool report = true);
// Places every global object and appends every object whose region
// changed (once) to `changed` (Symbol *), which the caller owns.
void allocGlobals(Vector *changed, bool firstPass);
// The same; true when any object got another region.
bool placeGlobals(Vector *changed, bool firstPass);
// The steps that every data layout runs first.
void collectAbsObjects();
void nestRegions();
void carveAbsRegions();
void groupRegions();
void regionTotals();
// The region of an object changed: its member copies follow.
void propagateRegion(Symbol *sym);

// Region tests of the target model.
bool regionAccepts(MemoryRegion *region, Symbol *sym);
bool neitherBigRam(MemoryRegion *a, MemoryRegion *b);
const std::vector<MemoryRegion *> &autoRegions();
// Places the objects bigger than a bank across consecutive banks of linear
// memory, reserving their bytes in the banks.
void placeAbsObjects();
// The region of a variable that follows from its kind (const objects in
// CODE, absolute objects in the region that holds their address).
void setVarRegion(Symbol *sym);
