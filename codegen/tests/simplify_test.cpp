// Building, folding, simplifying and expanding expression trees: the trees
// left behind must compute what the C source does in the target's sizes
// (int 16 bits, long 32, char 8).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "alert.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "opnode.h"
#include "pcreader.h"
#include "simplify.h"
#include "symtypes.h"

namespace simplify_test {

namespace {

std::vector<std::string> g_lines;
void capture(const char *line) { g_lines.emplace_back(line); }

struct SimpRun {
    SimpRun() {
        gen_reset();
        symReset();
        g_lines.clear();
        alert_set_limit(100000);
        alert_set_output_hook(capture);
        alert_set_position("simp.c", &gen.curSrcLine, nullptr, nullptr);
        // Warnings of level 0 show, whatever an earlier run set.
        alert_set_level(0);
        alert_control(0, ALERT_RESET);
        nextLine();
    }
    // A fresh source line: messages given once per line show again.
    static void nextLine() {
        static unsigned line = 0;
        gen.curSrcFile = "simp.c";
        gen.curSrcLine = ++line;
    }
    ~SimpRun() { alert_set_output_hook(nullptr); }
    std::string messages() const {
        std::string all;
        for (const std::string &l : g_lines) all += l;
        return all;
    }
};

TypeNode *T(const char *name) { return typeNamed(name); }

ExprNode *var(const char *name, const char *type) {
    Symbol *s = symLookup(name);
    s->type = T(type);
    s->storage = 4;
    return newIdNode(s);
}

ExprNode *k(int32_t v, const char *type) { return newTypedConst(v, T(type)); }
ExprNode *fk(double v) {
    ExprNode *n = newNode();
    n->op = OP_FCONST;
    n->fvalue = v;
    n->type = typeDouble();
    return n;
}
ExprNode *op(uint32_t code, ExprNode *l, ExprNode *r = nullptr) { return newOpNode(code, l, r); }
ExprNode *conv(ExprNode *n, const char *type) { return newOpNode(OP_CONV, n, newTypeNode(T(type))); }

// Prefix text of a tree: operators by name, identifiers by name,
// constants by value, type leaves as "T".
void describe(const ExprNode *n, std::string &out) {
    if (n == nullptr) {
        out += "-";
        return;
    }
    if (!out.empty()) out += ' ';
    switch (n->op) {
    case OP_ID: out += n->sym->name; return;
    case OP_CONST: out += std::to_string(n->value); return;
    case OP_FCONST: out += "F" + std::to_string(n->fvalue); return;
    case OP_TYPE: out += "T"; return;
    default: break;
    }
    out += ic_op_name(static_cast<int>(n->op));
    if (n->children != nullptr) {
        out += " [";
        for (unsigned i = 0; i < vec_size(n->children); ++i) {
            describe(static_cast<const ExprNode *>(vec_get(n->children, i)), out);
        }
        out += " ]";
    }
    uint32_t arity = ic_op_arity(static_cast<int>(n->op));
    if (arity != OPP_LEAF) describe(n->left, out);
    if (arity == OPP_BINARY) describe(n->right, out);
}
std::string text(const ExprNode *n) {
    std::string s;
    describe(n, s);
    return s;
}

}  // namespace

TEST(ConstantFolding, IntegerArithmeticInTargetSizes) {
    SimpRun run;
    struct Case {
        uint32_t op;
        const char *type;
        int32_t a, b;
        int32_t expect;
        bool outOfRange;  // message 751
    };
    const Case cases[] = {
        {OP_ADD, "c", 100, 100, -56, true},           // signed char wraps
        {OP_ADD, "uc", 200, 100, 44, true},           // 300 cut to 8 bits
        {OP_ADD, "ui", 0xFFFF, 1, 0, false},          // unsigned int wraps at 16 bits, as it must
        {OP_SUB, "um", 3, 0xA1FFFE, 0x5E0005, false}, // and unsigned short long at 24
        {OP_ADD, "um", 0xA1FFFB, 0x5E0005, 0, false},
        {OP_MUL, "i", 200, 200, -25536, true},        // 40000 in 16 bits
        {OP_MUL, "l", 200, 200, 40000, false},        // long keeps it
        {OP_SHL, "i", 1, 15, -32768, true},           // top bit of a 16-bit int
        {OP_SHR, "i", -32768, 15, -1, false},         // arithmetic for signed
        {OP_SHR, "ui", 0x8000, 15, 1, false},         // logical for unsigned
        {OP_DIV, "i", -7, 2, -3, false},              // truncates toward zero
        {OP_MOD, "i", -7, 2, -1, false},
        {OP_DIV, "ui", 0xFFFE, 2, 0x7FFF, false},     // unsigned division
        {OP_GT, "ui", 0xFFFF, 1, 1, false},           // unsigned compare
        {OP_GT, "i", -1, 1, 0, false},                // signed compare
        {OP_LT, "ul", -1, 1, 0, false},               // 0xFFFFFFFF is large
        {OP_AND, "uc", 0xF0, 0x3C, 0x30, false},
        {OP_XOR, "ui", 0xFF00, 0x0FF0, 0xF0F0, false},
    };
    for (const Case &c : cases) {
        g_lines.clear();
        SimpRun::nextLine();
        ExprNode *t = foldTree(op(c.op, k(c.a, c.type), k(c.b, c.type)));
        ASSERT_EQ(t->op, OP_CONST) << ic_op_name(static_cast<int>(c.op)) << " " << c.type;
        EXPECT_EQ(t->value, c.expect) << ic_op_name(static_cast<int>(c.op)) << " " << c.type << " " << c.a;
        EXPECT_EQ(!g_lines.empty(), c.outOfRange) << run.messages();
        freeTree(t);
    }
    // Unary operators fit their result too.
    ExprNode *t = foldTree(op(OP_COMPL, k(0, "uc")));
    EXPECT_EQ(t->value, 255);
    freeTree(t);
    t = foldTree(op(OP_NEG, k(-32768, "i")));
    EXPECT_EQ(t->value, -32768);
    freeTree(t);
}

TEST(ConstantFolding, DivisionByZeroKeepsTheDividend) {
    SimpRun run;
    for (uint32_t code : {OP_DIV, OP_MOD}) {
        g_lines.clear();
        SimpRun::nextLine();
        ExprNode *t = foldTree(op(code, k(7, "i"), k(0, "i")));
        EXPECT_EQ(text(t), "7");
        EXPECT_NE(run.messages().find("743"), std::string::npos) << run.messages();
        freeTree(t);
    }
    // The most negative long divided by -1 wraps rather than trapping.
    ExprNode *t = foldTree(op(OP_DIV, k(INT32_MIN, "l"), k(-1, "l")));
    EXPECT_EQ(t->value, INT32_MIN);
    freeTree(t);
}

TEST(ConstantFolding, FloatingValues) {
    SimpRun run;
    ExprNode *t = foldTree(op(OP_MUL, fk(1.5), fk(2.0)));
    ASSERT_EQ(t->op, OP_FCONST);
    EXPECT_DOUBLE_EQ(t->fvalue, 3.0);
    freeTree(t);
    double nan = std::nan("");
    t = foldTree(op(OP_NE, fk(nan), fk(1.0)));
    EXPECT_EQ(text(t), "1");
    freeTree(t);
    t = foldTree(op(OP_EQ, fk(nan), fk(nan)));
    EXPECT_EQ(text(t), "0");
    freeTree(t);
    // Conversions to integers truncate toward zero.
    t = foldTree(conv(fk(2.9), "i"));
    EXPECT_EQ(text(t), "2");
    freeTree(t);
    t = foldTree(conv(fk(-2.9), "i"));
    EXPECT_EQ(text(t), "-2");
    freeTree(t);
    // A value is kept as the target's format holds it (both forms round
    // 2^32 - 1 up), and so is the result of folded arithmetic.
    t = foldTree(conv(k(-1, "ul"), "d"));
    ASSERT_EQ(t->op, OP_FCONST);
    EXPECT_EQ(t->fvalue, 4294967296.0);
    freeTree(t);
    t = foldTree(op(OP_ADD, fk(1.0), fk(0x1p-30)));
    ASSERT_EQ(t->op, OP_FCONST);
    EXPECT_EQ(t->fvalue, 1.0);
    freeTree(t);
}

TEST(ConstantFolding, ConversionsOfConstantsAndVariables) {
    SimpRun run;
    // A constant fitted to a narrower type: -1 is all ones, -257 does not fit.
    ExprNode *t = foldTree(conv(k(-1, "l"), "uc"));
    EXPECT_EQ(text(t), "255");
    EXPECT_EQ(run.messages(), "");
    freeTree(t);
    t = foldTree(conv(k(-257, "l"), "uc"));
    EXPECT_EQ(text(t), "255");
    EXPECT_NE(run.messages().find("751"), std::string::npos);
    freeTree(t);
    t = foldTree(conv(k(300, "l"), "c"));
    EXPECT_EQ(text(t), "44");
    freeTree(t);
    // Narrowing a variable reads its low byte in place.
    t = foldTree(conv(var("_i", "i"), "uc"));
    EXPECT_EQ(text(t), "_i");
    EXPECT_EQ(typeSize(t->type), 1u);
    freeTree(t);
    // Widening keeps the conversion (the extension is real work).
    t = foldTree(conv(var("_c", "c"), "i"));
    EXPECT_EQ(text(t), "-> _c T");
    freeTree(t);
    // (long)(char)i must still cut i to 8 bits before extending.
    t = conv(conv(var("_i", "i"), "c"), "l");
    t = foldTree(t);
    EXPECT_EQ(text(t), "-> _i T");
    EXPECT_EQ(typeSize(t->left->type), 1u) << "the inner narrowing was lost";
    freeTree(t);
    // A conversion around a sum of the low bits moves into the operands.
    t = foldTree(conv(op(OP_ADD, var("_i", "i"), var("_j", "i")), "uc"));
    EXPECT_EQ(text(t), "+ _i _j");
    EXPECT_EQ(typeSize(t->type), 1u);
    EXPECT_EQ(typeSize(t->left->type), 1u);
    freeTree(t);
}

TEST(OperatorNodes, TypesAndRewritesAtConstruction) {
    SimpRun run;
    // Comparisons are bits; the wider operand of "==" stands left.
    ExprNode *t = op(OP_EQ, var("_c", "c"), var("_i", "i"));
    EXPECT_EQ(text(t), "== _i _c");
    EXPECT_EQ(typeArith(t->type), AC_BIT);
    freeTree(t);
    // A constant condition picks its alternative.
    t = op(OP_COND, k(0, "i"), op(OP_COLON, var("_a", "i"), var("_b", "i")));
    EXPECT_EQ(text(t), "_b");
    freeTree(t);
    // x - (-y) is x + y.
    t = op(OP_SUB, var("_a", "i"), op(OP_NEG, var("_b", "i")));
    EXPECT_EQ(text(t), "+ _a _b");
    freeTree(t);
    // A store into a variable that is never read leaves only its source.
    ExprNode *x = var("_dead", "i");
    x->sym->locFlags |= 0x20;
    t = op(OP_ASSIGN, x, var("_b", "i"));
    EXPECT_EQ(text(t), "_b");
    freeTree(t);
    // Indirection types the pointed-to value; an address types a pointer.
    ExprNode *p = var("_p", "i");
    p->type = p->sym->type = typeDerive(T("uc"), TK_POINTER);
    t = op(OP_DEREF, p);
    EXPECT_EQ(typeSize(t->type), 1u);
    ExprNode *a = op(OP_ADDR, t);
    EXPECT_TRUE(typeIsPointer(a->type));
    freeTree(a);
}

TEST(OperatorNodes, NegatedConditions) {
    SimpRun run;
    struct Case {
        uint32_t op;
        const char *expect;
    };
    const Case cases[] = {
        {OP_LT, ">= _a _b"}, {OP_LE, "> _a _b"}, {OP_EQ, "!= _a _b"},
        {OP_GT, "<= _a _b"}, {OP_GE, "< _a _b"}, {OP_NE, "== _a _b"},
    };
    for (const Case &c : cases) {
        ExprNode *t = negateCond(op(OP_NOT, op(c.op, var("_a", "i"), var("_b", "i"))));
        EXPECT_EQ(text(t), c.expect);
        freeTree(t);
    }
    // De Morgan and double negation.
    ExprNode *t = negateCond(op(OP_NOT, op(OP_LAND, var("_a", "b"), var("_b", "b"))));
    EXPECT_EQ(text(t), "|| ! _a ! _b");
    freeTree(t);
    t = negateCond(op(OP_NOT, op(OP_NOT, var("_a", "b"))));
    EXPECT_EQ(text(t), "_a");
    freeTree(t);
}

TEST(Simplifier, AssignmentForms) {
    SimpRun run;
    struct Case {
        const char *what;
        ExprNode *(*make)();
        const char *expect;
    };
    const Case cases[] = {
        {"x = x + y", [] { return op(OP_ASSIGN, var("_x", "i"), op(OP_ADD, var("_x", "i"), var("_y", "i"))); },
         "=+ _x _y"},
        {"x = y + x", [] { return op(OP_ASSIGN, var("_x", "i"), op(OP_ADD, var("_y", "i"), var("_x", "i"))); },
         "=+ _x _y"},
        {"x = x + x", [] { return op(OP_ASSIGN, var("_x", "i"), op(OP_ADD, var("_x", "i"), var("_x", "i"))); },
         "=<< _x 1"},
        {"x = x", [] { return op(OP_ASSIGN, var("_x", "i"), var("_x", "i")); }, "_x"},
        {"x = ~x", [] { return op(OP_ASSIGN, var("_u", "ui"), op(OP_COMPL, var("_u", "ui"))); }, "=^ _u 65535"},
        {"u = (u << 3) | (u >> 5)",
         [] {
             return op(OP_ASSIGN, var("_v", "uc"),
                       op(OP_OR, op(OP_SHL, var("_v", "uc"), k(3, "uc")), op(OP_SHR, var("_v", "uc"), k(5, "uc"))));
         },
         "<<>= _v 3"},
        {"u = (u << 3) | (u >> 4)",
         [] {
             return op(OP_ASSIGN, var("_v", "uc"),
                       op(OP_OR, op(OP_SHL, var("_v", "uc"), k(3, "uc")), op(OP_SHR, var("_v", "uc"), k(4, "uc"))));
         },
         "= _v | << _v 3 >> _v 4"},
        // A 2-byte rotate by 4 has no code rule: it stays two shifts.
        {"w = (w << 4) | (w >> 12)",
         [] {
             return op(OP_ASSIGN, var("_w", "ui"),
                       op(OP_OR, op(OP_SHL, var("_w", "ui"), k(4, "ui")), op(OP_SHR, var("_w", "ui"), k(12, "ui"))));
         },
         "= _w | << _w -> 4 T >> _w -> 12 T"},
    };
    for (const Case &c : cases) {
        ExprNode *t = simplify(c.make());
        EXPECT_EQ(text(t), c.expect) << c.what;
        freeTree(t);
    }
}

TEST(Simplifier, ProductsDivisionsAndSums) {
    SimpRun run;
    struct Case {
        const char *what;
        ExprNode *(*make)();
        const char *expect;
    };
    const Case cases[] = {
        {"unsigned / 8", [] { return op(OP_DIV, var("_u", "ui"), k(8, "ui")); }, ">> _u 3"},
        {"signed / 8 stays", [] { return op(OP_DIV, var("_i", "i"), k(8, "i")); }, "/ _i 8"},
        {"unsigned % 8", [] { return op(OP_MOD, var("_u", "ui"), k(8, "ui")); }, "& _u 7"},
        {"signed % 8 stays", [] { return op(OP_MOD, var("_i", "i"), k(8, "i")); }, "% _i 8"},
        {"x * -8", [] { return op(OP_MUL, var("_i", "i"), k(-8, "i")); }, "-U << _i 3"},
        {"x * 1", [] { return op(OP_MUL, var("_i", "i"), k(1, "i")); }, "_i"},
        {"x + 0", [] { return op(OP_ADD, var("_i", "i"), k(0, "i")); }, "_i"},
        {"3 + x", [] { return op(OP_ADD, k(3, "i"), var("_i", "i")); }, "+ _i 3"},
        {"(x + 3) + 4", [] { return op(OP_ADD, op(OP_ADD, var("_i", "i"), k(3, "i")), k(4, "i")); }, "+ _i 7"},
        {"x - y", [] { return op(OP_SUB, var("_i", "i"), var("_j", "i")); }, "- _i _j"},
        {"int x / 100000", [] { return op(OP_DIV, var("_i", "i"), k(100000, "l")); }, "0"},
        {"x & 0", [] { return op(OP_AND, var("_i", "i"), k(0, "i")); }, "0"},
        {"uc & 0x1FF", [] { return op(OP_AND, var("_c", "uc"), k(0x1FF, "ui")); }, "_c"},
        {"x ^ 0xFFFF", [] { return op(OP_XOR, var("_u", "ui"), k(0xFFFF, "ui")); }, "~ _u"},
        {"(x + 3) << 2", [] { return op(OP_SHL, op(OP_ADD, var("_i", "i"), k(3, "i")), k(2, "uc")); },
         "+ << _i 2 12"},
        {"8-bit << 8", [] { return op(OP_SHL, var("_c", "uc"), k(8, "uc")); }, "0"},
    };
    for (const Case &c : cases) {
        ExprNode *t = simplify(c.make());
        EXPECT_EQ(text(t), c.expect) << c.what;
        freeTree(t);
    }
    // A 16-bit shift by 16 is reported and leaves its operand.
    g_lines.clear();
    SimpRun::nextLine();
    ExprNode *t = simplify(op(OP_SHL, var("_i", "i"), k(16, "uc")));
    EXPECT_EQ(text(t), "_i");
    EXPECT_NE(run.messages().find("753"), std::string::npos);
    freeTree(t);
    // The smallest int written as -32767 - 1 fits: no 751.
    for (bool converted : {false, true}) {
        g_lines.clear();
        SimpRun::nextLine();
        ExprNode *a = converted ? conv(newConst(32767), "i") : k(32767, "i");
        ExprNode *b = converted ? conv(newConst(1), "i") : k(1, "i");
        t = simplify(foldTree(simplify(op(OP_SUB, op(OP_NEG, a), b))));
        EXPECT_EQ(text(t), "-32768");
        EXPECT_EQ(run.messages(), "");
        freeTree(t);
    }
}

TEST(Simplifier, ComparisonsKeepOnlyLessAndGreaterOrEqual) {
    SimpRun run;
    struct Case {
        const char *what;
        uint32_t op;
        bool constLeft;
        int32_t c;
        const char *type;
        const char *expect;
    };
    const Case cases[] = {
        {"uc x < 255", OP_LT, false, 255, "uc", "!= _x 255"},
        {"uc x < 1", OP_LT, false, 1, "uc", "== _x 0"},
        {"uc 254 < x", OP_LT, true, 254, "uc", "== _x 255"},
        {"uc 5 < x", OP_LT, true, 5, "uc", ">= _x 6"},
        {"uc x <= 7", OP_LE, false, 7, "uc", "< _x 8"},
        {"uc x > 255", OP_GT, false, 255, "uc", "0"},
        {"uc x > 0", OP_GT, false, 0, "uc", "!= _x 0"},
        {"uc x < 0", OP_LT, false, 0, "uc", "0"},
        {"uc x >= 0", OP_GE, false, 0, "uc", "1"},
        {"c x < -128", OP_LT, false, -128, "c", "0"},
        {"c 126 < x", OP_LT, true, 126, "c", "== _x 127"},
        {"c x > -128", OP_GT, false, -128, "c", "!= _x -128"},
        {"i x > 5", OP_GT, false, 5, "i", ">= _x 6"},
        {"i 5 > x", OP_GT, true, 5, "i", "< _x 5"},
    };
    for (const Case &c : cases) {
        ExprNode *x = var("_x", c.type);
        ExprNode *kk = k(c.c, c.type);
        ExprNode *t = simplify(c.constLeft ? op(c.op, kk, x) : op(c.op, x, kk));
        EXPECT_EQ(text(t), c.expect) << c.what;
        freeTree(t);
    }
    // A widened value against a constant: compared in its own type, or
    // decided when the constant lies outside its range.
    struct Widened {
        uint32_t op;
        bool constLeft;
        int32_t c;
        const char *narrow;
        const char *expect;
    };
    const Widened widened[] = {
        {OP_LT, false, 10, "uc", "< _n 10"},
        {OP_EQ, false, 300, "uc", "0"},
        {OP_NE, true, 300, "uc", "1"},
        {OP_LT, false, 300, "uc", "1"},
        {OP_LT, true, 300, "uc", "0"},
        {OP_GE, false, -1, "uc", "1"},
        {OP_LT, false, -200, "c", "0"},
        {OP_EQ, false, -1, "c", "== _n -1"},
    };
    for (const Widened &w : widened) {
        SimpRun::nextLine();
        ExprNode *x = conv(var("_n", w.narrow), "i");
        ExprNode *kk = k(w.c, "i");
        ExprNode *t = simplify(w.constLeft ? op(w.op, kk, x) : op(w.op, x, kk));
        EXPECT_EQ(text(t), w.expect) << ic_op_name(static_cast<int>(w.op)) << " " << w.c << " " << w.narrow;
        freeTree(t);
    }
    // (unsigned)(signed char)n is not the narrow value widened by zeros:
    // the comparison stays in the wide type.
    ExprNode *t = simplify(op(OP_LT, conv(var("_n", "c"), "ui"), k(300, "ui")));
    EXPECT_EQ(text(t), "< -> _n T 300");
    freeTree(t);
    // Two widened values: compared in the narrow types where every outcome
    // stays the same.
    struct Both {
        uint32_t op;
        const char *a;
        const char *b;
        const char *wide;
        const char *expect;
    };
    const Both both[] = {
        // Two of one class: both conversions take the wider of their own types.
        {OP_LT, "uc", "uc", "i", "< -> _a T -> _b T"},
        {OP_EQ, "uc", "uc", "ui", "== -> _a T -> _b T"},
        {OP_LT, "c", "c", "i", "< -> _a T -> _b T"},
        {OP_LT, "uc", "ui", "l", "< -> _a T -> _b T"},
        {OP_LT, "uc", "i", "l", "< -> _a T _b"},
        {OP_LT, "c", "i", "l", "< -> _a T -> _b T"},
        // Sign-extended values compared unsigned, or an unsigned value not
        // narrower than the signed one: the wide comparison stays.
        {OP_LT, "c", "c", "ui", "< -> _a T -> _b T"},
        {OP_LT, "uc", "c", "i", "< -> _a T -> _b T"},
        {OP_LT, "ui", "i", "l", "< -> _a T -> _b T"},
    };
    for (const Both &w : both) {
        SimpRun::nextLine();
        ExprNode *x = conv(var("_a", w.a), w.wide);
        ExprNode *y = conv(var("_b", w.b), w.wide);
        t = simplify(op(w.op, x, y));
        EXPECT_EQ(text(t), w.expect) << w.a << " " << w.b << " " << w.wide;
        freeTree(t);
    }
    // Two variables: "<=" and ">" swap into ">=" and "<".
    t = simplify(op(OP_LE, var("_a", "i"), var("_b", "i")));
    EXPECT_EQ(text(t), ">= _b _a");
    freeTree(t);
}

TEST(Simplifier, StatementLevelRewrites) {
    SimpRun run;
    // A jump on a constant: 0 vanishes, anything else always jumps.
    ExprNode *t = simplify(op(OP_JUMP_IF, k(0, "i"), newConst(9)));
    EXPECT_EQ(text(t), "0");
    EXPECT_NE(run.messages().find("757"), std::string::npos);
    freeTree(t);
    t = simplify(op(OP_JUMP_IF, k(5, "i"), newConst(9)));
    EXPECT_EQ(text(t), "$U 9");
    freeTree(t);
    // Parts of a sequence whose values are unused go away.
    t = simplify(op(OP_SEQ, op(OP_ADD, var("_x", "i"), var("_y", "i")), op(OP_ASSIGN, var("_z", "i"), k(1, "i"))));
    EXPECT_EQ(text(t), "= _z 1");
    freeTree(t);
    t = simplify(op(OP_SEQ, op(OP_POSTINC, var("_x", "i"), k(1, "i")), var("_y", "i")));
    EXPECT_EQ(text(t), "; =+ _x 1 _y");
    freeTree(t);
}

namespace {

std::vector<std::string> expand(ExprNode *stmt, bool *dropped = nullptr) {
    Vector *list = vec_new();
    bool d = expandAssign(stmt, list);
    if (dropped != nullptr) *dropped = d;
    std::vector<std::string> out;
    for (unsigned i = 0; i < vec_size(list); ++i) {
        auto *n = static_cast<ExprNode *>(vec_get(list, i));
        out.push_back(text(n));
        freeTree(n);
    }
    vec_free(list);
    return out;
}

}  // namespace

TEST(StatementExpansion, ConditionsBecomeJumps) {
    SimpRun run;
    gen.labelCounter = 100;
    // if (a && b) goto 7: jump past on !a, then on b.
    auto got = expand(op(OP_JUMP_IF, op(OP_LAND, var("_a", "b"), var("_b", "b")), newConst(7)));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].substr(0, 6), "$ ! _a");
    EXPECT_EQ(got[1], "$ _b 7");
    EXPECT_EQ(got[2].substr(0, 2), ":U");
    EXPECT_EQ(got[0].substr(7), got[2].substr(3)) << "the skip label is the one defined";
    // a || b: both jump to the target.
    got = expand(op(OP_JUMP_IF, op(OP_LOR, var("_a", "b"), var("_b", "b")), newConst(7)));
    EXPECT_EQ(got, (std::vector<std::string>{"$ _a 7", "$ _b 7"}));
    // An assignment of a constant tested against 0 decides the jump.
    got = expand(op(OP_JUMP_IF, op(OP_NE, op(OP_ASSIGN, var("_x", "i"), k(0, "i")), k(0, "i")), newConst(7)));
    EXPECT_EQ(got, (std::vector<std::string>{"= _x 0"}));
    got = expand(op(OP_JUMP_IF, op(OP_EQ, op(OP_ASSIGN, var("_x", "i"), k(0, "i")), k(0, "i")), newConst(7)));
    EXPECT_EQ(got, (std::vector<std::string>{"= _x 0", "$U 7"}));
}

