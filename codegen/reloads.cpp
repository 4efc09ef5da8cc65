#include "reloads.h"

#include <cctype>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "asmwriter.h"

namespace {

bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '@' || c == '$' || c == '.';
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char &c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// One line taken apart: a label it defines, or its mnemonic and operands.
struct Line {
    std::string label;
    std::string op;                     // lower case; empty when none
    std::vector<std::string> operands;  // as written, trimmed
};

Line parse(std::string_view text) {
    Line l;
    if (size_t semi = text.find(';'); semi != std::string_view::npos) text = text.substr(0, semi);
    std::string_view s = trimAsmText(text);
    size_t n = 0;
    while (n < s.size() && identChar(s[n])) ++n;
    if (n > 0 && n < s.size() && s[n] == ':') {
        l.label = std::string(s.substr(0, n));
        s = trimAsmText(s.substr(n + 1));
    }
    if (s.empty()) return l;
    n = 0;
    while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n]))) ++n;
    l.op = lower(s.substr(0, n));
    std::string_view rest = trimAsmText(s.substr(n));
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        l.operands.emplace_back(trimAsmText(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return l;
}

// A register operand: a name and a byte offset ("x", "x+1").
struct Reg {
    std::string name;
    unsigned offset = 0;
    bool operator==(const Reg &o) const { return name == o.name && offset == o.offset; }
};

std::optional<Reg> namedReg(const std::string &operand) {
    size_t n = 0;
    while (n < operand.size() && identChar(operand[n])) ++n;
    if (n == 0 || std::isdigit(static_cast<unsigned char>(operand[0]))) return std::nullopt;
    Reg r{operand.substr(0, n), 0};
    if (n == operand.size()) return r;
    if (operand[n] != '+' || n + 1 == operand.size()) return std::nullopt;
    for (size_t i = n + 1; i < operand.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(operand[i]))) return std::nullopt;
        r.offset = r.offset * 10 + static_cast<unsigned>(operand[i] - '0');
        if (r.offset > 0xFFFF) return std::nullopt;
    }
    return r;
}

// Core registers by number that never stand for a variable or reach one
// indirectly: pcl, status, fsr, pclath, intcon (not indf, indf0/1, wreg).
bool harmlessNumber(const std::string &operand) {
    static const std::set<std::string> ok = {"2", "3", "4", "5", "6", "7", "8", "10", "11", "0x2", "0x3", "0x4",
                                             "0x0A", "0x0a", "0x0B", "0x0b", "0Ah", "0ah", "0Bh", "0bh"};
    return ok.count(operand) != 0;
}

bool isStatus(const std::string &operand) {
    const std::string o = lower(operand);
    return o == "3" || o == "0x3" || o == "status" || o == "03h";
}

const std::set<std::string> kByteOps = {"addwf", "andwf",  "comf",  "decf",  "decfsz", "incf",   "incfsz",
                                        "iorwf", "movf",   "rlf",   "rrf",   "subwf",  "swapf",  "xorwf",
                                        "lslf",  "lsrf",   "asrf",  "addwfc", "subwfb"};
// Operations that set Z from their result without reading it.
const std::set<std::string> kZWriters = {"addwf", "andwf", "comf",  "decf",  "incf",  "iorwf", "movf",
                                         "subwf", "xorwf", "lslf",  "lsrf",  "asrf",  "addwfc", "subwfb",
                                         "clrf",  "clrw",  "addlw", "sublw", "andlw", "iorlw", "xorlw", "moviw"};
// Leave W, the file registers and Z alone (bank and page selection, carry).
const std::set<std::string> kNeutral = {"nop", "banksel", "pagesel", "movlb", "movlp", "clrwdt", "clrc", "setc"};
const std::set<std::string> kSkips = {"btfsc", "btfss", "decfsz", "incfsz", "skipz", "skipnz", "skipc", "skipnc"};
// Directives that emit nothing and change no state.
const std::set<std::string> kQuiet = {"opt", "line", "file", "global", "signat", "fnsize", "fncall", "fnroot",
                                      "fnconf", "fnaddr", "fnarg", "fnbreak", "fnindir"};

bool toW(const Line &l) {
    if (l.operands.size() < 2) return false;
    const std::string d = lower(l.operands[1]);
    return d == "w" || d == "0";
}

// A label of the intermediate code (l<n>, or i<level>l<n> in interrupt code).
bool codeLabel(const std::string &label) {
    size_t i = 0;
    if (i < label.size() && label[i] == 'i') {
        ++i;
        const size_t d = i;
        while (i < label.size() && std::isdigit(static_cast<unsigned char>(label[i]))) ++i;
        if (i == d) return false;
    }
    if (i >= label.size() || label[i] != 'l' || i + 1 >= label.size()) return false;
    for (++i; i < label.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(label[i]))) return false;
    return true;
}

