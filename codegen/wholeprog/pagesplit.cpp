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

// One line of the function's text, taken apart.
struct Line {
    std::string text;       // without its line feed
    std::string label;      // a label the line defines (the last, when several)
    std::string op;         // mnemonic in lower case; empty for a line without an instruction
    std::string operand;    // the first operand
    std::string psect;      // the psect a psect directive names
    bool home = false;      // the line belongs to the function's own psect
    uint32_t words = 0;
};

const std::set<std::string> &directives() {
    static const std::set<std::string> d = {
        "global", "psect", "signat", "opt", "file", "line", "dabs", "fnsize", "fncall", "fnroot", "fnconf",
        "fnaddr", "fnarg", "fnbreak", "fnindir", "fnsize", "end", "endm", "processor", "local", "list",
        "nolist", "title", "subtitle", "extrn", "macro"};
    return d;
}

Line parseLine(const std::string &text) {
    Line l;
    l.text = text;
    std::string_view s = text;
    size_t semi = s.find(';');
    if (semi != std::string_view::npos) s = s.substr(0, semi);
    s = trimAsmText(s);
    // Labels: identifiers followed by a colon.
    for (;;) {
        size_t n = 0;
        while (n < s.size() && isIdentChar(s[n])) ++n;
        if (n == 0 || n >= s.size() || s[n] != ':') break;
        l.label = std::string(s.substr(0, n));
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
        std::string_view name = rest.substr(0, rest.find(','));
        l.psect = std::string(trimAsmText(name));
        return l;
    }
    if (directives().count(first)) return l;
    l.op = first;
    std::string_view operand = rest.substr(0, rest.find(','));
    l.operand = std::string(trimAsmText(operand));
    return l;
}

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

uint32_t opWords(const std::string &op, const PageSplitTarget &t) {
    if (op.empty()) return 0;
    if (op == "pagesel") return selectWords(t.family, pagesOf(t));
    if (op == "ljmp" || op == "fcall") return selectWords(t.family, pagesOf(t)) + 1;
    if (op == "banksel") return selectWords(t.family, t.banks);
    return 1;
}

bool isSkip(const std::string &op) {
    return op == "btfsc" || op == "btfss" || op == "decfsz" || op == "incfsz" || op == "skipz" || op == "skipnz" ||
           op == "skipc" || op == "skipnc";
}

// Control never goes on to the next word.
bool endsFlow(const std::string &op) {
    return op == "goto" || op == "ljmp" || op == "return" || op == "retlw" || op == "retfie";
}

