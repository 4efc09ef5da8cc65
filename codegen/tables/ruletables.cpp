#include "ruletables.h"

namespace ruletab {

int ruleLookupIn(const RuleTables &t, unsigned goal, unsigned op) {
    if (goal > kLastGoal) {
        unsigned n = goal - kRuleGoalBase;
        if (goal < kRuleGoalBase || n == 0 || n > t.rule_count) return 0;
        uint32_t w13 = t.rules[n].w[kOperator];
        return (w13 > kLastOperator || w13 == op) ? -static_cast<int>(n) : 0;
    }
    uint32_t slot = static_cast<uint32_t>(goal * op) % kAutomatonSlots;
    for (unsigned probes = 0; probes < kAutomatonSlots; ++probes) {
        const RuleSlot &s = t.slots[slot];
        if (s.next == 0) return 0;
        if (static_cast<unsigned>(s.goal) == goal && static_cast<unsigned>(s.op) == op) return s.next;
        slot = (slot + 1 == kAutomatonSlots) ? 0 : slot + 1;
    }
    return 0;
}

const char *ruleTextIn(const RuleTables &t, uint32_t ref) {
    if (ref == 0 || ref > t.pool_size) return nullptr;
    return t.pool + (ref - 1);
}

const CodeRule &ruleRowIn(const RuleTables &t, unsigned n) { return t.rules[n <= t.rule_count ? n : 0]; }


const char *ruleOperandTextIn(const RuleTables &t, unsigned n, unsigned i) {
    const CodeRule &r = ruleRowIn(t, n);
    uint32_t count = r.w[kOperandCount];
    if (i >= count) return nullptr;
    if (count == 1) return ruleTextIn(t, r.w[kOperandText]);
    uint32_t k = r.w[kOperandText] + i;
    if (k >= t.operand_ref_count) return nullptr;
    return ruleTextIn(t, t.operand_refs[k]);
}

unsigned ruleCandidatesIn(const RuleTables &t, int lookup, unsigned *out, unsigned max) {
    if (lookup == 0 || max == 0) return 0;
    if (lookup < 0) {
        out[0] = static_cast<unsigned>(-lookup);
        return 1;
    }
    unsigned n = 0;
    for (unsigned i = static_cast<unsigned>(lookup); i < t.list_size && n < max; ++i) {
        int16_t e = t.lists[i];
        if (e == 0) break;  // a list always ends in a negative entry; 0 only past the end
        out[n++] = static_cast<unsigned>(e < 0 ? -e : e);
        if (e < 0) break;
    }
    return n;
}

}  // namespace ruletab
