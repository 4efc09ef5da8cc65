// tov's pragma handler: parser state changes and the pragma records.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "alert.h"
#include "tov.h"

bool pragma_regarg = true;
uint32_t pragma_strings_qual = 0;
uint32_t pragma_abs_address = 0;

namespace {

bool g_fastcall16 = false;

struct FuncPragma {
    bool fastcall = false, ioport = false, interrupt = false;
    uint32_t value = 0;
};
std::map<std::string, FuncPragma> g_func_pragmas;

bool ieq(const std::string &a, const char *b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Words {
    std::string text;
    size_t pos = 0;
    bool first = true;
    // the next word, or empty at the end
    std::string next(const char *delims = " ,\r\t():") {
        const char *d = first ? delims : " ,\r\t()";
        first = false;
        while (pos < text.size() && std::strchr(d, text[pos])) ++pos;
        size_t start = pos;
        while (pos < text.size() && !std::strchr(d, text[pos])) ++pos;
        return text.substr(start, pos - start);
    }
    std::string peek() {
        size_t save = pos;
        bool f = first;
        std::string w = next();
        pos = save;
        first = f;
        return w;
    }
    std::string rest() {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        return text.substr(pos);
    }
};

bool is_number(const std::string &w) { return !w.empty() && std::isdigit(static_cast<unsigned char>(w[0])); }

bool is_identifier(const std::string &w) {
    if (w.empty()) return false;
    if (w[0] == '_') return true;
    if (!std::isalpha(static_cast<unsigned char>(w[0]))) return false;
    for (char c : w)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

void warning_pragma(Words &w) {
    std::string sub = w.next();
    std::string list = w.rest();
    // the list as written, up to 256 characters
    if (list.size() > 256) list.resize(256);
    std::vector<unsigned> numbers;
    {
        Words lw;
        lw.text = list;
        lw.first = false;
        for (;;) {
            std::string n = lw.next();
            if (n.empty()) break;
            unsigned long v = std::strtoul(n.c_str(), nullptr, 10);
            if (v == 0) break;
            numbers.push_back(static_cast<unsigned>(v > 10000 ? 10000 : v));
        }
    }
    while (!list.empty() && (list.back() == ' ' || list.back() == '\t' || list.back() == '\r')) list.pop_back();
    if (ieq(sub, "push")) {
        alert_control(0, ALERT_PUSH);
        emit_pragma(S_CODE, "k");
    } else if (ieq(sub, "pop")) {
        alert_control(0, ALERT_POP);
        emit_pragma(S_CODE, "o");
    } else if (ieq(sub, "disable")) {
        if (numbers.empty()) {
            alert_control(0, ALERT_DISABLE_WARNINGS);
            emit_pragma(S_CODE, "n");
        } else {
            for (unsigned n : numbers) alert_control(n, ALERT_DISABLED);
            emit_pragma(S_CODE, "n " + list);
        }
    } else if (ieq(sub, "enable")) {
        if (numbers.empty()) {
            alert_control(0, ALERT_RESET);
            emit_pragma(S_CODE, "y");
        } else {
            for (unsigned n : numbers) alert_control(n, ALERT_ENABLED);
            emit_pragma(S_CODE, "y " + list);
        }
    } else if (ieq(sub, "error")) {
        for (unsigned n : numbers) alert_control(n, ALERT_AS_ERROR);
        emit_pragma(S_CODE, "e " + list);
    } else if (ieq(sub, "warning")) {
        for (unsigned n : numbers) alert_control(n, ALERT_AS_WARNING);
        emit_pragma(S_CODE, "g " + list);
    } else {
        alert_report(335, sub.c_str());
    }
}

void function_record(Words &w, const char *letter, const char *sep) {
    std::string name = w.next();
    if (name.empty()) {
        alert_report(215);
        return;
    }
    ParseSymbol *s = sym_enter(name.c_str());
    if (!type_is_function(s->type)) {
        alert_report(254, "function", name.c_str());
        // its arguments are read as further pragma words
        return;
    }
    emit_var(s, S_HEAD);
    std::string text = std::string(letter) + " _" + name + " ";
    if (text.size() > 256) text.resize(256);
    bool first = true;
    for (;;) {
        std::string word = w.next();
        if (word.empty()) break;
        if (text.size() + word.size() + 1 >= 254) break;
        if (!first) text += sep;
        first = false;
        text += word;
    }
    emit_pragma(S_HEAD, text);
}

}  // namespace

void apply_function_pragma(ParseSymbol *s) {
    auto it = g_func_pragmas.find(s->name);
    if (it == g_func_pragmas.end()) return;
    const FuncPragma &e = it->second;
    auto wrap = [&](const char *qual) {
        if (s->type.ctor == C_FUNC) {
            TypeDesc ref;
            ref.base = B_TYPEDEF;
            ref.tdef = anon_typedef(s->type);
            s->type = ref;
        }
        s->type.qual |= qual_lookup(qual);
    };
    if (e.fastcall && type_is_function(s->type)) wrap("__fastcall16");
    if (e.interrupt && type_is_function(s->type)) {
        wrap("interrupt");
        s->address = e.value;
        if (e.value) s->flags |= SF_ADDRESS;
    }
    if (e.ioport) {
        s->type.qual |= qual_lookup("__ioport");
        s->address = e.value;
        s->flags |= SF_ADDRESS;
    }
}

void pragma_define_fastcall() { g_fastcall16 = true; }

void pragma_line(const char *text_in) {
    Words w;
    w.text = text_in;
    for (;;) {
        std::string word = w.next();
        if (word.empty()) return;
        if (ieq(word, "warning")) {
            warning_pragma(w);
            return;
        }
        if (word == "pack" || word == "return_offset") {
            std::string n = w.peek();
            if (!is_number(n)) {
                alert_report(word == "pack" ? 212 : 213);
                continue;
            }
            w.next();
            emit_pragma(S_CODE, std::string(word == "pack" ? "p " : "r ") + std::to_string(std::atoi(n.c_str())));
        } else if (word == "interrupt_level") {
            std::string n = w.peek();
            if (!is_number(n)) {
                alert_report(214);
                continue;
            }
            while (is_number(n)) {
                w.next();
                int v = std::atoi(n.c_str());
                if (v > 7) alert_report(332);
                emit_pragma(S_CODE, num("l ", v));
                n = w.peek();
            }
            if (!n.empty()) w.next();
        } else if (word == "regarg") {
            pragma_regarg = true;
        } else if (word == "noregarg") {
            pragma_regarg = false;
        } else if (word == "jis") {
            lex_pragma_jis = true;
        } else if (word == "nojis") {
            lex_pragma_jis = false;
        } else if (word == "strings") {
            std::string q = w.next();
            if (q.empty()) pragma_strings_qual = 0;
            else if (uint32_t m = qual_lookup(q.c_str())) pragma_strings_qual |= m;
            else alert_report(333, q.c_str());
        } else if (word == "regsused") {
            function_record(w, "u", ",");
            return;
        } else if (word == "callname") {
            function_record(w, "c", " ");
            return;
        } else if (word == "callsizes") {
            function_record(w, "a", " ");
            return;
        } else if (word == "varregs") {
            std::string list;
            for (;;) {
                std::string x = w.next(" \r\t");
                if (x.empty()) break;
                if (!list.empty()) list += ",";
                list += x;
            }
            emit_pragma(S_CODE, list.empty() ? "v ," : "v " + list);
            return;
        } else if (word == "switch") {
            std::string k = w.next();
            if (k.empty()) alert_report(215);
            else emit_pragma(S_CODE, "w " + k);
        } else if (word == "text" || word == "psect") {
            std::string k = w.next();
            if (k.empty()) alert_report(216);
            else if (word == "text") emit_pragma(S_HEAD, "s text=" + k);
            else emit_pragma(S_CODE, "s " + k);
        } else if (ieq(word, "addrqual")) {
            std::string k = w.next();
            if (k.empty()) alert_report(1377, "addrqual");
            else {
                if (!ieq(k, "ignore") && !ieq(k, "request") && !ieq(k, "require") && !ieq(k, "reject"))
                    alert_report(1378, "addrqual");
                emit_pragma(S_HEAD, "addrqual " + k);
            }
        } else if (word == "stack_size") {
            std::string k = w.next();
            if (k.empty()) alert_report(217);
            else emit_pragma(S_HEAD, "b " + k);
        } else if (word == "inline") {
            std::string k = w.next();
            if (k.empty()) alert_report(218);
            else sym_enter(k.c_str())->flags |= SF_INLINE;
        } else if (word == "printf_check") {
            std::string k = w.next();
            if (k.empty()) {
                alert_report(219);
                continue;
            }
            ParseSymbol *s = sym_enter(k.c_str());
            s->flags |= SF_PRINTF;
            std::string q = w.peek();
            if (!q.empty()) {
                uint32_t m = qual_lookup(q.c_str());
                if (m) {
                    w.next();
                    s->pragma_qual |= m;
                } else if (is_identifier(q) && !std::strchr("", q[0])) {
                    w.next();
                    alert_report(334, q.c_str());
                }
            }
        } else if (word == "config") {
            std::string rest = w.rest();
            // pairs name=value with optional blanks around "="
            std::vector<std::string> tokens;
            std::string cur;
            for (char c : rest) {
                if (c == '=') {
                    if (!cur.empty()) tokens.push_back(cur);
                    cur.clear();
                    tokens.push_back("=");
                } else if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
                    if (!cur.empty()) tokens.push_back(cur);
                    cur.clear();
                } else {
                    cur.push_back(c);
                }
            }
            if (!cur.empty()) tokens.push_back(cur);
            if (tokens.empty()) alert_report(1361);
            std::string name;
            bool eq = false;
            for (const std::string &t : tokens) {
                if (t == "=") {
                    if (name.empty()) alert_report(1361);
                    eq = true;
                } else if (eq && !name.empty()) {
                    emit_pragma(S_CODE, "x " + name + "=" + t);
                    name.clear();
                    eq = false;
                } else if (eq) {
                    alert_report(1361);
                    eq = false;
                } else {
                    name = t;
                }
            }
            if (!name.empty()) alert_report(1361);
            return;
        } else if (word == "varlocate") {
            std::string bank = w.next();
            if (bank.empty()) {
                alert_report(1365);
                return;
            }
            bool bad = false;
            if (bank[0] == '"') {
                if (bank.size() < 2 || bank.back() != '"' || !is_identifier(bank.substr(1, bank.size() - 2))) bad = true;
            } else if (bank.find_first_not_of("0123456789") == std::string::npos) {
            } else if (is_identifier(bank)) {
                bank = "\"" + bank + "\"";
            } else {
                bad = true;
            }
            for (;;) {
                std::string n = w.next();
                if (n.empty()) break;
                if (!is_identifier(n)) bad = true;
                else emit_pragma(S_CODE, "L " + n + " " + bank);
            }
            if (bad) alert_report(1366);
            return;
        } else if (g_fastcall16 && (ieq(word, "fastcall16") || ieq(word, "ioport") || ieq(word, "interrupt_handler"))) {
            std::string name = w.next(" \r\t\n:,();");
            std::string arg = w.next(" \r\t\n:,();");
            if (name.empty()) return;
            FuncPragma e;
            if (ieq(word, "fastcall16")) e.fastcall = true;
            else if (ieq(word, "ioport")) e.ioport = true;
            else e.interrupt = true;
            e.value = static_cast<uint32_t>(std::strtoul(arg.c_str(), nullptr, 0));
            g_func_pragmas.emplace(name, e);
            if (!e.ioport)
                if (ParseSymbol *s = sym_find(name.c_str())) apply_function_pragma(s);
            return;
        } else if (g_fastcall16 && ieq(word, "abs_address")) {
            // a constant expression up to the end of the line
            std::string rest = w.rest();
            rest = rest.substr(0, rest.find_first_of("\r\n"));
            rest.erase(0, rest.find_first_not_of(" \t:"));
            int32_t v = 0;
            std::string left_over;
            if (!lex_const_text(rest, v, left_over)) alert_report(236);
            else pragma_abs_address = static_cast<uint32_t>(v);
            if (!left_over.empty()) alert_report(1345, left_over.c_str());
            return;
        } else if (g_fastcall16 && ieq(word, "end_abs_address")) {
            pragma_abs_address = 0;
            return;
        } else {
            alert_report(335, word.c_str());
        }
    }
}
