#include "pagesplit.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "asmwriter.h"

namespace {

std::string lower(std::string_view s) {
    std::string r(s);
    for (char &c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '@' || c == '$'; }

// What an instruction word is to the cutting: the mnemonics that are sized
// for the chip, that skip the next word, or after which control does not go
// on to the next word.
enum class OpKind : uint8_t { None, Other, Goto, Ljmp, Fcall, Pagesel, Banksel, Skip, Return };

OpKind opKindOf(std::string_view lowered) {
    static const std::map<std::string_view, OpKind> kinds = {
        {"goto", OpKind::Goto},     {"ljmp", OpKind::Ljmp},       {"fcall", OpKind::Fcall},
        {"pagesel", OpKind::Pagesel}, {"banksel", OpKind::Banksel}, {"btfsc", OpKind::Skip},
        {"btfss", OpKind::Skip},    {"decfsz", OpKind::Skip},     {"incfsz", OpKind::Skip},
        {"skipz", OpKind::Skip},    {"skipnz", OpKind::Skip},     {"skipc", OpKind::Skip},
        {"skipnc", OpKind::Skip},   {"return", OpKind::Return},   {"retlw", OpKind::Return},
        {"retfie", OpKind::Return}};
    auto it = kinds.find(lowered);
    return it == kinds.end() ? OpKind::Other : it->second;
}

// A piece of a text: offset and length.
struct Span {
    uint32_t at = 0, len = 0;
    bool empty() const { return len == 0; }
};

// One line of the function's text, taken apart: the line and its parts are
// spans of the text it was read from (a long function has tens of thousands
// of lines, all held while it is cut).
struct Line {
    Span text;      // without its line feed
    Span label;     // a label the line defines (the last, when several)
    Span operand;   // the first operand
    Span psect;     // the psect a psect directive names
    OpKind op = OpKind::None;  // None for a line without an instruction
    bool home = false;         // the line belongs to the function's own psect
};

std::string_view spanOf(std::string_view base, Span s) { return base.substr(s.at, s.len); }

Span spanIn(std::string_view base, std::string_view part) {
    if (part.empty()) return Span{};
    return Span{static_cast<uint32_t>(part.data() - base.data()), static_cast<uint32_t>(part.size())};
}

const std::set<std::string, std::less<>> &directives() {
    static const std::set<std::string, std::less<>> d = {
        "global", "psect", "signat", "opt", "file", "line", "dabs", "fnsize", "fncall", "fnroot", "fnconf",
        "fnaddr", "fnarg", "fnbreak", "fnindir", "fnsize", "end", "endm", "processor", "local", "list",
        "nolist", "title", "subtitle", "extrn", "macro"};
    return d;
}

// The line of `base` that starts at `at` and is `len` long.
Line parseLine(std::string_view base, size_t at, size_t len) {
    Line l;
    const std::string_view text = base.substr(at, len);
    l.text = spanIn(base, text);
    std::string_view s = text;
    size_t semi = s.find(';');
    if (semi != std::string_view::npos) s = s.substr(0, semi);
    s = trimAsmText(s);
    // Labels: identifiers followed by a colon.
    for (;;) {
        size_t n = 0;
        while (n < s.size() && isIdentChar(s[n])) ++n;
        if (n == 0 || n >= s.size() || s[n] != ':') break;
        l.label = spanIn(base, s.substr(0, n));
        s = trimAsmText(s.substr(n + 1));
    }
    if (s.empty()) return l;
    size_t n = 0;
    while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n]))) ++n;
    std::string first = lower(s.substr(0, n));
    std::string_view rest = trimAsmText(s.substr(n));
    std::string second;
    {
        size_t m = 0;
        while (m < rest.size() && !std::isspace(static_cast<unsigned char>(rest[m]))) ++m;
        second = lower(rest.substr(0, m));
    }
    if (second == "equ" || second == "set" || second == "macro") return l;
    if (first == "psect") {
        l.psect = spanIn(base, trimAsmText(rest.substr(0, rest.find(','))));
        return l;
    }
    if (directives().count(first)) return l;
    l.op = opKindOf(first);
    l.operand = spanIn(base, trimAsmText(rest.substr(0, rest.find(','))));
    return l;
}

