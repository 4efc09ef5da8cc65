// tov's qualifier table (-Q), type-modifier keywords (-T) and the printf
// format checker with its feature mask.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "alert.h"
#include "tov.h"

std::vector<QualRow> qual_table;
uint32_t role_far, role_near, role_interrupt, role_persistent, role_reentrant, role_sfr, role_inline, role_compact,
    role_large, role_small, role_using, role_bank1, role_bank2, role_bank3;
uint32_t printf_mask = 0;

namespace {

int g_far_row = -1;

struct TypeMod {
    std::string name;
    std::string args;  // comma-separated argument letters, empty when none
    bool has_args = false;
    uint32_t mask = 0;
};
std::vector<TypeMod> g_mods;

// Printf checker state: the format, the place reached in it, and the
// conversion being read there. A conversion that asks for an argument in
// the middle ("*" for a width or a precision) goes on at the next call.
std::string g_fmt;
size_t g_fmt_pos = 0;
int g_fmt_state = 0;
int g_fmt_mod = 0;  // 0 none, 1 h, 2 hh, 3 l, 4 ll

enum PrintfBit : uint32_t {
    PF_SPCSIGN = 1u << 0, PF_MANSIGN = 1u << 1, PF_FILL = 1u << 2, PF_LEFT = 1u << 3, PF_LONG = 1u << 4,
    PF_ALTERN = 1u << 5, PF_UPCASE = 1u << 6, PF_TEN = 1u << 7, PF_EIGHT = 1u << 8, PF_COUNT = 1u << 9,
    PF_UNSIGN = 1u << 10, PF_EFMT = 1u << 11, PF_GFMT = 1u << 12, PF_FFMT = 1u << 13, PF_POINTER = 1u << 14,
    PF_WIDTH = 1u << 15, PF_PRECISION = 1u << 16, PF_STAR = 1u << 17, PF_STRING = 1u << 18, PF_CHAR = 1u << 19,
    PF_PERCPERC = 1u << 20, PF_HEXUPCASE = 1u << 21, PF_HEXLOWCASE = 1u << 22, PF_CUSTOM = 1u << 23,
    PF_RETVALUE = 1u << 24, PF_BINARY = 1u << 25,
};

}  // namespace

void qual_init() {
    qual_table.clear();
    qual_table.push_back({"const", 'C', 4, 0, 1});
    qual_table.push_back({"volatile", 'V', 0, 0, 2});
}

uint32_t qual_lookup(const char *name) {
    if (!std::strcmp(name, "const")) return 1;
    if (!std::strcmp(name, "volatile")) return 2;
    if (tv.opt.strict) {
        if (std::strncmp(name, "__", 2) != 0) return 0;
        name += 2;
    }
    for (size_t i = 2; i < qual_table.size(); ++i) {
        const QualRow &r = qual_table[i];
        if (r.name != name) continue;
        uint32_t m = r.mask;
        if (tv.opt.persistent_far && m == role_persistent && m) m |= role_far;
        if (m == role_inline && m) alert_report(1324, "inline");
        return m;
    }
    return 0;
}

void qual_define(const char *name_in, const char *spec) {
    std::string name = name_in;
    if (name == "__fastcall16") { /* the pragmas that depend on it need nothing further here */ }
    if (tv.opt.strict && name.compare(0, 2, "__") == 0) name = name.substr(2);
    const char letter = spec[0];
    int row = -1;
    uint32_t mask = 0;
    for (size_t i = 0; i < qual_table.size(); ++i) {
        QualRow &r = qual_table[i];
        if (r.letter == letter && r.name == name) {
            row = static_cast<int>(i);
            mask = r.mask;
            break;
        }
        if (r.letter == letter && !mask) mask = r.mask;
    }
    if (row < 0) {
        if (qual_table.size() >= 32) {
            alert_report(307);
            return;
        }
        qual_table.push_back({name, letter, 0, 0, 0});
        row = static_cast<int>(qual_table.size()) - 1;
        if (!mask) mask = 1u << row;
    }
    QualRow &r = qual_table[static_cast<size_t>(row)];
    r.letter = letter;
    r.mask = mask;
    struct Role {
        const char *word;
        uint32_t *mask;
    };
    static const Role roles[] = {
        {"interrupt", &role_interrupt}, {"compact", &role_compact}, {"large", &role_large},
        {"small", &role_small},         {"far", &role_far},         {"near", &role_near},
        {"persistent", &role_persistent}, {"using", &role_using},   {"reentrant", &role_reentrant},
        {"bank1", &role_bank1},         {"bank2", &role_bank2},     {"bank3", &role_bank3},
        {"__sfr", &role_sfr},           {"inline", &role_inline},
    };
    for (const Role &ro : roles)
        if (r.name == ro.word) {
            *ro.mask = r.mask;
            if (!std::strcmp(ro.word, "far")) g_far_row = row;
        }
    for (const char *p = spec + 1; *p && *p != ','; ++p) {
        if (*p == 'i') r.attrs |= 1;
        else if (*p == 'u') r.attrs |= 2;
        else if (*p == 'm') r.attrs |= 4;
        else if (*p >= '0' && *p <= '9') {
            unsigned n = 0;
            while (*p >= '0' && *p <= '9') n = (n * 10 + static_cast<unsigned>(*p++ - '0')) & 0xFF;
            --p;
            r.number = n;
        }
    }
}