// A label of the intermediate code, with the interrupt level's prefix.
bool isCodeLabel(const std::string &label) {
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

struct Parsed {
    std::vector<Line> lines;
    std::string home, flags;
    std::vector<int> prevInsn;   // per home line: index of the home instruction before it, -1 if none
    std::map<std::string, int> labelAt;
};

bool parse(const std::string &text, Parsed &p) {
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        p.lines.push_back(parseLine(text.substr(at, nl - at)));
        at = nl + 1;
    }
    std::string current;
    int last = -1;
    p.prevInsn.assign(p.lines.size(), -1);
    for (size_t i = 0; i < p.lines.size(); ++i) {
        Line &l = p.lines[i];
        if (!l.psect.empty()) {
            if (p.home.empty()) {
                p.home = l.psect;
                size_t comma = l.text.find(',');
                if (comma == std::string::npos) return false;   // a psect the function shares with others
                p.flags = trimAsmText(std::string_view(l.text).substr(comma + 1));
            }
            current = l.psect;
            continue;
        }
        l.home = !p.home.empty() && current == p.home;
        if (!l.home) continue;
        p.prevInsn[i] = last;
        if (!l.label.empty()) p.labelAt[l.label] = static_cast<int>(i);
        if (!l.op.empty()) last = static_cast<int>(i);
    }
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
        if (seenInsn && l.op.empty() && isCodeLabel(l.label) && i > pieceStart) {
            int prev = p.prevInsn[i];
            if (prev < 0 || !isSkip(p.lines[static_cast<size_t>(prev)].op)) {
                // Every label of the same address goes with the cut: one left
                // behind would name the end of the piece, not its code.
                size_t c = i;
                while (c - 1 > pieceStart && p.lines[c - 1].home && p.lines[c - 1].op.empty()) --c;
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
    std::vector<size_t> pieceOf(n, 0);
    {
        size_t k = 0;
        for (size_t i = 0; i < n; ++i) {
            while (k < cuts.size() && cuts[k] <= i) ++k;
            pieceOf[i] = k;
        }
    }
    std::vector<std::vector<std::string>> before(n), after(n);
    std::vector<std::string> replaced(n);
    std::vector<bool> isReplaced(n, false);
    for (size_t i = 0; i < n; ++i) {
        const Line &l = p.lines[i];
        if (!l.home || l.op != "goto") continue;
        auto target = p.labelAt.find(l.operand);
        if (target == p.labelAt.end() || pieceOf[static_cast<size_t>(target->second)] == pieceOf[i]) continue;
        int prev = p.prevInsn[i];
        if (prev >= 0 && isSkip(p.lines[static_cast<size_t>(prev)].op)) {
            // A conditional jump: the skip can only pass over one word, so
            // the target's page is selected before the test, and this
            // piece's page again when the jump is not taken.
            int first = prev;
            while (p.prevInsn[static_cast<size_t>(first)] >= 0 &&
                   isSkip(p.lines[static_cast<size_t>(p.prevInsn[static_cast<size_t>(first)])].op))
                first = p.prevInsn[static_cast<size_t>(first)];
            before[static_cast<size_t>(first)].push_back("\tpagesel\t" + l.operand);
            after[i].push_back("\tpagesel\t$");
        } else {
            replaced[i] = "\tljmp\t" + l.operand;
            isReplaced[i] = true;
        }
    }
    std::string out;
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
            if (!flowEnds) out += "\tljmp\t" + l.label + "\n";
            out += "__pieceend" + fn + "_" + std::to_string(piece) + ":\n";
            ++piece;
            ++cutIndex;
            const std::string name = pieceName(p, piece);
            out += "psect\t" + name + "," + p.flags + "\n";
            declared.insert(name);
            out += "__piece" + fn + "_" + std::to_string(piece) + ":\n";
        }
        if (!l.psect.empty() && l.psect == p.home && !homeOpened) homeOpened = true;
        else if (!l.psect.empty() && l.psect == p.home) {
            const std::string name = pieceName(p, piece);
            out += declared.count(name) ? "psect\t" + name + "\n" : "psect\t" + name + "," + p.flags + "\n";
            declared.insert(name);
            continue;
        }
        for (const std::string &b : before[i]) out += b + "\n";
        if (isReplaced[i]) out += replaced[i] + "\n";
        else if (l.text.find("__size_of" + fn) != std::string::npos && l.text.find("equ") != std::string::npos) {
            std::string sum = "(__pieceend" + fn + "_0-" + fn + ")";
            for (size_t k = 1; k < cuts.size(); ++k)
                sum += "+(__pieceend" + fn + "_" + std::to_string(k) + "-__piece" + fn + "_" + std::to_string(k) + ")";
            sum += "+(__end_of" + fn + "-__piece" + fn + "_" + std::to_string(cuts.size()) + ")";
            out += "\t__size_of" + fn + "\tequ\t" + sum + "\n";
        } else out += l.text + "\n";
        for (const std::string &a : after[i]) out += a + "\n";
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
        Line l = parseLine(text.substr(at, nl - at));
        at = nl + 1;
        if (!l.psect.empty()) {
            current = l.psect;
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

bool isLineDirective(const Line &l) {
    const std::string_view trimmed = trimAsmText(l.text);
    return l.op.empty() && l.label.empty() && trimmed.size() > 5 && trimmed.substr(0, 4) == "line" &&
           std::isspace(static_cast<unsigned char>(trimmed[4]));
}

// Whether a label goes before the line: it starts a statement after an
// instruction that is no skip. `afterInsn` follows the lines.
bool labelBefore(const Line &l, const PageSplitTarget &t, bool &afterInsn) {
    const bool label = isLineDirective(l) && afterInsn;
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
        const Line l = parseLine(text.substr(at, nl - at));
        if (labelBefore(l, t, afterInsn)) out += "l" + std::to_string(990000000u + g_nextStatementLabel++) + ":\n";
        out += l.text;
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
        if (labelBefore(l, t, afterInsn)) ++count;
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
    Parsed p;
    if (!parse(text, p) || !worthCutting(p, t)) {
        g_nextStatementLabel += statementLabelCount(p, t);
        return text;
    }
    std::string out = splitParsed(text, p, fnName, t);
    if (out != text) return out;
    std::string labelled = withStatementLabels(text, t);
    out = splitAtLabels(labelled, fnName, t);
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
