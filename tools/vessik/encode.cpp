// Instructions of the three families and the pseudo-instructions: the
// mnemonic table, operand checks and the words with their fix-ups.
#include <cctype>

#include "report.h"

namespace vessik {

namespace {

enum class Form : uint8_t {
    FD, F, FB, K, None, Call, Goto, Return, Tris, Movlb, Movlp, Bra, Addfsr, Moviw, Movwi,
    Pagesel, Banksel, Ljmp, Fcall, Nop2,
};

struct InsnRow {
    const char *name;
    Form form;
    int op12;    // -1: not on Qel12
    int op14;    // -1: not on Qel14/Qel14E
    bool e_only; // Qel14E only
};

// Opcode values with every operand field 0.
const InsnRow kInsns[] = {
    {"addwf", Form::FD, 0x1C0, 0x0700, false},
    {"andwf", Form::FD, 0x140, 0x0500, false},
    {"clrf", Form::F, 0x060, 0x0180, false},
    {"clrw", Form::None, 0x040, 0x0103, false},
    {"comf", Form::FD, 0x240, 0x0900, false},
    {"decf", Form::FD, 0x0C0, 0x0300, false},
    {"decfsz", Form::FD, 0x2C0, 0x0B00, false},
    {"incf", Form::FD, 0x280, 0x0A00, false},
    {"incfsz", Form::FD, 0x3C0, 0x0F00, false},
    {"iorwf", Form::FD, 0x100, 0x0400, false},
    {"movf", Form::FD, 0x200, 0x0800, false},
    {"movwf", Form::F, 0x020, 0x0080, false},
    {"nop", Form::None, 0x000, 0x0000, false},
    {"rlf", Form::FD, 0x340, 0x0D00, false},
    {"rrf", Form::FD, 0x300, 0x0C00, false},
    {"subwf", Form::FD, 0x080, 0x0200, false},
    {"swapf", Form::FD, 0x380, 0x0E00, false},
    {"xorwf", Form::FD, 0x180, 0x0600, false},
    {"bcf", Form::FB, 0x400, 0x1000, false},
    {"bsf", Form::FB, 0x500, 0x1400, false},
    {"btfsc", Form::FB, 0x600, 0x1800, false},
    {"btfss", Form::FB, 0x700, 0x1C00, false},
    {"addlw", Form::K, -1, 0x3E00, false},
    {"andlw", Form::K, 0xE00, 0x3900, false},
    {"iorlw", Form::K, 0xD00, 0x3800, false},
    {"movlw", Form::K, 0xC00, 0x3000, false},
    {"retlw", Form::K, 0x800, 0x3400, false},
    {"sublw", Form::K, -1, 0x3C00, false},
    {"xorlw", Form::K, 0xF00, 0x3A00, false},
    {"call", Form::Call, 0x900, 0x2000, false},
    {"goto", Form::Goto, 0xA00, 0x2800, false},
    {"return", Form::Return, 0x800, 0x0008, false},
    {"retfie", Form::None, -1, 0x0009, false},
    {"clrwdt", Form::None, 0x004, 0x0064, false},
    {"sleep", Form::None, 0x003, 0x0063, false},
    {"option", Form::None, 0x002, 0x0062, false},
    {"tris", Form::Tris, 0x000, 0x0060, false},
    {"addwfc", Form::FD, -1, 0x3D00, true},
    {"subwfb", Form::FD, -1, 0x3B00, true},
    {"lslf", Form::FD, -1, 0x3500, true},
    {"lsrf", Form::FD, -1, 0x3600, true},
    {"asrf", Form::FD, -1, 0x3700, true},
    {"movlb", Form::Movlb, -1, 0x0020, true},
    {"movlp", Form::Movlp, -1, 0x3180, true},
    {"bra", Form::Bra, -1, 0x3200, true},
    {"brw", Form::None, -1, 0x000B, true},
    {"callw", Form::None, -1, 0x000A, true},
    {"addfsr", Form::Addfsr, -1, 0x3100, true},
    {"moviw", Form::Moviw, -1, 0x0010, true},
    {"movwi", Form::Movwi, -1, 0x0018, true},
    {"reset", Form::None, -1, 0x0001, true},
    {"pagesel", Form::Pagesel, 0, 0, false},
    {"banksel", Form::Banksel, 0, 0, false},
    {"ljmp", Form::Ljmp, 0, 0, false},
    {"fcall", Form::Fcall, 0, 0, false},
    {"nop2", Form::Nop2, 0, 0, false},
};

const InsnRow *find_insn(const std::string &lower) {
    for (const InsnRow &r : kInsns)
        if (lower == r.name) return &r;
    return nullptr;
}

const char *family_name(Family f) {
    switch (f) {
    case FAM_QEL12: return "QEL12";
    case FAM_QEL14: return "QEL14";
    case FAM_QEL14E: return "QEL14E";
    default: return "no family";
    }
}

ExprP make_const(int64_t v) {
    auto e = make_expr();
    e->op = Op::Const;
    e->value = v;
    return e;
}

ExprP make_node(Op op, ExprP a, ExprP b = nullptr) {
    auto e = make_expr();
    e->op = op;
    e->a = std::move(a);
    e->b = std::move(b);
    return e;
}

// Bits of a field of `bits` bits at bit 0, as a relocation type with an expression.
uint8_t bits_type(int bits) { return static_cast<uint8_t>(0xF0 | bits); }

}  // namespace

bool Assembler::is_mnemonic(const std::string &lower) { return find_insn(lower) != nullptr; }

namespace {

struct Ctx {
    Assembler &as;
    Family fam;
    bool big() const { return fam != FAM_QEL12; }
    int fbits() const { return big() ? 7 : 5; }
    uint32_t page_words() const { return big() ? 2048 : 512; }
    uint32_t pages() const {
        uint32_t rom = as.chip.rom ? as.chip.rom : page_words();
        return (rom + page_words() - 1) / page_words();
    }

