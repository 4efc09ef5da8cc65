// The register model of the Qel target: register numbers (tables/targetnames.h),
// register sets as interned IntSets, choice of a register within a class,
// pseudo registers (temporaries in the function's frame), register lists and
// printed names, and the register sets of code generation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "set.h"
#include "targetnames.h"

using RegisterSet = IntSet;

// Run state of the register model; one per program.
struct RegModel {
    RegisterSet *availRegs = nullptr;      // registers code generation may use
    RegisterSet *usableRegs = nullptr;     // a copy of availRegs
    RegisterSet *reservedBtempRegs = nullptr;  // btemp bytes allocation leaves alone (target memory set-up)
    RegisterSet *funcUsedRegs = nullptr;   // registers the current function's code uses
    RegisterSet *missingRegs = nullptr;    // registers whose lack made matches fail
    uint16_t tempCursor = 0;               // end of the statement's temporaries used so far (high-water mark)
    uint16_t maxTempUse = 0;               // largest temporary area of a statement of the function
    // The statement's temporaries: which bytes hold a live value, and the
    // spans handed out and not yet released, in the order they were taken.
    struct TempSpan {
        uint16_t at;
        uint16_t size;
    };
    std::vector<uint8_t> tempBusy;
    std::vector<TempSpan> tempLog;
};
RegModel &regmodel();

// A new empty register set (from the set pool; the caller frees it).
RegisterSet *regset_new();

// The set of register n: simple registers whose masks overlap n's (a class:
// those of its members), {n} for a pseudo register. Cached; never freed.
RegisterSet *regSet(unsigned n);
// The simple registers 1..34 whose masks overlap the mask; cached per mask.
RegisterSet *regSetOfMask(uint32_t mask);
// The one shared set equal to s (null for null); never freed.
RegisterSet *internRegSet(const RegisterSet *s);

bool regUsable(const RegisterSet *set, unsigned n);
unsigned chooseReg(const RegisterSet *available, unsigned n);
unsigned chooseRegPreferring(const RegisterSet *available, const RegisterSet *preferred, const RegisterSet *within,
                             unsigned n, bool last);
unsigned chooseRegIn(const RegisterSet *available, unsigned n, const RegisterSet *wanted);
bool classHasMemory(unsigned n);
bool dropMemoryAlternative(unsigned cls);
// Members of class cls in try order, 0-terminated (the writable list).
const uint16_t *classMembers(unsigned cls);
void addRegParts(RegisterSet *set, unsigned n);
// Message 749 for an unknown or forbidden name; null when no name was added.
RegisterSet *parseRegList(const char *text);
// A pseudo register for a temporary: n = 44 takes the node's size (1 when 0)
// and alignment mask, 45..49 a temporary of n - 44 bytes.
// The lowest free span that fits is taken (a temporary released earlier in
// the statement is taken again), and logged until it is released.
unsigned allocTempReg(unsigned n, unsigned node_size, unsigned node_align_mask);
// Forgets every temporary: the start of a statement.
void resetTemps();
// Releases the spans logged from `mark` on, except the one at log index
// `keep` (none when keep < mark), which moves down to `mark`.
void releaseTempsSince(size_t mark, size_t keep);

// Texts in static buffers, valid until the next call.
const char *regName(unsigned long n);
const char *appendRegName(const char *text, const char *prefix, unsigned long n);
const char *regSetText(const RegisterSet *set);

// The register sets of code generation: availRegs = every register minus the
// reserved btemp bytes; on Qel12 the classes lose their memory alternatives.
void initRegSets(bool qel12);

// Drops every cache and the run state (tests).
void regmodel_reset();
