// tov's lexer: lines, tokens, constants, '#' lines, assembler blocks, the
// source-line echo, the -S source-line queue and the type-size table.
#include <cstring>
#include <string>
#include <unordered_map>

#include "alert.h"
#include "format.h"
#include "stringcache.h"
#include "tov.h"

int lex_token_after_pushback();

int token_pushback = 0, last_token = 0;
int32_t token_value = 0;
int token_type = 0;
ParseSymbol *token_symbol = nullptr;
std::string token_text;
int string_byte_count = 0;
unsigned src_line = 0;
const char *src_file = "";
std::string name_buf;
bool lex_member_names = false;
bool lex_pragma_jis = false;
uint32_t pending_attr_address = 0;

namespace {

FILE *g_in = stdin;
std::string g_line;          // current line, newline included
size_t g_pos = 0;            // reading position in g_line
size_t g_token_start = 0;    // just after the first character of the token
int g_char_pushback = 0;     // 0 none, else character + 1 (so -1 fits)
bool g_eof = false;
bool g_in_asm = false;
bool g_line_queued = false, g_line_echoed = false;
bool g_attr_mode = false;
const char *g_line_start_ptr = nullptr;
const char *g_cursor_ptr = nullptr;

struct Queued {
    std::string text;
    unsigned line;
    std::string base;
};
std::vector<Queued> g_queue;

std::string g_echo_file;
std::string g_echo_func;
bool g_echo_header = false;

struct SizeRow {
    int code;
    int size;
    int32_t max;
};
SizeRow g_sizes[8] = {{4, 1, 127},        {6, 2, 32767},       {8, 2, 32767}, {10, 3, 8388607},
                      {12, 4, 2147483647}, {16, 2, 32767},     {18, 4, 0},    {20, 8, 0}};
int g_pointer_size = 0;

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_ident_start(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool is_ident(int c) { return is_ident_start(c) || is_digit(c); }
inline bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 8; }

// A character C has no use for (a control character, a NUL byte, one
// above 0x7E): reported with its code, and shown as itself only when it
// can be printed.
void report_illegal(int c) {
    const char shown = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    alert_report(228, shown, c);
}

std::string base_name(const char *f) {
    const char *s = std::strrchr(f, '/');
    if (!s) s = std::strrchr(f, '\\');
    return s ? s + 1 : f;
}

void queue_source_line() {
    if (!tv.opt.source_lines || g_line_queued || g_in_asm || g_line.empty()) return;
    g_line_queued = true;
    size_t i = 0;
    while (i < g_line.size() && is_space(static_cast<unsigned char>(g_line[i]))) ++i;
    if (i >= g_line.size() || g_line[i] == '#') return;
    g_queue.push_back({g_line.substr(i), src_line, base_name(src_file)});
}

void print_source_line() {
    if (g_line_echoed) return;
    g_line_echoed = true;
    std::string text = g_line;
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    if (!tv.opt.list_lines) {
        std::string func = tv.function ? tv.function->name : "";
        if (!g_echo_header || g_echo_file != src_file || g_echo_func != func) {
            g_echo_header = true;
            g_echo_file = src_file;
            g_echo_func = func;
            std::string h;
            if (tv.opt.format_number > 1) h += "F";
            h += g_echo_file + ":";
            if (!func.empty()) h += " " + func + "()";
            std::fprintf(stderr, "%s\n", h.c_str());
        }
    }
    if (tv.opt.format_number == 0)
        std::fprintf(stderr, "%6d:\t%s", static_cast<int>(src_line), text.c_str());
    else
        std::fprintf(stderr, "%s%d:%s", tv.opt.format_number > 1 ? "L" : "", static_cast<int>(src_line), text.c_str());
    std::fflush(stderr);
}

void update_ptrs() {
    g_line_start_ptr = g_line.c_str();
    g_cursor_ptr = g_line.c_str() + g_token_start;
}

bool g_text_only = false;  // reading a text handed over (a pragma's), not the input
unsigned long g_lines_read = 0;  // lines read from the input, as a line's identity

// Reads the next line; false at the end of input.
bool read_line() {
    if (g_text_only) return false;
    queue_source_line();
    g_line_queued = false;
    g_line_echoed = false;
    g_line.clear();
    g_pos = 0;
    g_token_start = 0;
    if (g_eof) {
        update_ptrs();
        return false;
    }
    int c;
    while ((c = std::getc(g_in)) != EOF) {
        g_line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (g_line.empty()) {
        g_eof = true;
        update_ptrs();
        return false;
    }
    if (g_line.back() != '\n') g_line.push_back('\n');
    ++src_line;
    ++g_lines_read;
    g_token_start = 1;
    update_ptrs();
    if (tv.opt.list_lines) {
        g_line_echoed = false;
        print_source_line();
    }
    return true;
}

int next_char() {
    if (g_char_pushback) {
        int c = g_char_pushback - 1;
        g_char_pushback = 0;
        return c;
    }
    while (g_pos >= g_line.size()) {
        if (!read_line()) return -1;
    }
    return static_cast<unsigned char>(g_line[g_pos++]);
}
void unget_char(int c) { g_char_pushback = c + 1; }


void do_hash_line();

int lex_escape(int c) {
    if (is_digit(c)) {
        int v = c - '0';
        for (int i = 0; i < 2; ++i) {
            int d = next_char();
            if (d >= '0' && d <= '7') {
                v = v * 8 + (d - '0');
            } else {
                unget_char(d);
                break;
            }
        }
        return v & 0xFF;
    }
    switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    case 'x': {
        int v = 0;
        for (;;) {
            int d = next_char();
            if (is_digit(d)) v = v * 16 + d - '0';
            else if (d >= 'a' && d <= 'f') v = v * 16 + d - 'a' + 10;
            else if (d >= 'A' && d <= 'F') v = v * 16 + d - 'A' + 10;
            else {
                unget_char(d);
                break;
            }
            v &= 0xFF;
        }
        return v;
    }
    default: return c;
    }
}

int lex_number(int c) {
    std::string buf;
    bool is_float = false;
    while (is_digit(c)) {
        buf.push_back(static_cast<char>(c));
        c = next_char();
    }
    if (c == '.' || c == 'e' || c == 'E' || ((c == 'f' || c == 'F') && !buf.empty())) {
        is_float = true;
        if (c == '.') {
            buf.push_back('.');
            c = next_char();
            while (is_digit(c)) {
                buf.push_back(static_cast<char>(c));
                c = next_char();
            }
        }
        if (c == 'e' || c == 'E') {
            buf.push_back('e');
            c = next_char();
            if (c == '+' || c == '-') {
                buf.push_back(static_cast<char>(c));
                c = next_char();
            }
            if (!is_digit(c)) alert_report(220);
            while (is_digit(c)) {
                buf.push_back(static_cast<char>(c));
                c = next_char();
            }
        }
        if (c == 'f' || c == 'F') {
            token_type = B_FLOAT;
        } else {
            token_type = B_DOUBLE;
            if (c != 'l' && c != 'L') unget_char(c);
        }
        token_text.clear();
        if (!buf.empty() && buf[0] == '.') token_text.push_back('0');
        token_text.append(buf);
        return T_FLOAT;
    }
    (void)is_float;
    int base = 10;
    const bool leading_zero = !buf.empty() && buf[0] == '0';
    std::string digits = buf;
    if (c == 'x' || (c == 'X' && leading_zero && buf.size() == 1)) {
        base = 16;
        digits.clear();
        c = next_char();
        while (is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
            digits.push_back(static_cast<char>(c));
            c = next_char();
        }
        if (digits.empty()) alert_report(221);
    } else if (c == 'b' || (c == 'B' && leading_zero && buf.size() == 1)) {
        base = 2;
        digits.clear();
        c = next_char();
        while (is_digit(c)) {
            digits.push_back(static_cast<char>(c));
            c = next_char();
        }
        if (digits.empty()) alert_report(222);
    } else if (leading_zero) {
        base = 8;
    }
    uint32_t value = 0;
    for (char ch : digits) {
        unsigned d = (ch >= 'A') ? static_cast<unsigned>((ch | 0x20) - 87) : static_cast<unsigned>(ch - '0');
        if (d >= static_cast<unsigned>(base)) {
            alert_report(223);
            break;
        }
        value = value * static_cast<uint32_t>(base) + d;
    }
    bool u = false, l = false, ll = false;
    for (int round = 0; round < 2; ++round) {
        if (!u && (c == 'u' || c == 'U')) {
            u = true;
            c = next_char();
        } else if (!l && (c == 'l' || c == 'L')) {
            l = true;
            int first = c;
            c = next_char();
            if (c == first) {
                ll = tv.opt.long_long;
                c = next_char();
            }
        }
    }
    unget_char(c);
    const uint32_t int_max = static_cast<uint32_t>(g_sizes[2].max), long_max = static_cast<uint32_t>(g_sizes[4].max);
    auto as_long = [&]() { return value <= long_max ? B_LONG : B_LONG + 1; };
    if (u && l) token_type = ll ? B_LONGLONG + 1 : B_LONG + 1;
    else if (u) token_type = value / 2 <= int_max ? B_INT + 1 : B_LONG + 1;
    else if (l) token_type = ll ? B_LONGLONG : as_long();
    else if (base == 10) token_type = value <= int_max ? B_INT : as_long();
    else token_type = value <= int_max ? B_INT : value / 2 <= int_max ? B_INT + 1 : as_long();
    token_value = static_cast<int32_t>(value);
    return T_INTCONST;
}

int lex_char_const() {
    int c = next_char();
    int v = 0;
    if (c == '\'') {
        alert_report(225);
        token_value = 0;
        token_type = B_INT;
        return T_INTCONST;
    }
    if (c == '\n' || c < 0) {
        alert_report(311);
        if (c < 0) unget_char(c);
        token_value = 0;
        token_type = B_INT;
        return T_INTCONST;
    }
    if (c == 0) report_illegal(c);
    v = c == '\\' ? lex_escape(next_char()) : c;
    c = next_char();
    if (c != '\'') {
        if (c == '\n' || c < 0) {
            alert_report(311);
            if (c < 0) unget_char(c);
        } else {
            alert_report(226);
            if (c != ';') {
                while (c >= 0 && c != '\n' && c != '\'' && c != ';') c = next_char();
                if (c < 0) unget_char(c);
            } else {
                unget_char(c);
            }
        }
    }
    if (tv.opt.unsigned_char) {
        token_value = v & 0xFF;
        token_type = B_INT + 1;
    } else {
        token_value = static_cast<int8_t>(v & 0xFF);
        token_type = B_INT;
    }
    return T_INTCONST;
}

int lex_string() {
    std::string bytes;
    bool reported_336 = false;
    bool broke_line = false;
    for (;;) {
        // one piece
        bool second = false;
        bool warned = false;
        for (;;) {
            int c = next_char();
            if (c < 0) {
                alert_report(311);
                unget_char(c);
                break;
            }
            if (c == '\n') {
                alert_report(311);
                break;
            }
            if (second) {
                bytes.push_back(static_cast<char>(c));
                second = false;
                continue;
            }
            if (c == '"') break;
            if (c == 0) report_illegal(c);  // kept, but never silently
            if (c == '\\') {
                int d = next_char();
                if (d == '\r') d = next_char();
                if (d == '\n') continue;
                if (d < 0) {
                    unget_char(d);
                    continue;
                }
                bytes.push_back(static_cast<char>(lex_escape(d)));
                continue;
            }
            if (lex_pragma_jis && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF))) second = true;
            else if (!lex_pragma_jis && c > 0x7E && !warned) {
                warned = true;
                report_illegal(c);
            }
            bytes.push_back(static_cast<char>(c));
        }
        // skip white space to a further piece
        int c;
        for (;;) {
            c = next_char();
            if (c == '\n') broke_line = true;
            if (c == '#' && broke_line && g_pos == 1) {
                do_hash_line();
                continue;
            }
            if (!is_space(c)) break;
        }
        if (c == '"') {
            if (broke_line && !reported_336) reported_336 = alert_report(336) != 0;
            continue;
        }
        unget_char(c);
        break;
    }
    token_text = bytes;
    string_byte_count = static_cast<int16_t>(bytes.size());
    return T_STRING;
}

