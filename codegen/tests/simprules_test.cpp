// The main simplifier's rules, one case or more each, in a compact tree
// text; and a property check: random expression trees over 8-, 16- and
// 32-bit operands give the same values before and after simplification,
// computed in the target's arithmetic (char 8 bits, int 16, long 32).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "alert.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "opnode.h"
#include "pointers.h"
#include "simplify.h"
#include "symtypes.h"

namespace simprules_test {

namespace {

std::vector<std::string> g_lines;
void capture(const char *line) { g_lines.emplace_back(line); }

struct RuleRun {
    RuleRun() {
        gen_reset();
        symReset();
        g_lines.clear();
        alert_set_limit(1000000);
        alert_set_output_hook(capture);
        alert_set_position("rules.c", &gen.curSrcLine, nullptr, nullptr);
        alert_set_level(0);
        alert_control(0, ALERT_RESET);
        nextLine();
    }
    ~RuleRun() { alert_set_output_hook(nullptr); }
    // A fresh source line: messages given once per line show again.
    static void nextLine() {
        static unsigned line = 0;
        gen.curSrcFile = "rules.c";
        gen.curSrcLine = ++line;
        g_lines.clear();
    }
    static std::string messages() {
        std::string all;
        for (const std::string &l : g_lines) all += l;
        return all;
    }
};

// ---- tree text ----
//
// Prefix form, tokens separated by spaces:
//   x:i        the variable x of type i (a type starting with V is volatile,
//              one starting with P a pointer to the type that follows)
//   5:uc       a constant of type uc (1.5:d a floating constant)
//   #ul        a type leaf (the second operand of a conversion "->")
//   f():i      a call of f without arguments
//   BF3 x      a 3-bit field over the operand x
//   + a b      an operator by its name; "+:l a b" gives its type, which is
//              otherwise the left operand's (comparisons and logical
//              operators: the bit type b; ";", "?" and "->": the right
//              operand's)

const char *const kTypeNames[] = {"c", "uc", "i", "ui", "l", "ul", "m", "um", "b",
                                  "x", "ux", "nx", "unx", "s", "us", "f", "d", "v"};

TypeNode *parseType(std::string_view s) {
    bool vol = !s.empty() && s[0] == 'V';
    if (vol) s.remove_prefix(1);
    if (!s.empty() && s[0] == 'P') {
        // A two-byte pointer to the type that follows.
        TypeNode *p = typeCopy(typeDerive(parseType(s.substr(1)), TK_POINTER));
        typeUnqual(p)->size = 2;
        return vol ? typeQualify(p, 0x2) : p;
    }
    TypeNode *t = typeNamed(std::string(s).c_str());
    if (t == nullptr) {
        ADD_FAILURE() << "no type " << s;
        t = typeNamed("i");
    }
    return vol ? typeQualify(t, 0x2) : t;
}

std::string typeName(TypeNode *t) {
    std::string q = (typeQualBits(t) & 0x2) ? "V" : "";
    TypeNode *u = typeUnqual(t);
    if (u != nullptr && u->kind == TK_POINTER) return q + "P" + typeName(u->inner);
    for (const char *n : kTypeNames) {
        if (typeNamed(n) == u) return q + n;
    }
    return q + "?";
}

bool isTruth(uint32_t op) { return (ic_op_props(static_cast<int>(op)) & 0x30) == 0x20; }

// The type an operator node has unless the text says otherwise.
TypeNode *defaultType(const ExprNode *n) {
    if (isTruth(n->op)) return typeNamed("b");
    if ((n->op == OP_SEQ || n->op == OP_CALLSEQ || n->op == OP_COND || n->op == OP_CONV) && n->right != nullptr)
        return n->right->type;
    return n->left != nullptr ? n->left->type : typeNamed("v");
}

Symbol *fieldOfWidth(unsigned w, TypeNode *t) {
    std::string name = "bf" + std::to_string(w);
    Symbol *s = symLookup(name.c_str());
    s->bitField = true;
    s->bitWidth = static_cast<uint8_t>(w);
    s->type = t;
    return s;
}

ExprNode *parseNode(std::istringstream &in) {
    std::string tok;
    if (!(in >> tok)) {
        ADD_FAILURE() << "tree text ends early";
        return newTypedConst(0, typeNamed("i"));
    }
    if (tok[0] == '#') return newTypeNode(parseType(std::string_view(tok).substr(1)));
    size_t colon = tok.find(':', 1);
    std::string head = tok.substr(0, colon);
    TypeNode *type = colon == std::string::npos ? nullptr : parseType(std::string_view(tok).substr(colon + 1));
    if (std::isdigit(static_cast<unsigned char>(head[0])) ||
        (head[0] == '-' && head.size() > 1 && std::isdigit(static_cast<unsigned char>(head[1])))) {
        if (head.find('.') != std::string::npos) {
            ExprNode *f = newOpNode0(OP_FCONST);
            f->fvalue = std::stod(head);
            f->type = type != nullptr ? type : typeNamed("d");
            return f;
        }
        ExprNode *k = newConst(static_cast<int32_t>(std::stoll(head, nullptr, 0)));
        k->type = type != nullptr ? type : typeNamed("i");
        return k;
    }
    if (head.size() > 2 && head.compare(head.size() - 2, 2, "()") == 0) {
        Symbol *f = symLookup(head.substr(0, head.size() - 2).c_str());
        f->type = typeDerive(type, TK_FUNCTION);
        f->storage = 4;
        ExprNode *call = newOpNode0(OP_CALL);
        call->left = newIdNode(f);
        call->right = newOpNode0(OP_EMPTY);
        call->right->type = typeNamed("v");
        call->type = type;
        call->callee = f;
        return call;
    }
    if (head.size() > 2 && head.compare(0, 2, "BF") == 0 && std::isdigit(static_cast<unsigned char>(head[2]))) {
        ExprNode *x = parseNode(in);
        ExprNode *bf = newOpNode0(OP_BITFIELD);
        bf->left = x;
        bf->type = type != nullptr ? type : x->type;
        bf->bitfield = fieldOfWidth(static_cast<unsigned>(std::stoul(head.substr(2))), bf->type);
        return bf;
    }
    if (std::isalpha(static_cast<unsigned char>(head[0])) || head[0] == '_') {
        Symbol *s = symLookup(head.c_str());
        if (type != nullptr) s->type = type;
        s->storage = 4;
        ExprNode *id = newIdNode(s);
        id->type = s->type;
        return id;
    }
    int op = head == "<<>=" ? OP_SHL_ASSIGN_INT : head == ">><=" ? OP_SHR_ASSIGN_INT : ic_op_lookup(head);
    if (op < 0) {
        ADD_FAILURE() << "no operator " << head;
        return newTypedConst(0, typeNamed("i"));
    }
    ExprNode *n = newOpNode0(static_cast<uint32_t>(op));
    uint32_t arity = ic_op_arity(op);
    if (arity == OPP_UNARY || arity == OPP_BINARY) n->left = parseNode(in);
    if (arity == OPP_BINARY) n->right = parseNode(in);
    n->type = type != nullptr ? type : defaultType(n);
    uint32_t hl = n->left != nullptr ? n->left->height : 0;
    uint32_t hr = n->right != nullptr ? n->right->height : 0;
    n->height = 1 + (hl > hr ? hl : hr);
    return n;
}

ExprNode *tree(const std::string &text) {
    std::istringstream in(text);
    ExprNode *t = parseNode(in);
    std::string rest;
    if (in >> rest) ADD_FAILURE() << "text after the tree: " << rest << " in " << text;
    return t;
}

void print(const ExprNode *n, std::string &out) {
    if (!out.empty()) out += ' ';
    if (n == nullptr) {
        out += "-";
        return;
    }
    switch (n->op) {
    case OP_ID: out += std::string(n->sym->name) + ":" + typeName(n->type); return;
    case OP_CONST: out += std::to_string(n->value) + ":" + typeName(n->type); return;
    case OP_FCONST: {
        std::ostringstream f;
        f << n->fvalue;
        out += f.str() + (f.str().find('.') == std::string::npos ? ".0:" : ":") + typeName(n->type);
        return;
    }
    case OP_TYPE: out += "#" + typeName(n->type); return;
    case OP_CALL:
        if (n->left != nullptr && n->left->op == OP_ID && n->right != nullptr && n->right->op == OP_EMPTY) {
            out += std::string(n->left->sym->name) + "():" + typeName(n->type);
            return;
        }
        break;
    case OP_BITFIELD:
        out += "BF" + std::to_string(n->bitfield != nullptr ? n->bitfield->bitWidth : 0);
        if (n->left == nullptr || typeName(n->type) != typeName(n->left->type)) out += ":" + typeName(n->type);
        print(n->left, out);
        return;
    default: break;
    }
    out += ic_op_name(static_cast<int>(n->op));
    uint32_t arity = ic_op_arity(static_cast<int>(n->op));
    if (arity != OPP_LEAF && typeName(n->type) != typeName(defaultType(n))) out += ":" + typeName(n->type);
    if (arity == OPP_UNARY || arity == OPP_BINARY) print(n->left, out);
    if (arity == OPP_BINARY) print(n->right, out);
}

std::string text(const ExprNode *n) {
    std::string s;
    print(n, s);
    return s;
}

// One rule case: the tree before and after simplification, and a message
// number the rewrite reports (0: none checked).
struct Row {
    const char *in;
    const char *out;
    unsigned msg = 0;
};

void checkRows(std::initializer_list<Row> rows) {
    for (const Row &r : rows) {
        RuleRun::nextLine();
        gen.warnLevel = 0;
        ExprNode *t = simplify(tree(r.in));
        EXPECT_EQ(text(t), r.out) << "from " << r.in;
        if (r.msg != 0) {
            EXPECT_NE(RuleRun::messages().find(std::to_string(r.msg)), std::string::npos)
                << r.in << ": no message " << r.msg << " in " << RuleRun::messages();
        }
        freeTree(t);
    }
}

}  // namespace

TEST(SimplifierText, ReadsAndWritesTheSameTree) {
    RuleRun run;
    for (const char *s : {"+ x:i 3:i", "-> c:c #i", "== -> x:uc #i 300:i", "=+ BF3 s:uc 1:uc", "; f():i 0:i",
                          "? b:b : x:i y:i", "+:l x:i y:i", "<<>= u:uc 3:uc"}) {
        ExprNode *t = tree(s);
        EXPECT_EQ(text(t), s);
        freeTree(t);
    }
}

TEST(SimplifierRules, GeneralRewritesAndOperandOrder) {
    RuleRun run;
    checkRows({
        {"+ x:i 0:i", "x:i"},
        {"- x:i 0:i", "x:i"},
        // An operand read in another class of the sum's size keeps the
        // sum's class: widened, it is extended by zeros.
        {"-> +:ui -> c:c #i 0:ui #ul", "-> -> -> c:c #i #ui #ul"},
        {"+ 3:i 4:i", "7:i"},
        {"+ ~ x:i 1:i", "-U x:i"},
        // An object at a constant address is an absolute variable there;
        // address 0 is the null pointer.
        {"*U 32:i", "Fake:i"},
        {"=+ *U 48:Vuc 1:uc", "=+ Fake:Vuc 1:uc"},
        {"*U 0:i", "*U 0:i"},
        // Sequences move out of either operand.
        {"+ ; f():i x:i y:i", "; f():i + x:i y:i"},
        {"+ x:i ; f():i y:i", "; f():i + x:i y:i"},
        // Constants go right; constants of a chain gather.
        {"+ 3:i x:i", "+ x:i 3:i"},
        {"+ + x:i 3:i 4:i", "+ x:i 7:i"},
        {"| | x:ui 1:ui 6:ui", "| x:ui 7:ui"},
        // A shift by the width of a type of two bytes or more is reported
        // and leaves its operand; a one-byte shift is folded to 0 later.
        {"<< x:i 16:uc", "x:i", 753},
        {"<< c:uc 9:uc", "0:uc"},
        // Op-assign constants on a bit-field keep to the field.
        {"=+ BF3 s:uc 9:uc", "= BF3 s:uc + BF3 s:uc 1:uc"},
        {"=& BF3 s:uc -1:i", "BF3 s:uc"},
        // Statement operators.
        {"; + x:i y:i = z:i 1:i", "= z:i 1:i"},
        {"; ++ x:i 1:i y:i", "; =+ x:i 1:i y:i"},
        {"(1 ..", ".."},
        {") -> x:ui #i", ") x:ui"},
    });
}

TEST(SimplifierRules, ConstantAddressBecomesAnAbsoluteVariable) {
    RuleRun run;
    ExprNode *t = simplify(tree("*U 0x123:ui"));
    ASSERT_EQ(t->op, OP_ID);
    EXPECT_TRUE(t->sym->flags & 0x80);
    EXPECT_EQ(t->sym->address, 0x123u);
    EXPECT_EQ(t->sym->storage, 5);
    EXPECT_EQ(typeName(t->type), "ui");
    freeTree(t);
}

TEST(SimplifierRules, Narrowing) {
    RuleRun run;
    checkRows({
        // Bytes widened alike are combined as bytes and widened once.
        {"& -> a:uc #i -> b:uc #i", "-> & a:uc b:uc #i"},
        {"^ -> a:c #i -> b:c #i", "-> ^ a:c b:c #i"},
        {"/ -> a:uc #i -> b:uc #i", "-> / a:uc b:uc #i"},
        // ... but not a signed division: -128 / -1 is 128.
        {"/ -> a:c #i -> b:c #i", "/ -> a:c #i -> b:c #i"},
        // Nested shifts by constants, while the sum stays inside the type.
        {"<< << x:i 2:uc 3:uc", "<< x:i 5:uc"},
        {">> >> x:ui 2:uc 3:uc", ">> x:ui 5:uc"},
        {"<< << x:i 10:uc 10:uc", "<< << x:i 10:uc 10:uc"},
        // "&" of a value widened by zeros, or of a constant in range.
        {"& -> a:uc #i y:i", "-> & a:uc -> y:i #uc #i"},
        {"& -> c:c #i 15:i", "-> & c:c 15:c #i"},
        {"& -> c:c #i 255:i", "& -> c:c #i 255:i"},
        // A volatile object cut to a byte is still read as volatile.
        {"& -> a:Vuc #i -> b:uc #i", "-> &:uc a:Vuc b:uc #i"},
        {"& -> *U:Vc p:PVc #i -> b:c #i", "-> &:c *U:Vc p:PVc b:c #i"},
        // A value widened by zeros with a constant in its range.
        {"| -> a:uc #i 3:i", "-> | a:uc 3:uc #i"},
        {"| -> a:uc #i 256:i", "| -> a:uc #i 256:i"},
        {">> -> a:uc #i 3:uc", "-> >> a:uc 3:uc #i"},
        // A divisor widened past the target's type: in the target's type.
        {"=/ x:i -> c:c #l", "=/ x:i -> c:c #i"},
        {"=% x:ui -> u:ui #ul", "=% x:ui u:ui"},
        {"=/ x:ui -> c:c #l", "=/ x:ui -> c:c #l"},
        // (T)(z >> s) & c within the bits the shift leaves in T: the shift
        // on z cut to T.
        {"& -> >> x:ui 4:uc #uc 15:uc", "& >> -> x:ui #uc 4:uc 15:uc"},
        {"& -> >> x:ui 4:uc #uc 16:uc", "& -> >> x:ui 4:uc #uc 16:uc"},
        // A product of bytes widened by zeros to a long fits 16 bits.
        {"* -> a:uc #ul -> b:uc #ul", "-> * -> a:uc #ui -> b:uc #ui #ul"},
    });
}

TEST(SimplifierRules, SumsProductsAndDivisions) {
    RuleRun run;
    checkRows({
        {"+ a:i a:i", "<< a:i 1:c"},
        {"+ b1:b b2:b", "!= b1:b b2:b"},
        {"+U x:i", "x:i"},
        {"+ -U a:i -U b:i", "-U + a:i b:i"},
        {"- -U a:i y:i", "-U + a:i y:i"},
        {"- x:i -U b:i", "+ x:i b:i"},
        {"- 65535:ui x:ui", "~ x:ui"},
        {"- 255:i -> c:uc #i", "-> ~ c:uc #i"},
        {"- 65535:l -> u:ui #l", "-> ~ u:ui #l"},
        {"- 255:i & x:i 127:i", "-> ~ -> & x:i 127:i #uc #i"},
        {"- x:i + a:i f():i", "- - x:i f():i a:i"},
        {"- -> u:ui #i -> c:uc #i", "-> - u:ui -> c:uc #ui #i"},
        {"- -> u:ui #i -> l:l #i", "-> - -> u:ui #l l:l #i"},
        {"- x:i 5:i", "+ x:i -5:i"},
        {"=- x:i 5:i", "=+ x:i -5:i"},
        {"=+ x:i 0:i", "x:i"},
        {"=+ BF1 s:uc 1:uc", "=^ BF1 s:uc 1:uc"},
        // Sums are taken apart into terms: like terms merge, constants
        // gather, products by powers of two become shifts.
        {"- + a:i b:i a:i", "b:i"},
        {"- x:i x:i", "0:i"},
        {"- f():i f():i", "- f():i f():i"},
        {"+ * x:i 3:i x:i", "<< x:i 2:nx"},
        {"+ + x:ui x:ui x:ui", "+ << x:ui 1:uc x:ui"},  // no product call for repeated additions
        {"- + << x:i 2:uc y:i x:i", "+ - << x:i 2:uc x:i y:i"},
        {"- + x:i 5:i + y:i 3:i", "+ - x:i y:i 2:i"},
        {"+ + + &U tab:i 2:i i:i 3:i", "+ i:i + &U tab:i 5:i"},
        {"+:ul x:ul -U x:ul", "0:ul"},
        // Strength reduction: powers of two become shifts and masks,
        // for division and remainder only when unsigned.
        {"* x:i -8:i", "-U << x:i 3:nx"},
        {"* x:i -32768:i", "<< x:i 15:nx"},
        {"* x:ui 8:ui", "<< x:ui 3:uc"},
        {"=* x:i 4:i", "=<< x:i 2:nx"},
        {"/ x:ui 8:ui", ">> x:ui 3:uc"},
        {"/ x:i 8:i", "/ x:i 8:i"},
        {"=/ x:ui 8:ui", "=>> x:ui 3:uc"},
        {"=/ x:i 8:i", "=/ x:i 8:i"},
        {"% x:ui 8:ui", "& x:ui 7:ui"},
        {"% x:i 8:i", "% x:i 8:i"},
        {"=% x:ui 8:ui", "=& x:ui 7:ui"},
        // Identities and zeros.
        {"* x:i 1:i", "x:i"},
        {"=* x:i 1:i", "x:i"},
        {"/ x:i 1:i", "x:i"},
        {"* x:i 0:i", "0:i"},
        {"* f():i 0:i", "; f():i 0:i"},
        {"=* x:i 0:i", "= x:i 0:i"},
        {"/ x:i 0:i", "/ x:i 0:i", 755},
        {"% x:i 0:i", "% x:i 0:i", 755},
        // The negation moves into the divisor only when its operand cannot
        // be the most negative value: x << 3 may be where x * -8 is not,
        // and (int)-(unsigned)x of the most negative x is itself.
        {"/ -U -> c:c #i 3:i", "/ -> c:c #i -3:i"},
        {"/ -U a:i 3:i", "/ -U a:i 3:i"},
        {"/ * x:i -8:i 32767:i", "/ -U << x:i 3:c 32767:i"},
        {"/ -> -U -> x:i #ui #i 32:i", "/ -> -U -> x:i #ui #i 32:i"},
        // A divisor outside the dividend's range gives 0; every value of
        // a four-byte type is in its range.
        {"/ x:i 100000:l", "0:i"},
        {"=/ x:i 100000:l", "= x:i 0:l"},
        {"/ x:ul -1:ul", "/ x:ul -1:ul"},
    });
}

TEST(SimplifierRules, ComparisonsAgainstTypeLimits) {
    RuleRun run;
    checkRows({
        // The prologue: floating zero tests, values widened alike, and
        // constants against a widened value.
        {"== -> f:f #d 0:d", "== f:f 0:f"},
        {"== -> a:c #i -> b:c #i", "== -> a:c #c -> b:c #c"},
        {"< -> a:uc #l -> b:uc #l", "< -> a:uc #uc -> b:uc #uc"},
        // Bytes widened by their signs keep their unsigned order as
        // unsigned bytes.
        {"< -> a:c #ul -> b:c #ul", "< -> a:c #uc -> b:c #uc"},
        {"== & -> a:uc #i y:i -> b:uc #i", "== -> & a:uc -> y:i #uc #uc -> b:uc #uc"},
        {"< >> x:i 8:uc >> y:i 8:uc", "< -> >> x:i 8:uc #c -> >> y:i 8:uc #c"},
        {"< | -> a:c #i -> b:c #i & -> c:uc #i y:i", "< -> | a:c b:c #i -> & c:uc -> y:i #uc #i"},
        // A link-time constant is folded before the widened value is
        // compared with it.
        {"< -> n:uc #i -> 10:l #i", "< n:uc 10:uc"},
        {"== -> n:uc #i 300:i", "0:b", 766},
        {"!= 300:i -> n:uc #i", "1:b"},
        {"< -> n:uc #i 10:i", "< n:uc 10:uc"},
        {"== -> -> z:c #i #ui 5:ui", "== -> z:c #uc 5:uc"},
        {"> u:ui 0:ui", "!= u:ui 0:ui"},
        // x++ == 5 compares the new value with 6; a 2-byte change is made
        // first and the object read again.
        {"== ++ x:i 1:i 5:i", "; =+ x:i 1:i == x:i 6:i"},
        {"!= =- u:ui 1:ui 0:ui", "; =- u:ui 1:ui != u:ui 0:ui"},
        {"!= =- n:uc 1:uc 0:uc", "!= =- n:uc 1:uc 0:uc"},
        // Equality.
        {"== &U v:i 0:i", "0:b"},
        {"== ~ x:ui 5:ui", "== x:ui 65530:ui"},
        // A complement reading its operand in another class of its size.
        {"== ~:ui -> c:c #i 0:ui", "== c:c -1:c"},
        {"== b:b 1:b", "b:b"},
        {"!= b:b 1:b", "! b:b"},
        {"== -> b:b #i 2:i", "0:b"},
        {"== BF1 s:uc 1:uc", "!= BF1 s:uc 0:uc"},
        {"== BF1 s:uc 3:uc", "0:b", 754},
        {"== & x:i 16:i 16:i", "!= & x:i 16:i 0:i"},
        {"== & x:i 17:i 17:i", "== & x:i 17:i 17:i"},
        // Ordering against the extremes of the type, in the order of the
        // table of rules.
        {"< x:uc 0:uc", "0:b"},
        {"< 0:uc x:uc", "!= x:uc 0:uc"},
        {"< x:uc 255:uc", "!= x:uc 255:uc"},
        {"< x:uc 1:uc", "== x:uc 0:uc"},
        {"< 255:uc x:uc", "0:b", 765},
        {"< 254:uc x:uc", "== x:uc 255:uc"},
        {"< 5:uc x:uc", ">= x:uc 6:uc"},
        {"< x:c -128:c", "0:b", 766},
        {"< x:c 127:c", "!= x:c 127:c"},
        {"< 127:c x:c", "0:b", 765},
        {"< 126:c x:c", "== x:c 127:c"},
        {"< 5:c x:c", ">= x:c 6:c"},
        {">= x:uc 0:uc", "1:b"},
        {">= 0:uc x:uc", "== x:uc 0:uc"},
        {">= x:uc 255:uc", "== x:uc 255:uc"},
        {">= x:uc 1:uc", "!= x:uc 0:uc"},
        {">= 255:uc x:uc", "1:b", 765},
        {">= 254:uc x:uc", "!= x:uc 255:uc"},
        {">= 5:uc x:uc", "< x:uc 6:uc"},
        {">= x:c -128:c", "1:b", 766},
        {">= x:c 127:c", "== x:c 127:c"},
        {">= 127:c x:c", "1:b", 765},
        {">= 126:c x:c", "!= x:c 127:c"},
        {">= 5:c x:c", "< x:c 6:c"},
        {"<= 5:i x:i", ">= x:i 5:i"},
        {"> 5:i x:i", "< x:i 5:i"},
        {"<= x:uc 0:uc", "== x:uc 0:uc"},
        {"> x:uc 0:uc", "!= x:uc 0:uc"},
        {"<= x:i y:i", ">= y:i x:i"},
        {"> x:i y:i", "< y:i x:i"},
        {"<= x:uc 255:uc", "1:b", 765},
        {"> x:uc 255:uc", "0:b", 765},
        {"<= x:c 127:c", "1:b", 766},
        {"> x:c 127:c", "0:b", 766},
        {"<= x:c -128:c", "== x:c -128:c"},
        {"> x:c -128:c", "!= x:c -128:c"},
        {"<= x:i 7:i", "< x:i 8:i"},
        {"> x:i 7:i", ">= x:i 8:i"},
    });
}

TEST(SimplifierRules, FloatingConstantsAgainstNarrowerValues) {
    RuleRun run;
    symReset(MF_IEEE_DBL);  // 24-bit float, 32-bit double
    checkRows({
        // Compared in the narrow format when the constant has the same
        // bits there; else never equal.
        {"== -> f:f #d 1.5:d", "== f:f 1.5:f"},
        {"< -> f:f #d 1.5:d", "< f:f 1.5:f"},
        {"== -> f:f #d 0.1:d", "0:b"},
        {"!= -> f:f #d 0.1:d", "1:b"},
        {"< -> f:f #d 0.1:d", "< -> f:f #d 0.1:d"},
    });
}

TEST(SimplifierRules, LogicalOperatorsAndConditionals) {
    RuleRun run;
    checkRows({
        {"&& 1:i f():b", "f():b", 750},
        {"&& 0:i f():b", "0:b"},
        {"&& f():b 0:i", "; f():b 0:b"},
        {"&& f():b 1:i", "f():b"},
        {"|| 1:i f():b", "1:b"},
        {"|| 0:i f():b", "f():b"},
        {"|| f():b 1:i", "; f():b 1:b"},
        {"|| f():b 0:i", "f():b"},
        // A logical operator retyped by a conversion keeps its type when an
        // operand stands for it.
        {"||:ui != a:i b:i 0:i", "-> != a:i b:i #ui"},
        {"! < x:i y:i", ">= x:i y:i"},
        {"~ b:b", "! b:b"},
        {"? 1:i : x:i y:i", "x:i"},
        {"? c:b : 1:i 0:i", "-> c:b #i"},
        {"? c:b : 0:i 1:i", "-> ! c:b #i"},
        {"?:ui c:b : *U:ui p:Pui *U:ui q:Pui", "*U:ui ? c:b : p:Pui q:Pui"},
        {"?:ui c:b : *U:ui p:Pui -> *U:ul q:Pul #ui", "? c:b : *U:ui p:Pui -> *U:ul q:Pul #ui"},
        // A comparison of two floating constants is decided at once, inside
        // an expression too.
        {"== 6.5:f 0.25:f", "0:b"},
        {"? >= 6.5:f 0.25:f : 2:i 3:i", "2:i"},
        {"+ x:i ? == 0.25:f 6.5:f : 2:i 3:i", "+ x:i 3:i"},
    });
}

TEST(SimplifierRules, MasksAndShifts) {
    RuleRun run;
    checkRows({
        {"& b:b 1:b", "b:b"},
        {"& b:b x:b", "&& b:b x:b"},
        {"& -> b1:b #i -> b2:b #i", "-> && b1:b b2:b #i"},
        {"& x:uc 255:uc", "x:uc"},
        {"& x:uc 511:i", "x:uc"},
        {"& f():i 0:i", "; f():i 0:i"},
        {"& x:i 0:i", "0:i"},
        {"& -> b:b #i 2:i", "0:i"},
        {"=& x:i 0:i", "= x:i 0:i"},
        {"=& x:uc 255:uc", "x:uc"},
        {"| b:b x:b", "|| b:b x:b"},
        {"| -> b1:b #i -> b2:b #i", "-> || b1:b b2:b #i"},
        {"| x:uc 0:uc", "x:uc"},
        {"| x:uc 255:uc", "255:uc"},
        {"| f():uc 255:uc", "; f():uc 255:uc"},
        {"=| x:uc 255:uc", "= x:uc 255:uc"},
        {"=| x:uc 0:uc", "x:uc"},
        {"^ b1:b b2:b", "!= b1:b b2:b"},
        {"^ x:ui 65535:ui", "~ x:ui"},
        {"^ x:ui 0:ui", "x:ui"},
        {"=^ x:ui 0:ui", "x:ui"},
        {"<< x:uc 8:uc", "0:uc"},
        {"<< -> sc:c #i 8:uc", "<< -> -> sc:c #uc #i 8:uc"},
        {"<< + x:i 3:i 2:uc", "+ << x:i 2:uc 12:i"},
        {"<< x:i 0:uc", "x:i"},
        {">> & x:ui 240:ui 4:uc", "& >> x:ui 4:uc 15:ui"},
        {">> & x:i 240:i 4:uc", "& >> x:i 4:uc 15:i"},
        {">> & x:i -16:i 4:uc", ">> & x:i -16:i 4:uc"},
        {">> << x:ui 4:uc 4:uc", "& x:ui 4095:ui"},
        {">> << x:ui 2:uc 5:uc", "& >> x:ui 3:uc 2047:ui"},
        {">> << x:ui 5:uc 2:uc", "& << x:ui 3:uc 16383:ui"},
        {">> x:i 0:uc", "x:i"},
        {">> x:uc 8:uc", "0:uc"},
        {"=<< x:uc 8:uc", "= x:uc 0:uc"},
        {"=>> x:uc 8:uc", "= x:uc 0:uc"},
        {"=>> x:c 8:uc", "=>> x:c 7:uc"},  // copies of the sign: as by 7
        {"=<< x:i 0:uc", "x:i"},
        // The low bits of a wide left shift are not those of a narrow
        // shift by the narrow width or more.
        {"-> << x:ul 20:uc #ui", "-> << x:ul 20:uc #ui"},
    });
}

TEST(SimplifierRules, Assignments) {
    RuleRun run;
    checkRows({
        {"= x:i x:i", "x:i"},
        {"= x:Vi x:Vi", "= x:Vi x:Vi"},
        {"= x:ui -> y:i #ui", "= x:i y:i"},
        {"= x:i -> -> y:i #ui #i", "= x:i y:i"},
        {"= x:i + x:i y:i", "=+ x:i y:i"},
        {"= x:i + y:i x:i", "=+ x:i y:i"},
        {"= *U + &U s:i 2:i + *U + &U s:i 2:i 1:i", "=+ *U + &U s:i 2:i 1:i"},
        // x = y - x: "-" does not commute and x overlaps the source.
        {"= x:i - y:i x:i", "= x:i - y:i x:i"},
        {"= x:i + y:i z:i", "; = x:i y:i =+ x:i z:i"},
        // A right shift or a division computed in another class than the
        // target's is no op-assign of the target.
        {"= x:i >> y:ui 5:uc", "= x:i >> y:ui 5:uc"},
        {"= x:ui >>:i x:ui 5:uc", "= x:ui >>:i x:ui 5:uc"},
        {"= x:ui / y:i z:i", "= x:ui / y:i z:i"},
        {"= x:ui - y:i z:i", "; = x:ui y:i =- x:ui z:i"},
        {"= BF3 s:uc 9:uc", "= BF3 s:uc 1:uc", 762},
        {"= x:ui ~ x:ui", "=^ x:ui 65535:ui"},
        {"= u:uc | << u:uc 3:uc >> u:uc 5:uc", "<<>= u:uc 3:uc"},
        {"= u:uc + >> u:uc 6:uc << u:uc 2:uc", "<<>= u:uc 2:uc"},
        {"= u:uc | << u:uc 3:uc >> u:uc 4:uc", "= u:uc | << u:uc 3:uc >> u:uc 4:uc"},
    });
}

// A constant that the optimiser put in place of a variable is cut to the
// field like one of the source, but only a constant of the source is
// reported: the program never wrote the value that does not fit.
TEST(SimplifierRules, FieldConstantOfTheOptimiserIsNotReported) {
    RuleRun run;
    RuleRun::nextLine();
    gen.warnLevel = 0;
    ExprNode *t = tree("= BF3 s:uc 45:uc");
    t->right->flags |= 0x40;  // made by the optimiser
    t = simplify(t);
    EXPECT_EQ(text(t), "= BF3 s:uc 5:uc");
    EXPECT_EQ(RuleRun::messages().find("762"), std::string::npos) << RuleRun::messages();
    freeTree(t);
}

// p + offset, p a pointer of `psize` bytes to unsigned chars whose targets
// (once the pointer graph is complete) are arrays of the given lengths (0:
// an array declared without its length); the offset as tree text.
struct PointerOffsetCase {
    uint32_t psize;
    std::vector<uint32_t> targets;
    const char *offset;
    const char *out;  // the offset after simplification
};

TEST(SimplifierRules, PointerOffsetsTakeTheWidthTheTargetsNeed) {
    RuleRun run;
    pointers_reset();
    const PointerOffsetCase cases[] = {
        // Targets of at most 127 bytes: a signed offset fits a byte and is
        // widened by its sign; up to 255 an unsigned one does.
        {2, {100}, "i:i", "-> -> i:i #c #i"},
        {2, {100, 20}, "- 0:i i:i", "-> -> - 0:i i:i #c #i"},
        {2, {200}, "i:i", "i:i"},
        {2, {200}, "-> n:uc #i", "-> n:uc #i"},
        {2, {200}, "u:ui", "-> -> u:ui #uc #ui"},
        {2, {300}, "l:l", "-> l:l #ui"},
        {2, {20, 0}, "i:i", "i:i"},
        // A pointer of one byte: the offset takes its width.
        {1, {20}, "i:i", "-> i:i #uc"},
        // Constants keep their sign in the pointer's width.
        {2, {20}, "300:l", "300:i"},
    };
    for (bool completed : {true, false}) {
        gen.pointGraphCompleted = completed;
        for (const PointerOffsetCase &c : cases) {
            RuleRun::nextLine();
            TypeNode *pt = typeCopy(typeDerive(typeNamed("uc"), TK_POINTER));
            typeUnqual(pt)->size = c.psize;
            Symbol *p = symLookup(("p" + std::to_string(c.psize)).c_str());
            p->type = pt;
            p->storage = 4;
            PointerInfo *info = newPointerInfo();
            for (uint32_t len : c.targets) {
                Symbol *arr = symNew("arr");
                TypeNode *at = typeDerive(typeNamed("uc"), TK_ARRAY);
                setArrayCount(at, len);
                arr->type = at;
                info->targets.insert(symPointerInfo(arr));
            }
            ExprNode *id = newIdNode(p);
            id->type = pt;
            id->targets = info;
            ExprNode *sum = newOpNode0(OP_ADD);
            sum->left = id;
            sum->right = tree(c.offset);
            sum->type = pt;
            ExprNode *t = simplify(sum);
            ASSERT_EQ(t->op, OP_ADD) << c.offset;
            // Before the graph is complete only the pointer's size counts.
            std::string want = c.out;
            if (!completed && c.psize == 2) want = std::string(c.offset) == "l:l" ? "-> l:l #i" : c.offset;
            if (!completed && std::string(c.offset) == "300:l") want = "300:i";
            if (!completed && c.psize == 1) want = "-> i:i #c";
            EXPECT_EQ(text(t->right), want) << "offset " << c.offset << " of a " << c.psize << "-byte pointer"
                                            << (completed ? "" : " before the graph is complete");
            freeTree(t);
        }
    }
    gen.pointGraphCompleted = false;
    pointers_reset();
}

TEST(SimplifierRules, OperandOverlapIsCached) {
    RuleRun run;
    ExprNode *t = tree("+ x:i y:i");
    EXPECT_FALSE(operandsOverlap(t));
    EXPECT_TRUE(t->flags & 0x400);
    freeTree(t);
    t = tree("+ x:i * x:i 3:i");
    EXPECT_TRUE(operandsOverlap(t));
    EXPECT_TRUE(t->flags & 0x200);
    freeTree(t);
    // Before the pointer graph is complete an indirection may reach any
    // object; the second answer comes from the node.
    gen.pointGraphCompleted = false;
    t = tree("+ *U p:i a:i");
    EXPECT_TRUE(operandsOverlap(t));
    ExprNode *deref = t->left;
    t->left = tree("q:i");  // the walk would now answer otherwise
    EXPECT_TRUE(operandsOverlap(t));
    freeTree(t);
    freeTree(deref);
}

// ---- the property check ----

namespace {

// Values of the target: a value of type t as the machine holds it (bit
// type: the low bit; 1 to 4 bytes: cut, then sign-extended when signed).
int64_t fitTo(int64_t v, TypeNode *t) {
    uint8_t cls = typeArith(t);
    uint32_t size = typeSize(t);
    if (cls == AC_BIT) return v & 1;
    if (size == 0 || size > 4) return v;
    unsigned bits = 8 * size;
    uint64_t mask = (uint64_t{1} << bits) - 1;
    uint64_t u = static_cast<uint64_t>(v) & mask;
    if (cls == AC_SIGNED && (u >> (bits - 1)) != 0) return static_cast<int64_t>(u) - static_cast<int64_t>(mask) - 1;
    return static_cast<int64_t>(u);
}

unsigned bitsOf(TypeNode *t) { return typeArith(t) == AC_BIT ? 1 : 8 * typeSize(t); }

// Evaluates a tree on the values of its variables. `strict` is the C
// source's view: what the language leaves undefined (division by zero, the
// most negative value divided by -1 or negated, signed sums, differences
// and products that overflow, shift counts outside the promoted operand's
// width) marks the input as one to leave out. A simplified tree
// is evaluated as the target computes: shifts by the width or more give
// the sign or 0.
struct Eval {
    std::map<const Symbol *, int64_t> vars;
    bool strict = true;
    bool undefined = false;
    std::string unknown;  // an operator the evaluator does not know