const char *qual_name_of_bit(int bit) {
    for (const QualRow &r : qual_table)
        if (r.mask == (1u << bit)) return r.name.c_str();
    return "?";
}

char qual_letter_of_bit(int bit) {
    for (const QualRow &r : qual_table)
        if (r.mask == (1u << bit)) return r.letter;
    return 0;
}

void write_qualifier_letters(uint32_t mask, std::string &out) {
    for (int b = 0; b < 32; ++b)
        if (mask & (1u << b)) {
            char l = qual_letter_of_bit(b);
            if (l) out.push_back(l);
        }
}

void typemod_define(const char *text) {
    std::string s = text;
    std::vector<std::string> items;
    size_t p = 0;
    while (p <= s.size()) {
        size_t c = s.find(',', p);
        if (c == std::string::npos) c = s.size();
        items.push_back(s.substr(p, c - p));
        p = c + 1;
    }
    if (items.empty() || items[0].empty()) {
        alert_report(1321, text);
        return;
    }
    for (const TypeMod &m : g_mods)
        if (m.name == items[0]) {
            alert_report(1320, items[0].c_str());
            return;
        }
    if (g_mods.size() >= 100) {
        alert_report(1320, items[0].c_str());
        return;
    }
    TypeMod m;
    m.name = items[0];
    for (size_t i = 1; i < items.size(); ++i) {
        const std::string &it = items[i];
        if (!it.empty() && it[0] == 'Q') {
            uint32_t q = qual_lookup(it.c_str() + 1);
            if (!q) {
                alert_report(1322, it.c_str() + 1);
                break;
            }
            m.mask |= q;
        } else {
            if (m.has_args) m.args += ",";
            m.args += it;
            m.has_args = true;
        }
    }
    g_mods.push_back(m);
}

int typemod_apply(const char *name, uint32_t &mask) {
    const TypeMod *found = nullptr;
    for (const TypeMod &m : g_mods)
        if (m.name == name || "__" + m.name + "__" == name) found = &m;
    if (!found) return 0;
    uint32_t nm = mask | found->mask;
    if (!nm) alert_report(1316, name);
    if (!found->has_args) {
        mask = nm;
        return 1;
    }
    // Arguments: read and check them.
    std::vector<std::string> letters;
    size_t p = 0;
    const std::string &a = found->args;
    while (p <= a.size()) {
        size_t c = a.find(',', p);
        if (c == std::string::npos) c = a.size();
        letters.push_back(a.substr(p, c - p));
        p = c + 1;
    }
    bool repeat = false;
    if (!letters.empty() && !letters[0].empty() && letters[0][0] == '.') {
        int t = next_token();
        push_back(t);
        if (t == T_RPAREN || t == T_COMMA) {
            mask = nm;
            return 1;
        }
        repeat = true;
        letters.erase(letters.begin());
    }
    int t = next_token();
    if (t != T_LPAREN) {
        alert_report(317);
        push_back(t);
        return 1;
    }
    size_t li = 0;
    for (;;) {
        if (li >= letters.size()) break;
        char L = letters[li].empty() ? 0 : letters[li][0];
        t = next_token();
        if (t == T_RPAREN) {
            alert_report(1317, name);
            return 1;
        }
        if (L == 'd') {
            if (t != T_IDENT) alert_report(1318, name), alert_report(321);
        } else if (L == 'i') {
            if (t != T_INTCONST) alert_report(1318, name);
        } else if (L == 's') {
            if (t != T_STRING) alert_report(1318, name), alert_report(318);
        } else if (L == 'v') {
            push_back(t);
            ParseNode *e = expr_parse_mode(3);
            int32_t v = 0;
            if (!e || !expr_const_value(e, v)) {
                alert_report(1318, name);
                alert_report(236);
                return 1;
            }
            pending_attr_address = static_cast<uint32_t>(v);
        } else {
            alert_report(1319, std::string(1, L).c_str(), name);
        }
        t = next_token();
        if (t == T_COMMA) {
            if (!repeat) ++li;
            continue;
        }
        if (t == T_RPAREN) {
            mask = nm;
            return 1;
        }
        alert_report(1318, name);
        push_back(t);
        return 1;
    }
    t = next_token();
    if (t != T_RPAREN) {
        alert_report(194);
        push_back(t);
    }
    mask = nm;
    return 1;
}