Line parseLine(std::string_view line) { return parseLine(line, 0, line.size()); }

uint32_t pagesOf(const PageSplitTarget &t) {
    uint32_t pw = pageWordsOf(t.family);
    uint32_t rom = t.romWords ? t.romWords : pw;
    return (rom + pw - 1) / pw;
}

uint32_t selectWords(int family, uint32_t count) {
    switch (family) {
    case 1: return (count > 1) + (count > 2) + (count > 4);
    case 2: return (count > 1) + (count > 2);
    default: return count > 1 ? 1 : 0;
    }
}

uint32_t opWords(OpKind op, const PageSplitTarget &t) {
    switch (op) {
    case OpKind::None: return 0;
    case OpKind::Pagesel: return selectWords(t.family, pagesOf(t));
    case OpKind::Ljmp:
    case OpKind::Fcall: return selectWords(t.family, pagesOf(t)) + 1;
    case OpKind::Banksel: return selectWords(t.family, t.banks);
    default: return 1;
    }
}

bool isSkip(OpKind op) { return op == OpKind::Skip; }

// Control never goes on to the next word.
bool endsFlow(OpKind op) { return op == OpKind::Goto || op == OpKind::Ljmp || op == OpKind::Return; }

// A label of the intermediate code, with the interrupt level's prefix.
bool isCodeLabel(std::string_view label) {
    size_t i = 0;
    if (i < label.size() && label[i] == 'i') {
        ++i;
        size_t d = i;
        while (i < label.size() && std::isdigit(static_cast<unsigned char>(label[i]))) ++i;
        if (i == d) return false;
    }
    if (i >= label.size() || label[i] != 'l') return false;
    ++i;
    if (i >= label.size()) return false;
    for (; i < label.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(label[i]))) return false;
    return true;
}

// A function's text taken apart; the lines are spans of `src`, which stays
// the caller's.
struct Parsed {
    std::string_view src;
    std::vector<Line> lines;
    std::string home, flags;
    std::vector<int> prevInsn;   // per home line: index of the home instruction before it, -1 if none
    // The home lines that define a label, by label (the last line of a label
    // defined twice counts).
    std::vector<std::pair<std::string_view, int>> labelAt;

    std::string_view text(const Line &l) const { return spanOf(src, l.text); }
    std::string_view label(const Line &l) const { return spanOf(src, l.label); }
    std::string_view operand(const Line &l) const { return spanOf(src, l.operand); }
    std::string_view psect(const Line &l) const { return spanOf(src, l.psect); }
    // The line that defines a label, or -1.
    int lineOfLabel(std::string_view label) const {
        auto it = std::upper_bound(labelAt.begin(), labelAt.end(), label,
                                   [](std::string_view l, const auto &e) { return l < e.first; });
        return it == labelAt.begin() || std::prev(it)->first != label ? -1 : std::prev(it)->second;
    }
};

bool parse(const std::string &text, Parsed &p) {
    p.src = text;
    p.lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        p.lines.push_back(parseLine(p.src, at, nl - at));
        at = nl + 1;
    }
    std::string_view current;
    int last = -1;
    p.prevInsn.assign(p.lines.size(), -1);
    for (size_t i = 0; i < p.lines.size(); ++i) {
        Line &l = p.lines[i];
        if (!l.psect.empty()) {
            if (p.home.empty()) {
                p.home = p.psect(l);
                const std::string_view lineText = p.text(l);
                size_t comma = lineText.find(',');
                if (comma == std::string_view::npos) return false;   // a psect the function shares with others
                p.flags = trimAsmText(lineText.substr(comma + 1));
            }
            current = p.psect(l);
            continue;
        }
        l.home = !p.home.empty() && current == p.home;
        if (!l.home) continue;
        p.prevInsn[i] = last;
        if (!l.label.empty()) p.labelAt.emplace_back(p.label(l), static_cast<int>(i));
        if (l.op != OpKind::None) last = static_cast<int>(i);
    }
    std::stable_sort(p.labelAt.begin(), p.labelAt.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return !p.home.empty();
}

