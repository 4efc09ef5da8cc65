// The optimiser (-o): between the first pass and the passes that build the
// output, source lines whose instruction changes nothing are removed:
//   - a page selection whose bits are overwritten (by an fcall, ljmp or
//     another pagesel) before anything reads them, and one that repeats the
//     selection already made;
//   - a bank or indirect-bank selection (banksel, movlb, bcf/bsf of a bank
//     bit) that repeats the known state;
//   - a goto or bra to the instruction that follows it;
//   - `movf x,w` right after `movwf x`, x a RAM byte, when the Z flag it sets
//     is not read before it is set again, or already tells whether W is 0.
// The selection facts (and whether Z tells W is 0) follow the function's
// jumps too: a label that only goto, bra and ljmp lines of the source refer
// to starts with what holds on every path into it (the meet of the state
// where the code falls into it and of the states at those jumps). The facts
// are found by walking the whole source again until no label's facts
// change, optimistically at first (a loop head before its back jump has
// been seen); after a few walks without an answer every label starts with
// nothing known. A label that anything else refers to (a call, a computed
// jump or a table, a data word, an expression, a global name reached from
// outside) starts with nothing known, as do a call's return, a psect or
// conditional directive, a macro of more than one line and data. The other
// removals (a page selection that is overwritten, a reloaded value) look
// along straight-line code only. An instruction that
// follows a skip is never removed (the skip would then skip another), and
// what a skipped instruction may change is forgotten after it. A source that
// computes addresses relative to `$` (other than `goto $` and `pagesel $`)
// is left as it is, as are the instructions after a computed jump up to the
// next psect directive (jump tables).
//
// Removed lines are gone from both passes that follow: the listing shows
// what was assembled, labels take the addresses of the code that remains,
// and a `line` record goes to the next instruction that remains.
#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>

#include "report.h"

namespace vessik {

namespace {

// At most this many code lines are looked at ahead of a candidate, which
// keeps the optimiser linear in its input; further means "still needed".
constexpr size_t kLookAhead = 64;

enum class Kind : uint8_t { Neutral, Code, Barrier };

struct Line {
    Kind kind = Kind::Neutral;
    bool join = false;           // a label that something refers to stands on it
    bool own = false;            // a line of the source itself (not a macro's): it may be removed
    bool psect = false;          // a psect directive
    std::string mnem;            // lower case; a one-line macro's instruction
    std::vector<std::string> ops;
    std::vector<std::string> labels;
};

std::string squeeze(std::string_view s) {
    std::string r;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) r += c;
    return r;
}

bool is_skip(std::string_view m) { return m == "btfsc" || m == "btfss" || m == "decfsz" || m == "incfsz"; }

// Whether `m` is one of `names` (a mnemonic of a fixed list; the walks ask
// at every line of every walk, so no tree of strings).
template <size_t N>
bool one_of(std::string_view m, const std::array<std::string_view, N> &names) {
    return std::find(names.begin(), names.end(), m) != names.end();
}

bool is_fd(std::string_view m) {
    static constexpr std::array<std::string_view, 19> k = {"addwf", "andwf", "comf", "decf", "decfsz", "incf", "incfsz",
                                                           "iorwf", "movf", "rlf", "rrf", "subwf", "swapf", "xorwf",
                                                           "addwfc", "subwfb", "lslf", "lsrf", "asrf"};
    return one_of(m, k);
}

// Instructions whose Z flag tells whether their result is 0.
bool sets_z(std::string_view m) {
    static constexpr std::array<std::string_view, 21> k = {"addwf", "andwf", "comf", "decf", "incf", "iorwf", "movf",
                                                           "subwf", "xorwf", "addwfc", "subwfb", "lslf", "lsrf", "asrf",
                                                           "addlw", "andlw", "iorlw", "sublw", "xorlw", "clrw", "moviw"};
    return one_of(m, k);
}

bool ends_block(std::string_view m) {
    static constexpr std::array<std::string_view, 11> k = {"goto", "bra", "ljmp", "brw", "return", "retlw",
                                                           "retfie", "reset", "call", "fcall", "callw"};
    return one_of(m, k);
}

// Directives that make no code and change nothing the optimiser tracks.
bool neutral_directive(const std::string &w) {
    static const std::set<std::string> k = {"global", "extern", "opt", "title", "subtitle", "list", "nolist",
                                            "page", "file", "line", "signat", "dabs", "fncall", "fnarg",
                                            "fnindir", "fnindarg", "fnaddr", "fnsize", "fnroot", "fnsetlink",
                                            "fnlevelroot", "fnconf", "fngroup", "processor"};
    return k.count(w) != 0;
}

// "$+n" or "$-n": an address relative to the place.
bool relative_dollar(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '$' || (i > 0 && (std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_' ||
                                      s[i - 1] == '?' || s[i - 1] == '@' || s[i - 1] == '$')))
            continue;
        size_t j = i + 1;
        if (j < s.size() && is_ident_char(s[j])) continue;   // part of a name
        while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) return true;
    }
    return false;
}