    int64_t read(const ExprNode *id) { return fitTo(vars[id->sym], id->type); }

    void store(const ExprNode *target, int64_t v) {
        if (target->op != OP_ID) {
            unknown = "store into " + std::string(ic_op_name(static_cast<int>(target->op)));
            return;
        }
        TypeNode *st = target->sym->type;
        uint32_t size = typeSize(target->type);
        if (size != 0 && size < typeSize(st)) {
            // A narrower store writes the low bytes in place.
            uint64_t mask = (uint64_t{1} << (8 * size)) - 1;
            uint64_t old = static_cast<uint64_t>(vars[target->sym]);
            v = static_cast<int64_t>((old & ~mask) | (static_cast<uint64_t>(v) & mask));
        }
        vars[target->sym] = fitTo(v, st);
    }

    int64_t shift(uint32_t op, int64_t a, int64_t count, TypeNode *t) {
        unsigned bits = bitsOf(t);
        if (count < 0 || count >= bits) {
            if (strict) {
                undefined = true;
                return 0;
            }
            if (op == OP_SHL || count < 0) return 0;
            return typeArith(t) == AC_SIGNED && a < 0 ? -1 : 0;
        }
        if (op == OP_SHL) return fitTo(static_cast<int64_t>(static_cast<uint64_t>(a) << count), t);
        return fitTo(a >> count, t);  // a is fitted: arithmetic for signed, logical for unsigned
    }