    ExprP parse(std::string_view text) {
        std::string_view s = text;
        ExprP e = as.parse_expr(s);
        if (!e) return nullptr;
        if (!trim(s).empty()) {
            as.error(M_SYNTAX, std::string("unexpected text after operand: ") + std::string(trim(s)));
            return nullptr;
        }
        return e;
    }

    uint32_t byte_here() const {
        const Psect &p = as.psects[as.cur_psect];
        return static_cast<uint32_t>(p.loc * p.attrs.delta);
    }

    // A field of `bits` bits at bit 0 of the next word: absolute values are
    // checked against [lo, hi] and returned masked; others become a fix-up.
    uint32_t field(const ExprP &e, int bits, int64_t lo, int64_t hi, unsigned msg) {
        if (!e) return 0;
        Value v = as.fold(e);
        if (!v.known) return 0;
        if (v.absolute()) {
            if (v.k < lo || v.k > hi) {
                if (msg == M_FILE_REG) as.error(msg, static_cast<uint32_t>(v.k), static_cast<uint32_t>(hi));
                else if (msg == M_LITERAL) as.error(msg, static_cast<int32_t>(v.k));
                else as.error(M_OPERAND_RANGE, static_cast<int32_t>(v.k), static_cast<int32_t>(lo), static_cast<int32_t>(hi));
                return 0;
            }
            return static_cast<uint32_t>(v.k) & ((1u << bits) - 1);
        }
        as.add_fixup(byte_here(), bits_type(bits), e);
        return 0;
    }

    uint32_t freg(std::string_view text) { return field(parse(text), fbits(), 0, (1 << fbits()) - 1, M_FILE_REG); }

    uint32_t literal(std::string_view text) { return field(parse(text), 8, -128, 255, M_LITERAL); }