std::vector<size_t> chooseCuts(const Parsed &p, const PageSplitTarget &t, uint32_t limit) {
    std::vector<size_t> cuts;
    uint32_t acc = 0, accAtCand = 0;
    int cand = -1;
    bool seenInsn = false;
    size_t pieceStart = 0;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const Line &l = p.lines[i];
        if (!l.home) continue;
        if (seenInsn && l.op == OpKind::None && isCodeLabel(p.label(l)) && i > pieceStart) {
            int prev = p.prevInsn[i];
            if (prev < 0 || !isSkip(p.lines[static_cast<size_t>(prev)].op)) {
                // Every label of the same address goes with the cut: one left
                // behind would name the end of the piece, not its code.
                size_t c = i;
                while (c - 1 > pieceStart && p.lines[c - 1].home && p.lines[c - 1].op == OpKind::None) --c;
                while (p.lines[c].label.empty()) ++c;
                cand = static_cast<int>(c);
                accAtCand = acc;
            }
        }
        uint32_t w = opWords(l.op, t);
        if (w) seenInsn = true;
        acc += w;
        if (acc > limit && cand > static_cast<int>(pieceStart)) {
            cuts.push_back(static_cast<size_t>(cand));
            pieceStart = static_cast<size_t>(cand);
            acc -= accAtCand;
            cand = -1;
        }
    }
    return cuts;
}

std::string pieceName(const Parsed &p, size_t k) { return k == 0 ? p.home : p.home + "_" + std::to_string(k); }

std::string rewrite(const Parsed &p, const std::vector<size_t> &cuts, const std::string &fn, const PageSplitTarget &t) {
    const size_t n = p.lines.size();
    // The piece a line falls in: the number of cuts at or before it.
    const auto pieceOf = [&cuts](size_t i) {
        return static_cast<size_t>(std::upper_bound(cuts.begin(), cuts.end(), i) - cuts.begin());
    };
    // The lines added before and after a line, and the lines replaced, by
    // line (few: the jumps between pieces).
    std::map<size_t, std::vector<std::string>> before, after;
    std::map<size_t, std::string> replaced;
    for (size_t i = 0; i < n; ++i) {
        const Line &l = p.lines[i];
        if (!l.home || l.op != OpKind::Goto) continue;
        const std::string_view operand = p.operand(l);
        const int target = p.lineOfLabel(operand);
        if (target < 0 || pieceOf(static_cast<size_t>(target)) == pieceOf(i)) continue;
        int prev = p.prevInsn[i];
        if (prev >= 0 && isSkip(p.lines[static_cast<size_t>(prev)].op)) {
            // A conditional jump: the skip can only pass over one word, so
            // the target's page is selected before the test, and this
            // piece's page again when the jump is not taken.
            int first = prev;
            while (p.prevInsn[static_cast<size_t>(first)] >= 0 &&
                   isSkip(p.lines[static_cast<size_t>(p.prevInsn[static_cast<size_t>(first)])].op))
                first = p.prevInsn[static_cast<size_t>(first)];
            before[static_cast<size_t>(first)].push_back("\tpagesel\t" + std::string(operand));
            after[i].push_back("\tpagesel\t$");
        } else {
            replaced[i] = "\tljmp\t" + std::string(operand);
        }
    }
    std::string out;
    out.reserve(p.src.size() + p.src.size() / 8);
    std::set<std::string> declared;
    declared.insert(p.home);
    size_t piece = 0;
    size_t cutIndex = 0;
    bool homeOpened = false;
    for (size_t i = 0; i < n; ++i) {
        const Line &l = p.lines[i];
        if (cutIndex < cuts.size() && cuts[cutIndex] == i) {
            // Falling into the next piece is a long jump.
            int prev = p.prevInsn[i];
            bool flowEnds = prev >= 0 && endsFlow(p.lines[static_cast<size_t>(prev)].op);
            if (flowEnds) {
                int before2 = p.prevInsn[static_cast<size_t>(prev)];
                if (before2 >= 0 && isSkip(p.lines[static_cast<size_t>(before2)].op)) flowEnds = false;
            }
            if (!flowEnds) out.append("\tljmp\t").append(p.label(l)).append("\n");
            out += "__pieceend" + fn + "_" + std::to_string(piece) + ":\n";
            ++piece;
            ++cutIndex;
            const std::string name = pieceName(p, piece);
            out += "psect\t" + name + "," + p.flags + "\n";
            declared.insert(name);
            out += "__piece" + fn + "_" + std::to_string(piece) + ":\n";
        }
        if (!l.psect.empty() && p.psect(l) == p.home && !homeOpened) homeOpened = true;
        else if (!l.psect.empty() && p.psect(l) == p.home) {
            const std::string name = pieceName(p, piece);
            out += declared.count(name) ? "psect\t" + name + "\n" : "psect\t" + name + "," + p.flags + "\n";
            declared.insert(name);
            continue;
        }
        const std::string_view lineText = p.text(l);
        if (auto b = before.find(i); b != before.end())
            for (const std::string &line : b->second) out += line + "\n";
        if (auto r = replaced.find(i); r != replaced.end()) out += r->second + "\n";
        else if (lineText.find("__size_of" + fn) != std::string_view::npos && lineText.find("equ") != std::string_view::npos) {
            std::string sum = "(__pieceend" + fn + "_0-" + fn + ")";
            for (size_t k = 1; k < cuts.size(); ++k)
                sum += "+(__pieceend" + fn + "_" + std::to_string(k) + "-__piece" + fn + "_" + std::to_string(k) + ")";
            sum += "+(__end_of" + fn + "-__piece" + fn + "_" + std::to_string(cuts.size()) + ")";
            out += "\t__size_of" + fn + "\tequ\t" + sum + "\n";
        } else out.append(lineText).append("\n");
        if (auto a = after.find(i); a != after.end())
            for (const std::string &line : a->second) out += line + "\n";
    }
    return out;
}