    // The operator of an op-assign form, or of an arithmetic node, on a and b
    // in type t.
    int64_t arith(uint32_t op, int64_t a, int64_t b, TypeNode *t) {
        uint64_t ua = static_cast<uint64_t>(a);
        uint64_t ub = static_cast<uint64_t>(b);
        if (strict && typeArith(t) == AC_SIGNED && (op == OP_ADD || op == OP_SUB || op == OP_MUL)) {
            // Signed overflow.
            int64_t exact = op == OP_ADD ? a + b : op == OP_SUB ? a - b : a * b;
            if (exact != fitTo(exact, t)) undefined = true;
        }
        switch (op) {
        case OP_ADD: return fitTo(static_cast<int64_t>(ua + ub), t);
        case OP_SUB: return fitTo(static_cast<int64_t>(ua - ub), t);
        case OP_MUL: return fitTo(static_cast<int64_t>(ua * ub), t);
        case OP_AND: return fitTo(a & b, t);
        case OP_OR: return fitTo(a | b, t);
        case OP_XOR: return fitTo(a ^ b, t);
        case OP_DIV:
        case OP_MOD:
            if (b == 0 || (typeArith(t) == AC_SIGNED && b == -1 && a == -(int64_t{1} << (bitsOf(t) - 1)))) {
                undefined = true;
                return 0;
            }
            return fitTo(op == OP_DIV ? a / b : a % b, t);
        default: unknown = ic_op_name(static_cast<int>(op)); return 0;
        }
    }

