// Names and fixed numbers of the Qel target that both the rule-table
// generator (at build time) and the code generator (at run time) use:
// registers, register classes, pseudo registers, rule predicates, mode flag
// bits, rule flag bits and the template escape codes. One table of each.
#pragma once

#include <cstdint>
#include <string_view>

namespace qeltarget {

// Register numbers: 1..33 named registers, 34 none, 35..43 classes, 44 and up
// pseudo registers (44: a temporary of the node's size, 45..49: 1..5 bytes).
constexpr unsigned kFirstClass = 35;
constexpr unsigned kLastClass = 43;
constexpr unsigned kAllReg = 33;
constexpr unsigned kFirstPseudo = 44;
constexpr unsigned kLastNamedReg = 33;

struct RegInfo {
    const char *name;       // null for 0 and 34
    uint32_t mask;          // bits of the 18-bit register mask space
    uint8_t parts[14];      // parts of a composite register, in byte order
    uint8_t part_count;
    uint8_t priority;       // low 7 bits: preference in a class; 0x80: not in register lists
};
// Rows 0..34.
extern const RegInfo kRegisters[35];

// Members of classes 35..43 as the tables start, 0-terminated.
extern const uint16_t kClassMembers[9][10];
// The names the rule source uses for classes 35..43 and pseudo registers 44..49.
extern const char *const kClassNames[9];
extern const char *const kTempNames[6];

// Register number of a register, class or temporary name as the rule source
// writes it (register names compared case-free); 0 when unknown.
unsigned reg_by_name(std::string_view name);
// Mask of a register or class (0 for pseudo registers and unknown numbers).
uint32_t reg_mask(unsigned n);

// Rule predicates: ids 1..kPredicateCount, entry 0 empty.
constexpr unsigned kPredicateCount = 139;
extern const char *const kPredicateNames[kPredicateCount + 1];
// Id of a predicate name; 0 when unknown.
unsigned predicate_by_name(std::string_view name);

// Mode flag bits a rule's mask may name (bit number by name); -1 when unknown.
int mode_bit_by_name(std::string_view name);

// Rule flag word bits by name; 0 when unknown. "kind=<name>" is separate.
uint32_t rule_flag_by_name(std::string_view name);
// Operand kind (flag bits 0-2) by name; -1 when unknown.
int operand_kind_by_name(std::string_view name);
constexpr uint32_t kFlagOperandKind = 0x7;
constexpr uint32_t kFlagRange = 0x10000;

// True for a template escape code the code generator implements.
bool escape_known(unsigned code);

}  // namespace qeltarget