void asm_record(const std::string &line) {
    std::string t = line;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    emit_asm_line(t);
}

void do_hash_line() {
    std::string rest;
    for (;;) {  // the rest of the physical line
        if (g_char_pushback) {
            int c = g_char_pushback - 1;
            g_char_pushback = 0;
            if (c < 0) break;
            rest.push_back(static_cast<char>(c));
            if (c == '\n') break;
        }
        if (g_pos >= g_line.size()) break;
        char c = g_line[g_pos++];
        rest.push_back(c);
        if (c == '\n') break;
    }
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    if (i < rest.size() && is_digit(static_cast<unsigned char>(rest[i]))) {
        unsigned long v = 0;
        while (i < rest.size() && is_digit(static_cast<unsigned char>(rest[i]))) {
            v = v * 10 + static_cast<unsigned>(rest[i] - '0');
            if (v > 0xFFFFFFF) v = 0xFFFFFFF;
            ++i;
        }
        src_line = static_cast<unsigned>(v) - 1;
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
        if (i < rest.size() && rest[i] == '"') {
            ++i;
            std::string name;
            while (i < rest.size() && rest[i] != '"' && rest[i] != '\n') name.push_back(rest[i++]);
            if (name.empty()) name = tv.input_name;
            src_file = sc_intern(name.c_str());
            if (tv.xref) std::fprintf(tv.xref, "~%s\n", src_file);
        }
        return;
    }
    std::string word;
    while (i < rest.size() && !is_space(static_cast<unsigned char>(rest[i]))) word.push_back(rest[i++]);
    if (word == "asm") {
        g_in_asm = true;
        for (;;) {
            if (!read_line()) {
                alert_report(298);
                break;
            }
            g_pos = g_line.size();
            size_t k = 0;
            while (k < g_line.size() && (g_line[k] == ' ' || g_line[k] == '\t')) ++k;
            if (g_line.compare(k, 7, "#endasm") == 0) break;
            asm_record(g_line);
        }
        g_in_asm = false;
        return;
    }
    if (word == "pragma") {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
        std::string text = rest.substr(i);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        pragma_line(text.c_str());
        return;
    }
    alert_report(224);
}