    int64_t value(const ExprNode *n) {
        if (!unknown.empty() || undefined) return 0;
        TypeNode *t = n->type;
        switch (n->op) {
        case OP_CONST: return fitTo(n->value, t);
        case OP_ID: return read(n);
        case OP_CONV: return fitTo(value(n->left), t);
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_MOD:
        case OP_AND:
        case OP_OR:
        case OP_XOR: {
            int64_t a = fitTo(value(n->left), t);
            int64_t b = fitTo(value(n->right), t);
            return arith(n->op, a, b, t);
        }
        case OP_SHL:
        case OP_SHR: {
            int64_t a = fitTo(value(n->left), t);
            return shift(n->op, a, value(n->right), t);
        }
        case OP_NEG: {
            // Negating the most negative value overflows.
            int64_t a = fitTo(value(n->left), t);
            if (strict && typeArith(t) == AC_SIGNED && a == -(int64_t{1} << (bitsOf(t) - 1))) undefined = true;
            return fitTo(-a, t);
        }
        case OP_COMPL: return fitTo(~fitTo(value(n->left), t), t);
        case OP_PLUS: return fitTo(value(n->left), t);
        case OP_NOT: return value(n->left) == 0;
        case OP_LAND: return value(n->left) != 0 && value(n->right) != 0;
        case OP_LOR: return value(n->left) != 0 || value(n->right) != 0;
        case OP_EQ:
        case OP_NE:
        case OP_LT:
        case OP_LE:
        case OP_GT:
        case OP_GE: {
            // Compared in the left operand's type.
            TypeNode *ct = n->left->type;
            int64_t a = fitTo(value(n->left), ct);
            int64_t b = fitTo(value(n->right), ct);
            switch (n->op) {
            case OP_EQ: return a == b;
            case OP_NE: return a != b;
            case OP_LT: return a < b;
            case OP_LE: return a <= b;
            case OP_GT: return a > b;
            default: return a >= b;
            }
        }
        case OP_COND: {
            const ExprNode *alt = n->right;
            if (alt == nullptr || alt->op != OP_COLON) break;
            return fitTo(value(value(n->left) != 0 ? alt->left : alt->right), t);
        }
        case OP_SEQ:
        case OP_CALLSEQ:
        case OP_COMMA:
            value(n->left);
            return value(n->right);
        case OP_ASSIGN: {
            int64_t v = fitTo(value(n->right), n->left->type);
            store(n->left, v);
            return fitTo(v, t);
        }
        case OP_ASG_ADD:
        case OP_ASG_SUB:
        case OP_ASG_MUL:
        case OP_ASG_DIV:
        case OP_ASG_MOD:
        case OP_ASG_AND:
        case OP_ASG_OR:
        case OP_ASG_XOR:
        case OP_ASG_SHL:
        case OP_ASG_SHR: {
            TypeNode *lt = n->left->type;
            int64_t b = value(n->right);
            int64_t a = fitTo(value(n->left), lt);
            uint32_t op = static_cast<uint32_t>(ic_op_plain(static_cast<int>(n->op)));
            int64_t v = op == OP_SHL || op == OP_SHR ? shift(op, a, b, lt) : arith(op, a, fitTo(b, lt), lt);
            store(n->left, v);
            return fitTo(v, t);
        }
        case OP_SHL_ASSIGN_INT:
        case OP_SHR_ASSIGN_INT: {
            TypeNode *lt = n->left->type;
            unsigned bits = bitsOf(lt);
            int64_t k = value(n->right);
            uint64_t a = static_cast<uint64_t>(fitTo(value(n->left), lt)) & ((uint64_t{1} << bits) - 1);
            if (k <= 0 || k >= bits) {
                unknown = "rotate count";
                return 0;
            }
            uint64_t r = n->op == OP_SHL_ASSIGN_INT ? (a << k) | (a >> (bits - k)) : (a >> k) | (a << (bits - k));
            int64_t v = fitTo(static_cast<int64_t>(r), lt);
            store(n->left, v);
            return v;
        }
        case OP_POSTINC:
        case OP_POSTDEC: {
            int64_t old = value(n->left);
            int64_t s = value(n->right);
            store(n->left, arith(n->op == OP_POSTINC ? OP_ADD : OP_SUB, old, s, n->left->type));
            return old;
        }
        default: break;
        }
        unknown = ic_op_name(static_cast<int>(n->op));
        return 0;
    }
};

const char *const kIntTypes[] = {"c", "uc", "i", "ui", "l", "ul"};
const char *const kPromoted[] = {"i", "ui", "l", "ul"};

// Random trees as the parser gives them: arithmetic in int or wider with
// the conversions written out, comparisons of two values of one type,
// logical operators over conditions.
struct TreeMaker {
    std::mt19937 rng;
    explicit TreeMaker(uint32_t seed) : rng(seed) {}

    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    TypeNode *anyInt() { return typeNamed(kIntTypes[pick(6)]); }
    TypeNode *promoted() { return typeNamed(kPromoted[pick(4)]); }