// Whether the Z flag is set again before anything may read it, from the
// line after `from` on a straight path.
bool zDeadAfter(const std::vector<Line> &lines, size_t from) {
    for (size_t i = from + 1; i < lines.size(); ++i) {
        const Line &l = lines[i];
        if (!l.label.empty()) return false;
        if (l.op.empty() || kQuiet.count(l.op)) continue;
        for (const std::string &o : l.operands)
            if (isStatus(o) && !((l.op == "bcf" || l.op == "bsf") && l.operands.size() == 2 && l.operands[1] != "2"))
                return false;
        if (kZWriters.count(l.op)) return true;
        if (l.op == "movwf" || l.op == "bcf" || l.op == "bsf" || l.op == "rlf" || l.op == "rrf" || l.op == "swapf" ||
            l.op == "movlw" || kNeutral.count(l.op))
            continue;
        return false;
    }
    return false;
}

// A write to a register that cannot be a byte of the function's frame.
bool outsideFrames(const Reg &r) {
    const std::string n = lower(r.name);
    if (n.rfind("btemp", 0) == 0) return true;
    if (n == "status" || n == "pclath" || n == "intcon" || n == "fsr" || n == "bsr" || n.rfind("fsr0", 0) == 0 ||
        n.rfind("fsr1", 0) == 0)
        return true;
    return r.name[0] == '_' && r.name.find('@') == std::string::npos;
}

}  // namespace

std::string dropWReloads(const std::string &text,
                         const std::function<std::optional<FrameByte>(const std::string &)> &frameObject) {
    std::vector<std::string_view> raw;
    for (size_t at = 0; at < text.size();) {
        size_t eol = text.find('\n', at);
        eol = eol == std::string::npos ? text.size() : eol + 1;
        raw.push_back(std::string_view(text).substr(at, eol - at));
        at = eol;
    }
    std::vector<Line> lines;
    lines.reserve(raw.size());
    std::set<std::string> referenced;
    for (std::string_view r : raw) {
        lines.push_back(parse(r));
        for (const std::string &o : lines.back().operands) {
            for (size_t i = 0; i < o.size();) {
                size_t j = i;
                while (j < o.size() && identChar(o[j])) ++j;
                if (j > i) referenced.insert(o.substr(i, j - i));
                i = j + 1;
            }
        }
    }

    std::vector<bool> drop(lines.size(), false);
    // What W holds: a register operand and the frame byte it names.
    std::optional<Reg> held;
    FrameByte heldAt;
    auto place = [&](const std::optional<Reg> &r) -> std::optional<FrameByte> {
        if (!r) return std::nullopt;
        std::optional<FrameByte> at = frameObject(r->name);
        if (at) at->address += r->offset;
        return at;
    };
    bool afterSkip = false;  // the instruction before may skip this one
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line &l = lines[i];
        if (!l.label.empty() && (!codeLabel(l.label) || referenced.count(l.label))) held.reset();
        if (l.op.empty() || kQuiet.count(l.op)) continue;
        const bool skipped = afterSkip;
        afterSkip = kSkips.count(l.op) != 0;
        const std::optional<Reg> reg = l.operands.empty() ? std::nullopt : namedReg(l.operands[0]);
        const std::optional<FrameByte> at = place(reg);
        if ((l.op == "movf" && toW(l)) || l.op == "movwf") {
            if (l.op == "movf" && at && held && *held == *reg && !skipped && zDeadAfter(lines, i)) {
                drop[i] = true;
                continue;
            }
            if (at && !skipped) {
                held = reg;
                heldAt = *at;
                continue;
            }
        }
        if (!held) continue;
        // Does the line change W, or may it change the byte W holds?
        if (kNeutral.count(l.op) || l.op == "btfsc" || l.op == "btfss" || l.op == "skipz" || l.op == "skipnz" ||
            l.op == "skipc" || l.op == "skipnc")
            continue;
        const bool fileWrite = l.op == "clrf" || l.op == "movwf" || l.op == "bcf" || l.op == "bsf" ||
                               (kByteOps.count(l.op) && !toW(l));
        if (fileWrite && !l.operands.empty()) {
            const bool otherFrameByte = at && (at->area != heldAt.area || at->address != heldAt.address);
            if (otherFrameByte || (reg && !at && outsideFrames(*reg)) || (!reg && harmlessNumber(l.operands[0])))
                continue;
        }
        held.reset();
    }

    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!drop[i]) out.append(raw[i]);
    return out;
}
