// The code rule tables of the code generator: rules (CodeRule rows of 21
// words), the candidate lists, the (goal, operator) index with its probing,
// and the text pool. The data are generated at build time from the rule
// source (see README.md); this header is what the code generator reads.
#pragma once

#include <cstdint>

namespace ruletab {

constexpr unsigned kWords = 21;
constexpr unsigned kAutomatonSlots = 6061;
constexpr unsigned kMaxProbe = 6;          // no key lies further from its home slot
constexpr unsigned kStatementGoal = 93;
constexpr unsigned kAnyGoal = 251;         // any subtree inside REWRITE rules
constexpr unsigned kRewriteGoal = 252;
constexpr unsigned kFirstGoal = 93;
constexpr unsigned kLastGoal = 259;
constexpr unsigned kRuleGoalBase = 260;    // goal 260 + n names rule n alone
constexpr unsigned kLastOperator = 92;     // word 13 above this names a goal (chain rule)

// Word numbers of a rule.
enum RuleWord : unsigned {
    kMode = 0, kPred1 = 1, kPred4 = 4, kLeftReg = 5, kRightReg = 6, kRangeLow = 7, kRangeHigh = 8,
    kResult = 9, kMark = 10, kScratch = 11, kClobber = 12, kOperator = 13, kLeftGoal = 14,
    kRightGoal = 15, kMainText = 16, kSecondText = 17, kOperandCount = 18, kOperandText = 19,
    kFlags = 20,
};
constexpr uint32_t kPredNegated = 0x8000;
constexpr uint32_t kPredIdMask = 0x7fff;

// Texts do not fit a 32-bit word as pointers: words 16 and 17 hold a text
// reference (pool offset + 1, 0 for none); word 19 holds a text reference
// when word 18 is 1, else the index of the first of word 18 text references
// in the operand array.
struct CodeRule {
    uint32_t w[kWords];
};

struct RuleSlot {
    int16_t goal;
    int16_t op;
    int16_t next;   // 0 empty; > 0 a list index; < 0 the single rule -next
};

struct RuleTables {
    const CodeRule *rules;          // rows 0..rule_count, row 0 all zero
    unsigned rule_count;
    const int16_t *lists;           // candidate lists, entry 0 is 0
    unsigned list_size;
    const RuleSlot *slots;          // kAutomatonSlots slots
    const char *pool;               // NUL-terminated texts
    unsigned pool_size;
    const uint32_t *operand_refs;   // text references of multi-text operands
    unsigned operand_ref_count;
};

// The tables built into the program.
extern const RuleTables kRuleTables;

// 0 when no rule covers the key, a positive list index, or -n for the single rule n.
int ruleLookupIn(const RuleTables &t, unsigned goal, unsigned op);
inline int ruleLookup(unsigned goal, unsigned op) { return ruleLookupIn(kRuleTables, goal, op); }

// A text reference resolved; null for 0 or a reference outside the pool.
const char *ruleTextIn(const RuleTables &t, uint32_t ref);
// Row n (row 0 for a number outside the table).
const CodeRule &ruleRowIn(const RuleTables &t, unsigned n);
inline const CodeRule &ruleRow(unsigned n) { return ruleRowIn(kRuleTables, n); }
inline const char *ruleMainText(unsigned n) { return ruleTextIn(kRuleTables, ruleRow(n).w[kMainText]); }
inline const char *ruleSecondText(unsigned n) { return ruleTextIn(kRuleTables, ruleRow(n).w[kSecondText]); }
// Operand text i (0 .. word 18 - 1) of rule n; null when there is none.
const char *ruleOperandTextIn(const RuleTables &t, unsigned n, unsigned i);
inline const char *ruleOperandText(unsigned n, unsigned i) { return ruleOperandTextIn(kRuleTables, n, i); }

// Steps through a candidate list in place: next() gives the rules of a
// lookup result in the order the matcher tries them, then 0.
class RuleCandidates {
public:
    RuleCandidates(const RuleTables &t, int lookup) : t_(t), lookup_(lookup) {}
    unsigned next();

private:
    const RuleTables &t_;
    int lookup_;
    unsigned at_ = 0;  // entries given so far
    bool done_ = false;
};

// Walks a candidate list: the rules of a lookup result in the order the
// matcher tries them. Returns the number of rules written to out (at most max).
unsigned ruleCandidatesIn(const RuleTables &t, int lookup, unsigned *out, unsigned max);

}  // namespace ruletab