    static ExprNode *convert(ExprNode *n, TypeNode *t) {
        if (typeName(n->type) == typeName(t)) return n;
        ExprNode *c = newOpNode0(OP_CONV);
        c->left = n;
        c->right = newTypeNode(t);
        c->type = t;
        c->height = n->height + 1;
        return c;
    }
    static ExprNode *node(uint32_t op, TypeNode *t, ExprNode *l, ExprNode *r = nullptr) {
        ExprNode *n = newOpNode0(op);
        n->left = l;
        n->right = r;
        n->type = t;
        uint32_t hl = l != nullptr ? l->height : 0;
        uint32_t hr = r != nullptr ? r->height : 0;
        n->height = 1 + (hl > hr ? hl : hr);
        return n;
    }

    static ExprNode *variable(const std::string &type, int which) {
        std::string name = "v" + type + std::to_string(which);
        Symbol *s = symLookup(name.c_str());
        s->type = typeNamed(type.c_str());
        s->storage = 4;
        return newIdNode(s);
    }

    // Values near the limits of a type, and some others.
    int64_t edgeValue(TypeNode *t) {
        unsigned bits = bitsOf(t);
        bool sgn = typeArith(t) == AC_SIGNED;
        int64_t max = sgn ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
        int64_t min = sgn ? -max - 1 : 0;
        switch (pick(12)) {
        case 0: return 0;
        case 1: return 1;
        case 2: return -1;
        case 3: return max;
        case 4: return max - 1;
        case 5: return min;
        case 6: return min + 1;
        case 7: return int64_t{1} << pick(static_cast<int>(bits));
        case 8: return (int64_t{1} << pick(static_cast<int>(bits))) - 1;
        case 9: return pick(20) - 10;
        default: return static_cast<int64_t>(rng());
        }
    }