bool keyword(const std::string &n, int &tok) {
    struct Kw {
        const char *word;
        int tok;
        int value;
    };
    static const Kw kws[] = {
        {"asm", T_ASM, 0},          {"auto", T_STORAGE, K_AUTO},      {"break", T_BREAK, 0},
        {"case", T_CASE, 0},        {"char", T_TYPE, K_CHAR},         {"continue", T_CONTINUE, 0},
        {"default", T_DEFAULT, 0},  {"do", T_DO, 0},                  {"double", T_TYPE, K_DOUBLE},
        {"else", T_ELSE, 0},        {"enum", T_TYPE, K_ENUM},         {"extern", T_STORAGE, K_EXTERN},
        {"float", T_TYPE, K_FLOAT}, {"for", T_FOR, 0},                {"goto", T_GOTO, 0},
        {"if", T_IF, 0},            {"int", T_TYPE, K_INT},           {"long", T_TYPE, K_LONG},
        {"register", T_STORAGE, K_REGISTER}, {"return", T_RETURN, 0}, {"short", T_TYPE, K_SHORT},
        {"signed", T_TYPE, K_SIGNED}, {"sizeof", T_SIZEOF, 0},        {"static", T_STORAGE, K_STATIC},
        {"struct", T_TYPE, K_STRUCT}, {"switch", T_SWITCH, 0},        {"typedef", T_STORAGE, K_TYPEDEF},
        {"union", T_TYPE, K_UNION}, {"unsigned", T_TYPE, K_UNSIGNED}, {"void", T_TYPE, K_VOID},
        {"while", T_WHILE, 0},
    };
    if (n.size() < 2 || !(n[0] >= 'a' && n[0] <= 'z') || !(n[1] >= 'a' && n[1] <= 'z')) return false;
    if (n == "bit" && tv.opt.bit_types) {
        tok = T_TYPE;
        token_value = K_BIT;
        return true;
    }
    if (role_sfr) {
        if (n == "sbit") return tok = T_SBIT, true;
        if (n == "sfr") return tok = T_SFR, true;
        if (n == "sfr16") return tok = T_SFR16, true;
    }
    for (const Kw &k : kws) {
        if (k.word[0] == n[0] && n == k.word) {
            tok = k.tok;
            token_value = k.value;
            return true;
        }
    }
    return false;
}