// Words of each piece of a cut text.
std::map<std::string, uint32_t> pieceWords(const std::string &text, const Parsed &p, const PageSplitTarget &t) {
    std::map<std::string, uint32_t> words;
    std::string current;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        const std::string_view line = std::string_view(text).substr(at, nl - at);
        Line l = parseLine(line);
        at = nl + 1;
        if (!l.psect.empty()) {
            current = spanOf(line, l.psect);
            continue;
        }
        if (current == p.home || current.rfind(p.home + "_", 0) == 0) words[current] += opWords(l.op, t);
    }
    return words;
}

}  // namespace

uint32_t pageWordsOf(int family) { return family == 1 ? 512 : 2048; }

uint32_t asmLineWords(const std::string &line, const PageSplitTarget &t) { return opWords(parseLine(line).op, t); }

namespace {

std::string splitAtLabels(const std::string &text, const std::string &fnName, const PageSplitTarget &t);
std::string splitParsed(const std::string &text, const Parsed &p, const std::string &fnName, const PageSplitTarget &t);

// The number of the next statement label; every text that could be cut at
// statements counts its labels, so that the numbers do not depend on which
// functions are cut.
uint32_t g_nextStatementLabel = 0;

bool isLineDirective(const Line &l, std::string_view base) {
    const std::string_view trimmed = trimAsmText(spanOf(base, l.text));
    return l.op == OpKind::None && l.label.empty() && trimmed.size() > 5 && trimmed.substr(0, 4) == "line" &&
           std::isspace(static_cast<unsigned char>(trimmed[4]));
}

// Whether a label goes before the line: it starts a statement after an
// instruction that is no skip. `afterInsn` follows the lines.
bool labelBefore(const Line &l, std::string_view base, const PageSplitTarget &t, bool &afterInsn) {
    const bool label = isLineDirective(l, base) && afterInsn;
    if (!l.label.empty() || !l.psect.empty()) afterInsn = false;
    if (opWords(l.op, t) != 0) afterInsn = !isSkip(l.op);
    return label;
}

// A long run of statements without a label of its own (the checksum lines
// at the end of a generated main) leaves nowhere to cut: a label is added
// where each statement starts after an instruction that is no skip (the
// far jump that falls into the next piece keeps W and STATUS).
std::string withStatementLabels(const std::string &text, const PageSplitTarget &t) {
    std::string out;
    size_t at = 0;
    bool afterInsn = false;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        const std::string_view line = std::string_view(text).substr(at, nl - at);
        const Line l = parseLine(line);
        if (labelBefore(l, line, t, afterInsn)) out += "l" + std::to_string(990000000u + g_nextStatementLabel++) + ":\n";
        out += line;
        if (nl < text.size()) out += "\n";
        at = nl + 1;
    }
    return out;
}

