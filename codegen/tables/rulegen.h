// The rule-table generator: reads the rule source (format in README.md),
// numbers the rules, builds the candidate lists, the (goal, operator) index
// and the text pool, and writes them as C++ data. Run at build time.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ruletables.h"

namespace rulegen {

// Operator code of an operator name (intermediate-code name or internal
// upper-case name); -1 when the name is no operator.
using OperatorLookup = std::function<int(std::string_view)>;

struct Tables {
    std::vector<ruletab::CodeRule> rules;    // row 0 all zero
    std::vector<int16_t> lists;
    std::vector<ruletab::RuleSlot> slots;    // kAutomatonSlots
    std::string pool;
    std::vector<uint32_t> operand_refs;
    std::map<std::string, unsigned> goals;   // goal name -> number
    std::map<std::string, unsigned> labels;  // rule label -> rule number
    ruletab::RuleTables view() const;
};

// Builds the tables; every fault is reported with the source file and line
// (messages 3550-3579). False when anything was reported.
bool generate(std::string_view source, const char *file, const OperatorLookup &ops, Tables &out);

// The tables as a C++ source defining ruletab::kRuleTables.
std::string emit_cpp(const Tables &t);

// Checks a template or operand text: true when it parses; else why says
// what is wrong, and bad_escape (when given) receives an unknown escape code.
bool check_template(std::string_view text, std::string &why, unsigned *bad_escape = nullptr);

}  // namespace rulegen