int lex_attribute();

// The first spelling met of each name cut to the significant length (or
// written at that length), by its significant part: two names that differ
// only beyond it are one name to the program, which is reported.
std::unordered_map<std::string, std::string> g_spellings;

int lex_identifier(int c) {
    name_buf.clear();
    bool cut = false;
    std::string whole;
    while (is_ident(c)) {
        if (static_cast<int>(name_buf.size()) < tv.opt.name_limit) name_buf.push_back(static_cast<char>(c));
        else cut = true;
        whole.push_back(static_cast<char>(c));
        c = next_char();
    }
    unget_char(c);
    int tok = 0;
    if (keyword(name_buf, tok)) return tok;
    if (name_buf[0] == '_') {
        if (name_buf == "_Pragma") {
            int t = lex_token();
            if (t != T_LPAREN) {
                alert_report(317);
                push_back(t);
                return lex_token_after_pushback();
            }
            t = lex_token();
            if (t != T_STRING) {
                alert_report(318);
                push_back(t);
                return lex_token_after_pushback();
            }
            std::string text = token_text;
            t = lex_token();
            if (t != T_RPAREN) {
                alert_report(194);
                push_back(t);
            }
            pragma_line(text.c_str());
            return lex_token_after_pushback();
        }
        if (name_buf == "_at_") return T_AT;
        if (tv.opt.builtins) {
            if (name_buf == "__builtin_ittype") return T_ITTYPE;
            if (name_buf == "__builtin_unique_id") return T_UNIQUEID;
            if (name_buf == "__builtin_enum_label") return T_ENUMLABEL;
        }
        if (name_buf == "__attribute__") return lex_attribute();
        if (name_buf == "__config") return T_CONFIG;
        if (name_buf == "_asm") return T_ASMBLOCK;
        if (name_buf == "_endasm") return T_ENDASM;
    }
    if (g_attr_mode) {
        uint32_t m = static_cast<uint32_t>(token_value);
        if (typemod_apply(name_buf.c_str(), m)) {
            token_value = static_cast<int32_t>(m);
            return T_ATTR;
        }
    }
    if (uint32_t q = qual_lookup(name_buf.c_str())) {
        token_value = static_cast<int32_t>(q);
        return T_QUAL;
    }
    if (cut || static_cast<int>(name_buf.size()) == tv.opt.name_limit) {
        const ParseSymbol *known = sym_find(name_buf.c_str());
        if (cut && !known) alert_report(1390);
        auto [it, first] = g_spellings.emplace(name_buf, whole);
        if (!first && it->second != whole && known && known->kind != SK_NONE)
            alert_report(3428, it->second.c_str(), whole.c_str(), tv.opt.name_limit);
    }
    token_symbol = sym_enter(name_buf.c_str());
    return T_IDENT;
}

