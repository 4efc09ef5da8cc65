#include "reloads.h"

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "asmwriter.h"

namespace {

// The lines of a function text, each with its newline.
std::vector<std::string_view> splitLines(const std::string &text) {
    std::vector<std::string_view> raw;
    for (size_t at = 0; at < text.size();) {
        size_t eol = text.find('\n', at);
        eol = eol == std::string::npos ? text.size() : eol + 1;
        raw.push_back(std::string_view(text).substr(at, eol - at));
        at = eol;
    }
    return raw;
}

bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '@' || c == '$' || c == '.';
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char &c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

}  // namespace

AsmLine parseAsmLine(std::string_view text) {
    AsmLine l;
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

namespace {


// A register operand: a name and a byte offset ("x", "x+1").
struct Reg {
    std::string name;
    unsigned offset = 0;
    bool operator==(const Reg &o) const { return name == o.name && offset == o.offset; }
};

std::optional<Reg> namedReg(std::string operand) {
    // The code rules write temporaries in brackets: "(??_f+2)".
    if (operand.size() > 2 && operand.front() == '(' && operand.back() == ')' &&
        operand.find_first_of("()", 1) == operand.size() - 1)
        operand = operand.substr(1, operand.size() - 2);
    size_t n = 0;
    while (n < operand.size() && identChar(operand[n])) ++n;
    if (n == 0 || std::isdigit(static_cast<unsigned char>(operand[0]))) return std::nullopt;
    Reg r{operand.substr(0, n), 0};
    if (n == operand.size()) return r;
    // Offsets of decimal terms: "x+1", "x+1+2".
    while (n < operand.size()) {
        if (operand[n] != '+' || n + 1 == operand.size()) return std::nullopt;
        unsigned term = 0;
        size_t i = n + 1;
        for (; i < operand.size() && operand[i] != '+'; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(operand[i]))) return std::nullopt;
            term = term * 10 + static_cast<unsigned>(operand[i] - '0');
            if (term > 0xFFFF) return std::nullopt;
        }
        if (i == n + 1) return std::nullopt;
        r.offset += term;
        if (r.offset > 0xFFFF) return std::nullopt;
        n = i;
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

bool toW(const AsmLine &l) {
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
// line after `from` on a straight path (past labels of the intermediate
// code that nothing in the text names).
bool zDeadAfter(const std::vector<AsmLine> &lines, size_t from, const std::set<std::string> &referenced) {
    for (size_t i = from + 1; i < lines.size(); ++i) {
        const AsmLine &l = lines[i];
        if (!l.label.empty() && (!codeLabel(l.label) || referenced.count(l.label))) return false;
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
    const std::vector<std::string_view> raw = splitLines(text);
    std::vector<AsmLine> lines;
    lines.reserve(raw.size());
    std::set<std::string> referenced;
    for (std::string_view r : raw) {
        lines.push_back(parseAsmLine(r));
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
        const AsmLine &l = lines[i];
        if (!l.label.empty() && (!codeLabel(l.label) || referenced.count(l.label))) held.reset();
        if (l.op.empty() || kQuiet.count(l.op)) continue;
        const bool skipped = afterSkip;
        afterSkip = kSkips.count(l.op) != 0;
        // A bank mask ("x^080h") leaves the byte named as it is.
        const std::optional<Reg> reg =
            l.operands.empty() ? std::nullopt : namedReg(l.operands[0].substr(0, l.operands[0].find('^')));
        const std::optional<FrameByte> at = place(reg);
        if ((l.op == "movf" && toW(l)) || l.op == "movwf") {
            if (l.op == "movf" && at && held && *held == *reg && !skipped && zDeadAfter(lines, i, referenced)) {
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

namespace {

// The value of a constant operand the code rules write ("0", "00h", "0x0",
// "low(x)", "high(x)", "low highword(x)", "high highword(x)" of such a
// number); nullopt for any other text.
std::optional<uint32_t> constValue(std::string_view e) {
    e = trimAsmText(e);
    static const std::pair<std::string_view, int> kParts[] = {
        {"low highword(", 16}, {"high highword(", 24}, {"low(", 0}, {"high(", 8}};
    for (const auto &[prefix, shift] : kParts) {
        if (e.size() > prefix.size() && e.substr(0, prefix.size()) == prefix && e.back() == ')') {
            const std::optional<uint32_t> v = constValue(e.substr(prefix.size(), e.size() - prefix.size() - 1));
            if (!v) return std::nullopt;
            return (*v >> shift) & 0xFFu;
        }
    }
    if (e.size() > 2 && e.front() == '(' && e.back() == ')') return constValue(e.substr(1, e.size() - 2));
    if (e.empty() || !std::isdigit(static_cast<unsigned char>(e[0]))) return std::nullopt;
    int base = 10;
    if (e.size() > 2 && e[0] == '0' && (e[1] == 'x' || e[1] == 'X')) {
        base = 16;
        e = e.substr(2);
    } else if (e.back() == 'h' || e.back() == 'H') {
        base = 16;
        e = e.substr(0, e.size() - 1);
    }
    if (e.empty() || e.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : e) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : -1;
        if (d < 0) return std::nullopt;
        v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    return v;
}

// Registers a store of zero must not be turned into a clear of: the core
// registers and anything reached through them.
bool plainStoreTarget(const std::string &operand) {
    const std::optional<Reg> r = namedReg(operand.substr(0, operand.find('^')));
    if (!r) return false;
    static const std::set<std::string> core = {"indf", "indf0", "indf1", "pc", "pcl", "status", "fsr", "bsr",
                                               "wreg", "pclath", "intcon"};
    return core.count(lower(r->name)) == 0;
}

// Instructions a dead-store search passes over when they do not name the
// byte: they neither jump nor reach a temporary of the function except by
// its name.
const std::set<std::string> kStraight = {
    "addwf", "andwf", "comf",  "decf",  "incf",  "iorwf", "movf",  "rlf",   "rrf",     "subwf",   "swapf",
    "xorwf", "lslf",  "lsrf",  "asrf",  "addwfc", "subwfb", "movwf", "clrf", "clrw",  "bcf",     "bsf",
    "movlw", "addlw", "sublw", "andlw", "iorlw", "xorlw", "movlb", "movlp", "banksel", "pagesel", "nop",
    "moviw", "movwi", "addfsr", "clrc", "setc",  "clrz",  "setz",  "clrwdt"};

// An instruction on a file register that is the program counter's low byte
// (a computed jump).
bool namesPc(const AsmLine &l) {
    if (l.operands.empty() || !(kByteOps.count(l.op) || l.op == "movwf" || l.op == "clrf" || l.op == "bcf" ||
                                l.op == "bsf" || l.op == "btfsc" || l.op == "btfss"))
        return false;
    const std::string n = lower(l.operands[0]);
    return n == "pcl" || n == "pc" || n == "2" || n == "02h" || n == "0x2" || n == "0x02" || n == "(2)";
}

}  // namespace

namespace {

// Whether the Z flag may be read on some path from the line after `from`
// before an instruction or a call sets it again. Jumps to labels of the text
// are followed; a return or any other jump counts as reading it.
bool zMayBeRead(const std::vector<AsmLine> &lines, size_t from) {
    std::map<std::string, size_t> labelAt;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].label.empty()) labelAt[lines[i].label] = i;
    std::vector<std::pair<size_t, bool>> work{{from + 1, false}};
    std::set<size_t> seen;
    size_t steps = 0;
    while (!work.empty()) {
        auto [i, skippable] = work.back();
        work.pop_back();
        for (;;) {
            while (i < lines.size() && (lines[i].op.empty() || kQuiet.count(lines[i].op))) ++i;
            if (i >= lines.size() || ++steps > 2000) return true;
            if (!seen.insert(i).second && !skippable) break;
            const AsmLine &l = lines[i];
            // The status register as the file register of an instruction
            // (a literal 3 is no register), but for a bit other than Z.
            const bool literal = l.op.size() > 2 && l.op.compare(l.op.size() - 2, 2, "lw") == 0;
            if (!literal && !l.operands.empty() && isStatus(l.operands[0]) &&
                !((l.op == "bcf" || l.op == "bsf") && l.operands.size() == 2 && l.operands[1] != "2"))
                return true;
            if (l.op == "skipz" || l.op == "skipnz") return true;
            // A call leaves the flags as the callee sets them: nothing after
            // it reads the Z flag set before it.
            if ((kZWriters.count(l.op) || l.op == "fcall" || l.op == "call") && !skippable) break;
            skippable = false;
            if (l.op == "goto" || l.op == "ljmp") {
                const auto it = l.operands.size() == 1 ? labelAt.find(l.operands[0]) : labelAt.end();
                if (it == labelAt.end()) return true;
                i = it->second;
                continue;
            }
            if (kSkips.count(l.op)) {
                // The next instruction may be skipped: on to it, and on to
                // the one after it.
                size_t n = i + 1;
                while (n < lines.size() && (lines[n].op.empty() || kQuiet.count(lines[n].op))) ++n;
                work.emplace_back(n + 1, false);
                skippable = true;
                i = n;
                continue;
            }
            if (kZWriters.count(l.op) || l.op == "fcall" || l.op == "call" || l.op == "movwf" || l.op == "bcf" ||
                l.op == "bsf" || l.op == "rlf" ||
                l.op == "rrf" || l.op == "swapf" || l.op == "movlw" || l.op == "movwi" || l.op == "addfsr" ||
                kNeutral.count(l.op)) {
                ++i;
                continue;
            }
            return true;
        }
    }
    return false;
}

}  // namespace

std::string clearZeroStores(const std::string &text) {
    const std::vector<std::string_view> raw = splitLines(text);
    std::vector<AsmLine> lines;
    lines.reserve(raw.size());
    for (std::string_view r : raw) lines.push_back(parseAsmLine(r));
    std::vector<bool> drop(lines.size(), false);
    std::vector<std::string> replace(lines.size());
    // The instruction lines, with whether the one before may skip them.
    std::vector<size_t> code;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].label.empty() || (!lines[i].op.empty() && !kQuiet.count(lines[i].op))) code.push_back(i);
    for (size_t k = 0; k + 2 < code.size(); ++k) {
        const AsmLine &load = lines[code[k]];
        const AsmLine &store = lines[code[k + 1]];
        const AsmLine &next = lines[code[k + 2]];
        const bool clrw = load.op == "clrw" && load.operands.empty();
        if ((!clrw && (load.op != "movlw" || load.operands.size() != 1)) || !store.label.empty() ||
            store.op != "movwf" || store.operands.size() != 1 || !next.label.empty())
            continue;
        if (k > 0 && (kSkips.count(lines[code[k - 1]].op) || drop[code[k - 1]])) continue;
        const std::optional<uint32_t> v = clrw ? std::optional<uint32_t>(0) : constValue(load.operands[0]);
        if (!v || *v != 0 || !plainStoreTarget(store.operands[0])) continue;
        // W is set again by the next instruction without being read, and the
        // Z flag that the clear sets is not read before it is set again.
        const bool wSet = next.op == "movlw" || next.op == "clrw" || next.op == "moviw" ||
                          (next.op == "movf" && toW(next));
        // After clrw the Z flag is set already, as the clear leaves it.
        if (!wSet || (!clrw && zMayBeRead(lines, code[k + 1]))) continue;
        drop[code[k]] = true;
        replace[code[k + 1]] = "\tclrf\t" + store.operands[0] + "\n";
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (drop[i]) continue;
        if (!replace[i].empty())
            out.append(replace[i]);
        else
            out.append(raw[i]);
    }
    return out;
}

namespace {

// Whether the instruction at `i` sets W without reading it.
bool setsW(const AsmLine &l) {
    return l.op == "movlw" || l.op == "clrw" || l.op == "moviw" || (l.op == "movf" && toW(l));
}

// A value built in a temporary byte and then copied into the argument area
// of a routine, `movf (??_f+k),w; movwf ?_g+j`, or into another temporary
// byte, is built in the argument byte itself: the temporary's name is replaced by the argument's from the
// instruction that last writes the whole byte (on a straight path that no
// label joins, with no call, jump or other use of that argument byte
// between) to the copy, and the copy goes. Only where the temporary is not
// read after the copy, and where the bank selected for the temporary
// reaches the argument byte (`argArea` decides by name).
template <class TempByte, class MayBeRead>
void coalesceArgCopies(std::vector<AsmLine> &lines, std::map<size_t, std::string> &texts, std::vector<bool> &drop,
                       const TempByte &tempByte, const MayBeRead &mayBeRead, const ArgAreaTest &argArea) {
    auto isCode = [&](size_t i) { return !drop[i] && !lines[i].op.empty() && !kQuiet.count(lines[i].op); };
    auto prevCode = [&](size_t i) -> size_t {
        while (i-- > 0)
            if (isCode(i)) return i;
        return lines.size();
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!isCode(i) || lines[i].op != "movf" || !toW(lines[i])) continue;
        const std::optional<unsigned> byte = tempByte(lines[i].operands[0]);
        if (!byte) continue;
        const size_t before = prevCode(i);
        if (before < lines.size() && kSkips.count(lines[before].op)) continue;
        size_t j = i + 1;
        while (j < lines.size() && lines[j].label.empty() && !isCode(j)) ++j;
        if (j >= lines.size() || !lines[j].label.empty() || lines[j].op != "movwf" || lines[j].operands.size() != 1)
            continue;
        const std::string dest = lines[j].operands[0];  // a copy: the line may go
        const std::optional<Reg> arg = namedReg(dest.substr(0, dest.find('^')));
        // Another byte of the temporaries serves as well: the same bank.
        const std::optional<unsigned> otherTemp = tempByte(dest);
        if (!arg || !(argArea(arg->name) || (otherTemp && *otherTemp != *byte))) continue;
        // Back to the instruction that writes the whole temporary byte.
        size_t def = lines.size();
        std::vector<size_t> uses;
        bool ok = true;
        for (size_t p = i; ok && p-- > 0;) {
            if (i - p > 400 || !lines[p].label.empty()) ok = false;
            if (!ok || !isCode(p)) continue;
            const AsmLine &l = lines[p];
            if (!kStraight.count(l.op) && !kSkips.count(l.op)) {
                ok = false;
                continue;
            }
            if (l.operands.empty()) continue;
            // Any use of the argument byte, or of the area in a form the
            // pass does not read, ends the search.
            for (const std::string &o : l.operands) {
                if (o.find(arg->name) == std::string::npos) continue;
                const std::optional<Reg> r = namedReg(o.substr(0, o.find('^')));
                if (!r || (r->name == arg->name && r->offset == arg->offset)) ok = false;
            }
            const std::optional<unsigned> at = tempByte(l.operands[0]);
            if (!ok || !at || *at != *byte) continue;
            uses.push_back(p);
            const size_t pp = prevCode(p);
            const bool conditional = pp < lines.size() && kSkips.count(lines[pp].op);
            if ((l.op == "movwf" || l.op == "clrf") && !conditional) {
                def = p;
                break;
            }
        }
        if (!ok || def == lines.size() || mayBeRead(j + 1, *byte)) continue;
        for (size_t p : uses) {
            AsmLine &l = lines[p];
            std::string t = "\t" + l.op + "\t" + dest;
            for (size_t k = 1; k < l.operands.size(); ++k) t += "," + l.operands[k];
            texts[p] = t + "\n";
            l.operands[0] = dest;
        }
        // The copy goes; where W or Z may still be read, the argument is
        // loaded instead (the same value and flag).
        size_t n = j + 1;
        while (n < lines.size() && !isCode(n)) ++n;
        auto dropLine = [&](size_t x) {
            drop[x] = true;
            lines[x].op.clear();
            lines[x].operands.clear();
        };
        const bool wAndZSet = n < lines.size() && setsW(lines[n]) && !zMayBeRead(lines, j);
        dropLine(j);
        if (wAndZSet) {
            dropLine(i);
        } else {
            texts[i] = "\tmovf\t" + dest + ",w\n";
            lines[i].operands[0] = dest;
        }
    }
}

}  // namespace

std::string dropDeadTempStores(const std::string &text, const std::string &tempArea, const ArgAreaTest &argArea) {
    if (tempArea.empty()) return text;
    const std::vector<std::string_view> raw = splitLines(text);
    // The lines written anew, by line (the others stay as they are).
    std::map<size_t, std::string> texts;
    std::vector<AsmLine> lines;
    lines.reserve(raw.size());
    for (std::string_view r : raw) lines.push_back(parseAsmLine(r));

    // The byte of the area an operand names directly ("(??_f+2)", with a
    // bank mask "^080h" or not); nullopt for other operands. Any other use
    // of the area's name (its address taken, an offset the pass does not
    // read) leaves the text as it is.
    auto tempByte = [&](const std::string &operand) -> std::optional<unsigned> {
        std::string o = operand.substr(0, operand.find(','));
        o = o.substr(0, o.find('^'));
        const std::optional<Reg> r = namedReg(o);
        if (!r || r->name != tempArea) return std::nullopt;
        return r->offset;
    };
    auto mentions = [&](const std::string &operand) {
        for (size_t i = 0; i < operand.size();) {
            size_t j = i;
            while (j < operand.size() && identChar(operand[j])) ++j;
            if (j > i && operand.compare(i, j - i, tempArea) == 0 && j - i == tempArea.size()) return true;
            i = j + 1;
        }
        return false;
    };
    std::map<std::string, size_t> labelAt;
    for (size_t i = 0; i < lines.size(); ++i) {
        const AsmLine &l = lines[i];
        if (!l.label.empty()) labelAt[l.label] = i;
        for (size_t k = 0; k < l.operands.size(); ++k) {
            if (!mentions(l.operands[k])) continue;
            if (k != 0 || !tempByte(l.operands[k]) || !(kStraight.count(l.op) || kSkips.count(l.op))) return text;
        }
    }
    // The psect in force at each line (the name of the last psect line
    // before it), as a number per name.
    auto psectName = [](const AsmLine &l) { return l.operands[0].substr(0, l.operands[0].find(',')); };
    std::map<std::string, uint32_t> psectNumbers{{std::string(), 0}};
    std::vector<uint32_t> psectAt(lines.size() + 1, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        psectAt[i + 1] = psectAt[i];
        if (lines[i].op == "psect" && !lines[i].operands.empty())
            psectAt[i + 1] =
                psectNumbers.try_emplace(psectName(lines[i]), static_cast<uint32_t>(psectNumbers.size())).first->second;
    }
    auto psectNumber = [&](const std::string &name) {
        const auto it = psectNumbers.find(name);
        return it == psectNumbers.end() ? UINT32_MAX : it->second;
    };
    // The instruction after line i (its index), or lines.size().
    auto nextCode = [&](size_t i) {
        for (++i; i < lines.size(); ++i)
            if (!lines[i].op.empty() && !kQuiet.count(lines[i].op)) return i;
        return lines.size();
    };
    // Whether the byte may be read on some path from line `from` on before
    // it is written again. A path that leaves by a jump the text does not
    // show counts as reading it; one that returns does not.
    auto mayBeRead = [&](size_t from, unsigned byte) {
        std::vector<size_t> work{from};
        std::set<size_t> seen;
        size_t steps = 0;
        while (!work.empty()) {
            size_t i = work.back();
            work.pop_back();
            bool skippable = false;
            for (;;) {
                while (i < lines.size() && (lines[i].op.empty() || kQuiet.count(lines[i].op))) ++i;
                if (i >= lines.size() || ++steps > 4000) return true;
                if (!seen.insert(i).second && !skippable) break;
                const AsmLine &l = lines[i];
                const std::optional<unsigned> at = l.operands.empty() ? std::nullopt : tempByte(l.operands[0]);
                const bool mine = at && *at == byte;
                if (mine) {
                    const bool writeOnly = l.op == "movwf" || l.op == "clrf";
                    if (!writeOnly) return true;
                    if (!skippable) break;  // written on this path
                }
                skippable = false;
                if (namesPc(l)) return true;
                if (l.op == "goto" || l.op == "ljmp") {
                    if (l.operands.size() != 1) return true;
                    const auto it = labelAt.find(l.operands[0]);
                    if (it == labelAt.end()) return true;
                    i = it->second;
                    continue;
                }
                if (kSkips.count(l.op)) {
                    // Both the next instruction and the one after it.
                    const size_t n = nextCode(i);
                    if (n < lines.size()) work.push_back(nextCode(n));
                    skippable = true;
                    i = n;
                    continue;
                }
                // A return (on Qel12 "retlw") ends the temporaries' life; a callee's frame
                // lies apart from its caller's, so a call leaves them alone.
                if (l.op == "return" || l.op == "retlw" || l.op == "retfie") break;
                // The directive that takes the function's own psect up again
                // after in-line assembly that stayed in it continues the same
                // code.
                if (l.op == "psect" && !l.operands.empty() && psectNumber(psectName(l)) == psectAt[from] &&
                    psectAt[i] == psectAt[from]) {
                    ++i;
                    continue;
                }
                if (!kStraight.count(l.op) && l.op != "fcall" && l.op != "call") return true;
                ++i;
            }
        }
        return false;
    };

    std::vector<bool> drop(lines.size(), false);
    if (argArea) coalesceArgCopies(lines, texts, drop, tempByte, mayBeRead, argArea);
    bool afterSkip = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const AsmLine &l = lines[i];
        if (l.op.empty() || kQuiet.count(l.op) || drop[i]) continue;
        const bool skipped = afterSkip;
        afterSkip = kSkips.count(l.op) != 0;
        if (l.op != "movwf" || skipped || l.operands.size() != 1) continue;
        const std::optional<unsigned> at = tempByte(l.operands[0]);
        if (at && !mayBeRead(i + 1, *at)) drop[i] = true;
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (drop[i]) continue;
        const auto rewritten = texts.find(i);
        out.append(rewritten == texts.end() ? raw[i] : std::string_view(rewritten->second));
    }
    return out;
}

std::string dropPageReselects(const std::string &text) {
    const std::vector<std::string_view> raw = splitLines(text);
    std::vector<AsmLine> lines;
    lines.reserve(raw.size());
    for (std::string_view r : raw) lines.push_back(parseAsmLine(r));
    // An instruction that leaves the page bits unread and falls through to
    // the next one: no jump, call, skip, program counter or register that
    // holds the page bits.
    auto passes = [](const AsmLine &l) {
        if (!kStraight.count(l.op) || l.op == "movlp" || l.op == "pagesel" || namesPc(l)) return false;
        for (const std::string &o : l.operands) {
            const std::string n = lower(o);
            // PCLATH, and STATUS, which holds the page bits on Qel12.
            if (n.find("pclath") != std::string::npos || n.find("status") != std::string::npos)
                return false;
            for (const char *num : {"10", "0ah", "0x0a", "0xa", "3", "03h", "0x3", "0x03", "(3)", "(10)"})
                if (n == num) return false;
        }
        return true;
    };
    std::vector<bool> drop(lines.size(), false);
    size_t prev = lines.size();  // the instruction before, if any
    for (size_t i = 0; i < lines.size(); ++i) {
        const AsmLine &l = lines[i];
        if (l.op.empty() || kQuiet.count(l.op)) continue;
        const size_t before = prev;
        prev = i;
        if (l.op != "pagesel" || l.operands.size() != 1 || l.operands[0] != "$" || !l.label.empty() ||
            before >= lines.size() || lines[before].op != "fcall")
            continue;
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const AsmLine &n = lines[j];
            if (n.op.empty() || kQuiet.count(n.op)) continue;
            if (n.op == "return" || n.op == "retlw") {
                drop[i] = true;
                break;
            }
            if (!passes(n)) break;
        }
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!drop[i]) out.append(raw[i]);
    return out;
}

std::string clearZeroMasks(const std::string &text,
                           const std::function<std::optional<FrameByte>(const std::string &)> &frameObject) {
    const std::vector<std::string_view> raw = splitLines(text);
    std::vector<AsmLine> lines;
    lines.reserve(raw.size());
    for (std::string_view r : raw) lines.push_back(parseAsmLine(r));
    std::vector<bool> drop(lines.size(), false);
    std::vector<bool> toClrw(lines.size(), false);
    size_t prev = lines.size();  // the instruction before, if any
    for (size_t i = 0; i < lines.size(); ++i) {
        const AsmLine &l = lines[i];
        if (l.op.empty() || kQuiet.count(l.op)) continue;
        const size_t before = prev;  // a skip skips over a label too
        prev = i;
        if (l.op != "movf" || !toW(l) || (before < lines.size() && kSkips.count(lines[before].op))) continue;
        const std::optional<Reg> reg = namedReg(l.operands[0].substr(0, l.operands[0].find('^')));
        if (!reg || !frameObject(reg->name)) continue;
        size_t j = i + 1;
        while (j < lines.size() && lines[j].label.empty() && (lines[j].op.empty() || kQuiet.count(lines[j].op))) ++j;
        if (j >= lines.size() || !lines[j].label.empty() || lines[j].op != "andlw" || lines[j].operands.size() != 1)
            continue;
        const std::optional<uint32_t> v = constValue(lines[j].operands[0]);
        if (!v || *v != 0) continue;
        toClrw[i] = true;
        drop[j] = true;
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (drop[i]) continue;
        out.append(toClrw[i] ? std::string_view("\tclrw\n") : raw[i]);
    }
    return out;
}