TEST(StatementExpansion, ValuesIncrementsAndDroppedParts) {
    SimpRun run;
    gen.labelCounter = 200;
    // x = a && b stores 0, jumps out on either false, stores 1.
    auto got = expand(op(OP_ASSIGN, var("_x", "i"), op(OP_LAND, var("_a", "b"), var("_b", "b"))));
    ASSERT_EQ(got.size(), 5u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[0], "= _x 0");
    EXPECT_EQ(got[3], "= _x 1");
    // x = a && x must not clear x before reading it.
    got = expand(op(OP_ASSIGN, var("_x", "b"), op(OP_LAND, var("_a", "b"), var("_x", "b"))));
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].rfind("$", 0), 0u) << got[0];
    // x = c ? f : g with side effects in the false value must not run both.
    Symbol *f = symLookup("_f");
    f->type = typeDerive(T("i"), TK_FUNCTION);
    ExprNode *callF = op(OP_CALL, newIdNode(f), newOpNode0(OP_EMPTY));
    ExprNode *callG = op(OP_CALL, newIdNode(f), newOpNode0(OP_EMPTY));
    got = expand(op(OP_ASSIGN, var("_x", "i"), op(OP_COND, var("_c", "b"), op(OP_COLON, callF, callG))));
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].rfind("$", 0), 0u) << "the condition is tested first";
    // A post-increment in an assignment's source lands after it.
    got = expand(op(OP_ASSIGN, var("_y", "i"), op(OP_POSTINC, var("_x", "i"), k(1, "i"))));
    EXPECT_EQ(got, (std::vector<std::string>{"= _y _x", "=+ _x 1"}));
    // A return of a comparison becomes two returns of constants.
    gen.curFunc = nullptr;
    got = expand(op(OP_RETURN, op(OP_LT, var("_a", "i"), var("_b", "i"))));
    ASSERT_EQ(got.size(), 6u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[0].rfind("$ < _a _b", 0), 0u);
    EXPECT_EQ(got[1], ") 0");
    EXPECT_EQ(got[2].substr(0, 2), "$U");
    EXPECT_EQ(got[4], ") 1");
    EXPECT_EQ(got[3].substr(3), got[0].substr(10)) << "the true branch is the jump's target";
    // x -= c ? 2 : 0 subtracts on one branch only: the other stores nothing
    // and is no dropped statement.
    bool dropped = true;
    got = expand(op(OP_ASG_SUB, var("_x", "i"), op(OP_COND, var("_c", "b"), op(OP_COLON, k(2, "i"), k(0, "i")))),
                 &dropped);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string &g) { return g.find("_x") != std::string::npos; }),
              1)
        << ::testing::PrintToString(got);
    // x = (K == 3 ? 2 : 3) == y of constants the parser left as written
    // selects its value: no jump is made (to be reported as constant).
    got = expand(op(OP_ASSIGN, var("_x", "i"),
                    op(OP_EQ, op(OP_COND, op(OP_EQ, k(-1234, "i"), k(3, "i")), op(OP_COLON, k(2, "i"), k(3, "i"))),
                       var("_y", "i"))));
    EXPECT_EQ(got.size(), 1u) << ::testing::PrintToString(got);
    got = expand(op(OP_ASSIGN, var("_x", "i"),
                    op(OP_COND, op(OP_NE, k(-1234, "i"), k(3, "i")), op(OP_COLON, var("_y", "i"), k(3, "i")))));
    EXPECT_EQ(got, (std::vector<std::string>{"= _x _y"}));
    // A bare read of a plain variable vanishes and is reported as dropped.
    dropped = false;
    got = expand(var("_x", "i"), &dropped);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(dropped);
    // So is a conversion of one; a conversion of a change is the change
    // ((unsigned char)(l += 5), its low byte taken elsewhere), and a
    // compiler temporary that a sequence yields after storing it is no part
    // the program wrote: neither is reported.
    Symbol *made = symLookup("_t$1");
    made->type = T("i");
    made->storage = 4;
    made->flags |= SF_MADE;
    struct Case {
        ExprNode *stmt;
        bool dropped;
        const char *first;
    };
    for (const Case &c : {Case{conv(var("_x", "i"), "uc"), true, nullptr},
                          Case{conv(op(OP_ASG_ADD, var("_l", "l"), k(5, "l")), "uc"), false, "=+ _l"},
                          Case{op(OP_SEQ, op(OP_ASSIGN, newIdNode(made), var("_x", "i")), newIdNode(made)), false,
                               "= _t$1 _x"},
                          // Beside a change, a constant goes unreported; a
                          // variable read to no effect does not.
                          Case{op(OP_ADD, k(3, "i"), op(OP_ASG_ADD, var("_y", "i"), k(1, "i"))), false, "=+ _y"},
                          Case{op(OP_ADD, var("_x", "i"), op(OP_ASG_ADD, var("_y", "i"), k(1, "i"))), true, "=+ _y"}}) {
        dropped = !c.dropped;
        got = expand(c.stmt, &dropped);
        EXPECT_EQ(dropped, c.dropped) << ::testing::PrintToString(got);
        if (c.first == nullptr) {
            EXPECT_TRUE(got.empty()) << ::testing::PrintToString(got);
        } else {
            ASSERT_EQ(got.size(), 1u) << ::testing::PrintToString(got);
            EXPECT_EQ(got[0].rfind(c.first, 0), 0u) << got[0];
        }
    }
    // The comment goes to the first statement made.
    ExprNode *s = op(OP_COMMA, op(OP_ASSIGN, var("_a", "i"), k(1, "i")), op(OP_ASSIGN, var("_b", "i"), k(2, "i")));
    s->comment = "note";
    Vector *list = vec_new();
    expandAssign(s, list);
    ASSERT_EQ(vec_size(list), 2u);
    EXPECT_STREQ(static_cast<ExprNode *>(vec_get(list, 0))->comment, "note");
    for (unsigned i = 0; i < vec_size(list); ++i) freeTree(static_cast<ExprNode *>(vec_get(list, i)));
    vec_free(list);
}