int lex_attribute() {
    g_attr_mode = true;
    token_value = 0;
    pending_attr_address = 0;
    uint32_t mask = 0;
    int t = lex_token();
    if (t != T_LPAREN) {
        alert_report(317);
        push_back(t);
    } else {
        for (;;) {
            t = lex_token();
            if (t == T_RPAREN) break;
            if (t == T_SEMI) {
                alert_report(194);
                push_back(t);
                break;
            }
            if (t != T_LPAREN) {
                alert_report(317);
                push_back(t);
                break;
            }
            bool done = false;
            for (;;) {
                token_value = static_cast<int32_t>(mask);
                t = lex_token();
                if (t != T_ATTR) {
                    alert_report(1323);
                    push_back(t);
                    done = true;
                    break;
                }
                mask = static_cast<uint32_t>(token_value);
                t = lex_token();
                if (t == T_COMMA) continue;
                if (t == T_RPAREN) break;
                alert_report(372);
                push_back(t);
                done = true;
                break;
            }
            if (done) break;
        }
    }
    g_attr_mode = false;
    token_value = static_cast<int32_t>(mask);
    return T_ATTR;
}

}  // namespace

namespace {
std::vector<SavedToken> g_pushed;
}

// Reads a text as a constant expression of its own: the state of the input
// line and of the token reader is set aside and put back afterwards, so a
// pragma met in the middle of a line leaves the reading of that line as it
// was. The first word after the expression, if any, is `left_over`.
bool lex_const_text(const std::string &text, int32_t &value, std::string &left_over) {
    struct Saved {
        std::string line;
        size_t pos, token_start;
        int char_pushback;
        bool eof, line_queued, line_echoed, text_only;
        std::vector<SavedToken> pushed;
        SavedToken token;
        int token_pushback, last_token;
    } saved{g_line, g_pos, g_token_start, g_char_pushback, g_eof, g_line_queued, g_line_echoed, g_text_only,
            g_pushed, save_token(0), token_pushback, last_token};
    g_line = text + ";\n";
    ++g_lines_read;  // another line for the caret's column
    g_pos = 0;
    g_token_start = 0;
    g_char_pushback = 0;
    g_text_only = true;
    g_line_queued = g_line_echoed = true;  // neither queued for -S nor echoed as a source line
    g_pushed.clear();
    token_pushback = 0;
    update_ptrs();
    ParseNode *e = expr_parse_const(0, nullptr);
    const bool ok = e && expr_const_value(e, value);
    left_over.clear();
    if (next_token() != T_SEMI) {
        size_t p = g_token_start ? g_token_start - 1 : 0;
        while (p < g_line.size() && !std::strchr(" \t;\r\n", g_line[p])) left_over.push_back(g_line[p++]);
    }
    g_line = saved.line;
    ++g_lines_read;
    g_pos = saved.pos;
    g_token_start = saved.token_start;
    g_char_pushback = saved.char_pushback;
    g_eof = saved.eof;
    g_line_queued = saved.line_queued;
    g_line_echoed = saved.line_echoed;
    g_text_only = saved.text_only;
    g_pushed = saved.pushed;
    token_value = saved.token.value;
    token_type = saved.token.type;
    token_symbol = saved.token.symbol;
    token_text = saved.token.text;
    name_buf = saved.token.name;
    string_byte_count = saved.token.count;
    token_pushback = saved.token_pushback;
    last_token = saved.last_token;
    update_ptrs();
    return ok;
}

