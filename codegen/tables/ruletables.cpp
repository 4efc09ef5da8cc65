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

unsigned RuleCandidates::next() {
    if (done_ || lookup_ == 0) return 0;
    if (lookup_ < 0) {
        done_ = true;
        return static_cast<unsigned>(-lookup_);
    }
    unsigned i = static_cast<unsigned>(lookup_) + at_;
    if (i >= t_.list_size || t_.lists[i] == 0) {  // a list always ends in a negative entry; 0 only past the end
        done_ = true;
        return 0;
    }
    int16_t e = t_.lists[i];
    ++at_;
    done_ = e < 0;
    return static_cast<unsigned>(e < 0 ? -e : e);
}

unsigned ruleCandidatesIn(const RuleTables &t, int lookup, unsigned *out, unsigned max) {
    RuleCandidates list(t, lookup);
    unsigned n = 0;
    for (unsigned r; n < max && (r = list.next()) != 0;) out[n++] = r;
    return n;
}

}  // namespace ruletab