    bool absolute(std::string_view text, int64_t &out) {
        ExprP e = parse(text);
        if (!e) return false;
        Value v = as.fold(e);
        out = v.k;
        if (!v.known) return true;
        if (!v.absolute()) {
            as.error(M_NOT_ABSOLUTE);
            return false;
        }
        return true;
    }

    int dest(std::string_view text) {
        std::string l = to_lower(trim(text));
        if (l == "w" || l == "0") return 0;
        if (l == "f" || l == "1") return 1;
        as.error(M_DEST, std::string(text));
        return 1;
    }

    uint32_t bitno(std::string_view text) {
        int64_t b = 0;
        if (!absolute(text, b)) return 0;
        if (b < 0 || b > 7) {
            as.error(M_BIT_NUMBER, static_cast<int32_t>(b));
            return 0;
        }
        return static_cast<uint32_t>(b);
    }

    bool count(const std::vector<std::string_view> &ops, size_t lo, size_t hi) {
        if (ops.size() < lo || ops.size() > hi) {
            as.error(M_OPERANDS, static_cast<unsigned>(lo), static_cast<unsigned>(hi));
            return false;
        }
        return true;
    }

    // goto/call: the address field, with the page checks.
    uint32_t target(std::string_view text, bool is_call, bool paged) {
        ExprP e = parse(text);
        if (!e) return 0;
        int bits = big() ? 11 : (is_call ? 8 : 9);
        uint32_t page_mask = page_words() - 1;
        Value v = as.fold(e);
        if (!v.known) return 0;
        if (v.absolute()) {
            int64_t a = v.k;
            if (a < 0 || (as.chip.rom && a >= static_cast<int64_t>(as.chip.rom))) {
                as.error(M_TARGET, static_cast<int32_t>(a), as.chip.rom);
                return 0;
            }
            const Psect &p = as.psects[as.cur_psect];
            if (!paged && pages() > 1 && (p.attrs.flags & PF_ABS)) {
                int64_t own = p.loc;
                if ((own & ~static_cast<int64_t>(page_mask)) != (a & ~static_cast<int64_t>(page_mask)))
                    as.error(M_PAGE, static_cast<uint32_t>(a), static_cast<uint32_t>(own));
            }
            if (!big() && is_call && (a & 0x100)) {
                as.error(M_CALL_HALF, static_cast<uint32_t>(a));
                return 0;
            }
            return static_cast<uint32_t>(a) & ((1u << bits) - 1);
        }
        ExprP f = e;
        if (pages() > 1 || !big()) f = make_node(Op::And, e, make_const(page_mask));
        as.add_fixup(byte_here(), bits_type(bits), f);
        if (!paged && pages() > 1) page_check(e);
        return 0;
    }

    // A jump without a page selection before it: the linker checks that the
    // target's page is the jump's own (two range checks: each way round).
    void page_check(const ExprP &e) {
        if (as.pass != 2) return;
        int shift = big() ? 11 : 9;
        auto dollar = make_expr();
        dollar->op = Op::Dollar;
        ExprP target_page = make_node(Op::Shr, e, make_const(shift));
        ExprP own_page = make_node(Op::Shr, dollar, make_const(shift));
        static const char kText[] = "jump into another page without pagesel";
        for (int round = 0; round < 2; ++round) {
            std::vector<uint8_t> code;
            code.reserve(sizeof kText + 40);
            code.push_back(19);
            for (char ch : kText) code.push_back(static_cast<uint8_t>(ch));   // with its NUL
            // second, then top: the check holds when top >= second
            as.emit_code(round == 0 ? target_page : own_page, code);
            as.emit_code(round == 0 ? own_page : target_page, code);
            code.push_back(18);
            code.push_back(0);
            as.add_fixup_code(byte_here(), 0x32, std::move(code));
        }
    }

