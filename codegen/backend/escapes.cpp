// Template escapes: what a rule template cannot say in text alone (file or
// immediate instruction forms, bank selection, shift and equality sequences,
// counted delay loops, code-space table entries, psect switches and marks).
#include <cstring>
#include <string>

#include "alert.h"
#include "asmwriter.h"
#include "banksel.h"
#include "banktrack.h"
#include "emit.h"
#include "exprnode.h"
#include "funcentry.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "predicates.h"
#include "regmodel.h"
#include "ruletables.h"
#include "symtypes.h"
#include "targetmem.h"
#include "treewalk.h"

namespace {

enum : unsigned { kMsgUnknownEscape = 679, kMsgUncovered = 712, kMsgDelayTooLong = 1274 };
// One pass of the outer of three loops: a full middle loop and the test.
constexpr uint32_t kOuterPass = 197122;
// The longest delay three 8-bit counters give.
constexpr uint32_t kMaxDelay = 256 * kOuterPass + 11;
// The predicate IS_VOLAT.
constexpr unsigned kPredVolatile = 15;

bool dry() { return gen.dryRun || asmwriter().dryRun; }

int family() {
    int f = targetmodel().family;
    return f ? f : asmwriter().family;
}

const char *asmNameOf(const Symbol *s) {
    if (!s) return "";
    EmitState &st = emitstate();
    if (st.hooks.symAsmName) return st.hooks.symAsmName(s);
    return s->asmName ? s->asmName : s->name ? s->name : "";
}

template <typename... Args>
void out(std::string_view format, const Args &...args) {
    asmPrintf(format, args...);
}

// A text expanded against a node through the template interpreter.
void tmpl(ExprNode *node, const std::string &text) { emitTemplate(node, text.c_str(), 0); }

unsigned bankUnit() { return family() == kQel12 ? 32 : 128; }

Symbol *calledFunction(ExprNode *n) {
    if (!n) return nullptr;
    if (n->callee) return n->callee;
    if (n->left && n->left->op == OP_ID) return n->left->sym;
    return n->sym;
}

// The node a call escape works on: the right child of a ":=".
ExprNode *callNode(ExprNode *n) { return n && n->op == OP_COPY ? n->right : n; }

// Bank of the region of a symbol; false when it has none.
bool regionBank(const Symbol *sym, int &bank) {
    PredicateHooks &h = predicateHooks();
    if (!sym || !h.symRegion) return false;
    RegionFacts r = h.symRegion(sym);
    if (!r.exists) return false;
    bank = r.bank;
    return true;
}

bool paramBank(ExprNode *n, int &bank) {
    Symbol *f = calledFunction(callNode(n));
    return regionBank(f ? paramAreaOf(f) : nullptr, bank);
}

uint32_t targetClass(const ExprNode *n, bool &has) {
    uint32_t flags = 0;
    has = false;
    if (n && predicateHooks().targetFlags) has = predicateHooks().targetFlags(n, flags);
    return has ? flags : 0;
}

// ---- escape 16: a constant shift left of one byte in place ----
void shiftInPlace(ExprNode *node) {
    ExprNode *L = node->left;
    unsigned n = node->right ? static_cast<unsigned>(node->right->value) & 7 : 0;
    auto step = [&](const char *mnem) {
        out("\t%s\t", mnem);
        tmpl(node, "L,f\n");
    };
    auto mask = [&](unsigned m) {
        out("\tmovlw\t%u\n\tandwf\t", m);
        tmpl(node, "L,f\n");
    };
    (void)L;
    unsigned m = (0xffu << n) & 0xffu;
    switch (n) {
    case 0: break;
    case 1: case 2: case 3:
        for (unsigned i = 0; i < n; ++i) {
            out("\tclrc\n");
            step("rlf");
        }
        break;
    case 4:
        tmpl(node, "swapf L,f\n");
        mask(m);
        break;
    case 5:
        tmpl(node, "swapf L,f\n");
        out("\t%s", "rlf");
        tmpl(node, " L,f\n");
        mask(m);
        break;
    case 6:
        tmpl(node, "swapf L,f\n");
        step("rlf");
        step("rlf");
        mask(m);
        break;
    case 7:
        step("rrf");
        tmpl(node, "clrf L\n");
        step("rrf");
        break;
    }
}

// ---- escape 93: a constant added, subtracted or combined in place ----
// x op= k on 2 to 4 bytes, byte by byte. The bytes below the lowest byte
// that k changes are left alone (adding zero carries nothing), and the
// carry (borrow) runs on through the bytes above it without a jump: Qel14E
// adds it with addwfc/subwfb; the other families fold it into the next
// byte's constant (movlw k; skipnc; movlw k+1) or, where k+1 would wrap or
// the byte is the last, into one skipped instruction. A subtraction is done
// as the addition of the negated constant where that is shorter. A logical
// operator leaves the bytes it does not change alone and clears, sets or
// complements whole bytes directly. W is loaded only when it does not hold
// the constant already. A volatile object is read and written whole.
std::string carryChain(unsigned n, uint32_t k, bool add, bool whole, bool withCarry) {
    std::string text;
    int w = -1;  // the constant W holds, -1 when unknown
    auto load = [&](unsigned b) {
        if (w != static_cast<int>(b)) text += fmt("movlw %u\n", b);
        w = static_cast<int>(b);
    };
    const char *op = add ? "addwf" : "subwf";
    const char *opc = add ? "addwfc" : "subwfb";
    // The instruction that skips when the carry into the byte is nothing:
    // no carry for an addition, no borrow (carry set) for a subtraction.
    const char *noCarry = add ? "skipnc" : "skipc";
    const char *carry = add ? "skipc" : "skipnc";
    bool started = false;
    for (unsigned i = 0; i < n; ++i) {
        const unsigned b = (k >> (8 * i)) & 0xff;
        const std::string d = fmt("~%u/%uL", i, n);
        if (!started) {
            if (b == 0 && !whole) continue;
            load(b);
            text += fmt("%s %s,f\n", op, d.c_str());
            started = true;
            continue;
        }
        if (withCarry) {
            load(b);
            text += fmt("%s %s,f\n", opc, d.c_str());
            continue;
        }
        const bool last = i + 1 == n;
        if (last && b == 0) {
            text += fmt("%s\n%s %s,f\n", noCarry, add ? "incf" : "decf", d.c_str());
        } else if (last && b == 255) {
            text += fmt("%s\n%s %s,f\n", carry, add ? "decf" : "incf", d.c_str());
        } else if (b == 0) {
            load(1);
            text += fmt("%s\n%s %s,f\n", noCarry, op, d.c_str());
        } else if (b == 255) {
            load(255);
            text += fmt("%s\n%s %s,f\n", carry, op, d.c_str());
        } else {
            load(b);
            text += fmt("%s\nmovlw %u\n%s %s,f\n", noCarry, b + 1, op, d.c_str());
            w = -1;
        }
    }
    return text;
}

std::string logicalBytes(unsigned n, uint32_t k, unsigned op, bool whole) {
    std::string text;
    int w = -1;
    auto load = [&](unsigned b) {
        if (w != static_cast<int>(b)) text += fmt("movlw %u\n", b);
        w = static_cast<int>(b);
    };
    const char *mnem = op == OP_ASG_AND ? "andwf" : op == OP_ASG_OR ? "iorwf" : "xorwf";
    for (unsigned i = 0; i < n; ++i) {
        const unsigned b = (k >> (8 * i)) & 0xff;
        const std::string d = fmt("~%u/%uL", i, n);
        if (!whole) {
            const bool same = op == OP_ASG_AND ? b == 255 : b == 0;
            if (same) continue;
            if (op == OP_ASG_AND && b == 0) {
                text += fmt("clrf %s\n", d.c_str());
                continue;
            }
            if (op == OP_ASG_XOR && b == 255) {
                text += fmt("comf %s,f\n", d.c_str());
                continue;
            }
            if (op == OP_ASG_OR && b == 255) {
                load(255);
                text += fmt("movwf %s\n", d.c_str());
                continue;
            }
        }
        load(b);
        text += fmt("%s %s,f\n", mnem, d.c_str());
    }
    return text;
}

size_t lineCount(const std::string &text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

void constantInPlace(ExprNode *node) {
    ExprNode *k = node ? node->right : nullptr;
    const unsigned n = node && node->left ? nodeSize(node->left) : 0;
    if (!k || n < 1 || n > 4) return;
    const uint32_t mask = n == 4 ? 0xffffffffu : (1u << (8 * n)) - 1;
    const uint32_t v = static_cast<uint32_t>(k->value) & mask;
    const bool whole = evalPredicate(node, kPredVolatile) != 0;
    std::string text;
    if (node->op == OP_ASG_ADD || node->op == OP_ASG_SUB) {
        const bool withCarry = family() == kQel14E;
        const uint32_t neg = (0u - v) & mask;
        const bool add = node->op == OP_ASG_ADD;
        // The operator's own form, and the other with the negated constant.
        std::string own = carryChain(n, v, add, whole, withCarry);
        std::string other = carryChain(n, neg, !add, whole, withCarry);
        text = lineCount(other) < lineCount(own) ? other : own;
    } else {
        text = logicalBytes(n, v, static_cast<unsigned>(node->op), whole);
    }
    if (!text.empty()) text.pop_back();
    tmpl(node, text);
}

// ---- escape 19: equality of a wide operand with a constant ----
void wideEquality(ExprNode *node) {
    ExprNode *left = node->left, *right = node->right;
    if (!left || !right) return;
    int n = static_cast<int>(nodeSize(left));
    if (n < 1) n = 1;
    if (n > 4) n = 4;
    uint32_t k;
    if (right->op == OP_FCONST) {
        k = floatBits(right->fvalue, nodeSize(right) == 3 ? 3 : 4);
    } else {
        k = static_cast<uint32_t>(right->value);
    }
    auto byte = [&](int i) { return (k >> (8 * i)) & 0xff; };
    auto line = [&](const char *format, int i) { tmpl(node, fmt(format, i, n)); };
    bool done[4] = {};
    int first = -1;
    for (int i = 0; i < n; ++i)
        if (byte(i) == 1 || byte(i) == 255) {
            first = i;
            break;
        }
    if (first >= 0) {
        tmpl(node, fmt("%s ~%d/%dL,w\n", byte(first) == 1 ? "decf" : "incf", first, n));
        done[first] = true;
    } else {
        bool anyNonZero = false;
        for (int i = 0; i < n; ++i) anyNonZero |= byte(i) != 0;
        if (anyNonZero && byte(n - 1) == 0) {
            int j = n - 2;
            while (j > 0 && byte(j) == 0) --j;
            line("\tmovf ~%d/%dL,w\n", j);
            out("\txorlw\t%d\n", static_cast<int>(byte(j)));
            done[j] = true;
        } else {
            line(" movf\t~%d/%dL,w\n", n - 1);
            if (byte(n - 1) != 0) out("\txorlw\t%d\n", static_cast<int>(byte(n - 1)));
            done[n - 1] = true;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (done[i] || byte(i) == 0) continue;
        const char *format;
        if (byte(i) == 1) {
            format = "\tdecf ~%d/%dL,w\n";
        } else if (byte(i) == 255) {
            format = "\tincf ~%d/%dL,w\n";
        } else {
            out("\tmovlw\t%d\n", static_cast<int>(byte(i)));
            format = "\txorwf ~%d/%dL,w\n";
        }
        out("\tskipnz\n");
        line(format, i);
        done[i] = true;
    }
    for (int i = 0; i < n; ++i)
        if (!done[i]) line("\tiorwf ~%d/%dL,w\n", i);
}

// ---- escape 76: counted delay ----
void padWith(ExprNode *el, unsigned n, const char *t) {
    (void)el;
    while (n > 1) {
        out("%s", t);
        n -= 2;
    }
    if (n == 1) out("\tclrwdt\n");
}

void delay(ExprNode *node) {
    ExprNode *args = node->right;
    ExprNode *el = nullptr;
    if (args && args->children && args->children->count > 0) el = static_cast<ExprNode *>(args->children->items[0]);
    else if (args && args->op != OP_CALLARGS) el = args;
    // The one-argument list around the count: the count's node holds the
    // loop counters.
    if (el && el->op == OP_ARGS1) el = el->left;
    ExprNode *value = el ? (el->right ? el->right : el) : nullptr;
    uint32_t c = value ? static_cast<uint32_t>(value->value) : 0;
    if (c > kMaxDelay) {
        alert_report_once(kMsgDelayTooLong, static_cast<unsigned long>(kMaxDelay));
        return;
    }
    if (dry() || c == 0) return;
    if (c <= 8 && c != 7) {
        for (uint32_t i = 0; i < c / 2; ++i) out("\topt asmopt_off\n\tnop2\t;2 cycle nop\n\topt asmopt_on\n");
        if (c & 1) out("\topt asmopt_off\n\tclrwdt\n\topt asmopt_on\n");
        return;
    }
    if (c <= 1792) {
        unsigned bp = 0, bg = c - 1, bh = 0;
        for (unsigned p = 0; p <= 4; ++p) {
            unsigned h = (c - 1) / (p + 3), g = (c - 1) % (p + 3);
            if (h <= 255 && (g + 1) / 2 + (p + 1) / 2 < (bg + 1) / 2 + (bp + 1) / 2) {
                bp = p;
                bg = g;
                bh = h;
            }
        }
            tmpl(el, "opt asmopt_off\n");
        out("\tmovlw\t%d\n", static_cast<int>(bh));
        tmpl(el, "movwf XN,f\n");
        tmpl(el, "\buNN7:\n");
        padWith(el, bp, "\tnop2\n");
        tmpl(el, "decfsz XN,f\ngoto uNN7\n");
        padWith(el, bg, "\tnop2\t;nop\n");
        tmpl(el, "opt asmopt_on\n");
        return;
    }
    if (c <= 197120) {
        // Inner loop A (3 cycles a pass), outer loop B (770 a pass).
        uint32_t d = c - 8;
        uint32_t B = d / 770 + 1;
        uint32_t A = (d % 770) / 3 + 1;
        uint32_t r = (d % 770) % 3;
        if (A > 256) {  // an 8-bit counter runs at most 256 passes
            r += 3 * (A - 256);
            A = 256;
        }
        tmpl(el, "opt asmopt_off\n");
        out("\tmovlw\t%d\n", static_cast<int>(B & 0xff));
        tmpl(el, "movwf (XN+1),f\n");
        out("\tmovlw\t%d\n", static_cast<int>(A & 0xff));
        tmpl(el, "movwf (XN),f\n");
        tmpl(el, "\buNN7:\ndecfsz (XN),f\ngoto uNN7\ndecfsz (XN+1),f\ngoto uNN7\n");
        padWith(el, r, "\tnop2\n");
        tmpl(el, "opt asmopt_on\n");
        return;
    }
    // Inner loop A (3 cycles a pass), middle loop B (770 a pass), outer loop
    // C (197122 a pass: a full middle loop and the outer test).
    uint32_t d = c - 12;
    uint32_t C = d / kOuterPass + 1;
    uint32_t e = d % kOuterPass;
    uint32_t B = e / 770 + 1;
    uint32_t f = e - (B - 1) * 770;
    if (B > 256) {
        B = 256;
        f = e - 255 * 770;
    }
    uint32_t A = f / 3 + 1;
    uint32_t r = f % 3;
    if (A > 256) {
        r += 3 * (A - 256);
        A = 256;
    }
    tmpl(el, "opt asmopt_off\n");
    out("\tmovlw\t%d\n", static_cast<int>(C & 0xff));
    tmpl(el, "movwf (XN+2),f\n");
    out("\tmovlw\t%d\n", static_cast<int>(B & 0xff));
    tmpl(el, "movwf (XN+1),f\n");
    out("\tmovlw\t%d\n", static_cast<int>(A & 0xff));
    tmpl(el, "movwf (XN),f\n");
    tmpl(el,
         "\buNN7:\ndecfsz (XN),f\ngoto uNN7\ndecfsz (XN+1),f\ngoto uNN7\ndecfsz (XN+2),f\ngoto uNN7\n");
    padWith(el, r, "\tnop2\n");
    tmpl(el, "opt asmopt_on\n");
}

void bankSuffix(int b, bool qel12) {
    if (b < -1) out(qel12 ? "&01fh" : "&07fh");
    else if (b > 0) out("^0%Xh", static_cast<unsigned>(b) * bankUnit());
}

// ---- escape 77: W into the called function's parameter area ----
void storeWArg(ExprNode *node) {
    Symbol *f = calledFunction(callNode(node));
    Symbol *p = f ? paramAreaOf(f) : nullptr;
    int b = -3;
    regionBank(p, b);
    selectFrameArea(p, b);
    int offset = f ? f->wArgOffset : 0;
    out("\tmovwf\t(%s+%d)", asmNameOf(p), offset);
    if (b != -1 && b != 0) bankSuffix(b, family() == kQel12);
    out("\n");
    // The store is the last thing before the jump into the callee in the
    // bank it selected, not in the one the call was noted in before the
    // template.
    bankAtCall(node);
}

}  // namespace

bool isImmediateOperand(ExprNode *node, int level) {
    if (!node) return false;
    int lv = level < 0 ? 0 : level > 8 ? 8 : level;
    unsigned r = static_cast<unsigned>(ruleOperandRegAt(node, lv));
    if ((r >= 8 && r <= 15) || (r >= 19 && r <= 26) || r > qeltarget::kLastClass) return false;
    for (ExprNode *n = node; n;) {
        switch (n->op) {
        case OP_ADDR:
        case OP_CONST:
        case OP_FCONST: return true;
        case OP_ID: return n->value > 0;
        case OP_ADD:
        case OP_SUB:
            if (!isImmediateOperand(n->left, 0)) return false;
            n = n->right;
            break;
        case OP_ASSIGN: {
            uint32_t flags = n->ruleCount > 0 ? ruletab::ruleRowIn(*matchcontext().tables, ruleNumAt(n, 0)).w[ruletab::kFlags] : 0;
            n = (flags & 0x200) ? n->left : n->right;
            break;
        }
        case OP_CONV: n = n->left; break;
        default: return false;
        }
    }
    return false;
}

namespace {

void retlwEntry(ExprNode *node, unsigned i, unsigned n) {
    AsmWriter &w = asmwriter();
    if ((w.pendingKind & kPsectKindMask) == 18 && (w.pendingKind & 0x2000)) {
        tmpl(node, fmt("db\t~%d/%dL", i, n));
        return;
    }
    if (tryMatch(node, ruletab::kStatementGoal, nullptr) != 0) alert_report_once(kMsgUncovered);
    if (n == 1) tmpl(node, "retlw\tL");
    else tmpl(node, fmt("retlw\t~%d/%dL", i, n));
}

}  // namespace

void retlwTable(ExprNode *node) {
    if (!node) return;
    unsigned n = nodeSize(node);
    if (n == 0) return;
    if (n > 4) {
        out("\n");
        return;
    }
    retlwEntry(node, 0, n);
    if (n == 1) return;
    for (unsigned i = 1; i < n; ++i) {
        out("\n\t");
        retlwEntry(node, i, n);
    }
    out("\n");
}

int expandEscape(ExprNode *node, unsigned code, int shareIndex, int level) {
    EmitState &st = emitstate();
    int fam = family();
    bool multiLevel = gen.curLevelMask > 1;
    switch (code) {
    case 1: {
        Symbol *f = gen.curFunc;
        if (f && f->wArgOffset < 2) f->wArgOffset = 2;
        out("%s", asmNameOf(f ? paramAreaOf(f) : nullptr));
        break;
    }
    case 3: case 4: case 55: case 75: break;
    case 5: {
        // A callee of another module keeps its frame there, in a bank only
        // the assembler knows: its area is selected by name.
        int b = -3;
        if (paramBank(node, b)) bankSelect(nullptr, b);
        else if (Symbol *f = calledFunction(callNode(node))) selectFrameArea(paramAreaOf(f), kBankAssembler);
        break;
    }
    case 6: {
        Symbol *f = calledFunction(callNode(node));
        out("%s", asmNameOf(f ? paramAreaOf(f) : nullptr));
        break;
    }
    case 7: {
        int b = -3;
        if (dry()) break;
        if (!paramBank(node, b)) {
            if (targetmodel().bankCount > 1) out("&0%Xh", bankUnit() - 1);
        } else if (b > 0) {
            out("^0%Xh", static_cast<unsigned>(b) * bankUnit());
        }
        break;
    }
    case 11:
        selectPsect(nullptr, &psectTable[kRowText]);
        return 0;
    case 12: {
        const TypeNode *t = node ? node->type : nullptr;
        if (t && t->kind == TK_QUALIFIER && (t->qualifiers & 0x2)) st.pendingLineComment = "volatile";
        return 0;
    }
    case 13: bankAtCall(node); break;
    case 14: bankAfterCall(node); break;
    case 15: {
        ExprNode *n = node;
        while (n && n->op != OP_BITFIELD) n = n->left;
        const Symbol *m = n ? (n->bitfield ? n->bitfield : n->sym) : nullptr;
        out("%d", m ? static_cast<int>(m->bitWidth) : 0);
        break;
    }
    case 16: if (node) shiftInPlace(node); break;
    case 17: if (multiLevel) entrystate().levelCallMade = true; break;
    case 18:
        if (multiLevel) {
            int b = 0;
            while (!((gen.curLevelMask >> b) & 1)) ++b;
            out("i%d", b);
        }
        break;
    case 19:
        if (node) wideEquality(node);
        return 0;
    case 93:
        if (node) constantInPlace(node);
        return 0;
    case 20: case 21: case 22: case 23:
    case 24: case 25: case 26: case 27: {
        unsigned k = code >= 24 ? code - 24 : code - 20;
        unsigned v = node ? (static_cast<uint32_t>(node->value) >> (8 * k)) & 0xff : 0;
        bool carry = code < 24;
        if (v == 255) out(carry ? "skipc" : "skipnc");
        else tmpl(node, fmt(carry ? "skipnc\nmovlw %d" : "skipc\nmovlw %d", static_cast<int>(v + 1)));
        break;
    }
    case 32: out(isImmediateOperand(node, level) ? "lw" : "wf"); break;
    case 33: out(isImmediateOperand(node, level) ? "lw" : "f"); break;
    case 34: if (!isImmediateOperand(node, level)) out(",w"); break;
    case 35: if (!isImmediateOperand(node, level)) out(",f"); break;
    case 36: out("0x%lX", static_cast<unsigned long>(node && node->sym ? node->sym->address : 0)); break;
    case 37: out(isImmediateOperand(node, level) ? "movlw" : "incf"); break;
    case 38: if (isImmediateOperand(node, level)) out("+1"); break;
    case 40: bankSelect(node, operandBank(node, level)); break;
    case 43: {
        out("stringtab");
        asmwriter().stringTableCalled = true;
        bool has = false;
        // A byte read through a pointer comes from the pointer's targets:
        // on Qel12 one that may lie in data memory comes back in btemp.
        uint32_t cls = targetClass(node && node->op == OP_DEREF && node->left ? node->left : node, has);
        if (fam == kQel12 && has && (cls & 0x3ffff)) out("\n\taddwf\tbtemp,w");
        bankForget(0x100);
        break;
    }
    case 44: if (entrystate().frameBank == -1) bankSelect(node, operandBank(node, level)); break;
    case 45: {
        if (dry()) break;
        int b = operandBank(node, level);
        st.rememberedBank = b;
        bankSuffix(b, fam == kQel12);
        break;
    }
    case 46: if (!dry()) out("&0ffh"); break;
    case 47:
        if (fam == kQel14) {
            int b = node && node->op == OP_ID ? objectBank(node) : operandBank(node, level);
            st.rememberedBank = b;
            selectIrpBank(b);
        }
        break;
    case 48:
        if (fam == kQel14) {
            bool has = false;
            uint32_t cls = targetClass(node, has);
            if (has && (cls & 0x2)) selectIrpBank(2);
            else if (has && (cls & 0x1)) selectIrpBank(0);
        }
        break;
    case 49:
    case 50: {
        if (fam == kQel12) break;
        ExprNode *n = code == 49 ? (node ? node->left : nullptr) : node;
        int b = targetBank(n);
        st.rememberedBank = b;
        if (fam == kQel14) selectIrpBank(b);
        else if (fam == kQel14E) preloadFsrBank(b);
        break;
    }
    case 51: if (fam == kQel14) bankForget(0x100); break;
    case 52: {
        if (fam == kQel12) {
            out("0x00");
            break;
        }
        int b = targetBank(node);
        st.rememberedBank = b;
        if (b >= 0) out("0x%X", static_cast<unsigned>(b));
        else out("0x00");
        break;
    }
    case 53: if (fam == kQel14E) setFsrHigh(node, level, st.rememberedBank); break;
    case 54: if (fam == kQel14E) out("0"); break;
    case 60: bankForget(0xfff001ff); break;
    case 61: out("\n"); break;
    case 62: if (fam == kQel12) bankForget(0xfff000e0); break;
    case 66: if (!isImmediateOperand(node, level)) bankSelect(node, operandBank(node, level)); break;
    case 72: retlwTable(node); break;
    case 76: if (node) delay(node); break;
    case 77: storeWArg(node); break;
    case 82: {
        Symbol *f = calledFunction(node);
        PsectSubject subject;
        subject.asmName = f ? asmNameOf(f) : nullptr;
        // The functions called through pointers share one table.
        subject.calledThroughPointer = f && (f->locFlags & LF_ADDRESS_TAKEN);
        selectPsect(&subject, &psectTable[kRowJmpTab]);
        flushPsect(false);
        break;
    }
    case 83: selectPsect(nullptr, &psectTable[kRowText]); break;
    case 86:
        if (gen.curFunc) gen.curFunc->locFlags |= 0x10000000;
        if (multiLevel) entrystate().levelCallMade = true;
        asmwriter().stringTableRequested = true;
        // The string table reads through FSR, whose high bits select the
        // data bank on Qel12: the bank is unknown after the call. Elsewhere
        // it keeps its address's high byte in btemp+1, which a chip without
        // common RAM has in bank 0 only.
        if (fam == kQel12) bankForget(0xfff000e0);
        else if (targetmodel().btempNeedsBank0) bankSelect(nullptr, 0);
        break;
    case 94:
        // The string table entered with an offset in W (Qel12 stringidx):
        // it reads program memory alone and leaves FSR, and so the bank, as
        // they were.
        if (gen.curFunc) gen.curFunc->locFlags |= 0x10000000;
        if (multiLevel) entrystate().levelCallMade = true;
        asmwriter().stringTableRequested = true;
        break;
    case 87: out(node && node->value > 0 ? "00h" : "0ffh"); break;
    case 90:
        if (fam != kQel12 && targetmodel().btempNeedsBank0) bankSelect(nullptr, 0);
        break;
    case 92:
        if (multiLevel) st.levelFptableRequested = true;
        st.fptableRequested = true;
        // The table keeps the function's number in btemp+1 on the way. The
        // functions called through it are entered in the bank selected
        // here, not the one the call was noted in before the template.
        if (fam != kQel12 && targetmodel().btempNeedsBank0) {
            bankSelect(nullptr, 0);
            bankAtCall(node);
        }
        break;
    default:
        alert_report(kMsgUnknownEscape, code);
        break;
    }
    return shareIndex;
}