// The statement labels withStatementLabels would add to the parsed text.
uint32_t statementLabelCount(const Parsed &p, const PageSplitTarget &t) {
    uint32_t count = 0;
    bool afterInsn = false;
    for (const Line &l : p.lines)
        if (labelBefore(l, p.src, t, afterInsn)) ++count;
    return count;
}

uint32_t homeWords(const Parsed &p, const PageSplitTarget &t) {
    uint32_t total = 0;
    for (const Line &l : p.lines)
        if (l.home) total += opWords(l.op, t);
    return total;
}

// A function that fills most of a page would leave no room for the smaller
// psects that share the pages with it: a smaller one is not cut.
bool worthCutting(const Parsed &p, const PageSplitTarget &t) {
    const uint32_t page = pageWordsOf(t.family);
    return homeWords(p, t) > page - page / 8;
}

}  // namespace

std::string splitFunctionText(const std::string &text, const std::string &fnName, const PageSplitTarget &t) {
    if (pagesOf(t) <= 1) return text;
    // Most functions are far smaller than a page: neither their text nor
    // the text with statement labels is cut, and the text is read once.
    {
        Parsed p;
        if (!parse(text, p) || !worthCutting(p, t)) {
            g_nextStatementLabel += statementLabelCount(p, t);
            return text;
        }
        std::string out = splitParsed(text, p, fnName, t);
        if (out != text) return out;
    }
    std::string labelled = withStatementLabels(text, t);
    std::string out = splitAtLabels(labelled, fnName, t);
    return out == labelled ? text : out;
}

namespace {

std::string splitAtLabels(const std::string &text, const std::string &fnName, const PageSplitTarget &t) {
    if (pagesOf(t) <= 1) return text;
    Parsed p;
    if (!parse(text, p)) return text;
    return splitParsed(text, p, fnName, t);
}

std::string splitParsed(const std::string &text, const Parsed &p, const std::string &fnName, const PageSplitTarget &t) {
    const uint32_t page = pageWordsOf(t.family);
    if (!worthCutting(p, t)) return text;
    // The far jumps the cuts add lengthen the pieces: a piece that grew
    // past half a page no longer packs two to a page, so the function is cut
    // again with a smaller limit; when no limit keeps every piece within
    // half a page, the first cut whose pieces fit a page is taken.
    const uint32_t cap = t.pieceWords ? page : page / 2;
    std::string fallback;
    uint32_t limit = t.pieceWords ? t.pieceWords : page / 2;
    while (limit >= 32) {
        std::vector<size_t> cuts = chooseCuts(p, t, limit);
        if (cuts.empty()) {
            limit -= limit / 4;
            continue;
        }
        std::string out = rewrite(p, cuts, fnName, t);
        uint32_t largest = 0;
        for (const auto &[name, words] : pieceWords(out, p, t)) largest = std::max(largest, words);
        if (largest <= cap) return out;
        if (largest <= page && fallback.empty()) fallback = std::move(out);
        // Lower the limit by what the largest piece is over, so that the
        // pieces stay close to half a page.
        limit -= std::min(limit, std::max<uint32_t>(largest - cap, 8));
    }
    return fallback.empty() ? text : fallback;
}

}  // namespace