namespace {

std::vector<std::string> g_expanded;

// Each statement as the whole-program phase treats it: rebuilt, expanded,
// and every simple statement simplified.
void expandRead(FuncInfo *, Vector *seq) {
    ExprNode *tree = seqToTree(seq);
    seqFree(seq);
    Vector *list = vec_new();
    expandAssign(tree, list);
    for (unsigned i = 0; i < vec_size(list); ++i) {
        ExprNode *s = simplifyTree(static_cast<ExprNode *>(vec_get(list, i)));
        g_expanded.push_back(text(s));
        freeTree(s);
    }
    vec_free(list);
}

FuncInfo *anyFunc(Symbol *) {
    static int dummy;
    return reinterpret_cast<FuncInfo *>(&dummy);
}

// Reads a module of intermediate code and keeps each expanded statement's
// text in g_expanded.
void expandModule(const char *code) {
    g_expanded.clear();
    gen.phases.addStatement = expandRead;
    gen.phases.newFunc = anyFunc;
    PcodeReader r;
    ic_source_text(r.src, code);
    readLibraryModule(r);
}

}  // namespace

TEST(StatementExpansion, IntermediateCodeOfOneFunction) {
    SimpRun run;
    const char *code =
        "Version 3.2 Zarvo Software Intermediate Code\n"
        "[s S1 `i 1 :3 `uc 1 `uc 1 ]\n"
        "[n S1 S a b c ]\n"
        "[v _s `S1 1 e ]\n"
        "[v _uc `uc 1 e ]\n"
        "[v _i `i 1 e ]\n"
        "[v _l `l 1 e ]\n"
        "[v _p `*i 1 e ]\n"
        "[v _arr `i -> -> 10 `i `x e ]\n"
        "[v _main `(v 1 ef ]\n"
        "{\n"
        "[e :U _main ]\n"
        "[f ]\n"
        "[e = _i + -> _uc `i -> 1 `i ]\n"
        "[e = _l * -> _i `l -> 300 `l ]\n"
        "[e = . _s 1 -> -> 5 `i `uc ]\n"
        "[e = . _s 0 + . _s 0 -> 1 `i ]\n"
        "[e $ ! && < _i -> 10 `i != _uc -> -> 0 `i `uc 4  ]\n"
        "[e ++ _i -> 1 `i ]\n"
        "[e :U 4 ]\n"
        "[e = _p &U *U + &U _arr * -> _i `x -> -> # `i `i `x ]\n"
        "[e = *U _p - _i -> 1 `i ]\n"
        "[e = _i ? > -> _uc `i -> 3 `i : _i -U _i ]\n"
        "[e :UE 3 ]\n"
        "}\n";
    expandModule(code);
    EXPECT_EQ(run.messages(), "");
    // Labels of the module are numbered program-wide as they are met: 4
    // became the one after main's.
    EXPECT_EQ(g_expanded, (std::vector<std::string>{
                              ":U _main",
                              // i = uc + 1: the widened copy, then the add in place
                              "= _i -> _uc T",
                              "=+ _i 1",
                              "= _l * -> _i T 300",
                              // s.b = 5: a 3-bit field at byte 2
                              "= BITFIELD *U + &U _s 2 5",
                              // s.a = s.a + 1: the member at offset 0 is the object itself
                              "=+ _s 1",
                              // if (i < 10 && uc) i++;
                              "$ >= _i 10 15",
                              "$ == _uc 0 15",
                              "=+ _i 1",
                              ":U 15",
                              // p = &arr[i]: the address, then the scaled index added
                              "; = _p &U _arr =+ _p << _i 1",
                              "= *U _p + _i -1",
                              // i = uc > 3 ? i : -i: the true value reads i, so
                              // i is not written before the test
                              "$ >= _uc 4 17",
                              "= _i -U _i",
                              "$U 19",
                              ":U 17",
                              "_i",  // i = i
                              ":U 19",
                              ":UE 20",
                          }));
}

