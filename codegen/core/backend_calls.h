// What the core calls back in the back end beyond the interfaces of its own
// (datadef.h: data definitions and pointer classes; predicates.h: the rule
// predicates and their hook table; targethooks.h: the target hooks): the
// start-up code around the RAM clear and initialise code, statements
// covered by the code rules, and the target's floating formats. The back end
// defines every one (backend/funcentry.cpp, matcher.cpp, emit.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "regmodel.h"

struct ExprNode;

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

// ---- the target's floating formats (backend/emit.cpp) ----
// A floating value as the target's format of that size (3 or 4 bytes) holds
// it: rounded to nearest (ties to even), infinity when too large, zero of
// its sign when too small to be normal. Other sizes leave it as it is.
double floatRound(double value, uint32_t size);
// Bit pattern of a floating constant in the target format (3 or 4 bytes),
// rounded as floatRound does.
uint32_t floatBits(double value, uint32_t size);