const char *const *lex_line_start_ref() { return &g_line_start_ptr; }
const char *const *lex_cursor_ref() { return &g_cursor_ptr; }
const char *lex_line_start() { return g_line.c_str(); }
void lex_set_input(FILE *f) { g_in = f; }

void lex_init() {
    g_line.reserve(10240);
    update_ptrs();
}

SavedToken save_token(int tok) {
    return {tok, token_value, token_type, token_symbol, token_text, name_buf, string_byte_count};
}

void push_back_saved(const SavedToken &s) {
    if (g_pushed.size() < 8) g_pushed.push_back(s);
    token_pushback = s.tok;
}

void push_back(int tok) {
    if (tok == 0) return;
    push_back_saved(save_token(tok));
}

int lex_token_after_pushback() { return lex_token(); }

int lex_token() {
    if (!g_pushed.empty()) {
        SavedToken s = g_pushed.back();
        g_pushed.pop_back();
        token_pushback = g_pushed.empty() ? 0 : g_pushed.back().tok;
        token_value = s.value;
        token_type = s.type;
        token_symbol = s.symbol;
        token_text = s.text;
        name_buf = s.name;
        string_byte_count = s.count;
        return s.tok;
    }
    for (;;) {
        int c = next_char();
        while (c >= 0 && is_space(c)) c = next_char();
        g_token_start = g_pos;
        update_ptrs();
        if (c < 0) {
            unget_char(c);
            return T_EOF;
        }
        if (is_ident_start(c)) return lex_identifier(c);
        if (is_digit(c)) return lex_number(c);
        auto eq_after_blanks = [&]() {
            int d = next_char();
            while (d == ' ' || d == '\t') d = next_char();
            if (d == '=') return true;
            unget_char(d);
            return false;
        };
        auto next_is = [&](int want) {
            int d = next_char();
            if (d == want) return true;
            unget_char(d);
            return false;
        };
        switch (c) {
        case '!': return next_is('=') ? T_NE : T_NOT;
        case '%': return eq_after_blanks() ? T_MODA : T_MOD;
        case '&':
            if (next_is('&')) return T_LAND;
            return eq_after_blanks() ? T_ANDA : T_AND;
        case '(': return T_LPAREN;
        case ')': return T_RPAREN;
        case '[': return T_LBRACK;
        case ']': return T_RBRACK;
        case '*': return eq_after_blanks() ? T_MULA : T_MUL;
        case '+':
            if (next_is('+')) return T_INC;
            return eq_after_blanks() ? T_ADDA : T_ADD;
        case ',': return T_COMMA;
        case '-':
            if (next_is('-')) return T_DEC;
            if (next_is('>')) return T_ARROW;
            return eq_after_blanks() ? T_SUBA : T_SUB;
        case '.': {
            int d = next_char();
            if (is_digit(d)) {
                unget_char(d);
                std::string save;
                // a floating constant that starts with "."
                int r = lex_number('.');
                (void)save;
                return r;
            }
            if (d == '.') {
                if (!next_is('.')) alert_report(227);
                return T_ELLIPSIS;
            }
            unget_char(d);
            return T_DOT;
        }
        case '/': return eq_after_blanks() ? T_DIVA : T_DIV;
        case ':': return T_COLON;
        case ';': return T_SEMI;
        case '?': return T_QUEST;
        case '<':
            if (next_is('<')) return eq_after_blanks() ? T_SHLA : T_SHL;
            return next_is('=') ? T_LE : T_LT;
        case '=': return next_is('=') ? T_EQ : T_ASSIGN;
        case '>':
            if (next_is('>')) return eq_after_blanks() ? T_SHRA : T_SHR;
            return next_is('=') ? T_GE : T_GT;
        case '@': return T_AT;
        case '^': return eq_after_blanks() ? T_XORA : T_XOR;
        case '{': return T_LBRACE;
        case '}': return T_RBRACE;
        case '|':
            if (next_is('|')) return T_LOR;
            return eq_after_blanks() ? T_ORA : T_OR;
        case '~': return T_COMPL;
        case '"': return lex_string();
        case '\'': return lex_char_const();
        case '#': do_hash_line(); continue;
        default: report_illegal(c); continue;
        }
    }
}