// An enumeration constant reaches the code as a member of its type: it is
// its value, in the enumeration's type, wherever it stands in arithmetic.
TEST(StatementExpansion, EnumerationConstantsAreTheirValues) {
    SimpRun run;
    const char *code =
        "Version 3.2 Zarvo Software Intermediate Code\n"
        "[c E1 3 -2 300 .. ]\n"
        "[n E1 e1 EA EB EC ]\n"
        "[v _i `i 1 e ]\n"
        "[v _uc `uc 1 e ]\n"
        "[v _main `(v 1 ef ]\n"
        "{\n"
        "[e :U _main ]\n"
        "[f ]\n"
        "[e = _i + -> . `E1 1 `i -> . `E1 2 `i ]\n"
        "[e = _i * -> _i `i -> . `E1 1 `i ]\n"
        "[e =+ _uc -> - -> . `E1 0 `i -> _uc `i `uc ]\n"
        "[e :UE 3 ]\n"
        "}\n";
    expandModule(code);
    EXPECT_EQ(run.messages(), "");
    EXPECT_EQ(g_expanded, (std::vector<std::string>{
                              ":U _main",
                              "= _i 298",                // EB + EC
                              "= _i -U << _i 1",         // i * EB
                              "=+ _uc - 3 _uc",          // uc += EA - uc
                              ":UE 7",
                          }));
}

