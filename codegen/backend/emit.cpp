// The emission walk and the template interpreter.
#include "emit.h"

#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "banktrack.h"
#include "exprnode.h"
#include "banksel.h"
#include "datadef.h"
#include "datalayout.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "operandhelp.h"
#include "regmodel.h"
#include "ruletables.h"
#include "symtypes.h"
#include "targethooks.h"
#include "targetmem.h"
#include "treewalk.h"

using namespace ruletab;

namespace {

enum : unsigned {
    kMsgBadRegister = 703,
    kMsgArgSelector = 705,
    kMsgReentrantSym = 707,
    kMsgErrorRule = 1137,
    kMsgReportedRule = 1395,
};

// Node flags read here.
constexpr uint32_t kLeftFirst = 0x80000, kSavedConflict = 0x1000, kNoLineDirective = 0x100000;
constexpr uint32_t kPropTests = 0x200;   // operator property read by "~U" and the nesting count
constexpr unsigned kMaxDeferred = 111;

bool dry() { return gen.dryRun || asmwriter().dryRun; }

int family() {
    int f = targetmodel().family;
    return f ? f : asmwriter().family;
}

const MatchContext &mctx() { return matchcontext(); }
const RuleTables &tables() { return *mctx().tables; }
const CodeRule &row(unsigned n) { return ruleRowIn(tables(), n); }
const char *mainText(unsigned n) { return ruleTextIn(tables(), row(n).w[kMainText]); }
const char *secondText(unsigned n) { return ruleTextIn(tables(), row(n).w[kSecondText]); }

bool isBinary(const ExprNode *n) { return ic_op_arity(static_cast<int>(n->op)) == OPP_BINARY; }
int topLevel(const ExprNode *n) { return n && n->ruleCount > 0 ? n->ruleCount - 1 : 0; }

const char *asmNameOf(const Symbol *s) {
    if (!s) return "";
    EmitState &st = emitstate();
    if (st.hooks.symAsmName) return st.hooks.symAsmName(s);
    return s->asmName ? s->asmName : s->name ? s->name : "";
}

// The OperatorMnemonic table: the stem the letter O writes.
const char *opStem(uint32_t op) {
    switch (op) {
    case OP_MOD: case OP_ASG_MOD: return "mod";
    case OP_AND: case OP_ASG_AND: return "and";
    case OP_MUL: case OP_ASG_MUL: return "mul";
    case OP_ADD: case OP_ASG_ADD: return "add";
    case OP_POSTINC: return "incf";
    case OP_SUB: case OP_ASG_SUB: return "sub";
    case OP_POSTDEC: return "decf";
    case OP_DIV: case OP_ASG_DIV: return "div";
    case OP_SHL: case OP_ASG_SHL: case OP_SHL_ASSIGN_INT: return "l";
    case OP_SHR: case OP_ASG_SHR: case OP_SHR_ASSIGN_INT: return "r";
    case OP_XOR: case OP_ASG_XOR: return "xor";
    case OP_OR: case OP_ASG_OR: return "ior";
    case OP_COMPL: return "com";
    case OP_NE: case OP_LT: return "n";
    case OP_EQ: case OP_GE: return "";
    default: return nullptr;
    }
}


uint32_t pointeeSize(const ExprNode *n) {
    TypeNode *t = n ? typeUnqual(n->type) : nullptr;
    if (t && (t->kind == TK_POINTER || t->kind == TK_ARRAY)) return typeSize(t->inner);
    return 0;
}

uint32_t labelOf(ExprNode *n) {
    if (n->label == 0) n->label = newLabel();
    return n->label;
}

std::string labelText(ExprNode *n) {
    uint32_t l = labelOf(n);
    if (gen.curLevelMask >= 2) return fmt("%u_%d", l, static_cast<int>(gen.curLevelMask));
    return fmt("%u", l);
}

// ---- the line ----
// A tab owed to the start of the line: written before the first character
// that reaches the line (leading blanks are dropped, so that a template's
// first word always stands one tab in).
//
// The line is also kept as text in dry runs, for the labels inside
// templates ("u" and digits): a template that jumps forward to its own label
// may select banks between the jump and the label, so the bank state at
// the label is what the jumps and the straight path agree on.
struct Line {
    bool tabOwed = false;
    std::string text;  // the line so far, in dry runs too
    std::map<std::string, std::pair<uint32_t, uint32_t>> jumps;  // label: bank bits known, values at its jumps
};
Line &line() {
    static Line l;
    return l;
}

namespace {

bool isTemplateLabel(std::string_view s) {
    if (s.size() < 2 || s[0] != 'u') return false;
    for (char c : s.substr(1))
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A template label defined: the bank bits known there are those the jumps
// to it agree on with the straight path.
void joinAtLabel(const std::string &label) {
    Line &l = line();
    auto it = l.jumps.find(label);
    if (it == l.jumps.end()) return;
    BankTracker &b = banktracker();
    b.known = bankCommonKnown(b.known, b.values, it->second.first, it->second.second);
    b.values &= b.known;
    l.jumps.erase(it);
}

// The line is complete: a jump to a template label records the bank state.
void lineDone() {
    Line &l = line();
    std::string_view s = l.text;
    s = trimmed(s.substr(0, s.find(';')));
    // (Dry runs drop the blank after the mnemonic.)
    if (s.size() > 4 && s.substr(0, 4) == "goto") {
        const std::string target(trimmed(s.substr(4)));
        if (isTemplateLabel(target)) {
            const BankTracker &b = banktracker();
            auto [it, fresh] = l.jumps.try_emplace(target, b.known, b.values & b.known);
            if (!fresh) {
                it->second.first = bankCommonKnown(it->second.first, it->second.second, b.known, b.values);
                it->second.second &= it->second.first;
            }
        }
    }
    l.text.clear();
}

// One character of the line's text.
void keepText(int c) {
    Line &l = line();
    if (c == '\n' || c == '\r') {
        lineDone();
        return;
    }
    if (c == ':' && isTemplateLabel(trimmed(l.text))) joinAtLabel(std::string(trimmed(l.text)));
    l.text += static_cast<char>(c);
}

}  // namespace

bool lineEmpty() {
    const std::string &s = asmwriter().line;
    return s.empty() || s == "\t";
}

void put(int c) {
    Line &l = line();
    if (l.tabOwed && asmwriter().line.empty() && c != '\n' && c != '\t') asmPutc('\t');
    l.tabOwed = false;
    keepText(c);
    asmPutc(c);
}

void putText(std::string_view s) {
    for (char c : s) put(static_cast<unsigned char>(c));
}

template <typename... Args>
void say(std::string_view format, const Args &...args) {
    if (dry()) {
        for (char c : fmt(format, args...)) keepText(static_cast<unsigned char>(c));
        return;
    }
    putText(fmt(format, args...));
}

// Ends the current line: the pending comment, then the line feed.
void endLine(bool withComment) {
    EmitState &st = emitstate();
    if (withComment && st.pendingLineComment) {
        say("\t;%s", st.pendingLineComment);
        st.pendingLineComment = nullptr;
    }
    // A line that received nothing (a skipped group) leaves no empty line.
    if (!asmwriter().line.empty()) put('\n');
    lineDone();
    line().tabOwed = false;
    st.lineTabbed = false;
}

// ---- selectors ----
struct Sel {
    ExprNode *node = nullptr;
    int level = 0;
    char letter = 'N';
};

// Reads a selector at p: N, L, R, or J with a path of 0 and 1 (ended by an
// optional N). A missing selector means the node itself.
Sel readSelector(ExprNode *node, int level, const char *&p) {
    Sel s{node, level, 'N'};
    char c = *p;
    if (c == 'N') {
        ++p;
    } else if (c == 'L') {
        ++p;
        s.letter = 'L';
        if (level > 0) {
            s.level = level - 1;
        } else {
            s.node = node ? node->left : nullptr;
            s.level = topLevel(s.node);
        }
    } else if (c == 'R') {
        ++p;
        s.letter = 'R';
        s.node = node ? node->right : nullptr;
        s.level = topLevel(s.node);
    } else if (c == 'J') {
        ++p;
        s.letter = 'J';
        while (*p == '0' || *p == '1') {
            if (!s.node) {
                ++p;
                continue;
            }
            if (*p == '0') {
                if (s.level > 0) {
                    --s.level;
                } else {
                    s.node = s.node->left;
                    s.level = topLevel(s.node);
                }
            } else {
                s.node = s.node->right;
                s.level = topLevel(s.node);
            }
            ++p;
        }
        if (*p == 'N') ++p;
    }
    return s;
}

// ---- placeholder modifiers ----
struct Mod {
    bool given = false;
    int f = 0;
    int count = 0;      // counting form: +1 or -1 step; 0 none
    bool keep = false;  // '!'
    bool eq = false;    // '=' with a number
    bool bare = false;  // a bare '+' or '-'
    char sign = 0;
};

int readNumber(const char *&p) {
    int v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    return v;
}

Mod readModifier(const char *&p) {
    Mod m;
    char c = *p;
    if (c == '+' || c == '-') {
        m.given = true;
        ++p;
        if (*p >= '0' && *p <= '9') {
            m.f = readNumber(p);
            if (c == '-') m.f = -m.f;
        } else {
            m.bare = true;
            m.sign = c;
            char step = c;
            if (*p == '+' || *p == '-') step = *p++;
            m.count = step == '+' ? 1 : -1;
            if (*p == '!') {
                m.keep = true;
                ++p;
            }
        }
    } else if (c == '<' || c == '>') {
        m.given = true;
        while (*p == '<' || *p == '>') {
            ++m.f;
            ++p;
        }
    } else if (c == '!' || c == '=') {
        m.given = true;
        ++p;
        if (c == '!') m.keep = true;
        else m.eq = true;
        bool neg = false;
        if (*p == '-') {
            neg = true;
            ++p;
        }
        m.f = readNumber(p);
        if (neg) m.f = -m.f;
    } else if (c >= '0' && c <= '9') {
        m.given = true;
        m.f = readNumber(p);
    }
    return m;
}

// "/n": the value is divided into n shares (again).
void readDivision(const char *&p, Mod &m) {
    EmitState &st = emitstate();
    while (*p == '/' && p[1] >= '0' && p[1] <= '9') {
        ++p;
        int n = readNumber(p);
        if (st.shareCount > 0) m.f *= st.shareCount;
        st.shareCount = static_cast<int16_t>((st.shareCount > 0 ? st.shareCount : 1) * n);
    }
}

void resetShares() {
    EmitState &st = emitstate();
    st.shareIndex = 0;
    st.shareCount = 0;
    st.shareSize = 0;
}

// Byte offset of the current share of a value of `size` bytes.
int shareOffset(uint32_t size) {
    EmitState &st = emitstate();
    if (st.shareCount > 0) return st.shareIndex * static_cast<int>(size / static_cast<uint32_t>(st.shareCount));
    return st.shareIndex;
}

// ---- registers ----
unsigned selRegister(char letter, const Sel &s, bool &ok) {
    ok = true;
    ExprNode *n = s.node;
    if (!n) return 0;
    int lv = s.level < 0 ? 0 : s.level > 8 ? 8 : s.level;
    if (letter == 'X') return static_cast<unsigned>(ruleRegAt(n, lv));
    if (letter == 'Y') return static_cast<unsigned>(ruleScratchRegAt(n, lv));
    if (n->op == OP_REG) return static_cast<unsigned>(n->value);
    if (n->op == OP_ID) {
        EmitState &st = emitstate();
        unsigned r = 0;
        if (st.hooks.symRegister) r = st.hooks.symRegister(n->sym);
        else if (mctx().symRegister) r = mctx().symRegister(n->sym);
        if (r) return r;
        unsigned g = static_cast<unsigned>(ruleOperandRegAt(n, lv));
        if (g) return g;
        ok = false;
        return 0;
    }
    return static_cast<unsigned>(ruleOperandRegAt(n, lv));
}

// Bytes of a named register: a composite one holds its parts.
uint32_t registerBytes(unsigned r) {
    if (r < 1 || r > qeltarget::kLastNamedReg) return 1;
    const qeltarget::RegInfo &ri = qeltarget::kRegisters[r];
    if (ri.part_count == 0) return 1;
    uint32_t n = 0;
    for (int i = 0; i < ri.part_count; ++i) n += registerBytes(ri.parts[i]);
    return n;
}

void writeRegister(char letter, const Sel &s, const char *digits, bool indirect) {
    EmitState &st = emitstate();
    bool ok = true;
    unsigned r = selRegister(letter, s, ok);
    if (!ok) {
        if (!dry()) alert_report_once(kMsgBadRegister, asmNameOf(s.node ? s.node->sym : nullptr));
        resetShares();
        return;
    }
    // Digits select parts of a composite register; 9 stops.
    int digitOffset = 0;
    uint32_t remaining = s.node ? nodeSize(s.node) : 0;
    for (const char *p = digits; *p >= '0' && *p <= '9'; ++p) {
        int d = *p - '0';
        if (d == 9) break;
        if (r >= 1 && r <= qeltarget::kLastNamedReg) {
            const qeltarget::RegInfo &ri = qeltarget::kRegisters[r];
            if (d < ri.part_count) r = ri.parts[d];
        } else {
            remaining /= 2;
            digitOffset += d * static_cast<int>(remaining);
        }
    }
    if (r >= qeltarget::kFirstPseudo) {
        // The shares divide the value read: a temporary holding a wider
        // value that a conversion narrowed gives its low bytes.
        int off = shareOffset(st.shareSize != 0 ? st.shareSize : s.node ? nodeSize(s.node) : 0);
        resetShares();
        // Outside a function (fixed sequences, tests) a temporary is written
        // against TEMPREG. The byte offset goes inside the frame operand,
        // ahead of the bank bits stripped from it.
        if (gen.curFunc) {
            pseudoRegText(s.node, r, off + digitOffset);
            return;
        }
        say("(TEMPREG+%d)", static_cast<int>(r - qeltarget::kFirstPseudo));
        if (off) say("%+d", off);
        if (digitOffset) say("+%d", digitOffset);
        return;
    }
    // A composite register holding a wider value that a conversion
    // narrowed: the share is counted in bytes of the narrowed value.
    if (r >= 1 && r <= qeltarget::kLastNamedReg && st.shareCount > 1 && st.shareSize != 0 &&
        st.shareSize < registerBytes(r)) {
        uint32_t width = st.shareSize / static_cast<uint32_t>(st.shareCount);
        uint32_t off = static_cast<uint32_t>(st.shareIndex) * width;
        while (r >= 1 && r <= qeltarget::kLastNamedReg && registerBytes(r) > width) {
            const qeltarget::RegInfo &ri = qeltarget::kRegisters[r];
            unsigned next = 0;
            for (int i = 0; i < ri.part_count; ++i) {
                uint32_t b = registerBytes(ri.parts[i]);
                if (off < b) {
                    next = ri.parts[i];
                    break;
                }
                off -= b;
            }
            if (next == 0) break;
            r = next;
        }
        resetShares();
        if (r == 0) return;
        say("%s", indirect ? regPrintName(r, family()) : simpleRegName(r));
        return;
    }
    // A real register in a divided value is narrowed to the share's part.
    while (r >= 1 && r <= qeltarget::kLastNamedReg && st.shareCount > 1) {
        const qeltarget::RegInfo &ri = qeltarget::kRegisters[r];
        int n = ri.part_count;
        if (n == 0) break;
        if (n == st.shareCount) {
            if (st.shareIndex >= 0 && st.shareIndex < n) r = ri.parts[st.shareIndex];
            break;
        }
        int part = st.shareIndex / n;
        if (part >= n) break;
        r = ri.parts[part];
        st.shareIndex = static_cast<int16_t>(st.shareIndex % n);
        st.shareCount = static_cast<int16_t>(st.shareCount / n);
    }
    resetShares();
    if (r == 0) return;
    say("%s", indirect ? regPrintName(r, family()) : simpleRegName(r));
}

// ---- symbols and constants ----
void writeSymbolTail(const Sel &s, const Mod &m) {
    // A member or an element is reached through the address of its whole
    // object: the shares divide the value read, not the object.
    uint32_t size = nodeSize(s.node);
    TypeNode *u = s.node && s.node->type ? typeUnqual(s.node->type) : nullptr;
    if (emitstate().shareSize != 0 && u != nullptr && (u->kind == TK_ARRAY || u->kind == TK_STRUCT))
        size = emitstate().shareSize;
    int off = m.f + shareOffset(size);
    if (off > 0) say("+%d", off);
    else if (off < 0) say("%d", off);
    if (!m.keep) resetShares();
}

std::string floatText(double v) {
    if (v > 1.7976931348623157e308) return "1.797693134862316e+308";
    if (v < -1.7976931348623157e308) return "-1.797693134862316e+308";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%#.17g", v);
    return buf;
}

void writeS(const Sel &s, const Mod &m) {
    ExprNode *n = s.node;
    if (!n) return;
    EmitState &st = emitstate();
    switch (n->op) {
    case OP_REG: say("%s", simpleRegName(static_cast<unsigned>(n->value))); return;
    case OP_CONST: say("%ld", static_cast<long>(n->value)); return;
    case OP_FCONST:
        if (m.given && m.f == 1) {
            say("e%u", floatPoolIndex(n));
        } else {
            say("%s", floatText(n->fvalue));
        }
        return;
    case OP_ASM:
    case OP_INTERNAL_LEAF: say("%s", n->text ? n->text : ""); return;
    case OP_CALL:
    case OP_CALLZAP: {
        const Symbol *f = n->callee ? n->callee : n->left ? n->left->sym : n->sym;
        // A Qel12 call reaches only the first half of a page: a function
        // of the program (not the start of main, not one that takes its
        // argument in its parameter area) is entered through its stub, and
        // so is a C function of another module (a library module gives each
        // of its functions one).
        if (f != nullptr && family() == kQel12 && (f->flags & 0x40000) == 0 && (f->locFlags & 0x8000000) == 0 &&
            n->left != nullptr && n->left->op == OP_ID &&
            (f->funcInfo != nullptr || (f->flags & SF_ABSOLUTE) == 0))
            say("entry_");
        say("%s", f ? (f->labelName ? f->labelName : asmNameOf(f)) : "");
        return;
    }
    case OP_ID: break;
    default: return;
    }
    const Symbol *sym = n->sym;
    if (!sym) return;
    bool isFunc = sym->type && typeUnqual(sym->type) && typeUnqual(sym->type)->kind == TK_FUNCTION;
    if ((sym->flags & 0x80) && !isFunc) {
        // An object at its absolute address: the address, and the byte
        // within the object as for one reached by name.
        say("%lu", static_cast<unsigned long>(sym->address));
        writeSymbolTail(s, m);
        return;
    }
    unsigned reg = st.hooks.symRegister ? st.hooks.symRegister(sym) : mctx().symRegister ? mctx().symRegister(sym) : 0;
    if (reg) {
        say("%s", simpleRegName(reg));
        return;
    }
    if (sym->storage < 4 && sym->owner && (sym->owner->locFlags & 0x4000)) {
        if (!dry()) alert_report_once(kMsgReentrantSym, asmNameOf(sym));
        return;
    }
    if (sym->flags & 0x8000) {
        const Symbol *f = sym->owner;
        say("?%s", f ? (f->labelName ? f->labelName : asmNameOf(f)) : "");
    } else {
        say("%s", asmNameOf(sym));
    }
    writeSymbolTail(s, m);
}

bool isSigned(const ExprNode *n) { return typeArith(n->type) == AC_SIGNED; }

int64_t constBytes(const ExprNode *n, int offset, int64_t mask) {
    uint32_t size = nodeSize(n);
    int64_t v = static_cast<uint32_t>(n->value);
    if (size < 4 && size > 0) v &= (int64_t{1} << (8 * size)) - 1;
    if (isSigned(n) && size > 0 && size <= 4 && (v >> (8 * size - 1)) & 1) v -= int64_t{1} << (8 * size);
    v >>= 8 * (offset & 3);
    return v & mask;
}

void writeV(const Sel &s, const Mod &m) {
    ExprNode *n = s.node;
    if (!n) return;
    EmitState &st = emitstate();
    if (n->op == OP_CALL || n->op == OP_CALLZAP) {
        say("%ld", static_cast<long>(n->value));
        return;
    }
    uint32_t size = nodeSize(n);
    int offset = m.f + st.shareIndex;
    int64_t mask = 0xff;
    if (st.shareCount > 0) {
        uint32_t part = size / static_cast<uint32_t>(st.shareCount);
        mask = part >= 4 ? 0xffffffffLL : (int64_t{1} << (8 * part)) - 1;
        offset = m.f + st.shareIndex * static_cast<int>(part);
    } else {
        uint32_t part = size - static_cast<uint32_t>(offset > 0 ? offset : 0);
        if (size == 0 || part >= 4) mask = 0xffffffffLL;
        else if (part > 0) mask = (int64_t{1} << (8 * part)) - 1;
    }
    if (n->op == OP_FCONST) {
        if (size <= 4) {
            uint32_t bits = floatBits(n->fvalue, size ? size : 4);
            say("0x%lx", static_cast<unsigned long>((bits >> (8 * (offset & 3))) & static_cast<uint32_t>(mask)));
        } else {
            char buf[80];
            std::snprintf(buf, sizeof buf, "(%.17e >> %d) & %ld", n->fvalue, 8 * offset, static_cast<long>(mask));
            say("%s", buf);
        }
        return;
    }
    int64_t v = static_cast<int32_t>(static_cast<uint32_t>(constBytes(n, offset, mask)));
    if (v > 0) say(gen.constFormat ? gen.constFormat : "0%lXh", static_cast<long>(v));
    else say("%ld", static_cast<long>(v));
}

int32_t bitNumber(const ExprNode *n) {
    uint32_t size = nodeSize(n);
    uint32_t v = static_cast<uint32_t>(n->value);
    if (size > 0 && size < 4) v &= (1u << (8 * size)) - 1;
    uint32_t full = size >= 4 || size == 0 ? 0xffffffffu : (1u << (8 * size)) - 1;
    for (uint32_t w : {v, ~v & full})
        if (w && !(w & (w - 1))) {
            int b = 0;
            while (!(w & 1)) {
                w >>= 1;
                ++b;
            }
            return b;
        }
    return 0;
}

const Symbol *bitfieldMember(const ExprNode *n) { return n ? (n->bitfield ? n->bitfield : n->sym) : nullptr; }

// ---- operand texts ----
void writeOperandText(const Sel &s, int d, const Mod &m, bool nine) {
    EmitState &st = emitstate();
    ExprNode *n = s.node;
    if (!n || n->ruleCount == 0) return;
    int16_t savedIndex = st.shareIndex, savedCount = st.shareCount;
    uint16_t savedSize = st.shareSize;
    unsigned rule = static_cast<unsigned>(ruleNumAt(n, s.level));
    const CodeRule &r = row(rule);
    unsigned c = r.w[kOperandCount];
    unsigned which = 0;
    if (nine) {
        resetShares();
    } else {
        st.shareIndex = static_cast<int16_t>(st.shareIndex + d);
        if (c >= 2 && st.shareCount > 0 && static_cast<int>(c) <= st.shareCount) {
            which = static_cast<unsigned>(st.shareIndex * static_cast<int>(c) / st.shareCount);
            int part = st.shareCount / static_cast<int>(c);
            st.shareIndex = static_cast<int16_t>(st.shareIndex - static_cast<int>(which) * part);
            st.shareSize = static_cast<uint16_t>(st.shareSize / c);
            st.shareCount = static_cast<int16_t>(part == 1 ? 0 : part);
        }
    }
    const char *text = ruleOperandTextIn(tables(), rule, which);
    if (text) emitTemplate(n, text, s.level);
    if (m.keep) {
        st.shareIndex = savedIndex;
        st.shareCount = savedCount;
        st.shareSize = savedSize;
    }
}

// ---- the interpreter ----
struct Interp {
    ExprNode *node;
    const char *text;
    int level;
    std::map<const char *, int64_t> counters;  // counting forms in progress
};

void run(Interp &in);

// G, X, Y: digits that select parts of a composite register, a division
// and the selector.
void writeRegisterPlaceholder(Interp &in, char letter, const char *&p, bool indirect) {
    const char *digits = p;
    while (*p >= '0' && *p <= '9') ++p;
    std::string parts(digits, static_cast<size_t>(p - digits));
    Mod m;
    readDivision(p, m);
    Sel s = readSelector(in.node, in.level, p);
    writeRegister(letter, s, parts.c_str(), indirect);
}

// The argument area letter I.
void writeArgs(Interp &in, const char *&p) {
    EmitState &st = emitstate();
    auto keepHigh = [&] {
        if (st.paramOffset > st.paramHigh) st.paramHigh = st.paramOffset;
    };
    char c = *p;
    if (c == '+' || c == '-') {
        ++p;
        if (*p >= '0' && *p <= '9') {
            int v = readNumber(p);
            st.paramOffset = static_cast<int16_t>(st.paramOffset + (c == '+' ? v : -v));
        } else {
            Sel s = readSelector(in.node, in.level, p);
            int size = s.node ? static_cast<int>(nodeSize(s.node)) : 0;
            st.paramOffset = static_cast<int16_t>(st.paramOffset + (c == '+' ? size : -size));
        }
        keepHigh();
        return;
    }
    if (c >= '0' && c <= '9') {
        st.paramOffset = static_cast<int16_t>(st.paramOffset + readNumber(p));
        keepHigh();
        return;
    }
    int form = 0;  // 0 "IN", 1 "I>", 2 "I<"
    if (c == '>' || c == '<') {
        form = c == '>' ? 1 : 2;
        ++p;
    }
    char selector = *p;
    if (selector) ++p;
    if (selector != 'N') {
        alert_report_once(kMsgArgSelector, fmt("%c", selector ? selector : ' '));
        return;
    }
    if (dry()) return;
    const Symbol *func = gen.curFunc;
    if (func && !(func->locFlags & 0x4000)) {
        Symbol *frame = autoAreaOf(gen.curFunc);
        say("%s+", frame ? asmNameOf(frame) : asmNameOf(func));
    }
    int32_t base = st.hooks.argAreaBase ? st.hooks.argAreaBase(func, form != 0) : 0;
    int32_t v = form == 2 ? base - st.paramOffset : form == 1 ? base : base + st.paramOffset;
    say("%d", static_cast<int>(v));
}

// "Z": conditional groups, deferred text and sizes; `skip` is set when the
// rest of the line is to be skipped.
void writeZ(Interp &in, const char *&p, const char *lineStart, bool &skip) {
    EmitState &st = emitstate();
    (void)lineStart;
    if (*p == '=') {
        ++p;
        bool neg = false;
        if (*p == '-') {
            neg = true;
            ++p;
        }
        int k = readNumber(p);
        if (neg) k = -k;
        if (k < 0) resetShares();
        else if (k != st.shareIndex) skip = true;
        return;
    }
    if (*p == '+') {
        ++p;
        const char *end = p;
        while (*end && *end != '\n' && *end != ';') ++end;
        size_t len = static_cast<size_t>(end - p);
        st.deferredText.assign(p, len > kMaxDeferred ? kMaxDeferred : len);
        st.deferredNode = in.node;
        st.deferredLevel = in.level;
        p = end;
        return;
    }
    if (*p == '-') {
        ++p;
        bool bang = false;
        if (*p == '!') {
            bang = true;
            ++p;
        }
        int16_t si = st.shareIndex, sc = st.shareCount;
        if (bang) resetShares();
        std::string text = st.deferredText;
        if (st.deferredNode) emitTemplate(st.deferredNode, text.c_str(), st.deferredLevel);
        if (bang) {
            st.shareIndex = si;
            st.shareCount = sc;
        }
        return;
    }
    Mod m = readModifier(p);
    readDivision(p, m);
    bool typeSizeWanted = false;
    if (*p == 'S') {
        typeSizeWanted = true;
        ++p;
    }
    Sel s = readSelector(in.node, in.level, p);
    uint32_t size = 0;
    if (s.node) size = typeSizeWanted ? typeSize(s.node->type) : nodeSize(s.node);
    say("%u", static_cast<unsigned>(size + static_cast<uint32_t>(m.bare ? 0 : m.f)));
}

// Counting forms: returns true when the line is to be written again.
bool countPass(Interp &in, const char *at, int64_t start, const Mod &m, const ExprNode *n) {
    EmitState &st = emitstate();
    auto it = in.counters.find(at);
    if (it == in.counters.end()) {
        it = in.counters.emplace(at, start + st.shareIndex).first;
        st.shareIndex = 0;
    }
    int64_t v = it->second + m.count;
    uint32_t size = n ? nodeSize(n) : 4;
    if (n && !isSigned(n) && size < 4 && size > 0) v &= (int64_t{1} << (8 * size)) - 1;
    v = static_cast<int32_t>(v);
    it->second = v;
    if (v != 0) return true;
    in.counters.erase(it);
    return false;
}

void run(Interp &in) {
    EmitState &st = emitstate();
    const char *p = in.text;
    const char *lineStart = p;
    bool lineTab = line().tabOwed;  // the line starts one tab in
    bool skip = false;  // a closed "Z=" group: skip to the line end
    while (*p) {
        char c = *p;
        if (skip) {
            if (c == '\n' || c == ';') {
                skip = false;
            } else {
                ++p;
                continue;
            }
        }
        // A backspace after an escape that wrote lines of its own (a psect
        // switch) starts the next line without its tab, as at a line start.
        if (c == '\b') {
            line().tabOwed = false;
            ++p;
            continue;
        }
        if (c == '\n' || c == '\r') {
            endLine(c == '\n');
            ++p;
            lineTab = *p != '\b';
            if (*p == '\b') ++p;
            line().tabOwed = lineTab;
            lineStart = p;
            continue;
        }
        if (c == ';') {
            if (p[1] == ';') put(';');
            return;
        }
        if (c == '`') {
            put(';');
            ++p;
            continue;
        }
        if (c == ' ') {
            ++p;
            if (lineEmpty()) continue;  // leading blanks
            if (!st.lineTabbed) {
                st.lineTabbed = true;
                put('\t');
            } else {
                put(' ');
            }
            continue;
        }
        const char *at = p;
        bool tilde = false;
        if (c == '~') {
            if (p[1] == '~') {
                put('~');
                p += 2;
                continue;
            }
            tilde = true;
            ++p;
            c = *p;
            if (c == 'G' || c == 'X' || c == 'Y') {
                ++p;
                writeRegisterPlaceholder(in, c, p, true);
                continue;
            }
            c = '~';
        } else if (c == 'L' || c == 'R' || c == 'U') {
            c = '~';  // "L" stands for "~L"
        } else if (!std::strchr("ABCDEGHIKMNOPQSTVWXYZ", c)) {
            put(static_cast<unsigned char>(c));
            ++p;
            continue;
        } else {
            ++p;
        }
        if (c == '~') {
            if (*p == 'U') {
                ++p;
                Mod m = readModifier(p);
                int v = m.f + st.nestLevel;
                if (in.level != 0 && (ic_op_props(static_cast<int>(in.node->op)) & kPropTests)) --v;
                say("%d", v);
                continue;
            }
            bool nine = false;
            Mod m;
            if (tilde) {
                if (*p == '9') {
                    nine = true;
                    ++p;
                } else {
                    m = readModifier(p);
                }
            }
            readDivision(p, m);
            Sel s = readSelector(in.node, in.level, p);
            EmitState &es = emitstate();
            if (es.shareCount > 0 && es.shareSize == 0 && s.node) es.shareSize = static_cast<uint16_t>(nodeSize(s.node));
            writeOperandText(s, m.f, m, nine);
            continue;
        }
        if (c == 'I') {
            writeArgs(in, p);
            continue;
        }
        if (c == 'Z') {
            writeZ(in, p, lineStart, skip);
            continue;
        }
        if (c == 'G' || c == 'X' || c == 'Y') {
            writeRegisterPlaceholder(in, c, p, false);
            continue;
        }
        Mod m = readModifier(p);
        readDivision(p, m);
        bool noWrite = false;
        if (c == 'D' && *p == 'D') {
            noWrite = true;
            ++p;
        }
        Sel s = readSelector(in.node, in.level, p);
        ExprNode *n = s.node;
        switch (c) {
        case 'A': say("%s", classSuffix(n)); break;
        case 'B': {
            uint32_t v = pointeeSize(n);
            if (m.bare && m.sign == '-') {
                if (countPass(in, at, v, m, n)) {
                    endLine(true);
                    line().tabOwed = lineTab;
                    p = lineStart;
                }
            } else {
                say("%lu", static_cast<unsigned long>(v));
            }
            break;
        }
        case 'C':
            if (!n) break;
            if (n->op == OP_BITFIELD) {
                const Symbol *mb = bitfieldMember(n);
                say("%u", static_cast<unsigned>(mb ? mb->bitOffset : 0));
            } else if (n->op == OP_ID && n->sym && (n->sym->storage == 1 || n->sym->storage == 2) &&
                       !(st.hooks.symRegister && st.hooks.symRegister(n->sym))) {
                say("%d", static_cast<int>(static_cast<int16_t>(n->sym->offset)));
                writeSymbolTail(s, m);
            } else {
                st.shareIndex = static_cast<int16_t>(maskBitByte(n));
                if (st.shareCount == 0) st.shareCount = static_cast<int16_t>(nodeSize(n));
            }
            break;
        case 'D': {
            // The shares divide the value read: a narrowed call result
            // reads its low bytes.
            uint32_t size = st.shareSize != 0 ? st.shareSize : (n ? nodeSize(n) : 0);
            if (!noWrite) say("%d", shareOffset(size));
            if (!m.keep) resetShares();
            break;
        }
        case 'E': {
            int r = expandEscape(n, static_cast<unsigned>(m.f), st.shareIndex, s.level);
            st.shareIndex = static_cast<int16_t>(r);
            if (r == 0) st.shareCount = 0;
            break;
        }
        case 'H':
            if (st.shareCount > 1) say("%s", bytePrefix(st.shareIndex, st.shareCount == 2 ? 2 : 3));
            else say("(");
            break;
        case 'K':
        case 'M': break;
        case 'N':
            if (n) say("%s", labelText(n).c_str());
            break;
        case 'O':
            if (!n) break;
            if (n->op == OP_SWITCH) {
                if (st.hooks.switchText) st.hooks.switchText(n);
            } else if (const char *t = opStem(n->op)) {
                say("%s", t);
            }
            break;
        case 'P': say("%s", sizeLetter(pointeeSize(n))); break;
        case 'Q':
            if (!n) break;
            if (const char *t = opMnemonic(n->op, n, m.f, family())) say("%s", t);
            else if (const char *t2 = opStem(n->op)) say("%s", t2);
            break;
        case 'S': writeS(s, m); break;
        case 'T':
            if (!n) break;
            if (n->op == OP_BITFIELD) {
                const Symbol *mb = bitfieldMember(n);
                say("%u", static_cast<unsigned>(mb ? mb->bitWidth : 0));
            } else {
                say("%d", static_cast<int>(bitNumber(n)));
            }
            break;
        case 'V':
            if (m.bare && n && (n->op == OP_CALL || n->op == OP_CALLZAP)) {
                st.paramOffset = static_cast<int16_t>(st.paramOffset + (m.sign == '+' ? n->value : -n->value));
                if (st.paramOffset > st.paramHigh) st.paramHigh = st.paramOffset;
            } else if (m.bare) {
                int64_t start = 0;
                if (n && n->op == OP_BITFIELD) {
                    const Symbol *mb = bitfieldMember(n);
                    start = mb ? mb->bitOffset : 0;
                } else if (n) {
                    start = n->value;
                }
                if (countPass(in, at, start, m, n)) {
                    endLine(true);
                    line().tabOwed = lineTab;
                    p = lineStart;
                }
            } else {
                writeV(s, m);
                // The share is used: the next operand starts undivided.
                if (!m.keep) resetShares();
            }
            break;
        case 'W': say("%s", sizeLetter(n ? nodeSize(n) : 0)); break;
        default: break;
        }
    }
}

}  // namespace

EmitState &emitstate() {
    static EmitState s;
    return s;
}

void emitstate_reset() {
    emitstate() = EmitState{};
    line() = Line{};
}

void emitTemplate(ExprNode *node, const char *text, int level) {
    if (!text) return;
    // A text that starts a line starts one tab in, unless it begins with a
    // backspace.
    if (asmwriter().line.empty()) {
        line().tabOwed = *text != '\b';
        if (*text == '\b') ++text;
    }
    Interp in{node, text, level, {}};
    run(in);
}

double floatRound(double value, uint32_t size) {
    if ((size != 3 && size != 4) || !std::isfinite(value) || value == 0.0) return value;
    const int digits = size == 4 ? 24 : 16;
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    // Nearest, ties to even (the host's rounding mode), in one step.
    const double r = std::ldexp(std::nearbyint(std::ldexp(fraction, digits)), exponent - digits);
    if (std::fabs(r) >= 0x1p128) return std::copysign(HUGE_VAL, value);
    if (std::fabs(r) < 0x1p-126) return std::copysign(0.0, value);
    return r;
}

uint32_t floatBits(double value, uint32_t size) {
    // The rounded value is exact as a host float; the 24-bit form is its
    // upper three bytes. A value too small for the form keeps its sign.
    const float f = static_cast<float>(floatRound(value, size == 3 ? 3 : 4));
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return size == 3 ? bits >> 8 : bits;
}

// ---- the walk ----

namespace {

// What both arms of a conditional leave known of the bank bits.
BankTracker joinBanks(const BankTracker &a, const BankTracker &b) {
    BankTracker r = a;
    r.known = bankCommonKnown(a.known, a.values, b.known, b.values);
    r.values = a.values & r.known;
    r.used = a.used | b.used;
    r.changed = a.changed | b.changed;
    r.touched = a.touched || b.touched;
    return r;
}

void emitChild(ExprNode *child) {
    if (!child) return;
    emitTree(child);
    if (child->flags & kSavedConflict) reportRegConflict(nodeResultRegs(child));
}

// Emits two arms so that the bank knowledge after them is what both agree on.
// With sameTemps the second arm takes the temporaries the first took (only
// one of them runs); the bytes either arm holds stay taken after both.
void emitJoined(ExprNode *first, ExprNode *second, bool sameTemps) {
    BankTracker before = banktracker();
    RegModel &rm = regmodel();
    std::vector<uint8_t> busyBefore;
    if (sameTemps) busyBefore = rm.tempBusy;
    emitChild(first);
    BankTracker afterFirst = banktracker();
    banktracker() = before;
    std::vector<uint8_t> busyFirst;
    if (sameTemps) {
        busyFirst = std::move(rm.tempBusy);
        rm.tempBusy = std::move(busyBefore);
    }
    emitChild(second);
    if (sameTemps) {
        if (rm.tempBusy.size() < busyFirst.size()) rm.tempBusy.resize(busyFirst.size(), 0);
        for (size_t b = 0; b < busyFirst.size(); ++b) rm.tempBusy[b] |= busyFirst[b];
    }
    banktracker() = joinBanks(afterFirst, banktracker());
}

// Whether the node's value, once its code is written, is held in the result
// register of its top rule alone: then the temporaries of its operands (and
// of its lower rules) hold nothing any more that the statement reads. A rule
// whose value is (also) its operand's, or any second text of the node (its
// parent writes it later, and it may read them), keeps them.
bool valueInTopResult(const ExprNode *node) {
    if (node->ruleCount <= 0 || node->ruleCount > 9) return false;
    for (int i = 0; i < node->ruleCount; ++i) {
        const char *t = secondText(static_cast<unsigned>(ruleNumAt(node, i)));
        if (t && *t) return false;
    }
    const uint32_t f = row(static_cast<unsigned>(ruleNumAt(node, node->ruleCount - 1))).w[kFlags];
    constexpr uint32_t kKindMask = 7, kKindResult = 3, kResX = 0x2000;
    constexpr uint32_t kOtherPlaces = 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x4000;
    return (f & kKindMask) == kKindResult && (f & kResX) && !(f & kOtherPlaces);
}

void writeSecondTexts(ExprNode *child) {
    if (!child) return;
    for (int i = child->ruleCount - 1; i >= 0; --i) {
        const char *t = secondText(static_cast<unsigned>(ruleNumAt(child, i)));
        if (!t || !*t) continue;
        emitTemplate(child, t, i);
        endLine(true);
    }
}

}  // namespace

void emitTree(ExprNode *node) {
    if (!node) return;
    EmitState &st = emitstate();
    const size_t tempMark = regmodel().tempLog.size();
    size_t topTemp = SIZE_MAX;  // the log index of the top rule's temporary
    bool nests = ic_op_props(static_cast<int>(node->op)) & kPropTests;
    if (nests) ++st.nestLevel;
    bool isCall = node->op == OP_CALL;
    if (isCall) node->value = st.paramOffset;
    // Children: the right operand first unless the matcher chose left first.
    if (isBinary(node)) {
        bool leftFirst = node->flags & kLeftFirst;
        ExprNode *first = leftFirst ? node->left : node->right;
        ExprNode *second = leftFirst ? node->right : node->left;
        if (node->op == OP_COLON) {
            emitJoined(first, second, node->ruleCount > 0 && ruleRegAt(node, 0) == 44);
        } else if ((node->op == OP_LAND || node->op == OP_LOR) && leftFirst) {
            emitJoined(first, second, false);
        } else {
            emitChild(first);
            emitChild(second);
        }
    } else if (node->op == OP_CALLARGS) {
        if (node->children)
            for (unsigned i = 0; i < node->children->count; ++i)
                emitChild(static_cast<ExprNode *>(node->children->items[i]));
    } else if (node->left) {
        emitChild(node->left);
    }
    resetShares();
    if (isCall) node->value -= st.paramOffset;
    if (node->op == OP_ASM) {
        if (st.hooks.emitAsmLine) {
            st.hooks.emitAsmLine(node);
        } else if (!dry() && node->text) {
            asmDirect(node->text);
            asmDirect("\n");
        }
        // A dry run (a function measured) copies nothing.
        if (!dry()) {
            st.asmLineCopied = true;
            if (node->text && std::strstr(node->text, "__inbank")) asmwriter().inbankNamed = true;
        }
    }
    for (int i = 0; i < node->ruleCount && i < 9; ++i) {
        unsigned rule = static_cast<unsigned>(ruleNumAt(node, i));
        if (ruleRegAt(node, i) > 43) {
            unsigned t = allocTempReg(static_cast<unsigned>(ruleRegAt(node, i)), nodeSize(node),
                                      node->type ? typeUnqual(node->type)->alignMask : 0);
            if (i == node->ruleCount - 1) topTemp = regmodel().tempLog.size() - 1;
            if (!dry()) nodeLabels(node).ruleRegs[i] = static_cast<int32_t>(t);
        }
        if (ruleOperandRegAt(node, i) > 43) {
            int saved = node->ruleCount;
            node->ruleCount = i + 1;
            nodeLabels(node).ruleOperandRegs[i] = static_cast<int32_t>(operandReg(node));
            node->ruleCount = saved;
        }
        const char *t = mainText(rule);
        if (!t || !*t) continue;
        if (row(rule).w[kFlags] & 0x20000) alert_report_once(kMsgReportedRule, rule);
        if (i == 0) bankAtCall(node);
        if (std::strncmp(t, "#error", 6) == 0) {
            if (!dry()) alert_report(kMsgErrorRule, t);
        } else {
            emitTemplate(node, t, i);
            if (st.pendingLineComment) {
                say("\t;%s", st.pendingLineComment);
                st.pendingLineComment = nullptr;
            }
            if (!dry() && !asmwriter().line.empty()) put('\n');
            lineDone();
            line().tabOwed = false;
            st.lineTabbed = false;
        }
        if (i == 0) bankAfterCall(node);
    }
    // Second texts of the children's levels: the child emitted last first.
    if (isBinary(node)) {
        bool leftFirst = node->flags & kLeftFirst;
        writeSecondTexts(leftFirst ? node->right : node->left);
        writeSecondTexts(leftFirst ? node->left : node->right);
    } else if (node->left) {
        writeSecondTexts(node->left);
    }
    // Temporaries whose values the node has consumed are taken again by the
    // rest of the statement.
    if (valueInTopResult(node)) releaseTempsSince(tempMark, topTemp);
    if (nests) --st.nestLevel;
}

void emitStatement(ExprNode *tree) {
    if (!tree) return;
    EmitState &st = emitstate();
    RegModel &rm = regmodel();
    resetTemps();
    if (!dry()) {
        flushPsect(st.asmLineCopied && tree->op != OP_ASM);
        st.asmLineCopied = false;
        bool funcLabel = tree->op == OP_LABEL && tree->left && tree->left->op == OP_ID && tree->left->sym &&
                         tree->left->sym->type && typeUnqual(tree->left->sym->type) &&
                         typeUnqual(tree->left->sym->type)->kind == TK_FUNCTION;
        if (st.hooks.emitLineDirective) {
            if (funcLabel) st.hooks.emitLineDirective(gen.curSrcLine, gen.curSrcFile, false);
            if (gen.lineDirectives && gen.curSrcFile && *gen.curSrcFile &&
                !(tree->op == OP_ASM && (tree->flags & kNoLineDirective)))
                st.hooks.emitLineDirective(gen.curSrcLine, gen.curSrcFile, false);
        }
        if (tree->comment) {
            size_t len = std::strlen(tree->comment);
            asmDirect(tree->comment);
            if (len == 0 || tree->comment[len - 1] != '\n') asmDirect("\n");
            tree->comment = nullptr;
        }
    }
    emitTree(tree);
    if (rm.tempCursor > rm.maxTempUse) rm.maxTempUse = rm.tempCursor;
    resetTemps();
    if (tree->op == OP_LABEL && tree->left && tree->left->op == OP_ID && tree->left->sym) tree->left->sym->flags |= 1;
    if (RegisterSet *used = nodeUsedRegs(tree)) {
        if (!rm.funcUsedRegs) rm.funcUsedRegs = regset_new();
        set_union(rm.funcUsedRegs, used);
    }
}

// ---- rewrite texts ----

const char *expandRuleText(ExprNode *node, const char *text) {
    static std::string buf;
    buf.clear();
    if (!text) return buf.c_str();
    bool quoted = false;
    for (const char *p = text; *p;) {
        char c = *p;
        if (c == '`') {
            quoted = true;
            buf += c;
            ++p;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\t') {
            quoted = false;
            buf += c;
            ++p;
            continue;
        }
        if (c == ',' && p[1] == ',') {
            buf += ';';
            p += 2;
            continue;
        }
        if (!quoted && std::strchr("&*$-:", c) && p[1] >= 'a' && p[1] <= 'z') {
            buf += c;
            buf += static_cast<char>(p[1] - 'a' + 'A');
            p += 2;
            continue;
        }
        if (std::strchr("ACNOQTWZ", c)) {
            const char *q = p + 1;
            int d = -1;
            if (*q >= '0' && *q <= '9') d = *q++ - '0';
            if (*q == 'N' || *q == 'L' || *q == 'R') {
                ExprNode *n = node;
                if (n && *q == 'L') n = n->left;
                else if (n && *q == 'R') n = n->right;
                p = q + 1;
                if (!n) continue;
                switch (c) {
                case 'A': buf += classSuffix(n); break;
                case 'C':
                    if (n->op == OP_BITFIELD) buf += fmt("%u", static_cast<unsigned>(bitfieldMember(n) ? bitfieldMember(n)->bitOffset : 0));
                    break;
                case 'N': buf += labelText(n); break;
                case 'Q':
                    if (const char *t = opMnemonic(n->op, n, d < 0 ? 0 : d, family())) buf += t;
                    else if (const char *t2 = opStem(n->op)) buf += t2;
                    break;
                case 'O':
                    if (d == 9) buf += ic_op_name(static_cast<int>(n->op));
                    else if (const char *t = opStem(n->op)) buf += t;
                    break;
                case 'T':
                    if (n->op == OP_BITFIELD) buf += fmt("%u", static_cast<unsigned>(bitfieldMember(n) ? bitfieldMember(n)->bitWidth : 0));
                    break;
                case 'W':
                    if (d == 9) {
                        TypeNode *t = typeUnqual(n->type);
                        TypeNode *b = t;
                        if (t && (t->kind == TK_ENUM || t->kind == TK_POINTER))
                            b = basicTypeFor(typeSize(t), t->kind == TK_POINTER ? static_cast<uint8_t>(AC_UNSIGNED) : t->arith);
                        buf += b && b->name ? b->name : "";
                    } else {
                        buf += sizeLetter(nodeSize(n));
                    }
                    break;
                case 'Z': buf += fmt("%u", static_cast<unsigned>(nodeSize(n))); break;
                default: break;
                }
                continue;
            }
        }
        buf += c;
        ++p;
    }
    return buf.c_str();
}