    ExprNode *leaf(TypeNode *t) {
        TypeNode *from = chance(60) ? t : anyInt();
        if (chance(55)) {
            return convert(variable(typeName(from), 1 + pick(2)), t);
        }
        ExprNode *k = newConst(static_cast<int32_t>(fitTo(edgeValue(from), from)));
        k->type = from;
        return convert(k, t);
    }

    ExprNode *cond(int depth) {
        int what = depth <= 0 ? 0 : pick(10);
        if (what == 0 && chance(30)) return variable("b", 1 + pick(2));
        if (what <= 5) {
            static const uint32_t cmps[] = {OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE};
            TypeNode *t = chance(70) ? promoted() : anyInt();
            return node(cmps[pick(6)], typeNamed("b"), expr(t, depth - 1), expr(t, depth - 1));
        }
        if (what <= 8) return node(what == 7 ? OP_LAND : OP_LOR, typeNamed("b"), cond(depth - 1), cond(depth - 1));
        return node(OP_NOT, typeNamed("b"), cond(depth - 1));
    }

    ExprNode *shiftCount(int depth) {
        if (chance(75)) {
            ExprNode *k = newConst(pick(34));
            k->type = typeNamed(chance(50) ? "i" : "uc");
            return k;
        }
        return expr(typeNamed(chance(50) ? "i" : "uc"), depth - 1);
    }