int next_token() {
    last_token = token_pushback;
    return lex_token();
}

void expect_token(int code, const char *text) {
    int t = next_token();
    if (t != code) {
        alert_report(312, text);
        skip_to_statement_end(t);
    }
}

void skip_to_statement_end(int t) {
    while (t != T_SEMI && t != T_RBRACE && t != T_EOF && t != T_TYPE) t = next_token();
    if (t == T_EOF) alert_report(300);
    push_back(t);
}

void skip_past_semicolon() {
    int t;
    do t = next_token();
    while (t != T_SEMI && t != T_EOF);
    push_back(T_SEMI);
}

void read_asm_block() {
    g_in_asm = true;
    std::string cur;
    for (;;) {
        int c = next_char();
        if (c < 0) {
            alert_report(1368);
            if (!cur.empty()) asm_record(cur);
            unget_char(c);
            break;
        }
        if (c == '_' && (cur.empty() || cur.back() == ' ' || cur.back() == '\t')) {
            // look for "_endasm"
            size_t p = g_pos - 1;
            if (g_line.compare(p, 7, "_endasm") == 0 &&
                (p + 7 >= g_line.size() || !is_ident(static_cast<unsigned char>(g_line[p + 7])))) {
                g_pos = p + 7;
                if (!cur.empty()) asm_record(cur);
                break;
            }
        }
        if (c == '\n') {
            asm_record(cur);
            cur.clear();
            continue;
        }
        cur.push_back(static_cast<char>(c));
    }
    g_in_asm = false;
}

