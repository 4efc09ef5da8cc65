#include "targetnames.h"

#include <cctype>
#include <cstring>

namespace qeltarget {

const RegInfo kRegisters[35] = {
    {nullptr, 0, {}, 0, 0},
    {"wreg", 0x1, {}, 0, 0},
    {"fsr0l", 0x2, {}, 0, 0},
    {"fsr0h", 0x4, {}, 0, 0},
    {"fsr1l", 0x8, {}, 0, 0},
    {"fsr1h", 0x10, {}, 0, 0},
    {"status,2", 0x20, {}, 0, 0},
    {"status,0", 0x40, {}, 0, 0},
    {"btemp+0", 0x80, {}, 0, 1},
    {"btemp+1", 0x100, {}, 0, 1},
    {"btemp+2", 0x200, {}, 0, 1},
    {"btemp+3", 0x400, {}, 0, 1},
    {"btemp+4", 0x800, {}, 0, 1},
    {"btemp+5", 0x1000, {}, 0, 1},
    {"btemp+6", 0x2000, {}, 0, 1},
    {"btemp+7", 0x4000, {}, 0, 1},
    {"pc", 0x8000, {}, 0, 0},
    {"pclath", 0x10000, {}, 0, 0},
    {"status", 0x60, {7, 6}, 2, 0},
    {"wtemp0", 0x180, {8, 9}, 2, 2},
    {"wtemp1", 0x600, {10, 11}, 2, 2},
    {"wtemp2", 0x1800, {12, 13}, 2, 2},
    {"wtemp3", 0x6000, {14, 15}, 2, 2},
    {"ttemp0", 0x380, {8, 9, 10}, 3, 3},
    {"ttemp1", 0x1C00, {11, 12, 13}, 3, 3},
    {"ltemp0", 0x780, {8, 9, 10, 11}, 4, 4},
    {"ltemp1", 0x7800, {12, 13, 14, 15}, 4, 4},
    {"fsr0", 0x6, {2, 3}, 2, 0},
    {"fsr1", 0x18, {4, 5}, 2, 0},
    {"wregfsr0", 0x7, {1, 27}, 2, 0x80},
    {"wregfsr1", 0x19, {1, 28}, 2, 0x80},
    {"fsr0btemp1", 0x106, {27, 9}, 2, 0x81},
    {"cstack", 0x20000, {}, 0, 0x80},
    {"allreg", 0x37FFF, {1, 27, 28, 18, 17, 8, 9, 10, 11, 12, 13, 14, 15, 32}, 14, 0x88},
    {nullptr, 0, {}, 0, 0},
};

const uint16_t kClassMembers[9][10] = {
    {8, 9, 10, 11, 12, 13, 14, 15, 45, 0},
    {19, 20, 21, 22, 46, 0},
    {23, 24, 47, 0},
    {25, 26, 48, 0},
    {27, 0},
    {27, 28, 0},
    {28, 27, 0},
    {29, 30, 0},
    {8, 9, 10, 11, 12, 13, 14, 15, 0},
};

const char *const kClassNames[9] = {"bytes", "words", "triples", "longs", "fsr0only",
                                    "fsrs", "fsrs10", "wregfsrs", "btempbytes"};
const char *const kTempNames[6] = {"temp", "temp1", "temp2", "temp3", "temp4", "temp5"};

static bool same_nocase(std::string_view a, const char *b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

unsigned reg_by_name(std::string_view name) {
    for (unsigned n = 1; n <= kLastNamedReg; ++n)
        if (same_nocase(name, kRegisters[n].name)) return n;
    for (unsigned i = 0; i < 9; ++i)
        if (name == kClassNames[i]) return kFirstClass + i;
    for (unsigned i = 0; i < 6; ++i)
        if (name == kTempNames[i]) return kFirstPseudo + i;
    return 0;
}

uint32_t reg_mask(unsigned n) {
    if (n <= kLastNamedReg) return kRegisters[n].mask;
    if (n >= kFirstClass && n <= kLastClass) {
        uint32_t m = 0;
        for (const uint16_t *p = kClassMembers[n - kFirstClass]; *p; ++p)
            if (*p <= kLastNamedReg) m |= kRegisters[*p].mask;
        return m;
    }
    return 0;
}

const char *const kPredicateNames[kPredicateCount + 1] = {
    "",
    "ISBYTE", "LISBYTE", "ISQBIT", "WORD_OR_MORE", "INLINE_FUNC", "NOOP", "DELAY", "NOLOOP",
    "ONELOOP", "TWOLOOP", "THREELOOP", "SAMESAME", "WORD", "RETCOPY", "IS_VOLAT", "TRIWORD",
    "DWORD", "LONG", "SHLONG", "BIG_OBJ", "COMMONMEM", "ONEBITF", "NOVERLAP_NONVOL", "SAMEID",
    "NOTFLOAT", "BITOFF_0", "BITOFF_1", "BITOFF_2", "BITOFF_3", "BITOFF_4", "BITOFF_5", "BITOFF_6",
    "BITOFF_7", "WORD_TO_BYTE", "CONSTPTR", "ISBANKPTR", "ISLOGICAL", "ISUNSBYTE", "ISSIGNBYTE",
    "SMALLCONST", "SECONDBYTE", "THIRDBYTE", "FOURTHBYTE", "BYTE256", "BYTE65536", "BYTE16777216",
    "ISFTN", "SMALL_CONST_DATA", "LSIGNBYTE", "LWORD", "LUNSBYTE", "LTRIWORD", "LLONG", "LSIGNWORD",
    "LSHLONG", "LUNSWORD", "LUNSSHLONG", "LUNSLONG", "LDWORD", "ISCODE", "BMULOP", "NOSTACK",
    "INVALID_TARG", "INDIRFUNC", "STACK_FUNC", "BYTESTRUCT", "IS_CTRL", "IS_OPTION", "UNSLONG",
    "SIGNLONG", "SIGNBYTE_TO_LONG", "SIGNSHLONG_TO_LONG", "SIGNWORD_TO_LONG", "UNSWORD_TO_LONG",
    "UNSSHLONG_TO_LONG", "TRI_TO_DOUBLE", "UNSSHLONG", "SIGNSHLONG", "SIGNBYTE_TO_SHLONG",
    "SIGNWORD_TO_SHLONG", "UNSWORD_TO_SHLONG", "WORD_TO_TRI", "DOUBLE_TO_TRI", "LONG_TO_SHLONG",
    "LONG_TO_WORD", "LONG_TO_BYTE", "SHLONG_TO_WORD", "SHLONG_TO_BYTE", "BSF_SHIFT", "USE_SWAPF",
    "DIRECT_PTR", "DIRECT_ADDR", "SFRMEM", "ALWAYS", "WORD_NONVOL", "SHLONG_NONVOL", "LONG_NONVOL",
    "SIGNCONV", "NOVERLAP", "LONG_NOVERVOL", "LONG_SAME_BANK", "SHLONG_SAME_BANK", "SMALLNEG",
    "CONST_LOW_ZERO", "UNSWORD", "SIGNWORD", "LPTR", "ONEBIT_IN_2ND", "ONEBIT", "ONEBITCOMP",
    "HASWREG", "HASMREG", "HASBTEMP", "HASWTEMP", "HASTTEMP", "HASLTEMP", "BIG_OBJ_LIN_ID",
    "PTR_TO_CONST", "STRUCT2", "STRUCT3", "STRUCT4", "STRUCT5", "STRUCT6", "UNSCONV_NOT_PTR",
    "UNSCONV", "ISPTR", "NIBBLE", "ISZERO", "TRIFLOAT", "ISDOUBLE", "SIDE_EFFECT", "INDEXED",
    "LISFLOAT", "LINEAR_OBJ", "STRUCTCOPY", "STRUCT7", "STRUCT8", "STORED", "BIGCOPY",
};

unsigned predicate_by_name(std::string_view name) {
    for (unsigned i = 1; i <= kPredicateCount; ++i)
        if (name == kPredicateNames[i]) return i;
    return 0;
}

int mode_bit_by_name(std::string_view name) {
    // Bits 0 and 2 carry no flag name: bit 0 is never set, bit 2 always.
    static const char *const names[15] = {"NEVER", nullptr, "ALWAYS", "GLOBOPT", "AUTOSTATIC",
                                          "IEEE_DBL", "IEEE_FLT", "FORCEBANK", "QEL12", "QEL14",
                                          "QEL14E", "QELREGULAR", "QELMID", "SPEEDOPT", "SPACEOPT"};
    for (int i = 0; i < 15; ++i)
        if (names[i] && name == names[i]) return i;
    return -1;
}

uint32_t rule_flag_by_name(std::string_view name) {
    struct Row { const char *name; uint32_t bit; };
    static const Row rows[] = {
        {"shared-pref", 0x8},    {"call", 0x10},           {"share-left", 0x20},
        {"share-right", 0x40},   {"pass-reserved", 0x80},  {"text-regs", 0x100},
        {"value-left", 0x200},   {"value-right", 0x400},   {"result-below", 0x800},
        {"result-right", 0x1000}, {"result-x", 0x2000},    {"result-reg", 0x4000},
        {"leaf", 0x8000},        {"report", 0x20000},
    };
    for (const Row &r : rows)
        if (name == r.name) return r.bit;
    return 0;
}

int operand_kind_by_name(std::string_view name) {
    // 7 is no operand kind: it reports an error when emitted.
    static const char *const names[7] = {"text", "below", "right", "result", "named", "reg", "none"};
    for (int i = 0; i < 7; ++i)
        if (name == names[i]) return i;
    return -1;
}

bool escape_known(unsigned code) {
    static const unsigned char known[] = {1,  3,  4,  5,  6,  7,  11, 12, 13, 14, 15, 16, 17, 18, 19,
                                          20, 21, 22, 23, 24, 25, 26, 27, 32, 33, 34, 35, 36, 37, 38,
                                          40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 60,
                                          61, 62, 66, 72, 75, 76, 77, 82, 83, 86, 87, 90, 92, 93, 94};
    for (unsigned char k : known)
        if (k == code) return true;
    return false;
}

}  // namespace qeltarget