    // An expression of type t (one of the six integer types).
    ExprNode *expr(TypeNode *t, int depth) {
        if (depth <= 0 || chance(20)) return leaf(t);
        if (typeSize(t) == 1) {
            // Character values come from a conversion (a cast) or a leaf.
            return chance(70) ? convert(expr(promoted(), depth - 1), t) : leaf(t);
        }
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            static const uint32_t ops[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_AND, OP_OR, OP_XOR};
            return node(ops[pick(8)], t, expr(t, depth - 1), expr(t, depth - 1));
        }
        case 4: return node(chance(50) ? OP_SHL : OP_SHR, t, expr(t, depth - 1), shiftCount(depth));
        case 5: return node(chance(50) ? OP_COMPL : OP_NEG, t, expr(t, depth - 1));
        case 6:
        case 7: return convert(expr(anyInt(), depth - 1), t);
        case 8:
        case 9: return convert(cond(depth - 1), t);
        case 10: {
            ExprNode *alt = node(OP_COLON, t, expr(t, depth - 1), expr(t, depth - 1));
            return node(OP_COND, t, cond(depth - 1), alt);
        }
        default: {
            // A constant operand near the limits, the commonest place of
            // the rules on constants.
            static const uint32_t ops[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_AND, OP_OR, OP_XOR};
            ExprNode *k = newConst(static_cast<int32_t>(fitTo(edgeValue(t), t)));
            k->type = t;
            ExprNode *x = expr(t, depth - 1);
            return chance(70) ? node(ops[pick(8)], t, x, k) : node(ops[pick(8)], t, k, x);
        }
        }
    }