void flush_source_lines() {
    if (!tv.opt.source_lines || !tv.code) return;
    queue_source_line();
    size_t n = 0;
    while (n < g_queue.size() && g_queue[n].line <= src_line) {
        const Queued &q = g_queue[n];
        emit_source_line(q.base, q.line, q.text);
        ++n;
    }
    g_queue.erase(g_queue.begin(), g_queue.begin() + static_cast<long>(n));
}

void set_type_sizes(const char *text) {
    std::string s = text;
    size_t pos = 0;
    bool missing_reported = false;
    for (int row = 0; row < 8; ++row) {
        if (row == 3 && !tv.opt.short_long) continue;
        if (pos > s.size() || pos == s.size()) {
            if (!missing_reported) alert_report(210);
            missing_reported = true;
            continue;
        }
        size_t comma = s.find(',', pos);
        std::string item = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        pos = comma == std::string::npos ? s.size() + 1 : comma + 1;
        int size = std::atoi(item.c_str());
        if (size < 0 || size > 255) size = 0;
        g_sizes[row].size = size;
        uint32_t shift = (8u * static_cast<uint32_t>(size) - 1u) % 32u;
        g_sizes[row].max = static_cast<int32_t>((size == 0 ? 0x80000000u : (1u << shift)) - 1u);
        if (size == 0) {
            g_sizes[row].max = 0x7FFFFFFF;
            alert_report(210);
        }
    }
    if (pos < s.size() && (s[pos] == 'p' || s[pos] == 'P')) g_pointer_size = std::atoi(s.c_str() + pos + 1) & 0xFF;
}

int type_size(int code) {
    switch (code) {
    case 4: case 5: return g_sizes[0].size;
    case 6: case 7: return g_sizes[1].size;
    case 8: case 9: case 22: return g_sizes[2].size;
    case 10: case 11: return g_sizes[3].size;
    case 12: case 13: return g_sizes[4].size;
    case 14: case 15: return tv.opt.long_long ? 2 * g_sizes[4].size : g_sizes[4].size;
    case 16: case 17: return g_sizes[5].size;
    case 18: return g_sizes[6].size;
    case 20: return g_sizes[7].size;
    case 33: return g_pointer_size ? g_pointer_size : g_sizes[5].size;
    case 2: alert_report(211); return 0;
    default: return 0;
    }
}

int32_t type_max(int row) { return g_sizes[row].max; }

int int_type_for_value(int32_t v) {
    uint32_t n;
    bool neg = v < 0;
    if (neg) n = 0u - static_cast<uint32_t>(v);
    else n = static_cast<uint32_t>(v) / 2;
    for (int row = 0; row < 5; ++row) {
        if (static_cast<uint32_t>(g_sizes[row].max) >= n) return neg ? g_sizes[row].code : g_sizes[row].code + 1;
    }
    return neg ? 14 : 15;
}

bool tov_echo_hook(unsigned, int, const char *text) {
    if (g_line.empty() || g_token_start == 0 || g_token_start > g_line.size()) return false;
    print_source_line();
    // The column of the caret, counted on from where the last report of
    // the same line stood: many reports on one long line cost its length
    // once, not once each.
    static unsigned long counted_line = 0;
    static size_t counted_to = 0;
    static int counted_column = 0;
    if (counted_line != g_lines_read || counted_to > g_token_start) {
        counted_line = g_lines_read;
        counted_to = 0;
        counted_column = 0;
    }
    int column = counted_column;
    size_t i = counted_to;
    for (; i + 1 < g_token_start && i < g_line.size(); ++i)
        column = g_line[i] == '\t' ? (column / 8 + 1) * 8 : column + 1;
    counted_to = i;
    counted_column = column;
    std::string t = text;
    // A column past what an output line holds gets no caret: the padding
    // would push the message itself off the end of the line.
    constexpr int kWidestCaret = 4000;
    if (column > kWidestCaret) alert_append("%s", fmt("\t%s", t));
    else if (static_cast<int>(t.size()) < column) alert_append("%s", fmt("\t%*s ^", column - 1, t));
    else alert_append("%s", fmt("\t%*c %s", column + 1, '^', t));
    return true;
}