    // One bcf/bsf of a select sequence: `reg` bit `rbit` takes address bit `abit`.
    void select_bit(const ExprP &e, uint32_t reg, uint32_t rbit, int abit) {
        uint32_t bcf = big() ? 0x1000 | (rbit << 7) | reg : 0x400 | (rbit << 5) | reg;
        uint32_t set_diff = big() ? 0x400 : 0x100;
        int diff_bit = big() ? 10 : 8;
        Value v = as.fold(e);
        if (!v.known) {
            as.emit_word(bcf);
            return;
        }
        if (v.absolute()) {
            as.emit_word(((v.k >> abit) & 1) ? bcf | set_diff : bcf);
            return;
        }
        ExprP bit = make_node(Op::Shl, make_node(Op::And, make_node(Op::Shr, e, make_const(abit)), make_const(1)),
                              make_const(diff_bit));
        as.add_fixup(byte_here(), 0x32, bit);
        as.emit_word(bcf);
    }

    // movlb/movlp of a selected part of an address.
    void select_field(const ExprP &e, uint32_t opcode, int shift, uint32_t mask) {
        Value v = as.fold(e);
        if (!v.known) {
            as.emit_word(opcode);
            return;
        }
        if (v.absolute()) {
            as.emit_word(opcode | ((static_cast<uint32_t>(v.k) >> shift) & mask));
            return;
        }
        ExprP part = make_node(Op::And, make_node(Op::Shr, e, make_const(shift)), make_const(mask));
        as.add_fixup(byte_here(), 0x32, part);
        as.emit_word(opcode);
    }

    void pagesel(std::string_view text) {
        ExprP e = parse(text);
        if (!e) e = make_const(0);
        uint32_t n = pages();
        switch (fam) {
        case FAM_QEL12:
            if (n > 1) select_bit(e, 3, 5, 9);
            if (n > 2) select_bit(e, 3, 6, 10);
            if (n > 4) select_bit(e, 3, 7, 11);
            break;
        case FAM_QEL14:
            if (n > 1) select_bit(e, 0x0A, 3, 11);
            if (n > 2) select_bit(e, 0x0A, 4, 12);
            break;
        default:
            if (n > 1) select_field(e, 0x3180, 8, 0x7F);
            break;
        }
    }

    void banksel(std::string_view text) {
        ExprP e = parse(text);
        if (!e) e = make_const(0);
        uint32_t n = as.chip.banks;
        switch (fam) {
        case FAM_QEL12:
            if (n > 1) select_bit(e, 4, 5, 5);
            if (n > 2) select_bit(e, 4, 6, 6);
            if (n > 4) select_bit(e, 4, 7, 7);
            break;
        case FAM_QEL14:
            if (n > 1) select_bit(e, 3, 5, 7);
            if (n > 2) select_bit(e, 3, 6, 8);
            break;
        default:
            if (n > 1) select_field(e, 0x0020, 7, 0x1F);
            break;
        }
    }