    // A statement storing into a variable, in the forms the assignment
    // rules look for: v = e, v = v op e, v = e op v, v = ~v, rotates.
    ExprNode *assignment(int depth) {
        TypeNode *vt = anyInt();
        std::string vn = typeName(vt);
        int which = 1 + pick(2);
        TypeNode *pt = typeSize(vt) == 1 ? typeNamed("i") : vt;
        ExprNode *src;
        switch (pick(5)) {
        case 0: src = expr(vt, depth); break;
        case 1:
        case 2: {
            static const uint32_t ops[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_AND,
                                           OP_OR,  OP_XOR, OP_SHL, OP_SHR};
            uint32_t op = ops[pick(10)];
            ExprNode *v = convert(variable(vn, which), pt);
            ExprNode *e = op == OP_SHL || op == OP_SHR ? shiftCount(depth) : expr(pt, depth - 1);
            bool swap = op != OP_SHL && op != OP_SHR && chance(40);
            src = convert(swap ? node(op, pt, e, v) : node(op, pt, v, e), vt);
            break;
        }
        case 3: src = convert(node(OP_COMPL, pt, convert(variable(vn, which), pt)), vt); break;
        default: {
            unsigned bits = bitsOf(vt);
            int k = 1 + pick(static_cast<int>(bits) - 1);
            int k2 = chance(80) ? static_cast<int>(bits) - k : pick(static_cast<int>(bits));
            auto count = [](int c) {
                ExprNode *n = newConst(c);
                n->type = typeNamed("i");
                return n;
            };
            ExprNode *a = node(OP_SHL, pt, convert(variable(vn, which), pt), count(k));
            ExprNode *b = node(OP_SHR, pt, convert(variable(vn, which), pt), count(k2));
            static const uint32_t ops[] = {OP_OR, OP_ADD, OP_XOR};
            uint32_t op = ops[pick(3)];
            src = convert(chance(50) ? node(op, pt, a, b) : node(op, pt, b, a), vt);
            break;
        }
        }
        return node(OP_ASSIGN, vt, variable(vn, which), src);
    }

    void collectVars(const ExprNode *n, std::vector<const Symbol *> &out) {
        if (n == nullptr) return;
        if (n->op == OP_ID) {
            for (const Symbol *s : out) {
                if (s == n->sym) return;
            }
            out.push_back(n->sym);
            return;
        }
        uint32_t arity = ic_op_arity(static_cast<int>(n->op));
        if (arity == OPP_UNARY || arity == OPP_BINARY) collectVars(n->left, out);
        if (arity == OPP_BINARY) collectVars(n->right, out);
    }
};

std::string inputText(const std::map<const Symbol *, int64_t> &vars) {
    std::string s;
    for (const auto &[sym, v] : vars) s += std::string(sym->name) + "=" + std::to_string(v) + " ";
    return s;
}

}  // namespace

TEST(SimplifierProperty, RandomTreesKeepTheirValues) {
    RuleRun run;
    TreeMaker maker(getenv("SEED") ? std::stoul(getenv("SEED")) : 0x51a17e);
    const int kTrees = getenv("TREES") ? std::stoi(getenv("TREES")) : 4000;
    constexpr int kInputs = 24;
    int failures = 0;
    long compared = 0;
    for (int i = 0; i < kTrees && failures < 25; ++i) {
        RuleRun::nextLine();
        bool statement = maker.chance(25);
        int depth = 1 + maker.pick(4);
        ExprNode *before;
        if (statement) {
            before = maker.assignment(depth);
        } else {
            TypeNode *t = maker.chance(15) ? typeNamed("b") : maker.anyInt();
            before = typeArith(t) == AC_BIT ? maker.cond(depth) : maker.expr(t, depth);
        }
        std::string beforeText = text(before);
        std::vector<const Symbol *> syms;
        maker.collectVars(before, syms);
        ExprNode *after = simplifyTree(copyTree(before));
        std::string afterText = text(after);
        for (int j = 0; j < kInputs; ++j) {
            Eval b;
            for (const Symbol *s : syms) b.vars[s] = fitTo(maker.edgeValue(s->type), s->type);
            Eval a;
            a.vars = b.vars;
            const std::map<const Symbol *, int64_t> inputs = b.vars;
            a.strict = false;
            int64_t vb = b.value(before);
            ASSERT_TRUE(b.unknown.empty()) << b.unknown << " in " << beforeText;
            // Inputs for which C leaves the result undefined are left out.
            if (b.undefined) continue;
            int64_t va = a.value(after);
            ++compared;
            bool same = a.unknown.empty() && !a.undefined &&
                        (statement ? a.vars == b.vars : fitTo(va, before->type) == vb);
            if (!same) {
                ADD_FAILURE() << "before: " << beforeText << "\nafter:  " << afterText
                              << "\ninputs: " << inputText(inputs) << "\nvalue "
                              << vb << " became " << va << (a.unknown.empty() ? "" : " (cannot evaluate ")
                              << a.unknown << (a.undefined ? " (undefined)" : "") << "\nafter state "
                              << inputText(a.vars) << "\nbefore state " << inputText(b.vars);
                ++failures;
                break;
            }
        }
        freeTree(before);
        freeTree(after);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(compared, kTrees * kInputs / 2) << "too many inputs left out";
}

}  // namespace simprules_test