// One tracked bit of a selection register.
struct Bit {
    enum : uint8_t { Unknown, Zero, One, Sym } kind = Unknown;
    int sym = -1;     // the selection's operand (interned)
    int abit = 0;     // the bit of its address
    bool operator==(const Bit &o) const = default;
};

// The two selection registers the optimiser follows: the data bank (with
// the indirect bank bit on Qel14) and the program page.
struct State {
    std::array<Bit, 8> bank{};
    std::array<Bit, 8> page{};
    bool zw = false;     // the Z flag tells whether W is 0
    bool none = false;   // no path reaches here (yet): the meet takes the other side
    void forget() { *this = State{}; }
    void forget_selects() {
        bank = {};
        page = {};
    }
    bool operator==(const State &o) const = default;
};

State unreached() {
    State r;
    r.none = true;
    return r;
}

State meet(const State &a, const State &b) {
    if (a.none) return b;
    if (b.none) return a;
    State r;
    for (size_t i = 0; i < 8; ++i) {
        if (a.bank[i] == b.bank[i]) r.bank[i] = a.bank[i];
        if (a.page[i] == b.page[i]) r.page[i] = a.page[i];
    }
    r.zw = a.zw && b.zw;
    return r;
}

}  // namespace

// What the optimiser knows of an operand: a register by its offset in the
// bank, a byte of RAM placed by the linker, or nothing.
struct Assembler::OptOperand {
    enum : uint8_t { Unknown, Reg, Ram } kind = Unknown;
    uint32_t reg = 0;
    Value value;
};

Assembler::OptOperand Assembler::opt_operand(std::string_view text) {
    OptOperand r;
    std::string_view s = text;
    ExprP e = parse_expr(s);
    if (!e || !trim(s).empty()) return r;
    Value v = fold(e);
    // A mask that strips the bank bits leaves the place as it is.
    if (v.known && v.complex && e->op == Op::And) {
        Value m = fold(e->b);
        if (m.known && m.absolute()) v = fold(e->a);
    }
    if (!v.known || v.complex) return r;
    if (v.absolute()) {
        r.kind = OptOperand::Reg;
        r.reg = static_cast<uint32_t>(v.k) & (chip.family == FAM_QEL12 ? 0x1Fu : 0x7Fu);
        r.value = v;
        return r;
    }
    if (v.terms.size() == 1 && v.terms[0].first.is_psect && v.terms[0].second == 1 &&
        psects[v.terms[0].first.psect].attrs.delta == 1) {
        r.kind = OptOperand::Ram;
        r.value = v;
    }
    return r;
}

void Assembler::reset_for_pass1() {
    symbols.clear();
    macros.clear();
    psects.clear();
    psect_index.clear();
    forward_lines_.clear();
    cur_psect = -1;
    have_start = false;
    start_expr = nullptr;
}