    // moviw/movwi operand: ++fsrN --fsrN fsrN++ fsrN-- k[fsrN] [k]fsrN
    void indirect(std::string_view text, uint32_t op_mode, uint32_t op_index) {
        std::string t;
        for (char c : text)
            if (!std::isspace(static_cast<unsigned char>(c))) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto fsr_at = [&](std::string_view s, int &n) {
            if (s == "fsr0" || s == "fsr0l") { n = 0; return true; }
            if (s == "fsr1" || s == "fsr1l") { n = 1; return true; }
            return false;
        };
        int n = 0;
        std::string_view sv = t;
        if (sv.size() > 2 && (sv.substr(0, 2) == "++" || sv.substr(0, 2) == "--") && fsr_at(sv.substr(2), n)) {
            as.emit_word(op_mode | (n << 2) | (sv[0] == '+' ? 0 : 1));
            return;
        }
        if (sv.size() > 2 && (sv.substr(sv.size() - 2) == "++" || sv.substr(sv.size() - 2) == "--") &&
            fsr_at(sv.substr(0, sv.size() - 2), n)) {
            as.emit_word(op_mode | (n << 2) | (sv[sv.size() - 1] == '+' ? 2 : 3));
            return;
        }
        // indexed: k[fsrN] or [k]fsrN
        std::string_view orig = trim(text);
        size_t lb = orig.find('['), rb = orig.find(']');
        if (lb != std::string_view::npos && rb != std::string_view::npos && rb > lb) {
            std::string_view k, reg;
            if (lb == 0) {
                k = orig.substr(1, rb - 1);
                reg = orig.substr(rb + 1);
            } else {
                k = orig.substr(0, lb);
                reg = orig.substr(lb + 1, rb - lb - 1);
            }
            std::string r = to_lower(trim(reg));
            if (fsr_at(r, n)) {
                int64_t kv = 0;
                if (!absolute(k, kv)) kv = 0;
                if (kv < -32 || kv > 31) {
                    as.error(M_OPERAND_RANGE, static_cast<int32_t>(kv), -32, 31);
                    kv = 0;
                }
                as.emit_word(op_index | (n << 6) | (static_cast<uint32_t>(kv) & 0x3F));
                return;
            }
        }
        as.error(M_SYNTAX, std::string("indirect operand expected: ") + std::string(text));
        as.emit_word(op_mode);
    }
};

}  // namespace

bool Assembler::assemble_instruction(const std::string &mnem, std::string_view operands) {
    const InsnRow *row = find_insn(mnem);
    if (!row) return false;
    Ctx c{*this, chip.family};
    bool on12 = row->op12 >= 0;
    bool on14 = row->op14 >= 0 && (!row->e_only || chip.family == FAM_QEL14E);
    if ((chip.family == FAM_QEL12 && !on12) || (chip.family != FAM_QEL12 && !on14)) {
        error(M_NOT_ON_FAMILY, mnem, family_name(chip.family));
        return true;
    }
    if (cur_psect < 0) {
        error(M_NO_PSECT);
        return true;
    }
    uint32_t op = chip.family == FAM_QEL12 ? static_cast<uint32_t>(row->op12) : static_cast<uint32_t>(row->op14);
    std::vector<std::string_view> ops = split_operands(operands);
    bool big = c.big();
    if (mnem == "btfsc" || mnem == "btfss" || mnem == "decfsz" || mnem == "incfsz") line_skip = true;
    switch (row->form) {
    case Form::FD: {
        if (!c.count(ops, 1, 2)) break;
        uint32_t f = c.freg(ops[0]);
        int d = ops.size() > 1 ? c.dest(ops[1]) : 1;
        emit_word(op | (static_cast<uint32_t>(d) << (big ? 7 : 5)) | f);
        break;
    }
    case Form::F: {
        if (!c.count(ops, 1, 2)) break;
        uint32_t f = c.freg(ops[0]);
        if (ops.size() > 1 && c.dest(ops[1]) != 1) error(M_DEST, std::string(ops[1]));
        emit_word(op | f);
        break;
    }
    case Form::FB: {
        if (!c.count(ops, 2, 2)) break;
        uint32_t f = c.freg(ops[0]);
        uint32_t b = c.bitno(ops[1]);
        emit_word(op | (b << (big ? 7 : 5)) | f);
        break;
    }
    case Form::K: {
        if (!c.count(ops, 1, 1)) break;
        emit_word(op | c.literal(ops[0]));
        break;
    }
    case Form::None:
    case Form::Return:
        if (!ops.empty()) c.count(ops, 0, 0);
        emit_word(op);
        break;
    case Form::Call:
    case Form::Goto: {
        if (!c.count(ops, 1, 1)) break;
        bool paged = line_paged || (pagesel_just_before && last_pagesel == std::string(trim(ops[0])));
        emit_word(op | c.target(ops[0], row->form == Form::Call, paged));
        break;
    }
    case Form::Tris: {
        if (!c.count(ops, 1, 1)) break;
        int64_t f = 0;
        if (c.absolute(ops[0], f) && (f < 5 || f > 7)) {
            error(M_OPERAND_RANGE, static_cast<int32_t>(f), 5, 7);
            f = 5;
        }
        emit_word(op | static_cast<uint32_t>(f & 7));
        break;
    }
    case Form::Movlb:
        if (!c.count(ops, 1, 1)) break;
        emit_word(op | c.field(c.parse(ops[0]), 5, 0, 31, M_OPERAND_RANGE));
        break;
    case Form::Movlp:
        if (!c.count(ops, 1, 1)) break;
        emit_word(op | c.field(c.parse(ops[0]), 7, 0, 127, M_OPERAND_RANGE));
        break;
    case Form::Bra: {
        if (!c.count(ops, 1, 1)) break;
        ExprP e = c.parse(ops[0]);
        uint32_t k = 0;
        if (e) {
            auto dollar = make_expr();
            dollar->op = Op::Dollar;
            Value v = fold(make_node(Op::Sub, e, make_node(Op::Add, dollar, make_const(1))));
            if (v.known) {
                if (!v.absolute()) error(M_BRANCH, std::string(ops[0]));
                else if (v.k < -256 || v.k > 255) error(M_BRANCH, std::string(ops[0]));
                else k = static_cast<uint32_t>(v.k) & 0x1FF;
            }
        }
        emit_word(op | k);
        break;
    }
    case Form::Addfsr: {
        if (!c.count(ops, 2, 2)) break;
        std::string r = to_lower(trim(ops[0]));
        int64_t n = 0;
        if (r == "fsr0") n = 0;
        else if (r == "fsr1") n = 1;
        else if (c.absolute(ops[0], n) && (n < 0 || n > 1)) {
            error(M_OPERAND_RANGE, static_cast<int32_t>(n), 0, 1);
            n = 0;
        }
        int64_t k = 0;
        if (c.absolute(ops[1], k) && (k < -32 || k > 31)) {
            error(M_OPERAND_RANGE, static_cast<int32_t>(k), -32, 31);
            k = 0;
        }
        emit_word(op | static_cast<uint32_t>((n & 1) << 6) | (static_cast<uint32_t>(k) & 0x3F));
        break;
    }
    case Form::Moviw:
        if (!c.count(ops, 1, 1)) break;
        c.indirect(ops[0], 0x0010, 0x3F00);
        break;
    case Form::Movwi:
        if (!c.count(ops, 1, 1)) break;
        c.indirect(ops[0], 0x0018, 0x3F80);
        break;
    case Form::Pagesel:
        if (!c.count(ops, 1, 1)) break;
        c.pagesel(ops[0]);
        last_pagesel = std::string(trim(ops[0]));
        line_pagesel = true;
        break;
    case Form::Banksel:
        if (!c.count(ops, 1, 1)) break;
        c.banksel(ops[0]);
        break;
    case Form::Ljmp:
    case Form::Fcall: {
        if (!c.count(ops, 1, 1)) break;
        c.pagesel(ops[0]);
        bool call = row->form == Form::Fcall;
        uint32_t base = chip.family == FAM_QEL12 ? (call ? 0x900u : 0xA00u) : (call ? 0x2000u : 0x2800u);
        emit_word(base | c.target(ops[0], call, true));
        break;
    }
    case Form::Nop2: {
        if (!ops.empty()) c.count(ops, 0, 0);
        auto dollar = make_expr();
        dollar->op = Op::Dollar;
        ExprP e = make_node(Op::Add, dollar, make_const(1));
        uint32_t base = chip.family == FAM_QEL12 ? 0xA00u : 0x2800u;
        Value v = fold(e);
        uint32_t k = 0;
        if (v.absolute()) k = static_cast<uint32_t>(v.k) & (big ? 0x7FFu : 0x1FFu);
        else add_fixup(c.byte_here(), bits_type(big ? 11 : 9), make_node(Op::And, e, make_const(c.page_words() - 1)));
        emit_word(base | k);
        break;
    }
    }
    return true;
}

}  // namespace vessik
