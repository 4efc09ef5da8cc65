// Switch lowering: a switch node becomes a chain of compare-and-branch
// instructions or a computed jump into a table. A switch on a value wider
// than a byte is split into a tree of one-byte switches (a top switch on the
// high part whose cases jump to sub-switches on the lower parts). Each
// one-byte switch takes the strategy that the cost model and the user's
// request (the switch pragma) choose, and the choice is written to the
// assembly as a comment block in front of the switch's code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ExprNode;

// One case: the value (masked to the part it belongs to), its label and the
// size in bytes of that part.
struct SwitchCase {
    uint32_t value = 0;
    uint32_t label = 0;
    uint32_t size = 1;
};

struct SwitchInfo;
using SwitchPtr = std::unique_ptr<SwitchInfo>;

// A way of writing a one-byte switch.
struct SwitchStrategy {
    const char *name;
    uint32_t partSizes;    // bit k - 1 for parts of k bytes
    uint32_t requests;     // bit per request word the strategy satisfies
    uint8_t fixedTime;     // every case is reached in the same time
    bool (*cost)(SwitchInfo &info);          // fills bytes and cycles; false when not applicable
    void (*emit)(const SwitchInfo &info);
};

// The request words of the switch pragma, by index.
enum SwitchRequest : int {
    kSwitchAuto = 0, kSwitchSimple = 1, kSwitchSearch = 2, kSwitchDirect = 3,
    kSwitchSpeed = 4, kSwitchSpace = 5, kSwitchTime = 6,
};
const char *switchRequestWord(int request);

// One switch or sub-switch.
struct SwitchInfo {
    const SwitchStrategy *strategy = nullptr;
    ExprNode *node = nullptr;
    std::vector<SwitchCase> cases;
    uint32_t valueSize = 1;              // bytes of the value switched on
    uint32_t partSize = 1;               // bytes of the value this switch decides on
    uint32_t partIndex = 0, partCount = 1;
    int request = kSwitchAuto;
    uint32_t defaultLabel = 0;
    uint32_t maxValue = 0, minValue = 0;
    uint32_t costBytes = 0, costCycles = 0;
    uint32_t label = 0;                  // placed before a sub-switch's code
    uint32_t serial = 0;
    std::vector<SwitchPtr> subs;
    std::string text;                    // report lines written before the code
};

// The strategies in table order.
const std::vector<SwitchStrategy> &switchStrategies();

// Lowers and writes the switch node (the switch text of the template letter O).
void lowerSwitch(ExprNode *node);

// A fresh record with a new serial number.
SwitchPtr newSwitch();
SwitchPtr copySwitch(const SwitchInfo &info);
// Sorts the cases of the record and its sub-switches by their values masked
// to the part size (unsigned) and sets minimum and maximum.
void caseRange(SwitchInfo &info);
// A copy of the record with the chosen strategy and the report, or null when
// no strategy covers it.
SwitchPtr chooseSwitchStrategy(SwitchInfo &info);
// A top switch on the high part with sub-switches on the rest, or null for a
// one-byte part.
SwitchPtr partitionSwitch(const SwitchInfo &info);
// A tree in which every member has a strategy, or null.
SwitchPtr chooseSwitchTree(SwitchInfo &info);
// Writes a chosen tree: report, code, then each sub-switch behind its label.
void emitSwitch(const SwitchInfo &info);
