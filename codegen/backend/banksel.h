// Bank selection: which bank an operand needs and the shortest sequence of
// instructions that selects it, given what the bank tracker knows of the
// bank-select bits; and the start-up code that clears uninitialised RAM and
// copies initial values into initialised RAM, inline or through a shared
// routine, per chip family.
//
// Tracker bits (banktrack.h): 0x20 FSR bit 5 (Qel12) or RP0 (Qel14), 0x40
// FSR bit 6 or RP1, 0x80 FSR bit 7 (Qel12), 0x100 IRP (Qel14), 0x1f the BSR
// value (Qel14E), 0xfff00000 the bank tag of the object last selected with
// the assembler's banksel, shifted left by 20.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "backend_calls.h"
#include "regmodel.h"

struct ExprNode;
struct Symbol;
struct PointerInfo;
struct PsectDesc;

// Bank values: 0 and up a RAM bank.
constexpr int kBankAny = -1;        // no selection needed (common memory, registers of every bank)
constexpr int kBankAssembler = -3;  // not known here: the assembler's banksel chooses
constexpr int kBankNone = -4;       // the family has no banks

constexpr uint32_t kBankBitsAll = 0xfff001ff;
constexpr uint32_t kBankTagBits = 0xfff00000;

// Data lists of the global data layout, as emitObjectDef reads them.
enum DataList : int { kListNone = 0, kListBss, kListData, kListIdata, kListNv, kListConst };
// The five psect descriptors of a region, in this order.
enum RegionPsect : int { kPsectStack = 0, kPsectBss, kPsectData, kPsectIdata, kPsectNv };

// Facts of records that other parts of the code generator own. A missing
// hook reads as the neutral answer named beside it. Pointer-target class
// flags of a node come from predicateHooks().targetFlags.
struct EntryFacts {
    uint32_t (*refCount)(const Symbol *) = nullptr;        // 1
    int (*bankTag)(const Symbol *) = nullptr;              // 0: no tag
    // Functions.
    unsigned (*levelsRequired)(const Symbol *) = nullptr;  // levels the call of the function needs: 0
    unsigned (*stackDepth)(const Symbol *) = nullptr;      // depth at which it runs, its own level included: 0
    unsigned (*levelsBelow)(const Symbol *) = nullptr;     // deepest need of its callees: 0
    uint32_t (*frameBytes)(const Symbol *) = nullptr;      // auto size + temporary size: 0
    int (*wArgOffset)(const Symbol *) = nullptr;           // 0
    RegisterSet *(*usedRegs)(Symbol *) = nullptr;          // null: no registers
    void (*coTargets)(Symbol *, std::vector<Symbol *> &) = nullptr;  // none
    bool (*interruptCallTree)() = nullptr;                 // the walk is an interrupt level's: curLevelMask > 1
    bool (*calledFromOutside)(const Symbol *) = nullptr;   // another module calls it (by a hardware call): false
    Symbol *(*autoArea)(Symbol *) = nullptr;               // funcAutoSym
    Symbol *(*paramArea)(Symbol *) = nullptr;              // funcParamSym
    // Data objects (missing: read from the symbol's own fields).
    int (*dataList)(const Symbol *) = nullptr;
    bool (*hasInitializer)(const Symbol *) = nullptr;
    PsectDesc *(*regionPsect)(const Symbol *, int which) = nullptr;
    // Pointer-target records (missing: read from the record's own fields).
    Symbol *(*ptrSymbol)(PointerInfo *) = nullptr;
    void (*ptrTargets)(PointerInfo *, std::vector<Symbol *> &) = nullptr;
    uint32_t (*ptrLargest)(PointerInfo *) = nullptr;
    void (*ptrStore)(PointerInfo *, uint32_t classFlags, uint32_t largest) = nullptr;
};
EntryFacts &entryfacts();
// A function's auto and parameter areas (through the hooks when set).
Symbol *autoAreaOf(Symbol *func);
Symbol *paramAreaOf(Symbol *func);

// Bank selection. Output goes straight to the assembly output and is
// suppressed in a dry run; the tracker advances in both cases.
void bankSelect(ExprNode *node, int bank);
int bankOfAddress(uint32_t address);
int bankOfSymbol(const Symbol *sym);
int objectBank(ExprNode *node);
int targetBank(ExprNode *node);
int operandBank(ExprNode *node, int level);
void selectIrpBank(int bank);
void preloadFsrBank(int bank);
void setFsrHigh(ExprNode *node, int level, int bank);
void bankForgetAll();
// Selects the bank of a frame area (by name when its bank is left to the
// assembler), and the operand text of a byte in it.
void selectFrameArea(Symbol *area, int bank);
std::string frameOperandText(Symbol *area, int offset, int bank);

// What the start-up code reads of one RAM region: RamRegionView
// (backend_calls.h).
bool regionIsCommon(const RamRegionView &r);

// The clear and initialise code of one family (the start-up psect must be
// open; emitClearRam/emitInitRam in funcentry.h dispatch here).
void writeClearCode(int family, const std::vector<RamRegionView> &regions);
void writeInitCode(int family, const std::vector<RamRegionView> &regions);