size_t Assembler::optimise_source() {
    const Family fam = chip.family;
    if (fam == FAM_NONE) return 0;
    const bool q12 = fam == FAM_QEL12, q14e = fam == FAM_QEL14E;
    const uint32_t page_words = q12 ? 512 : 2048;
    const uint32_t pages = ((chip.rom ? chip.rom : page_words) + page_words - 1) / page_words;
    const uint32_t banks = chip.banks;
    // The registers and bits that hold the bank and the page.
    const uint32_t kStatus = 3, kPclath = 10;
    const uint32_t bank_reg = q12 ? 4 : q14e ? 8 : kStatus;
    const uint32_t page_reg = q12 ? kStatus : kPclath;
    // The bits of the bank and page registers that the state follows.
    const uint32_t bank_mask = q12 ? 0xE0 : q14e ? 0x1F : 0xE0;
    const uint32_t page_mask = q12 ? 0xE0 : q14e ? 0x7F : 0x18;

    // ---- Read the lines ----
    std::vector<Line> lines(lines_.size());
    std::unordered_map<std::string, Line> one_line_macros;
    std::set<std::string> multi_line_macros;
    std::set<std::string> referred;   // every name that an operand uses
    // How often each name is used anywhere (operands, directives), and how
    // often as the whole operand of a jump of the source.
    std::unordered_map<std::string, size_t> uses, jump_uses;
    bool cannot = false;
    auto note_names = [&](std::string_view s, bool refer = true) {
        for (size_t i = 0; i < s.size();) {
            if (is_ident_start(s[i])) {
                size_t j = i;
                while (j < s.size() && is_ident_char(s[j])) ++j;
                if (refer) referred.emplace(s.substr(i, j - i));
                ++uses[std::string(s.substr(i, j - i))];
                i = j;
            } else if (std::isdigit(static_cast<unsigned char>(s[i]))) {
                while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
            } else if (s[i] == '\'' || s[i] == '"') {
                char q = s[i++];
                while (i < s.size() && s[i] != q) ++i;
                ++i;
            } else {
                ++i;
            }
        }
    };
    // Splits one line into labels, word and operands (as the passes read it).
    auto split = [&](std::string_view text, Line &l, std::string &word, std::string &rest) {
        std::string_view s = strip_comment(text);
        bool col0 = !s.empty() && !std::isspace(static_cast<unsigned char>(s[0]));
        for (;;) {
            std::string_view t = trim(s);
            size_t len = 0;
            while (len < t.size() && is_ident_char(t[len])) ++len;
            if (len == 0 || !is_ident_start(t[0]) || len >= t.size() || t[len] != ':') break;
            l.labels.emplace_back(t.substr(0, len));
            s = t.substr(len + 1);
            col0 = false;
        }
        std::string_view t = trim(s);
        size_t len = 0;
        while (len < t.size() && is_ident_char(t[len])) ++len;
        word = std::string(t.substr(0, len));
        rest = std::string(trim(t.substr(len)));
        if (word.empty()) return;
        std::string lw = to_lower(word);
        std::string second;
        {
            size_t k = 0;
            while (k < rest.size() && is_ident_char(rest[k])) ++k;
            second = to_lower(std::string_view(rest).substr(0, k));
        }
        if (second == "equ" || second == "set" || second == "macro") return;
        bool known = one_line_macros.count(word) || multi_line_macros.count(word) || is_mnemonic(lw) ||
                     neutral_directive(lw) || lw == "psect" || lw == "org" || lw == "end" || lw == "db" ||
                     lw == "dw" || lw == "ds" || lw == "fcf" || lw == "if" || lw == "elsif" || lw == "else" ||
                     lw == "endif" || lw == "endm";
        if (!known && col0) {
            l.labels.push_back(word);
            std::string_view r = trim(std::string_view(rest));
            size_t k = 0;
            while (k < r.size() && is_ident_char(r[k])) ++k;
            word = std::string(r.substr(0, k));
            rest = std::string(trim(r.substr(k)));
        }
    };
    for (size_t i = 0; i < lines_.size(); ++i) {
        Line &l = lines[i];
        std::string word, rest;
        split(text_of(lines_[i]), l, word, rest);
        std::string lw = to_lower(word);
        std::string second;
        {
            size_t k = 0;
            while (k < rest.size() && is_ident_char(rest[k])) ++k;
            second = to_lower(std::string_view(rest).substr(0, k));
        }
        if (second == "macro") {
            // The body up to endm: one instruction line stands for that
            // instruction; anything longer is opaque.
            Line body;
            int count = 0;
            size_t j = i + 1;
            for (; j < lines_.size(); ++j) {
                std::string w2, r2;
                Line inner;
                split(text_of(lines_[j]), inner, w2, r2);
                if (to_lower(w2) == "endm") break;
                note_names(strip_comment(text_of(lines_[j])));
                if (!inner.labels.empty()) count += 2;
                if (w2.empty()) continue;
                ++count;
                inner.mnem = to_lower(w2);
                for (auto op : split_operands(r2)) inner.ops.emplace_back(op);
                body = inner;
            }
            if (count == 1 && is_mnemonic(body.mnem) && body.mnem != "pagesel" && body.mnem != "banksel")
                one_line_macros[word] = body;
            else
                multi_line_macros.insert(word);
            for (size_t k = i; k <= j && k < lines_.size(); ++k) lines[k].kind = Kind::Barrier;
            i = j;
            continue;
        }
        if (second == "equ" || second == "set") {
            note_names(rest.substr(second.size()));
            if (rest.find('$') != std::string::npos) l.kind = Kind::Barrier;   // an address by another name
            continue;
        }
        if (lw == "global" || lw == "extern" || lw == "end") note_names(rest);
        if (word.empty()) continue;
        if (lw != "pagesel" && lw != "banksel" && relative_dollar(rest)) cannot = true;
        if (neutral_directive(lw)) {
            if (lw != "line" && lw != "file" && lw != "opt" && lw != "title" && lw != "subtitle")
                note_names(rest, false);
            continue;
        }
        auto mac = one_line_macros.find(word);
        if (mac != one_line_macros.end()) {
            l.kind = Kind::Code;
            l.mnem = mac->second.mnem;
            l.ops = mac->second.ops;
            continue;
        }
        if (!is_mnemonic(lw)) {
            l.kind = Kind::Barrier;
            l.psect = lw == "psect";
            note_names(rest);
            continue;
        }
        note_names(rest);
        l.kind = Kind::Code;
        l.own = true;
        l.mnem = lw;
        for (auto op : split_operands(rest)) l.ops.emplace_back(op);
    }
    if (cannot) return 0;
    for (Line &l : lines)
        for (const std::string &name : l.labels)
            if (auto it = symbols.find(name); referred.count(name) || (it != symbols.end() && it->second.global))
                l.join = true;

    // ---- Operands ----
    std::unordered_map<std::string, int> interned;
    size_t unique = 0;
    auto intern = [&](std::string_view s) {
        auto [it, fresh] = interned.emplace(squeeze(s), static_cast<int>(interned.size()));
        return it->second;
    };
    // The walks ask for the same line's file operand and bit number at every
    // walk and from every look-ahead: each is read once per line of `lines`.
    std::vector<std::optional<OptOperand>> file_operands(lines.size());
    std::vector<std::optional<int>> bit_numbers(lines.size());
    auto line_index = [&](const Line &l) {
        const std::less<const Line *> before;
        const bool ours = !before(&l, lines.data()) && before(&l, lines.data() + lines.size());
        return ours ? static_cast<size_t>(&l - lines.data()) : lines.size();
    };
    auto read_operand = [&](const Line &l, size_t k) {
        return k < l.ops.size() ? opt_operand(l.ops[k]) : OptOperand{};
    };
    auto operand = [&](const Line &l, size_t k) {
        const size_t at = line_index(l);
        if (k != 0 || at == lines.size()) return read_operand(l, k);
        if (!file_operands[at]) file_operands[at] = read_operand(l, 0);
        return *file_operands[at];
    };
    auto dest_is_f = [](const Line &l) {
        if (l.ops.size() < 2) return true;
        std::string d = to_lower(trim(l.ops[1]));
        return !(d == "w" || d == "0");
    };
    auto read_bit_number = [&](const Line &l) -> int {
        if (l.ops.size() < 2) return -1;
        std::string_view s = l.ops[1];
        ExprP e = parse_expr(s);
        if (!e || !trim(s).empty()) return -1;
        Value v = fold(e);
        return v.known && v.absolute() && v.k >= 0 && v.k <= 7 ? static_cast<int>(v.k) : -1;
    };
    auto bit_number = [&](const Line &l) {
        const size_t at = line_index(l);
        if (at == lines.size()) return read_bit_number(l);
        if (!bit_numbers[at]) bit_numbers[at] = read_bit_number(l);
        return *bit_numbers[at];
    };
    // The bits a pagesel or banksel of `text` writes: (register bit, value).
    auto select_bits = [&](bool page, const std::string &text) {
        std::vector<std::pair<int, Bit>> out;
        std::string_view s = text;
        ExprP e = parse_expr(s);
        Value v;
        bool absolute = false;
        if (e && trim(s).empty()) {
            v = fold(e);
            absolute = v.known && v.absolute();
        }
        // `$` of a relocatable psect is another address at every use: such
        // a selection is equal to no other.
        const int sym = absolute ? -1 : text.find('$') != std::string::npos ? -2 - static_cast<int>(++unique) : intern(text);
        auto put = [&](int rbit, int abit) {
            Bit b;
            if (absolute) b.kind = ((v.k >> abit) & 1) ? Bit::One : Bit::Zero;
            else {
                b.kind = Bit::Sym;
                b.sym = sym;
                b.abit = abit;
            }
            out.push_back({rbit, b});
        };
        if (page) {
            if (q12) {
                if (pages > 1) put(5, 9);
                if (pages > 2) put(6, 10);
                if (pages > 4) put(7, 11);
            } else if (!q14e) {
                if (pages > 1) put(3, 11);
                if (pages > 2) put(4, 12);
            } else if (pages > 1) {
                for (int i = 0; i < 7; ++i) put(i, 8 + i);
            }
        } else {
            if (q12) {
                if (banks > 1) put(5, 5);
                if (banks > 2) put(6, 6);
                if (banks > 4) put(7, 7);
            } else if (!q14e) {
                if (banks > 1) put(5, 7);
                if (banks > 2) put(6, 8);
            } else if (banks > 1) {
                for (int i = 0; i < 5; ++i) put(i, 7 + i);
            }
        }
        return out;
    };
    auto constant_bits = [](uint32_t value, int count) {
        std::vector<std::pair<int, Bit>> out;
        for (int i = 0; i < count; ++i) {
            Bit b;
            b.kind = ((value >> i) & 1) ? Bit::One : Bit::Zero;
            out.push_back({i, b});
        }
        return out;
    };
    auto literal = [&](const Line &l, uint32_t &out) {
        if (l.ops.empty()) return false;
        std::string_view s = l.ops[0];
        ExprP e = parse_expr(s);
        if (!e || !trim(s).empty()) return false;
        Value v = fold(e);
        if (!v.known || !v.absolute()) return false;
        out = static_cast<uint32_t>(v.k);
        return true;
    };
    // The bits the line writes of the bank (page = false) or page register,
    // when it writes them and nothing else of it.
    auto writes = [&](const Line &l, bool page, std::vector<std::pair<int, Bit>> &out) {
        const std::string_view m = l.mnem;
        if ((m == "pagesel" && page) || (m == "banksel" && !page)) {
            if (l.ops.size() != 1) return false;
            out = select_bits(page, l.ops[0]);
            return true;
        }
        uint32_t k = 0;
        if (q14e && ((m == "movlb" && !page) || (m == "movlp" && page))) {
            if (!literal(l, k)) return false;
            out = constant_bits(k, page ? 7 : 5);
            return true;
        }
        if (m == "bcf" || m == "bsf") {
            OptOperand f = operand(l, 0);
            int b = bit_number(l);
            if (f.kind != OptOperand::Reg || b < 0 || f.reg != (page ? page_reg : bank_reg) ||
                !((page ? page_mask : bank_mask) & (1u << b)))
                return false;
            Bit v;
            v.kind = m == "bsf" ? Bit::One : Bit::Zero;
            out = {{b, v}};
            return true;
        }
        return false;
    };
    auto tracked = [&](const std::array<Bit, 8> &reg, const std::vector<std::pair<int, Bit>> &bits) {
        if (bits.empty()) return false;
        for (auto &[i, b] : bits)
            if (reg[i].kind == Bit::Unknown || !(reg[i] == b)) return false;
        return true;
    };

    auto indirect = [&](uint32_t reg) { return reg == 0 || (q14e && reg == 1); };
    auto has_file = [](std::string_view m) {
        return is_fd(m) || m == "movwf" || m == "clrf" || m == "bcf" || m == "bsf" || m == "btfsc" || m == "btfss";
    };
    auto bit_op = [](std::string_view m) { return m == "bcf" || m == "bsf" || m == "btfsc" || m == "btfss"; };

    // The effect of one code line on the state.
    auto apply = [&](const Line &l, State &st) {
        const std::string_view m = l.mnem;
        std::vector<std::pair<int, Bit>> bits;
        if (writes(l, false, bits)) {
            for (auto &[i, b] : bits) st.bank[i] = b;
            return;
        }
        bits.clear();
        if (writes(l, true, bits)) {
            for (auto &[i, b] : bits) st.page[i] = b;
            return;
        }
        if (ends_block(m) || m == "sleep") {
            st.forget();
            return;
        }
        if (m == "movwi") {   // a write through FSR may reach any register
            st.forget_selects();
            st.zw = false;
            return;
        }
        if (m == "movlw") st.zw = false;
        if (sets_z(m) && !is_fd(m)) st.zw = true;   // literal forms, clrw, moviw
        if (!has_file(m) || m == "btfsc" || m == "btfss") return;
        OptOperand f = operand(l, 0);
        const bool to_f = m == "movwf" || m == "clrf" || m == "bcf" || m == "bsf" || (is_fd(m) && dest_is_f(l));
        if (is_fd(m)) {
            if (!dest_is_f(l)) st.zw = sets_z(m);
            else if (sets_z(m)) st.zw = false;
        }
        if (m == "clrf") st.zw = false;
        if (!to_f || f.kind == OptOperand::Ram) return;
        if (f.kind == OptOperand::Unknown || indirect(f.reg)) {
            st.forget_selects();
            st.zw = false;
            return;
        }
        const int b = m == "bcf" || m == "bsf" ? bit_number(l) : -1;
        if (f.reg == kStatus && (b < 0 || b == 2)) st.zw = false;
        auto clobber = [&](std::array<Bit, 8> &reg, uint32_t mask) {
            if (m == "bcf" || m == "bsf") {
                if (b < 0) reg = {};
                else if (mask & (1u << b)) reg[b] = Bit{};
                return;
            }
            reg = {};
            if (m == "clrf")
                for (Bit &x : reg) x.kind = Bit::Zero;
        };
        if (f.reg == bank_reg) clobber(st.bank, bank_mask);
        if (f.reg == page_reg) clobber(st.page, page_mask);
    };

    // Whether the line may read the register `reg` (the bits in `mask`).
    auto reads_reg = [&](const Line &l, uint32_t reg, uint32_t mask) {
        const std::string_view m = l.mnem;
        if (l.ops.empty() || !has_file(m)) return false;
        OptOperand f = operand(l, 0);
        if (f.kind == OptOperand::Ram) return false;
        if (f.kind == OptOperand::Unknown || indirect(f.reg)) return true;
        if (f.reg != reg) return false;
        if (bit_op(m)) {
            int b = bit_number(l);
            return b < 0 || (mask & (1u << b)) != 0;
        }
        return true;
    };
    auto writes_pc = [&](const Line &l) {
        const std::string_view m = l.mnem;
        if (m == "brw" || m == "callw") return true;
        if (!(m == "movwf" || (is_fd(m) && dest_is_f(l)))) return false;
        OptOperand f = operand(l, 0);
        return f.kind == OptOperand::Reg && f.reg == 2;
    };

    // The next code line after `i` within straight-line code: its index, or
    // lines.size() when a join or a barrier comes first.
    auto next_code = [&](size_t i) {
        for (size_t j = i + 1; j < lines.size(); ++j) {
            if (lines[j].kind == Kind::Barrier || lines[j].join) return lines.size();
            if (lines[j].kind == Kind::Code) return j;
        }
        return lines.size();
    };

    // Whether the page selection of line `i` is overwritten before anything
    // reads it.
    auto page_dead = [&](size_t i) {
        bool after_skip = is_skip(lines[i].mnem);
        size_t j = i;
        for (size_t n = 0; n < kLookAhead; ++n) {
            j = next_code(j);
            if (j >= lines.size()) return false;
            const Line &l = lines[j];
            const std::string_view m = l.mnem;
            if (!after_skip && (m == "fcall" || m == "ljmp" || m == "pagesel")) return true;
            if (m == "goto" || m == "call" || m == "nop2" || ends_block(m) || writes_pc(l)) return false;
            if (reads_reg(l, page_reg, page_mask) || m == "movwi") return false;
            after_skip = is_skip(m);
        }
        return false;
    };
    // Whether the Z flag is set again before anything reads it, after line `i`.
    auto z_dead = [&](size_t i) {
        bool after_skip = false;
        size_t j = i;
        for (size_t n = 0; n < kLookAhead; ++n) {
            j = next_code(j);
            if (j >= lines.size()) return false;
            const Line &l = lines[j];
            const std::string_view m = l.mnem;
            if (ends_block(m) || m == "nop2" || m == "movwi" || writes_pc(l)) return false;
            if (reads_reg(l, kStatus, 1u << 2)) {
                OptOperand f = operand(l, 0);
                const bool status = f.kind == OptOperand::Reg && f.reg == kStatus;
                // Z set alone, or the whole register written, without a read.
                const bool sets = status && ((m == "bcf" || m == "bsf") ? bit_number(l) == 2 : m == "movwf");
                return sets && !after_skip;
            }
            if ((sets_z(m) || m == "clrf") && !after_skip) return true;
            after_skip = is_skip(m);
        }
        return false;
    };

    // ---- Labels whose facts come from their jumps ----
    // A line starts from its jumps' facts when every label on it is defined
    // once, is no global name, and is used only as the operand of goto, bra
    // or ljmp lines of the source outside a jump table.
    auto is_jump = [](std::string_view m) { return m == "goto" || m == "bra" || m == "ljmp"; };
    std::unordered_map<std::string, size_t> label_line;
    std::set<std::string> twice;
    for (size_t i = 0; i < lines.size(); ++i)
        for (const std::string &name : lines[i].labels)
            if (!label_line.emplace(name, i).second) twice.insert(name);
    std::vector<size_t> target(lines.size(), lines.size());   // a jump's target line
    {
        bool in_table = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line &l = lines[i];
            if (l.kind == Kind::Barrier && l.psect) in_table = false;
            if (l.kind != Kind::Code) continue;
            if (l.own && !in_table && is_jump(l.mnem) && l.ops.size() == 1) {
                auto it = label_line.find(squeeze(l.ops[0]));
                if (it != label_line.end()) {
                    ++jump_uses[it->first];
                    target[i] = it->second;
                }
            }
            if (writes_pc(l)) in_table = true;
        }
    }
    std::vector<bool> flows(lines.size(), false);   // the line's facts come from its jumps
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line &l = lines[i];
        if (!l.join || l.kind == Kind::Barrier) continue;
        bool ok = true;
        for (const std::string &name : l.labels) {
            auto sym = symbols.find(name);
            ok = ok && !twice.count(name) && !(sym != symbols.end() && sym->second.global) &&
                 uses[name] == jump_uses[name];
        }
        flows[i] = ok;
    }
    for (size_t i = 0; i < lines.size(); ++i)
        if (target[i] < lines.size() && !flows[target[i]]) target[i] = lines.size();

    // ---- One walk over the lines ----
    // `in` holds, for each line whose facts come from its jumps, the meet of
    // the states at those jumps (nullptr: nothing is known at any label);
    // `out` receives the same meet as this walk finds it. Only a walk that
    // commits marks lines removed.
    size_t removed = 0;
    auto walk = [&](const std::vector<State> *in, std::vector<State> &out, bool commit) {
    out.assign(lines.size(), unreached());
    State st;
    bool after_skip = false;
    bool table = false;
    bool falls = true;   // the line before lets the code fall into this one
    auto jumped = [&](size_t i, const Line &l, const State &at) {
        if (target[i] >= lines.size()) return;
        State s = at;
        if (l.mnem == "ljmp") s.page = {};
        out[target[i]] = meet(out[target[i]], s);
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        Line &l = lines[i];
        // A skip right before a label still skips the labelled instruction
        // on the path that falls into it: after_skip stays.
        if (l.join && in && flows[i] && l.kind != Kind::Barrier) {
            st = meet(falls ? st : unreached(), (*in)[i]);
            if (st.none) st.forget();
            falls = true;
        } else if (l.join || l.kind == Kind::Barrier || (!falls && l.kind == Kind::Code)) {
            // Code after a jump that no label starts is reached in a way
            // not followed here (a table entry): nothing is known.
            st.forget();
            falls = true;
            if (l.kind == Kind::Barrier) after_skip = false;
        }
        if (l.kind == Kind::Barrier) {
            if (l.psect) table = false;
            falls = true;
            continue;
        }
        if (l.kind != Kind::Code) continue;
        const std::string_view m = l.mnem;
        bool drop = false;
        // A line that carries a label stays (the label would go with it).
        if (l.own && !after_skip && !table && l.labels.empty()) {
            std::vector<std::pair<int, Bit>> bits;
            if (m == "pagesel" && l.ops.size() == 1) {
                bits = select_bits(true, l.ops[0]);
                if (!bits.empty() && (page_dead(i) || tracked(st.page, bits))) drop = true;
                if (drop) {
                    // A goto or call right after it (or after skips) still
                    // has its page selected.
                    size_t j = next_code(i);
                    while (j < lines.size() && is_skip(lines[j].mnem)) j = next_code(j);
                    if (commit && j < lines.size() && (lines[j].mnem == "goto" || lines[j].mnem == "call") &&
                        lines[j].ops.size() == 1 && squeeze(lines[j].ops[0]) == squeeze(l.ops[0]))
                        lines_[j].paged = true;
                }
            } else if (writes(l, false, bits)) {
                drop = tracked(st.bank, bits);
            } else if ((m == "goto" || m == "bra") && l.ops.size() == 1) {
                std::string target = squeeze(l.ops[0]);
                for (size_t j = i + 1; j < lines.size(); ++j) {
                    bool has = false;
                    for (const std::string &name : lines[j].labels) has = has || name == target;
                    if (has) {
                        drop = lines[j].kind != Kind::Barrier;
                        break;
                    }
                    if (lines[j].kind != Kind::Neutral) break;
                }
            } else if (m == "movf" && !dest_is_f(l)) {
                // Right after `movwf` of the same RAM byte, which no skip guards.
                size_t p = i;
                while (p > 0) {
                    --p;
                    if (lines[p].kind == Kind::Code || lines[p].kind == Kind::Barrier || lines[p].join) break;
                }
                bool prev_ok = p < i && lines[p].kind == Kind::Code && lines[p].mnem == "movwf" && !l.join &&
                               lines[p].ops.size() == 1;
                if (prev_ok) {
                    // A skip before the movwf may leave W other than x.
                    bool guarded = false;
                    for (size_t q = p; q > 0;) {
                        --q;
                        if (lines[q].kind == Kind::Neutral) continue;
                        guarded = lines[q].kind == Kind::Code && is_skip(lines[q].mnem);
                        break;
                    }
                    OptOperand a = operand(lines[p], 0), b = operand(l, 0);
                    bool same = a.kind == b.kind && a.kind != OptOperand::Unknown && a.value.k == b.value.k &&
                                a.value.terms == b.value.terms;
                    bool ram = a.kind == OptOperand::Ram ||
                               (a.kind == OptOperand::Reg && (q12 ? (a.value.k & 0x1F) >= 0x10 : (a.value.k & 0x7F) >= 0x20));
                    if (!guarded && same && ram && (st.zw || z_dead(i))) drop = true;
                }
            }
        }
        if (drop) {
            if (commit) {
                lines_[i].removed = true;
                ++removed;
            }
            continue;   // the state stays as it was
        }
        if (is_jump(m)) jumped(i, l, st);
        const bool leaves = m == "goto" || m == "bra" || m == "return" || m == "retlw" || m == "retfie";
        if (after_skip && leaves) {
            // Skipped, the code goes on with the state as it was.
        } else if (after_skip) {
            State taken = st;
            apply(l, taken);
            st = meet(st, taken);
        } else {
            apply(l, st);
        }
        if (writes_pc(l)) table = true;
        falls = after_skip || !(leaves || m == "ljmp" || m == "reset" || m == "brw");
        after_skip = is_skip(m);
    }
    };

    // Walk until the labels' facts no longer change; a bounded number of
    // walks, each linear in the source.
    constexpr int kMaxWalks = 6;
    std::vector<State> in(lines.size(), unreached()), out;
    bool settled = false;
    for (int n = 0; n < kMaxWalks && !settled; ++n) {
        walk(&in, out, false);
        settled = out == in;
        in.swap(out);
    }
    walk(settled ? &in : nullptr, out, true);
    return removed;
}

}  // namespace vessik
