// The intermediate code: the text that the parser writes and the code
// generator, the librarian and the driver read. This library holds its one
// definition: the operator table (operators.def) with the names, codes and
// property words, the record kinds, the type-string grammar, the writer
// (icwriter.h) and the reader (icreader.h).
//
// Usage guide
// -----------
// Operators:
//   OperatorCode c = OP_ASG_ADD;            // codes from operators.def
//   ic_op_name(c)            -> "=+"
//   ic_op_props(c)           -> the OperatorProperties word (OPP_* bits)
//   ic_op_arity(c)           -> OPP_LEAF, OPP_UNARY, OPP_BINARY or OPP_STRUCTURAL
//   ic_op_lookup("=+")       -> OP_ASG_ADD; -1 for a name that is not an
//                               operator or record kind ("RECIP", "CONST")
//   To build a table of your own from the same rows, include operators.def
//   with your own QEL_OPERATOR macro.
// Record kinds: the record names are operator codes (OP_REC_VAR for "[v",
//   OP_BLOCK_OPEN for "{", OP_ASM for "[;", ...); ic_is_record(code) tells
//   a record name from an expression operator.
// Type strings: ic_type_parse() checks a type string (without its leading
//   back-quote) and splits it into prefix and base; ic_basic_letter() and
//   ic_qualifier_bits() give the letters of basic types and qualifiers.
// Writing: see icwriter.h (IcWriter, the header line, line markers, one
//   function per record kind, prefix expressions).
// Reading: see icreader.h (IcSource for bytes, ic_read_token for tokens and
//   line markers, ic_read_record for whole records).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Version of the format written in the header line.
inline constexpr int IC_VERSION_MAJOR = 3;
inline constexpr int IC_VERSION_MINOR = 2;
// Longest token a reader keeps (a longer one is cut).
inline constexpr int IC_MAX_TOKEN = 510;

enum OperatorCode : int {
#define QEL_OPERATOR(code, ident, name, props) OP_##ident = code,
#include "operators.def"
#undef QEL_OPERATOR
};

// Codes 0..OP_COUNT-1 are defined; both tables have room for IC_OP_TABLE_SIZE.
inline constexpr int OP_COUNT = 92;
inline constexpr int IC_OP_TABLE_SIZE = 96;
// The last index that the name lookup searches.
inline constexpr int IC_OP_LAST_SEARCHED = 77;

// OperatorProperties bits.
enum : uint32_t {
    OPP_COST = 0x00003,         // operand-cost adjustment (read with the arity)
    OPP_ARITY = 0x0000C,        // arity class mask
    OPP_LEAF = 0x00000,
    OPP_UNARY = 0x00004,        // operand in LEFT
    OPP_BINARY = 0x00008,       // LEFT and RIGHT
    OPP_STRUCTURAL = 0x0000C,   // record kinds, block braces, "", ";;"
    OPP_CONSTLIKE = 0x00010,    // constant-like leaf
    OPP_TRUTH = 0x00020,        // truth-valued result (0x30: void leaf)
    OPP_COMMUTATIVE = 0x00040,
    OPP_SHIFT = 0x00080,        // right operand is a bit count
    OPP_SEQUENCE = 0x00100,     // operands evaluated in a fixed order
    OPP_TESTS = 0x00200,        // evaluates an operand for its truth value
    OPP_ZERO_HIGH = 0x00400,    // zero high bits of unsigned operands stay zero
    OPP_LOW_BITS = 0x00800,     // low result bits depend on low operand bits only
    OPP_ASSOCIATIVE = 0x02000,  // associative and commutative
    OPP_WALK_FLAG = 0x04000,    // left operand walked with the second flag set
    OPP_SIDE_EFFECT = 0x08000,
    OPP_ARITH = 0x10000,        // binary arithmetic operator
};

extern const char *const ic_op_names[IC_OP_TABLE_SIZE];
extern const uint32_t ic_op_properties[IC_OP_TABLE_SIZE];

inline const char *ic_op_name(int code) {
    return code >= 0 && code < IC_OP_TABLE_SIZE && ic_op_names[code] ? ic_op_names[code] : "";
}
inline uint32_t ic_op_props(int code) {
    return code >= 0 && code < IC_OP_TABLE_SIZE ? ic_op_properties[code] : 0;
}
inline uint32_t ic_op_arity(int code) { return ic_op_props(code) & OPP_ARITY; }

// The code of an operator or record name, by bisection of entries 0 to 77;
// -1 when the name is not there.
int ic_op_lookup(std::string_view name);

// The operator of a compound assignment without its assignment ("=+" gives
// "+"), and the compound assignment of an operator ("+" gives "=+"); OP_NONE
// for any other operator.
int ic_op_plain(int code);
int ic_op_compound(int code);

// Record names: "[;" and the structural codes other than "" and ";;".
inline bool ic_is_record(int code) {
    return code == OP_ASM || (code >= OP_REC_STRING && code <= OP_REC_VAR) || code == OP_BLOCK_OPEN ||
           code == OP_BLOCK_CLOSE;
}

// ---------------------------------------------------------------------------
// Type strings.
//
// A type string is one token: a marker character (back-quote; an apostrophe
// is also read in expressions), then a prefix of levels and a base:
//   prefix: '(' a function returning what follows, '*' a pointer to what
//           follows, an upper-case letter not followed by a digit: a
//           qualifier letter of the level below;
//   base:   a name: '_' or a lower-case letter first, or an upper-case
//           letter followed by a digit (S<n> structure or union tag, E<n>
//           enumeration tag, F<n> numbered symbol); basic types are the
//           names "[u]<letter>" of the letter table "?bcsimloxfd?v".
// Array levels never stand in a type string.

// Basic type letter of a base code (code/2 indexes "?bcsimloxfd?v"); '?'
// for codes with no letter. Odd codes are unsigned ("u" before the letter).
char ic_basic_letter(int code);
// The basic type name of a base code ("ui", "c", ...); empty when none.
std::string ic_basic_name(int code);
// Base code of a basic type name ("ui" -> 9); -1 when the name is none.
int ic_basic_code(std::string_view name);

struct IcQualifier {
    const char *name;
    char letter;
    uint32_t bits;
};
// The qualifier letters in table order (const has two letters, D and C),
// ending with a row whose letter is 0.
extern const IcQualifier ic_qualifiers[];
// The bits of the first row with that letter; 0 for a letter not there.
uint32_t ic_qualifier_bits(char letter);

// One checked type string: prefix and base as they stand.
struct IcTypeString {
    std::string_view prefix;  // '(' '*' and qualifier letters, outermost first
    std::string_view base;    // the name at the bottom
};
enum IcBaseKind : int {
    IC_BASE_BASIC,     // "i", "uc", "v", ...
    IC_BASE_STRUCT,    // S<n>
    IC_BASE_ENUM,      // E<n>
    IC_BASE_NUMBERED,  // other upper-case letter and digits (F<n>)
    IC_BASE_NAME,      // any other name (typedefs: "_name")
};
// Splits a type string (without its marker character); false when it does
// not follow the grammar (empty, or a character that starts no level and no
// name). The views point into text.
bool ic_type_parse(std::string_view text, IcTypeString &out);
IcBaseKind ic_type_base_kind(std::string_view base);