int printf_check_format(const char *fmt) {
    if (fmt) {
        g_fmt = fmt;
        g_fmt_pos = 0;
        g_fmt_state = 0;
        g_fmt_mod = 0;
    }
    int &state = g_fmt_state;
    int &mod = g_fmt_mod;
    auto error = [&](unsigned n) {
        alert_report(n);
        state = 0;
        return 127;
    };
    while (g_fmt_pos <= g_fmt.size()) {
        if (g_fmt_pos == g_fmt.size()) {
            ++g_fmt_pos;
            if (state != 0) return error(969);
            return 0;
        }
        char c = g_fmt[g_fmt_pos++];
        if (state == 0) {
            if (c == '%') state = 1, mod = 0;
            continue;
        }
        auto integer = [&](uint32_t bit) {
            printf_mask |= bit;
            if (mod == 3 || mod == 4) printf_mask |= PF_LONG;
            return mod == 2 ? 4 : mod == 1 ? 6 : mod == 3 ? 12 : mod == 4 ? 14 : 8;
        };
        switch (c) {
        case '%':
            if (state == 1 && g_fmt[g_fmt_pos - 2] == '%') {
                printf_mask |= PF_PERCPERC;
                state = 0;
                continue;
            }
            return error(970);
        case ' ': printf_mask |= PF_SPCSIGN; if (state != 1) return error(970); continue;
        case '+': printf_mask |= PF_MANSIGN; if (state != 1) return error(970); continue;
        case '-': printf_mask |= PF_LEFT; if (state != 1) return error(970); continue;
        case '#': printf_mask |= PF_ALTERN; if (state != 1) return error(970); continue;
        case '*':
            if (state == 1) { printf_mask |= PF_STAR | PF_WIDTH; state = 2; return 8; }
            if (state == 3) { printf_mask |= PF_STAR | PF_PRECISION; state = 4; return 8; }
            printf_mask |= PF_STAR;
            return error(970);
        case '.':
            if (state == 1 || state == 2 || state == 5) { state = 3; continue; }
            return error(970);
        case 'h':
            if (mod == 1) mod = 2;
            else if (mod) alert_report(974);
            else mod = 1;
            state = 4;
            continue;
        case 'l':
            printf_mask |= PF_LONG;
            if (mod == 3) mod = 4;
            else if (mod) alert_report(974);
            else mod = 3;
            state = 4;
            continue;
        case 'b': case 'B':
            alert_report(1299, "b", "hh");
            printf_mask |= PF_BINARY;
            mod = 2;
            continue;
        case 'd': case 'i': state = 0; return integer(PF_TEN);
        case 'o': state = 0; return integer(PF_EIGHT);
        case 'u': state = 0; return integer(PF_UNSIGN);
        case 'x': state = 0; return integer(PF_HEXLOWCASE);
        case 'X': state = 0; return integer(PF_HEXUPCASE);
        case 'e': case 'f': case 'g': case 'E': case 'G':
            printf_mask |= c == 'e' ? PF_EFMT : c == 'f' ? PF_FFMT : c == 'g' ? PF_GFMT
                         : c == 'E' ? (PF_EFMT | PF_UPCASE) : (PF_GFMT | PF_UPCASE);
            if (mod) alert_report(971);
            state = 0;
            return 20;
        case 'c':
            printf_mask |= PF_CHAR;
            if (mod && mod != 3) alert_report(971);
            state = 0;
            return 8;
        case 's':
            printf_mask |= PF_STRING;
            if (mod && mod != 3) alert_report(971);
            state = 0;
            return 132;
        case 'n':
            printf_mask |= PF_COUNT;
            if (mod && mod != 3) alert_report(973);
            state = 0;
            return mod == 3 ? 140 : 136;
        case 'p': printf_mask |= PF_POINTER; state = 0; return 33;
        default:
            if (c >= '0' && c <= '9') {
                if (state == 1) {
                    if (c == '0') printf_mask |= PF_FILL;
                    else { printf_mask |= PF_WIDTH; state = 5; }
                    continue;
                }
                if (state == 3) { printf_mask |= PF_PRECISION; state = 6; continue; }
                if (state == 5 || state == 6) continue;
            }
            state = 0;
            return error(975);
        }
    }
    return 0;
}

unsigned sym_listing_chain(const char *name);

namespace {
std::vector<ParseSymbol *> g_printf_functions;
void printf_collect(ParseSymbol *s) {
    if (s->printf_mask) g_printf_functions.push_back(s);
}
}  // namespace

// The records go out chain by chain of the 256 listing chains (h = 2h + c
// over the name and its NUL, in 8 bits), newest symbol first in a chain.
void printf_records() {
    g_printf_functions.clear();
    sym_for_each(printf_collect);
    std::sort(g_printf_functions.begin(), g_printf_functions.end(), [](ParseSymbol *a, ParseSymbol *b) {
        unsigned ca = sym_listing_chain(a->name.c_str()), cb = sym_listing_chain(b->name.c_str());
        if (ca != cb) return ca < cb;
        return a->sequence > b->sequence;
    });
    for (ParseSymbol *s : g_printf_functions)
        emit_pragma(S_HEAD, "f _" + s->name + " " + std::to_string(s->printf_mask));
}
