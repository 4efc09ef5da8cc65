// Stand-ins for operations that other parts of the code generator define.
// Each is weak: the real definition replaces it when both are linked.
#include <cstdint>

#include "banktrack.h"
#include "funcsyms.h"

namespace {
struct StandinTracker {
    uint32_t known = 0;
    uint32_t values = 0;
};
StandinTracker &standinTracker() {
    static StandinTracker t;
    return t;
}
}  // namespace

__attribute__((weak)) void bankSetBits(uint32_t mask, uint32_t values) {
    StandinTracker &t = standinTracker();
    t.known |= mask;
    t.values = (t.values & ~mask) | (values & mask);
}
__attribute__((weak)) void bankForget(uint32_t mask) { standinTracker().known &= ~mask; }
__attribute__((weak)) bool bankKnown(uint32_t mask) { return (standinTracker().known & mask) == mask; }
__attribute__((weak)) uint32_t bankValue(uint32_t mask) {
    StandinTracker &t = standinTracker();
    return t.values & t.known & mask;
}
__attribute__((weak)) void bankSetEntry(Symbol *, uint32_t, uint32_t) {}
__attribute__((weak)) Symbol *funcParamSym(Symbol *) { return nullptr; }
__attribute__((weak)) Symbol *funcAutoSym(Symbol *) { return nullptr; }
