// The operator table, the name lookup and the type-string grammar.
#include "icode.h"

#include <cstring>

namespace {
// The rows of operators.def stand in code order: the tables below are filled
// by position.
constexpr bool rows_in_order() {
    int expected = 0;
    bool ok = true;
#define QEL_OPERATOR(code, ident, name, props) ok = ok && (code) == expected++;
#include "operators.def"
#undef QEL_OPERATOR
    return ok && expected == OP_COUNT;
}
static_assert(rows_in_order(), "operators.def rows must stand in code order");
}  // namespace

const char *const ic_op_names[IC_OP_TABLE_SIZE] = {
#define QEL_OPERATOR(code, ident, name, props) name,
#include "operators.def"
#undef QEL_OPERATOR
};

const uint32_t ic_op_properties[IC_OP_TABLE_SIZE] = {
#define QEL_OPERATOR(code, ident, name, props) props,
#include "operators.def"
#undef QEL_OPERATOR
};

namespace {
constexpr int kCompoundPairs[][2] = {
    {OP_ASG_ADD, OP_ADD}, {OP_ASG_SUB, OP_SUB}, {OP_ASG_MUL, OP_MUL}, {OP_ASG_DIV, OP_DIV}, {OP_ASG_MOD, OP_MOD},
    {OP_ASG_AND, OP_AND}, {OP_ASG_OR, OP_OR},   {OP_ASG_XOR, OP_XOR}, {OP_ASG_SHL, OP_SHL}, {OP_ASG_SHR, OP_SHR},
};
}  // namespace

int ic_op_plain(int code) {
    for (const auto &p : kCompoundPairs)
        if (p[0] == code) return p[1];
    return OP_NONE;
}

int ic_op_compound(int code) {
    for (const auto &p : kCompoundPairs)
        if (p[1] == code) return p[0];
    return OP_NONE;
}

int ic_op_lookup(std::string_view name) {
    // Bisection over the sorted entries, in unsigned 8-bit bounds.
    int low = 0;
    int high = IC_OP_LAST_SEARCHED;
    while (low <= high) {
        int middle = ((low + high) / 2) & 0xff;
        int cmp = name.compare(ic_op_names[middle]);
        if (cmp == 0) {
            return middle;
        }
        if (cmp > 0) {
            low = (middle + 1) & 0xff;
        } else {
            if (middle == 0) {
                break;
            }
            high = middle - 1;
        }
    }
    return -1;
}

namespace {
constexpr std::string_view basic_letters = "?bcsimloxfd?v";
}

char ic_basic_letter(int code) {
    if (code < 0 || code / 2 >= static_cast<int>(basic_letters.size())) {
        return '?';
    }
    return basic_letters[static_cast<size_t>(code / 2)];
}

std::string ic_basic_name(int code) {
    char letter = ic_basic_letter(code);
    if (letter == '?') {
        return {};
    }
    std::string name;
    if (code & 1) {
        name += 'u';
    }
    name += letter;
    return name;
}

int ic_basic_code(std::string_view name) {
    int unsigned_bit = 0;
    if (name.size() == 2 && name[0] == 'u') {
        unsigned_bit = 1;
        name.remove_prefix(1);
    }
    if (name.size() != 1 || name[0] == '?') {
        return -1;
    }
    size_t at = basic_letters.find(name[0]);
    if (at == std::string_view::npos) {
        return -1;
    }
    return static_cast<int>(at) * 2 + unsigned_bit;
}

const IcQualifier ic_qualifiers[] = {
    {"const", 'D', 0x80000},    {"volatile", 'V', 0x2},   {"far", 'F', 0x4},        {"near", 'N', 0x8},
    {"interrupt", 'I', 0x10},   {"persistent", 'S', 0x20}, {"control", 'W', 0x100}, {"bank0", 'P', 0x200},
    {"bank1", 'X', 0x400},      {"bank2", 'Y', 0x800},    {"bank3", 'Z', 0x1000},   {"fastcall", 'T', 0x2000},
    {"const", 'C', 0x80000},    {"", 0, 0},
};

uint32_t ic_qualifier_bits(char letter) {
    for (const IcQualifier *q = ic_qualifiers; q->letter != 0; ++q) {
        if (q->letter == letter) {
            return q->bits;
        }
    }
    return 0;
}

namespace {
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool ic_type_parse(std::string_view text, IcTypeString &out) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '_' || is_lower(c) || (is_upper(c) && is_digit(next))) {
            out.prefix = text.substr(0, i);
            out.base = text.substr(i);
            return true;
        }
        if (c == '*' || c == '(' || is_upper(c)) {
            ++i;
            continue;
        }
        return false;
    }
    return false;
}

IcBaseKind ic_type_base_kind(std::string_view base) {
    if (ic_basic_code(base) >= 0) {
        return IC_BASE_BASIC;
    }
    if (base.size() >= 2 && is_upper(base[0]) && is_digit(base[1])) {
        if (base[0] == 'S') {
            return IC_BASE_STRUCT;
        }
        if (base[0] == 'E') {
            return IC_BASE_ENUM;
        }
        return IC_BASE_NUMBERED;
    }
    return IC_BASE_NAME;
}