TEST(StatementExpansion, CallsPassTheirArgumentsByAssignment) {
    SimpRun run;
    const char *code =
        "Version 3.2 Zarvo Software Intermediate Code\n"
        "[v _i `i 1 e ]\n"
        "[v _uc `uc 1 e ]\n"
        "[v _f `(i 1 ef2`i`uc ]\n"
        "{\n"
        "[e :U _f ]\n"
        "[v _x `i 1 r1 ]\n"
        "[v _y `uc 1 r2 ]\n"
        "[f ]\n"
        "[e ) + _x -> _y `i ]\n"
        "[e $UE 2  ]\n"
        "[e :UE 2 ]\n"
        "}\n"
        "[v _main `(v 1 ef ]\n"
        "{\n"
        "[e :U _main ]\n"
        "[f ]\n"
        "[e = _i ( _f (2 , _i _uc ]\n"
        "[e :UE 3 ]\n"
        "}\n";
    expandModule(code);
    // (This fixture sets up no memory regions, so the parameter areas get
    // no place: only the trees are checked.)
    // f(i, uc): the first parameter, a 2-byte int, goes to the parameter
    // area at offset 0 (the area itself, read as an int); the 1-byte second
    // one at offset 2. The last argument stands first.
    ASSERT_GE(g_expanded.size(), 6u);
    EXPECT_EQ(g_expanded[5], "= _i ( _f CALLARGS [ = *U + &U Fake 2 _uc = Fake _i ] ..") << g_expanded[5];
}

TEST(StatementExpansion, PostIncrementReadByACallIsDoneBeforeIt) {
    SimpRun run;
    Symbol *main = symLookup("_main");
    main->type = typeDerive(T("v"), TK_FUNCTION);
    gen.curFunc = main;
    Symbol *f = symLookup("_g");
    f->type = typeDerive(T("i"), TK_FUNCTION);
    // g(x++): the call must see x already incremented, and get the old value.
    ExprNode *call = op(OP_CALL, newIdNode(f), op(OP_ARGS1, op(OP_POSTINC, var("_x", "i"), k(1, "i"))));
    auto got = expand(call);
    ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[0].rfind("= ", 0), 0u);
    EXPECT_NE(got[0].find(" _x"), std::string::npos);
    EXPECT_EQ(got[1], "=+ _x 1");
    EXPECT_EQ(got[2].rfind("( _g (1 ", 0), 0u) << got[2];
    EXPECT_EQ(got[2].find("_x"), std::string::npos) << "the call reads the temporary";
    gen.curFunc = nullptr;
}

}  // namespace simplify_test
