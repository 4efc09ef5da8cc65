// tov's expressions: the operator table, the parser, node building with its
// conversions and type checks, and constant evaluation.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>
#include <string>

#include "alert.h"
#include "icode.h"
#include "tov.h"

int expr_mode = 0;
ParseNode *parse_primary_paren();
ParseNode *sizeof_of(ParseNode *e);

namespace {

enum Attr : unsigned { A_L = 1, A_B = 2, A_U = 4, A_R = 8, A_K = 16, A_H = 32, A_S = 64, A_T = 128 };

struct OperatorInfo {
    int prec;
    unsigned attrs;
    unsigned check;
    int result;
};

// Rows for token codes 60 to 138.
const OperatorInfo kOps[] = {
    /*60*/ {6, 0, 0x0200, 7},          /*61*/ {30, A_B, 0x0200, 3},
    /*62*/ {31, 0, 0, 0},              /*63*/ {2, 0, 0, 0},
    /*64*/ {30, A_B, 0, 0},            /*65*/ {30, 0, 0, 0},
    /*66*/ {2, 0, 0, 0},               /*67*/ {30, A_B, 0x0A00, 2},
    /*68*/ {30, A_B, 0, 0},            /*69*/ {28, A_U | A_R | A_K, 0x3200, 3},
    /*70*/ {28, A_U | A_R | A_K, 0x2200, 4}, /*71*/ {28, A_U | A_R | A_K, 0x4030, 1},
    /*72*/ {28, A_U | A_R | A_K, 0x4030, 1}, /*73*/ {28, A_R | A_K | A_T, 0x0002, 6},
    /*74*/ {28, A_R | A_K, 0x4020, 1}, /*75*/ {28, A_R, 0, 0},
    /*76*/ {28, A_R, 0, 0},            /*77*/ {28, A_R, 0, 0},
    /*78*/ {28, A_R, 0, 0},            /*79*/ {28, A_R | A_K, 0x0300, 8},
    /*80*/ {28, A_B | A_R, 0, 0},    /*81*/ {26, A_B | A_U | A_K, 0x0070, 1},
    /*82*/ {17, A_B | A_U | A_K | A_T, 0x0060, 1}, /*83*/ {24, A_B | A_U | A_K, 0x007C, 1},
    /*84*/ {24, A_B | A_U | A_K, 0x0074, 1}, /*85*/ {26, A_B | A_K | A_S, 0x0070, 1},
    /*86*/ {26, A_B | A_K | A_S, 0x0060, 1}, /*87*/ {22, A_B | A_K | A_H, 0x4020, 1},
    /*88*/ {22, A_B | A_K | A_H, 0x4020, 1}, /*89*/ {20, A_B | A_K | A_S, 0x10F8, 6},
    /*90*/ {20, A_B | A_K | A_S, 0x10F8, 6}, /*91*/ {20, A_B | A_K | A_S, 0x10F8, 6},
    /*92*/ {20, A_B | A_K | A_S, 0x10F8, 6}, /*93*/ {18, A_B | A_K | A_T, 0x90F8, 6},
    /*94*/ {18, A_B | A_K | A_T, 0x90F8, 6}, /*95*/ {16, A_B | A_K | A_T, 0x0060, 1},
    /*96*/ {15, A_B | A_K | A_T, 0x0060, 1}, /*97*/ {14, A_B | A_K | A_T, 0x0003, 6},
    /*98*/ {13, A_B | A_K | A_T, 0x0003, 6}, /*99*/ {12, A_B | A_R | A_K, 0x0002, 2},
    /*100*/ {6, A_B | A_R | A_K, 0x92F8, 9}, /*101*/ {10, A_B | A_R | A_T, 0x2600, 1},
    /*102*/ {10, A_B | A_R, 0x2434, 1}, /*103*/ {0, A_B | A_R, 0x2434, 1},
    /*104*/ {10, A_B | A_R, 0x2434, 1}, /*105*/ {0, A_B | A_R, 0x2434, 1},
    /*106*/ {10, A_B | A_R, 0x2430, 1}, /*107*/ {10, A_B | A_R | A_S, 0x2030, 1},
    /*108*/ {10, A_B | A_R | A_S, 0x2020, 1}, /*109*/ {10, A_B | A_R, 0x2020, 1},
    /*110*/ {10, A_B | A_R, 0x2020, 1}, /*111*/ {10, A_B | A_R | A_T, 0x2420, 1},
    /*112*/ {10, A_B | A_R | A_T, 0x2420, 1}, /*113*/ {10, A_B | A_R | A_T, 0x2420, 1},
    /*114*/ {7, A_B, 0x0200, 7},      /*115*/ {7, A_B, 0x0200, 2},
    /*116*/ {0, A_L, 0, 0},            /*117*/ {0, A_L | A_K, 0, 0},
    /*118*/ {0, A_L | A_K, 0, 0},      /*119*/ {0, A_L | A_K, 0, 0},
    /*120*/ {0, A_L | A_K, 0, 0},      /*121*/ {0, 0, 0, 0},
    /*122*/ {0, 0, 0x0200, 7},        /*123*/ {0, 0, 0x0200, 7},
    /*124*/ {0, A_B, 0x0002, 7},      /*125*/ {0, A_B | A_K, 0x0880, 2},
    /*126*/ {0, A_B, 0x0480, 7},      /*127*/ {0, A_L, 0, 0},
    /*128*/ {0, A_L | A_K, 0, 0},      /*129*/ {0, 0, 0x0200, 3},
    /*130*/ {30, 0, 0x0200, 3},      /*131*/ {30, 0, 0x0200, 3},
    /*132*/ {30, 0, 0x0200, 3},      /*133*/ {30, 0, 0x0200, 3},
    /*134*/ {0, 0, 0x0200, 7},      /*135*/ {10, A_B | A_R | A_T, 0x0F00, 1},
    /*136*/ {28, A_R | A_K, 0x0300, 8}, /*137*/ {0, A_L | A_K, 0, 0},
    /*138*/ {0, A_L | A_K, 0, 0},
};

const OperatorInfo &info(int op) {
    static const OperatorInfo none{0, 0, 0, 0};
    if (op < 60 || op > 138) return none;
    return kOps[op - 60];
}

// Nodes come from blocks of 1024 in one of two arenas. The scratch arena
// holds the nodes of the external declaration being read (a function's
// statements, an initializer) and is handed back at its end, so its blocks
// serve the next one; the kept arena holds the trees that outlive it (array
// bounds, which symbols' types point to). A build with the address sanitizer
// frees the scratch blocks instead of reusing them, so that a node used past
// its declaration's end is caught.
class NodeArena {
public:
    ParseNode *take() {
        if (used_ == kBlock) {
            if (next_ == blocks_.size()) blocks_.push_back(std::make_unique<ParseNode[]>(kBlock));
            block_ = blocks_[next_++].get();
            used_ = 0;
        }
        ParseNode *n = &block_[used_++];
        if (next_ <= dirty_) *n = ParseNode{};   // a block handed out before
        return n;
    }
    void release() {
        dirty_ = std::max(dirty_, next_);
        next_ = 0;
        used_ = kBlock;
        block_ = nullptr;
#if defined(__SANITIZE_ADDRESS__)
        blocks_.clear();
        dirty_ = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        blocks_.clear();
        dirty_ = 0;
#endif
#endif
    }

private:
    static constexpr size_t kBlock = 1024;
    std::vector<std::unique_ptr<ParseNode[]>> blocks_;
    ParseNode *block_ = nullptr;   // the block being filled
    size_t next_ = 0;              // the block after it
    size_t used_ = kBlock;         // nodes taken from it
    size_t dirty_ = 0;             // blocks handed out before (their nodes are cleared when taken)
};
NodeArena g_scratch_nodes, g_kept_nodes;
int g_keep_nodes = 0;
int g_depth = 0;
constexpr int kMaxDepth = 400;
// The deepest expression tree taken: the passes after the parser walk trees
// by recursion, with room left for the larger frames of a build with
// sanitizers.
constexpr size_t kMaxTreeDepth = 1000;
bool g_failed = false;

bool is_binary(int op) { return (info(op).attrs & A_B) != 0; }

ParseNode *fail(unsigned msg = 195) {
    if (!g_failed) alert_report(msg);
    g_failed = true;
    return nullptr;
}

bool is_lvalue(const ParseNode *n) {
    if (!n) return false;
    if (n->op == T_DEREF) return true;
    if (n->op == T_DOT) return !type_is_array(n->type) && !type_is_function(n->type);
    if (n->op == T_IDENT && n->symbol) {
        ParseSymbol *s = n->symbol;
        return s->kind != SK_ENUMCONST && s->kind != SK_NONE && !type_is_array(s->type) && !type_is_function(s->type);
    }
    return false;
}

bool is_zero_const(const ParseNode *n) {
    while (n && n->op == T_CONV && type_is_integral(n->type)) n = n->left;
    return n && n->op == T_INTCONST && n->value == 0;
}

int promote_code(int code) {
    if (code == B_CHAR || code == B_SHORT || code == B_ENUM || code == B_BIT || code == B_BIT + 1) return B_INT;
    if (code == B_CHAR + 1 || code == B_SHORT + 1)
        return type_size(code) >= type_size(B_INT) ? B_INT + 1 : B_INT;
    return code;
}

int base_code(const TypeDesc &t) { return type_resolved(t).base; }

// A bit object or value (not a function returning bit, nor a pointer to one).
static bool is_bit_value(const TypeDesc &t) {
    const TypeDesc &r = type_resolved(t);
    return r.base == B_BIT && !r.ptr && !r.ctor && !t.ptr && !t.ctor;
}

ParseNode *convert_to_code(ParseNode *n, int code, bool flag);

// A member selection that names a bit-field.
bool is_bitfield(const ParseNode *n) {
    return n && n->op == T_DOT && n->right && n->right->symbol && (n->right->symbol->flags & SF_BITFIELD);
}

// What sizeof can't measure: void, a function, a structure or union not
// yet complete, an array whose bound is not given, a bit-field. Reported;
// the size is then left to the passes after, which are not reached.
void sizeof_check(const TypeDesc &t, const ParseNode *e) {
    if (is_bitfield(e)) {
        alert_report(3424, e->right->symbol->name.c_str());
        return;
    }
    bool sized = true;
    if (type_is_function(t)) sized = false;
    else {
        const TypeDesc &r = type_resolved(t);
        if (r.ctor == C_ARRAY && !r.ptr && r.size_expr && r.size_expr->op == T_INTCONST && r.size_expr->value == 0)
            sized = false;
        else if (r.ctor == 0 && !r.ptr && r.base == B_VOID) sized = false;
        else if (r.ctor == 0 && !r.ptr && (r.base == B_STRUCT || r.base == B_UNION) && r.tag && !r.tag->is_tag_defined)
            sized = false;
    }
    if (!sized) alert_report(3423, type_describe(t).c_str());
}

ParseNode *decay_array(ParseNode *n) {
    if (!n || !type_is_array(n->type)) return n;
    TypeDesc t = type_resolved(n->type);
    t.ctor = 0;
    t.size_expr = nullptr;
    t.count = 0;
    if (t.ptr) {
        // element type with pointer levels of its own: hold it in a typedef
        TypeDesc e = t;
        ParseSymbol *td = anon_typedef(e);
        t = TypeDesc{};
        t.base = B_TYPEDEF;
        t.tdef = td;
    }
    ParseNode *a = node_new(T_ADDR);
    a->left = n;
    type_add_pointer(t);
    a->type = t;
    return a;
}

ParseNode *decay_function(ParseNode *n) {
    // The pointer bits of a function type belong to its return type: a
    // function returning a pointer decays like any other function.
    if (!n || !type_is_function(n->type)) return n;
    TypeDesc t = n->type;
    if (t.ctor == C_FUNC) {
        ParseSymbol *td = anon_typedef(t);
        td->type.params = params_copy(t.params);
        if (n->symbol) td->flags |= n->symbol->flags & (SF_REGARGS | SF_VARARGS);
        t = TypeDesc{};
        t.base = B_TYPEDEF;
        t.tdef = td;
    }
    ParseNode *a = node_new(T_ADDR);
    a->left = n;
    type_add_pointer(t);
    a->type = t;
    return a;
}

// The size type, or its signed form.
int size_code(bool make_signed) { return make_signed ? (size_type_code() & ~1) : size_type_code(); }

ParseNode *sizeof_node(const TypeDesc &t, bool make_signed) {
    ParseNode *s = node_new(T_SIZEOF);
    s->left = node_type_leaf(t);
    s->type = type_of(size_code(make_signed));
    return s;
}

TypeDesc pointed_type(const TypeDesc &p) {
    TypeDesc t = p;
    type_deref(t);
    return t;
}

// The step of a pointer: the size of what it points to; a void pointer
// steps by bytes.
ParseNode *step_node(const TypeDesc &ptr, bool make_signed) {
    if (type_is_void_pointer(ptr)) return node_int(1, size_code(make_signed));
    return sizeof_node(pointed_type(ptr), make_signed);
}

// The size a qualifier gives the pointers to what it qualifies (the far
// qualifier's number), for a pointer of one level; 0 when none does.
int qualified_pointer_size(const TypeDesc &ptr) {
    const TypeDesc *p = &ptr;
    for (int guard = 0; guard < 64 && !p->ptr && p->base == B_TYPEDEF && p->tdef && !p->ctor; ++guard)
        p = &p->tdef->type;
    if (p->ptr != 1 || p->ctor) return 0;
    // the qualifiers of what it points to, through typedef references
    uint32_t q = p->qual;
    for (const TypeDesc *t = p; t->base == B_TYPEDEF && t->tdef && !t->tdef->type.ptr; t = &t->tdef->type)
        q |= t->tdef->type.qual;
    int size = 0;
    for (size_t n = 0; n < qual_table.size() && n < 32; ++n)
        if ((q & (1u << n)) && qual_table[n].mask == (1u << n))
            size = std::max(size, static_cast<int>(qual_table[n].number));
    return size;
}

// The integer type a pointer is indexed in: the index type, unless a
// qualifier gives the pointer a size of its own, then the integer type of
// that size; signed or not as `code` is.
int index_code(const TypeDesc &ptr, int code) {
    const int size = qualified_pointer_size(ptr);
    if (size) {
        for (int c : {B_CHAR, B_SHORT, B_INT, B_LONG})
            if (type_size(c) == size) return c | (code & 1);
        alert_report_once(293);
    }
    return (code & 1) ? B_INDEX + 1 : B_INDEX;
}

// The size of a pointer of one type: its qualified size, else the plain one.
int pointer_size_class(const TypeDesc &ptr) {
    const int size = qualified_pointer_size(ptr);
    return size ? size : type_size(B_POINTER);
}

ParseNode *scale(ParseNode *ptr, ParseNode *idx) {
    int ic = index_code(ptr->type, base_code(idx->type));
    idx = expr_convert(idx, type_of(ic));
    ParseNode *m = node_new(T_MUL);
    m->left = idx;
    m->right = step_node(ptr->type, !(ic & 1));
    m->right = expr_convert(m->right, type_of(ic));
    m->type = type_of(ic);
    return m;
}

bool is_const_expr(const ParseNode *n);

}  // namespace

// The intermediate-code operator of each parser operator code (60 to 138).
const char *op_name(int op) {
    static const int16_t kCodes[] = {
        /*60*/ OP_NONE, OP_CALL, OP_NONE, OP_NONE, OP_NONE, OP_NONE, OP_NONE, OP_MEMBER, OP_NONE, OP_DEREF,
        /*70*/ OP_ADDR, OP_NEG, OP_PLUS, OP_NOT, OP_COMPL, OP_NONE, OP_NONE, OP_NONE, OP_NONE, OP_SIZEOF,
        /*80*/ OP_NONE, OP_MUL, OP_AND, OP_SUB, OP_ADD, OP_DIV, OP_MOD, OP_SHR, OP_SHL, OP_LT,
        /*90*/ OP_GT, OP_LE, OP_GE, OP_EQ, OP_NE, OP_XOR, OP_OR, OP_LAND, OP_LOR, OP_COND,
        /*100*/ OP_COLON, OP_ASSIGN, OP_ASG_ADD, OP_POSTINC, OP_ASG_SUB, OP_POSTDEC, OP_ASG_MUL, OP_ASG_DIV,
        /*108*/ OP_ASG_MOD, OP_ASG_SHR, OP_ASG_SHL, OP_ASG_AND, OP_ASG_XOR, OP_ASG_OR, OP_COMMA, OP_SEQ,
        /*116*/ OP_NONE, OP_NONE, OP_NONE, OP_NONE, OP_NONE, OP_EMPTY, OP_RETURN, OP_JUMP, OP_JUMP_IF, OP_CONV,
        /*126*/ OP_SIDE, OP_NONE, OP_NONE, OP_ARGS, OP_ARGS1, OP_ARGS2, OP_ARGS3, OP_ARGS4, OP_JUMP_END,
        /*135*/ OP_ASSIGN, OP_SIZEOF_TYPE, OP_NONE, OP_NONE,
    };
    if (op < 60 || op > 138) return "";
    return ic_op_name(kCodes[op - 60]);
}

KeepNodes::KeepNodes() { ++g_keep_nodes; }
KeepNodes::~KeepNodes() { --g_keep_nodes; }

void node_release_scratch() { g_scratch_nodes.release(); }

ParseNode *node_new(int op) {
    ParseNode *n = g_keep_nodes ? g_kept_nodes.take() : g_scratch_nodes.take();
    n->op = op;
    n->type.base = B_VOID;
    return n;
}

ParseNode *node_type_leaf(const TypeDesc &t) {
    ParseNode *n = node_new(T_TYPE);
    n->type = t;
    return n;
}

ParseNode *node_int(int32_t v, int base) {
    ParseNode *n = node_new(T_INTCONST);
    n->value = v;
    n->type = type_of(base);
    return n;
}

ParseNode *tree_copy(const ParseNode *n) {
    if (!n) return nullptr;
    ParseNode *c = node_new(n->op);
    *c = *n;
    if (n->left) c->left = tree_copy(n->left);
    if (n->right) c->right = tree_copy(n->right);
    return c;
}

ParseNode *expr_convert(ParseNode *n, const TypeDesc &t) {
    if (!n) return n;
    // size classes are equal unless qualifiers give pointers their own sizes
    if (type_is_pointer(n->type) && type_is_pointer(t) && pointer_size_class(t) < pointer_size_class(n->type)) {
        alert_report(354);
        if (tv.opt.warn_level < 0)
            std::fprintf(stderr, "%s -> %s\n", type_describe(n->type).c_str(), type_describe(t).c_str());
    }
    if (type_same(n->type, t, false) && n->type.qual == t.qual) return n;
    // A structure or union is copied whatever the qualifiers of the source
    // (a const table entry into a variable): the value needs no conversion.
    if (type_same(n->type, t, false) && !type_is_scalar(n->type) && !type_is_array(n->type)) return n;
    if (!type_is_scalar(n->type) && !type_is_base(t, B_VOID) && !type_is_array(n->type))
        alert_report(type_is_base(type_resolved(n->type), B_VOID) ? 206 : 181);
    ParseNode *c = node_new(T_CONV);
    c->left = n;
    c->right = node_type_leaf(t);
    c->type = t;
    return c;
}

namespace {
// Size in bytes and signedness of an integer type the folding below works
// in; false for bits, enumerations and anything wider than four bytes.
bool fold_type(const TypeDesc &t, int &size, bool &is_signed) {
    if (!type_is_integral(t)) return false;
    const int code = base_code(t);
    if (code == B_BIT || code == B_BIT + 1 || code == B_ENUM) return false;
    size = type_size(code);
    is_signed = !(code & 1);
    return size >= 1 && size <= 4;
}

// The size of a basic type named by sizeof.
bool sizeof_value(const ParseNode *n, int32_t &out) {
    if (!n->left || n->left->op != T_TYPE) return false;
    const TypeDesc &t = n->left->type;
    if (t.ptr || t.qual || t.ctor || t.base > 17 || t.base < 2) return false;
    out = type_size(t.base);
    return true;
}

// A value reduced to an integer type, kept sign- or zero-extended.
int64_t fold_reduce(int64_t v, int size, bool is_signed) {
    const uint64_t mask = size >= 4 ? 0xFFFFFFFFull : (1ull << (8 * size)) - 1;
    uint64_t u = static_cast<uint64_t>(v) & mask;
    if (is_signed && (u >> (8 * size - 1)) & 1) u |= ~mask;
    return static_cast<int64_t>(u);
}

// The value of an integer expression made of constants alone, worked out at
// the types the expression has, as the program would at run time: each
// operation in its operands' type and cut to its own. False for anything
// else, and for a division by zero or an overflowing signed division, which
// stay for the code generator to report.
bool fold_integer(const ParseNode *n, int64_t &out) {
    int size = 0;
    bool sg = false;
    if (!n) return false;
    // A comparison or a logical operator gives 0 or 1 whatever its type.
    const bool truth = n->op == T_NOT || (n->op >= T_LT && n->op <= T_NE) || n->op == T_LAND || n->op == T_LOR;
    if (truth) {
        size = 1;
    } else if (!fold_type(n->type, size, sg)) {
        return false;
    }
    int64_t a = 0, b = 0;
    switch (n->op) {
    case T_INTCONST: out = fold_reduce(n->value, size, sg); return true;
    case T_IDENT:
        if (!n->symbol || n->symbol->kind != SK_ENUMCONST) return false;
        out = fold_reduce(n->symbol->value, size, sg);
        return true;
    case T_SIZEOF: {
        int32_t v = 0;
        if (!sizeof_value(n, v)) return false;
        out = fold_reduce(v, size, sg);
        return true;
    }
    case T_CONV:
        if (!fold_integer(n->left, a)) return false;
        out = fold_reduce(a, size, sg);
        return true;
    case T_NEG: case T_PLUSU: case T_COMPL: case T_NOT:
        if (!fold_integer(n->left, a)) return false;
        out = fold_reduce(n->op == T_NEG ? -a : n->op == T_PLUSU ? a : n->op == T_COMPL ? ~a : a == 0, size, sg);
        return true;
    case T_QUEST: {
        // c ? x : y, the alternatives below a ":" node
        const ParseNode *alt = n->right;
        if (!alt || alt->op != T_COLON || !fold_integer(n->left, a)) return false;
        if (!fold_integer(a ? alt->left : alt->right, b)) return false;
        out = fold_reduce(b, size, sg);
        return true;
    }
    case T_MUL: case T_AND: case T_SUB: case T_ADD: case T_DIV: case T_MOD: case T_SHR: case T_SHL: case T_LT:
    case T_GT: case T_LE: case T_GE: case T_EQ: case T_NE: case T_XOR: case T_OR: case T_LAND: case T_LOR: {
        if (!fold_integer(n->left, a) || !fold_integer(n->right, b)) return false;
        // The operands' own type decides a division, a right shift and a
        // comparison; both operands have it after the usual conversions.
        int osize = 0;
        bool osg = false;
        if (!fold_type(n->left->type, osize, osg)) return false;
        int64_t r = 0;
        switch (n->op) {
        case T_MUL: r = static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); break;
        case T_AND: r = a & b; break;
        case T_SUB: r = a - b; break;
        case T_ADD: r = a + b; break;
        case T_DIV: case T_MOD:
            if (b == 0) return false;
            r = n->op == T_DIV ? a / b : a % b;
            if (osg && r != fold_reduce(r, osize, true)) return false;
            break;
        case T_SHR: case T_SHL:
            if (b < 0 || b >= 8 * osize) return false;
            r = n->op == T_SHR ? a >> b : static_cast<int64_t>(static_cast<uint64_t>(a) << b);
            break;
        case T_LT: r = a < b; break;
        case T_GT: r = a > b; break;
        case T_LE: r = a <= b; break;
        case T_GE: r = a >= b; break;
        case T_EQ: r = a == b; break;
        case T_NE: r = a != b; break;
        case T_XOR: r = a ^ b; break;
        case T_OR: r = a | b; break;
        case T_LAND: r = a && b; break;
        default: r = a || b; break;
        }
        out = fold_reduce(r, size, sg);
        return true;
    }
    default: return false;
    }
}
}  // namespace

// An integer constant cast to an integer type is the constant of that type:
// the value reduced to the type's size, as the program asks, so that no
// later pass takes it for a constant that does not fit where it is used.
// An expression of integer constants under the cast is worked out first.
ParseNode *cast_constant(ParseNode *n) {
    if (!n || n->op != T_CONV || !n->left || !type_is_integral(n->type) || !type_is_integral(n->left->type))
        return n;
    if (n->left->op != T_INTCONST) {
        int64_t v = 0;
        if (!fold_integer(n->left, v)) return n;
        ParseNode *k = node_new(T_INTCONST);
        k->value = static_cast<int32_t>(v);
        k->type = n->left->type;
        n->left = k;
    }
    const int code = base_code(n->type);
    if (code == B_BIT || code == B_ENUM) return n;
    const int size = type_size(code);
    if (size < 1 || size > 4) return n;
    uint32_t v = static_cast<uint32_t>(n->left->value);
    if (size < 4) {
        const uint32_t mask = (1u << (8 * size)) - 1;
        v &= mask;
        if (!(code & 1) && (v & (1u << (8 * size - 1)))) v |= ~mask;
    }
    ParseNode *k = n->left;
    k->value = static_cast<int32_t>(v);
    k->type = n->type;
    return k;
}

namespace {
// The values an integral expression can take, as a closed interval.
struct Range {
    int64_t lo, hi;
};

// Every value of an integral type (bit, enumeration and index types
// included); other types get an interval wide enough to hold anything.
Range type_range(const TypeDesc &t) {
    constexpr Range kAny{-(int64_t{1} << 62), int64_t{1} << 62};
    if (!type_is_integral(t)) return kAny;
    const int code = base_code(t);
    if (code == B_BIT || code == B_BIT + 1) return {0, 1};
    const int bits = 8 * type_size(code);
    if (bits <= 0 || bits >= 63) return (code & 1) && code != B_ENUM ? Range{0, kAny.hi} : kAny;
    if ((code & 1) && code != B_ENUM) return {0, (int64_t{1} << bits) - 1};
    return {-(int64_t{1} << (bits - 1)), (int64_t{1} << (bits - 1)) - 1};
}

bool fits(const Range &r, const Range &t) { return r.lo >= t.lo && r.hi <= t.hi; }

// The result of arithmetic that may leave its type: an unsigned result wraps
// (anything of the type), a signed one cannot overflow in a defined program,
// so it stays within the type.
Range clamp(const Range &r, const Range &t, bool is_unsigned) {
    if (fits(r, t)) return r;
    if (is_unsigned || r.hi < t.lo || r.lo > t.hi) return t;
    return {std::max(r.lo, t.lo), std::min(r.hi, t.hi)};
}

int64_t mask_above(int64_t v) {
    int64_t m = 0;
    while (m < v) m = m * 2 + 1;
    return m;
}

// The interval an expression's value lies in, known from its operators, its
// constants and the types of its leaves.
Range value_range(const ParseNode *n, int depth = 0) {
    const Range t = type_range(n->type);
    if (depth > 64 || !type_is_integral(n->type)) return t;
    const int code = base_code(n->type);
    const bool uns = (code & 1) && code != B_ENUM;
    auto sub = [&](const ParseNode *x) { return x ? value_range(x, depth + 1) : t; };
    switch (n->op) {
    case T_INTCONST: {
        int64_t v = n->value;
        if (uns && v < 0) v += int64_t{1} << 32;
        return clamp({v, v}, t, uns);
    }
    case T_CONV: {
        if (!n->left || !type_is_integral(n->left->type)) return t;
        Range r = sub(n->left);
        return fits(r, t) ? r : t;
    }
    case T_LT: case T_GT: case T_LE: case T_GE: case T_EQ: case T_NE: case T_NOT: case T_LAND: case T_LOR:
        return clamp({0, 1}, t, uns);
    case T_ADD: case T_SUB: case T_MUL: {
        if (!n->left || !n->right) return t;
        const Range a = sub(n->left), b = sub(n->right);
        constexpr int64_t kBig = int64_t{1} << 40;
        if (a.lo < -kBig || a.hi > kBig || b.lo < -kBig || b.hi > kBig) return t;
        if (n->op == T_ADD) return clamp({a.lo + b.lo, a.hi + b.hi}, t, uns);
        if (n->op == T_SUB) return clamp({a.lo - b.hi, a.hi - b.lo}, t, uns);
        const int64_t p[] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
        return clamp({*std::min_element(p, p + 4), *std::max_element(p, p + 4)}, t, uns);
    }
    case T_NEG: {
        if (!n->left) return t;
        const Range a = sub(n->left);
        return clamp({-a.hi, -a.lo}, t, uns);
    }
    case T_DIV: case T_MOD: case T_SHR: {
        // the sign of a quotient, a remainder or a right shift follows the
        // left operand when the divisor cannot be negative
        if (!n->left || !n->right) return t;
        const Range a = sub(n->left), b = sub(n->right);
        if (a.lo < 0 || (n->op == T_DIV && b.lo < 0)) return t;
        if (n->op == T_MOD && b.lo > 0) return clamp({0, std::min(a.hi, b.hi - 1)}, t, uns);
        return clamp({0, a.hi}, t, uns);
    }
    case T_SHL: {
        if (!n->left || !n->right) return t;
        const Range a = sub(n->left), b = sub(n->right);
        if (a.lo < 0) return t;
        if (b.lo >= 0 && b.hi < 24 && a.hi < (int64_t{1} << 36)) return clamp({a.lo << b.lo, a.hi << b.hi}, t, uns);
        return clamp({0, t.hi}, t, uns);
    }
    case T_AND: {
        if (!n->left || !n->right) return t;
        const Range a = sub(n->left), b = sub(n->right);
        if (a.lo >= 0 && b.lo >= 0) return clamp({0, std::min(a.hi, b.hi)}, t, uns);
        if (a.lo >= 0) return clamp({0, a.hi}, t, uns);
        if (b.lo >= 0) return clamp({0, b.hi}, t, uns);
        return t;
    }
    case T_OR: case T_XOR: {
        if (!n->left || !n->right) return t;
        const Range a = sub(n->left), b = sub(n->right);
        if (a.lo < 0 || b.lo < 0) return t;
        return clamp({0, mask_above(std::max(a.hi, b.hi))}, t, uns);
    }
    case T_QUEST: {
        const ParseNode *c = n->right;
        if (!c || c->op != T_COLON || !c->left || !c->right) return t;
        const Range a = sub(c->left), b = sub(c->right);
        return clamp({std::min(a.lo, b.lo), std::max(a.hi, b.hi)}, t, uns);
    }
    case T_COMMA: case T_SEQ: return n->right ? sub(n->right) : t;
    default: return t;
    }
}

// Whether converting `n` to the unsigned type code `tc` turns a negative
// value into a large positive one: the value can be negative and the target
// is at least as wide (a narrower target keeps the low bits whatever the
// sign, which is a truncation, not a change of sign).
bool sign_may_change(const ParseNode *n, int tc) {
    if (is_const_expr(n)) return false;
    if (type_size(tc) < type_size(base_code(n->type))) return false;
    return value_range(n).lo < 0;
}

ParseNode *convert_arith(ParseNode *n, const TypeDesc &t, bool flag) {
    const int tc = base_code(t), nc = base_code(n->type);
    if ((tc & 1) && tc <= B_INDEX + 1 && type_is_integral(n->type) && !(nc & 1) && nc != B_ENUM && nc != B_BIT) {
        if (sign_may_change(n, tc)) alert_report(flag ? 355 : 373);
        if (type_size(tc) > type_size(nc)) n = expr_convert(n, type_of(tc & ~1));
    }
    return expr_convert(n, t);
}
ParseNode *convert_to_code(ParseNode *n, int code, bool flag) { return convert_arith(n, type_of(code), flag); }

// Whether `c` is a constant that the signed operand `other` can equal without
// a change of sign: its value lies in the signed type of the same size.
bool equal_keeps_sign(const ParseNode *c, const ParseNode *other) {
    const ParseNode *k = c;
    while (k && k->op == T_CONV && type_is_integral(k->type)) k = k->left;
    if (!k || k->op != T_INTCONST || !type_is_integral(other->type) || (base_code(other->type) & 1)) return false;
    const Range v = value_range(c);
    return v.lo >= 0 && v.hi <= type_range(type_of(promote_code(base_code(other->type)))).hi;
}
}  // namespace

ParseNode *expr_assign_convert(ParseNode *n, const TypeDesc &t, int flag) {
    if (!n) return n;
    if (!type_same(n->type, t, false)) {
        const bool tp = type_is_pointer(t), np = type_is_pointer(n->type);
        if (type_is_arithmetic(t) && type_is_arithmetic(n->type) && type_is_integral(t) && type_is_floating(n->type))
            alert_report(356);
        if (tp && type_is_integral(n->type)) {
            if (!flag) return n;
            int c = base_code(n->type);
            if (c == B_INDEX || c == B_INDEX + 1) return n;
            if (!is_zero_const(n)) alert_report(357);
        } else if (np && type_is_integral(t)) {
            alert_report(358);
        } else if (tp != np && (type_is_scalar(t) || type_is_scalar(n->type))) {
            alert_report(182);
        } else if (tp && np && !type_is_void_pointer(t) && !type_is_void_pointer(n->type)) {
            if (!type_target_compatible(pointed_type(t), pointed_type(n->type))) alert_report(359);
        }
    }
    if (type_is_arithmetic(t) && type_is_arithmetic(n->type) && base_code(t) != B_ENUM)
        return convert_arith(n, t, false);
    return expr_convert(n, t);
}

namespace {
bool is_const_expr(const ParseNode *n) {
    if (!n) return false;
    switch (n->op) {
    case T_INTCONST: case T_FLOAT: case T_STRING: case T_TYPE: case T_SIZEOF: case T_ITTYPE: case T_MEMBER:
        return true;
    case T_IDENT:
        if (!n->symbol) return false;
        if (n->symbol->kind == SK_ENUMCONST) return true;
        return !n->type.ptr && (n->type.qual & 1) && !type_is_array(n->type);
    case T_ADDR: {
        const ParseNode *l = n->left;
        while (l && l->op == T_DOT) l = l->left;
        if (l && l->op == T_IDENT && l->symbol && (l->symbol->kind == SK_EXTERN || l->symbol->kind == SK_STATIC))
            return true;
        if (l && l->op == T_DEREF) return is_const_expr(l->left);
        return false;
    }
    default:
        if (!(info(n->op).attrs & A_K)) return false;
        if (n->left && !is_const_expr(n->left)) return false;
        if (n->right && is_binary(n->op) && !is_const_expr(n->right)) return false;
        return true;
    }
}
}  // namespace

bool expr_is_const(const ParseNode *n) { return is_const_expr(n); }

bool expr_const_value(const ParseNode *n, int32_t &out) {
    if (!n) return false;
    // Integer constants alone are worked out at their types; what that
    // cannot do (addresses, enumeration types, a division by zero) goes on
    // below in 32 bits.
    if (int64_t v = 0; fold_integer(n, v)) {
        out = static_cast<int32_t>(v);
        return true;
    }
    int32_t a = 0, b = 0;
    auto u = [](int32_t x) { return static_cast<uint32_t>(x); };
    auto s = [](uint32_t x) { return static_cast<int32_t>(x); };
    switch (n->op) {
    case T_INTCONST: out = n->value; return true;
    case T_IDENT:
        if (n->symbol && n->symbol->kind == SK_ENUMCONST) {
            out = n->symbol->value;
            return true;
        }
        return false;
    case T_ADDR:
        if (n->left && n->left->op == T_IDENT && n->left->symbol && (n->left->symbol->flags & SF_ADDRESS) &&
            !n->left->symbol->overlay) {
            out = static_cast<int32_t>(n->left->symbol->address);
            return true;
        }
        return false;
    case T_CONV: return expr_const_value(n->left, out);
    case T_SIZEOF: return sizeof_value(n, out);
    case T_NEG: case T_PLUSU: case T_NOT: case T_COMPL:
        if (!expr_const_value(n->left, a)) return false;
        out = n->op == T_NEG ? s(0u - u(a)) : n->op == T_PLUSU ? a : n->op == T_NOT ? !a : s(~u(a));
        return true;
    case T_QUEST:
        if (!n->right || n->right->op != T_COLON || !expr_const_value(n->left, a)) return false;
        return expr_const_value(a ? n->right->left : n->right->right, out);
    case T_MUL: case T_AND: case T_SUB: case T_ADD: case T_DIV: case T_MOD: case T_SHR: case T_SHL: case T_LT: case T_GT:
    case T_LE: case T_GE: case T_EQ: case T_NE: case T_XOR: case T_OR: case T_LAND: case T_LOR:
        if (!expr_const_value(n->left, a) || !expr_const_value(n->right, b)) return false;
        switch (n->op) {
        case T_MUL: out = s(u(a) * u(b)); return true;
        case T_AND: out = a & b; return true;
        case T_SUB: out = s(u(a) - u(b)); return true;
        case T_ADD: out = s(u(a) + u(b)); return true;
        case T_DIV:
            if (b == 0) {
                alert_report_once(3400);
                return false;
            }
            if (a == INT32_MIN && b == -1) {
                alert_report_once(3401);
                out = INT32_MIN;
                return true;
            }
            out = a / b;
            return true;
        case T_MOD:
            if (b == 0) {
                alert_report_once(3400);
                return false;
            }
            out = (a == INT32_MIN && b == -1) ? 0 : a % b;
            return true;
        case T_SHR: out = a >> (u(b) % 32u); return true;
        case T_SHL: out = s(u(a) << (u(b) % 32u)); return true;
        case T_LT: out = a < b; return true;
        case T_GT: out = a > b; return true;
        case T_LE: out = a <= b; return true;
        case T_GE: out = a >= b; return true;
        case T_EQ: out = a == b; return true;
        case T_NE: out = a != b; return true;
        case T_XOR: out = a ^ b; return true;
        case T_OR: out = a | b; return true;
        case T_LAND: out = a && b; return true;
        case T_LOR: out = a || b; return true;
        default: return false;
        }
    default: return false;
    }
}

ParseNode *expr_build(int op, ParseNode *l, ParseNode *r) {
    const OperatorInfo &oi = info(op);
    if (!l || (is_binary(op) && !r)) return nullptr;
    unsigned ck = oi.check;
    // The complement of a bit object is its logical negation; a comparison
    // or a logical operator is an int of 0 or 1 (~(a > b) is -2 or -1).
    if (op == T_COMPL && base_code(l->type) == B_BIT &&
        (l->op == T_NOT || (l->op >= T_LT && l->op <= T_NE) || l->op == T_LAND || l->op == T_LOR))
        l = expr_convert(l, type_of(B_INT));
    if (op == T_COMPL && tv.opt.bit_types && base_code(l->type) == B_BIT) op = T_NOT, ck = info(T_NOT).check;
    if (op == T_ADDR && l->op == T_IDENT && l->symbol && (l->symbol->flags & SF_REGISTER)) alert_report(200);
    if (op == T_ADDR && is_bitfield(l)) alert_report(3424, l->right->symbol->name.c_str());
    if (!(ck & 0x0100)) l = decay_array(l);
    if (is_binary(op) && !(ck & 0x0800)) r = decay_array(r);
    if (op == T_CALL) {
        if (type_is_pointer(l->type)) {
            ParseNode *d = node_new(T_DEREF);
            d->left = l;
            d->type = pointed_type(l->type);
            l = d;
        }
    } else if (op != T_ADDR && op != T_SIZEOF) {
        l = decay_function(l);
    }
    if (is_binary(op) && op != T_DOT) r = decay_function(r);
    if ((ck & 0x3000) == 0x2000) {
        if (!is_lvalue(l)) {
            if (op == T_ADDR) {
                if (l->op == T_IDENT && type_is_array(l->type)) return l;
                if (l->op == T_IDENT && type_is_function(l->type)) return l;
                if (l->op == T_ADDR && type_is_pointer(l->type)) {
                    alert_report(type_is_function(pointed_type(l->type)) ? 363 : 362);
                    return l;
                }
                alert_report(201);
            } else {
                alert_report(202);
            }
        } else if (op != T_ADDR && type_is_base(type_resolved(l->type), B_VOID)) {
            // what a void pointer points to has no size to store or update
            alert_report(206);
            return l;
        } else if (op != T_ADDR && !l->type.ptr) {
            for (int b = 0; b < 32; ++b)
                if ((l->type.qual & (1u << b)))
                    for (const QualRow &q : qual_table)
                        if (q.mask == (1u << b) && (q.attrs & 4)) alert_report(364, q.name.c_str());
        }
    }
    if ((ck & 0x3000) == 0x3000 && !type_is_pointer(l->type)) alert_report(981);
    // bit operands (a function returning bit is no bit operand: its call is)
    if (!(ck & 3)) {
        if (is_bit_value(l->type)) {
            bool keep = (oi.attrs & A_T) && tv.opt.bit_types && ((r && is_bit_value(r->type)) || (oi.attrs & A_R));
            if (!keep) {
                if ((oi.attrs & A_R) && op != T_COLON) alert_report(203);
                l = expr_convert(l, type_of(B_INT));
            }
        }
        if (r && is_binary(op) && is_bit_value(r->type)) {
            bool keep = (oi.attrs & A_T) && tv.opt.bit_types && is_bit_value(l->type);
            if (!keep) r = expr_convert(r, type_of(B_INT));
        }
    }
    switch (op) {
    case T_START: return l;
    case T_DOT: {
        const TypeDesc &lt = type_resolved(l->type);
        if ((lt.base != B_STRUCT && lt.base != B_UNION) || lt.ptr || lt.ctor) {
            alert_report(196);
            return l;
        }
        if (!r || r->op != T_IDENT) {
            alert_report(197);
            return l;
        }
        if (!lt.tag || !lt.tag->is_tag_defined) {
            alert_report(198, lt.tag ? lt.tag->name.c_str() : "");
            return l;
        }
        ParseSymbol *m = sym_member(lt.tag, r->symbol ? r->symbol->name : r->float_text);
        if (!m) return l;
        if (m->link != lt.tag) {
            // a member of an unnamed member: select that first
            for (ParseSymbol *x : lt.tag->members)
                if ((x->flags & SF_UNNAMED) && x != m) {
                    const TypeDesc &xt = type_resolved(x->type);
                    bool found = false;
                    if (xt.tag)
                        for (ParseSymbol *y : xt.tag->members) found |= y == m;
                    if (found) {
                        ParseNode *d = node_new(T_MEMBER);
                        d->member_ordinal = x->index;
                        d->symbol = x;
                        d->type = x->type;
                        d->type.qual |= l->type.qual;
                        ParseNode *sel = node_new(T_DOT);
                        sel->left = l;
                        sel->right = d;
                        sel->type = d->type;
                        l = sel;
                        break;
                    }
                }
        }
        ParseNode *d = node_new(T_MEMBER);
        d->member_ordinal = m->index;
        d->symbol = m;
        d->type = m->type;
        if (l->type.qual && (m->type.ctor || m->type.ptr)) {
            TypeDesc ref;
            ref.base = B_TYPEDEF;
            ref.tdef = anon_typedef(m->type);
            d->type = ref;
        }
        d->type.qual |= l->type.qual;
        ParseNode *sel = node_new(T_DOT);
        sel->left = l;
        sel->right = d;
        sel->type = d->type;
        return sel;
    }
    case T_RETVAL: {
        if (l->op == T_ADDR && l->left && l->left->op == T_IDENT && l->left->symbol &&
            l->left->symbol->kind != SK_EXTERN && l->left->symbol->kind != SK_STATIC)
            alert_report(365);
        TypeDesc rt = tv.function ? tv.function->type : type_of(B_INT);
        type_deref(rt);
        if (type_is_base(rt, B_VOID)) alert_report(204);
        else l = expr_assign_convert(l, rt, 1);
        ParseNode *n = node_new(T_RETVAL);
        n->left = l;
        return n;
    }
    default: break;
    }
    bool done_general = false;
    if (ck & 0x0003) {
        auto test = [&](ParseNode *x) -> ParseNode * {
            if (!type_is_scalar(x->type)) {
                alert_report(199);
                return x;
            }
            if (base_code(x->type) == B_BIT && !x->type.ptr) return x;
            ParseNode *ne = node_new(T_NE);
            ne->left = x;
            ne->right = expr_convert(node_int(0, B_INT), x->type);
            if (type_is_pointer(x->type)) ne->right = expr_convert(node_int(0, B_INT), x->type);
            else ne->right = convert_to_code(node_int(0, B_INT), base_code(x->type), false);
            ne->type = type_of(B_BIT);
            return ne;
        };
        if (ck & 0x0002) l = test(l);
        if ((ck & 0x0001) && r) r = test(r);
        done_general = true;
    }
    bool pointer_diff = false;
    if (!done_general && (ck & 0x0004) && r && type_is_pointer(l->type) && type_is_integral(r->type)) {
        r = scale(l, r);
        done_general = true;
    } else if (!done_general && (ck & 0x0004) && r && op == T_ADD && type_is_integral(l->type) &&
               type_is_pointer(r->type)) {
        ParseNode *t = l;
        l = r;
        r = scale(l, t);
        done_general = true;
    }
    if (!done_general && (ck & 0x0008) && type_is_pointer(l->type) && (!r || type_is_pointer(r->type))) {
        done_general = true;
        if ((ck & 0x8000) && r && (type_is_void_pointer(l->type) || type_is_void_pointer(r->type))) {
            if (type_is_void_pointer(l->type)) r = expr_convert(r, l->type);
            else l = expr_convert(l, r->type);
        } else if (r) {
            if (!type_target_compatible(pointed_type(l->type), pointed_type(r->type)) &&
                !type_target_compatible(pointed_type(r->type), pointed_type(l->type)))
                alert_report(366, op_name(op));
            if (oi.result != 9 && !type_same(l->type, r->type, false)) r = expr_convert(r, l->type);
            if (op == T_SUB) {
                pointer_diff = true;
            }
        }
    }
    if (!done_general && (ck & 0x0030) && type_is_arithmetic(l->type) && (!r || !is_binary(op) || type_is_arithmetic(r->type))) {
        done_general = true;
        if (!(ck & 0x0010) &&
            (!type_is_integral(l->type) || (r && is_binary(op) && !type_is_integral(r->type))))
            alert_report(205);
        if ((ck & 0x0040) && r && is_binary(op)) {
            int lc = base_code(l->type), rc = base_code(r->type), res;
            if (lc == B_DOUBLE || rc == B_DOUBLE) res = B_DOUBLE;
            else if (lc == B_FLOAT || rc == B_FLOAT) res = B_FLOAT;
            else {
                int pl = promote_code(lc), pr = promote_code(rc);
                res = pl;
                if (pr != pl) {
                    if ((pl & 1) != (pr & 1)) {
                        if ((pl & 1) && pr > pl) res = pr;
                        else if (!(pl & 1) && pr >= pl) res = pr;
                    } else if (pr >= pl) {
                        res = pr;
                    }
                }
            }
            const bool sens = (oi.attrs & A_S) != 0;
            if ((op == T_EQ || op == T_NE) && (res & 1) && (equal_keeps_sign(r, l) || equal_keeps_sign(l, r))) {
                // comparing for equality with such a constant gives the same
                // answer whether or not the other operand is made unsigned
                r = expr_convert(r, type_of(res));
                l = expr_convert(l, type_of(res));
            } else {
                r = convert_to_code(r, res, sens && is_const_expr(l));
                l = convert_to_code(l, res, sens && is_const_expr(r));
            }
        } else if (ck & 0x4000) {
            int lc = base_code(l->type);
            int pc = promote_code(lc);
            if (pc != lc) l = expr_convert(l, type_of(pc));
        }
    }
    if (!done_general) {
        if (ck & 0x0080) {
            bool lv = type_is_base(type_resolved(l->type), B_VOID);
            bool rv = r && is_binary(op) && type_is_base(type_resolved(r->type), B_VOID);
            if (lv || rv) {
                if (!(op == T_COLON && type_same(l->type, r->type, false))) alert_report(206);
            } else if ((ck & 0x0200) || (type_is_scalar(l->type) && (!r || type_is_scalar(r->type)))) {
                if ((ck & 0x3000) == 0x1000 && r) {
                    if (ck & 0x8000) {
                        if (is_zero_const(r) && type_is_pointer(l->type)) r = expr_convert(r, l->type);
                        else if (is_zero_const(l) && type_is_pointer(r->type)) l = expr_convert(l, r->type);
                    }
                    if (!type_same(l->type, r->type, false)) alert_report(208, op_name(op));
                }
            } else {
                alert_report(207, op_name(op));
            }
        } else if (!(ck & 0x0200)) {
            alert_report(209);
        }
    }
    // right operand conversion
    if ((op == T_DIVA || op == T_MODA) && r) {
        // The division runs in the type of the usual conversions, which the
        // divisor's written type decides (si /= 10u divides unsigned ints);
        // a constant divisor itself takes the smallest type of its value
        // (an unsigned long of 2^31 or more, held negative here, keeps its
        // own type: read as signed it fits no type the target has).
        int32_t v;
        int rc = base_code(r->type);
        int lc = promote_code(base_code(l->type));
        int pr = promote_code(rc);
        int res = (pr > lc) ? pr : lc;
        if (r->op == T_INTCONST && expr_const_value(r, v) && (v >= 0 || (rc & 1) == 0)) rc = int_type_for_value(v);
        if (type_is_floating(l->type)) res = base_code(l->type);
        if (r->op == T_INTCONST) r->type = type_of(rc);
        r = convert_to_code(r, res, false);
    } else if ((op == T_ADDA || op == T_SUBA || op == T_MULA) && r && type_is_floating(r->type) &&
               !type_is_floating(l->type) && !l->type.ptr) {
        // An integer updated by a floating value: the operation runs in the
        // value's type (uc *= 2.5 is uc = uc * 2.5), so it keeps it.
    } else if ((ck & 0x0400) && r) {
        // A mask for &=, |= or ^= written with the left operand's bits
        // (sc |= 0x80 on a signed char) is that bit pattern, not a value
        // out of the type's range: it is taken as the type's value.
        int size = 0;
        bool is_signed = false;
        if ((op == T_ANDA || op == T_ORA || op == T_XORA) && r->op == T_INTCONST && !l->type.ptr &&
            fold_type(l->type, size, is_signed) && is_signed && size <= 3) {
            const int64_t span = int64_t{1} << (8 * size);
            const int64_t v = r->value;
            if (v >= span / 2 && v < span) {
                r->value = static_cast<int32_t>(v - span);
                r->type = type_of(r->value >= -32768 ? B_INT : B_LONG);
            }
        }
        r = expr_assign_convert(r, l->type, (ck & 0x0004) ? 0 : 1);
    }
    if (op == T_PLUSU) return l;
    ParseNode *n = node_new(op);
    n->left = l;
    n->right = is_binary(op) ? r : nullptr;
    switch (oi.result) {
    case 1: n->type = l->type; break;
    case 2: n->type = r ? r->type : l->type; break;
    case 3: n->type = l->type; type_deref(n->type); break;
    case 4: n->type = l->type; type_add_pointer(n->type); break;
    case 5: n->type = type_of(B_INT); break;
    case 6: n->type = type_of(B_BIT); break;
    case 7: n->type = type_of(B_VOID); break;
    case 8: n->type = type_of(size_type_code()); break;
    case 9:
        if (r) {
            TypeDesc t = l->type;
            if (type_is_pointer(l->type) && type_is_pointer(r->type)) {
                t = type_is_void_pointer(r->type) ? r->type : l->type;
                t.qual |= r->type.qual | l->type.qual;
            } else if (type_is_arithmetic(l->type) && type_is_arithmetic(r->type)) {
                int lc = base_code(l->type), rc = base_code(r->type);
                int res;
                if (lc == B_DOUBLE || rc == B_DOUBLE) res = B_DOUBLE;
                else if (lc == B_FLOAT || rc == B_FLOAT) res = B_FLOAT;
                else {
                    int pl = promote_code(lc), pr = promote_code(rc);
                    res = pr > pl ? pr : pl;
                }
                t = type_of(res);
            } else if (is_zero_const(l) && type_is_pointer(r->type)) {
                t = r->type;
            }
            n->left = expr_convert(l, t);
            n->right = expr_convert(r, t);
            n->type = t;
        }
        break;
    default: n->type = type_of(B_VOID); break;
    }
    if (pointer_diff) {
        int ic = B_INDEX;
        n->left = expr_convert(n->left, type_of(ic));
        n->right = expr_convert(n->right, type_of(ic));
        n->type = type_of(ic);
        ParseNode *d = node_new(T_DIV);
        d->left = n;
        d->right = step_node(l->type, true);
        d->right = expr_convert(d->right, type_of(ic));
        d->type = type_of(ic);
        return d;
    }
    return n;
}

// ---- The parser -------------------------------------------------------------
namespace {

ParseNode *parse_comma();
ParseNode *parse_assign();
ParseNode *parse_cond();

// The type name of "(type)" after its opening parenthesis, and the closing
// one (194 when it is missing). False when no type name could be read.
bool type_name_in_parens(TypeDesc &ty) {
    if (!decl_type_name(ty)) return false;
    int c = next_token();
    if (c != T_RPAREN) {
        alert_report(194);
        push_back(c);
    }
    return true;
}

ParseNode *parse_unary();

struct DepthGuard {
    bool ok;
    DepthGuard() : ok(++g_depth <= kMaxDepth) {
        if (!ok && !g_failed) {
            alert_report(295);
            g_failed = true;
        }
    }
    ~DepthGuard() { --g_depth; }
};

bool ends_here(int t) {
    if (expr_mode == 3 || expr_mode == 4 || expr_mode == 5 || expr_mode == 126)
        if (t == T_COMMA) return true;
    if (expr_mode == 5 && t == T_XOR) return true;
    if (expr_mode == 126 && t == T_ASSIGN) return true;
    return false;
}

int binary_prec(int t) {
    switch (t) {
    case T_LOR: return 13;
    case T_LAND: return 14;
    case T_OR: return 15;
    case T_XOR: return 16;
    case T_AND: return 17;
    case T_EQ: case T_NE: return 18;
    case T_LT: case T_GT: case T_LE: case T_GE: return 20;
    case T_SHR: case T_SHL: return 22;
    case T_ADD: case T_SUB: return 24;
    case T_MUL: case T_DIV: case T_MOD: return 26;
    default: return 0;
    }
}

ParseNode *parse_binary(int min_prec) {
    DepthGuard g;
    if (!g.ok) return nullptr;
    ParseNode *l = parse_unary();
    if (!l) return nullptr;
    // A chain of operators too long to take is read to its end (so that
    // the rest of it gives no further messages) and then refused.
    size_t joined = 0;
    for (;;) {
        int t = next_token();
        int p = binary_prec(t);
        if (!p || p < min_prec || ends_here(t)) {
            push_back(t);
            return joined > kMaxTreeDepth ? fail(295) : l;
        }
        ParseNode *r = parse_binary(p + 1);
        if (!r) return nullptr;
        if (++joined > kMaxTreeDepth) continue;
        l = expr_build(t, l, r);
        if (!l) return nullptr;
    }
}

// The depth of a tree, walked without recursion.
size_t tree_depth(const ParseNode *root) {
    size_t deepest = 0;
    std::vector<std::pair<const ParseNode *, size_t>> todo;
    if (root) todo.emplace_back(root, 1);
    while (!todo.empty()) {
        auto [n, d] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, d);
        if (n->left) todo.emplace_back(n->left, d + 1);
        if (n->right) todo.emplace_back(n->right, d + 1);
    }
    return deepest;
}

ParseNode *parse_cond() {
    DepthGuard g;
    if (!g.ok) return nullptr;
    ParseNode *c = parse_binary(13);
    if (!c) return nullptr;
    int t = next_token();
    if (t != T_QUEST) {
        push_back(t);
        return c;
    }
    int save = expr_mode;
    expr_mode = 0;
    ParseNode *a = parse_comma();
    expr_mode = save;
    if (!a) return nullptr;
    t = next_token();
    if (t != T_COLON) {
        push_back(t);
        return fail();
    }
    ParseNode *b = parse_cond();
    if (!b) return nullptr;
    ParseNode *alt = expr_build(T_COLON, a, b);
    if (!alt) return nullptr;
    return expr_build(T_QUEST, c, alt);
}

bool is_assign_op(int t) { return t == T_ASSIGN || (t >= T_ADDA && t <= T_ORA && t != T_POSTADD && t != T_POSTSUB); }

ParseNode *parse_assign() {
    DepthGuard g;
    if (!g.ok) return nullptr;
    ParseNode *l = parse_cond();
    if (!l) return nullptr;
    int t = next_token();
    if (!is_assign_op(t) || ends_here(t)) {
        push_back(t);
        return l;
    }
    ParseNode *r = parse_assign();
    if (!r) return nullptr;
    return expr_build(t, l, r);
}

ParseNode *parse_comma() {
    ParseNode *l = parse_assign();
    if (!l) return nullptr;
    for (;;) {
        int t = next_token();
        if (t != T_COMMA || ends_here(t)) {
            push_back(t);
            return l;
        }
        ParseNode *r = parse_assign();
        if (!r) return nullptr;
        l = expr_build(T_SEQ, l, r);
        if (!l) return nullptr;
    }
}

bool starts_type_name(int t) {
    if (t == T_TYPE || t == T_QUAL || t == T_ATTR) return true;
    if (t == T_IDENT && token_symbol && token_symbol->kind == SK_TYPEDEF) return true;
    return false;
}

ParseNode *parse_call(ParseNode *callee);

ParseNode *parse_postfix(ParseNode *l) {
    for (;;) {
        int t = next_token();
        if (t == T_LBRACK) {
            int save = expr_mode;
            expr_mode = 0;
            ParseNode *idx = parse_comma();
            expr_mode = save;
            if (!idx) return nullptr;
            t = next_token();
            if (t != T_RBRACK) {
                alert_report(310);
                push_back(t);
            }
            ParseNode *base = l, *index = idx;
            if (!type_is_pointer(base->type) && !type_is_array(base->type) &&
                (type_is_pointer(index->type) || type_is_array(index->type)))
                std::swap(base, index);
            if (!type_is_integral(index->type)) alert_report(190);
            if (type_is_array(base->type) && index->op == T_INTCONST) {
                const TypeDesc &at = type_resolved(base->type);
                if (at.count > 0 && (index->value < 0 || index->value > at.count)) alert_report(360);
            }
            ParseNode *sum = expr_build(T_ADD, base, index);
            l = sum ? expr_build(T_DEREF, sum, nullptr) : nullptr;
            if (!l) return nullptr;
        } else if (t == T_LPAREN) {
            l = parse_call(l);
            if (!l) return nullptr;
        } else if (t == T_DOT || t == T_ARROW) {
            int m = next_token();
            if (m != T_IDENT) {
                alert_report(197);
                push_back(m);
                return l;
            }
            // the member is looked up by its spelling, not by the ordinary symbol
            ParseNode *name = node_new(T_IDENT);
            name->float_text = name_buf;
            if (t == T_ARROW) {
                l = expr_build(T_DEREF, l, nullptr);
                if (!l) return nullptr;
            }
            l = expr_build(T_DOT, l, name);
            if (!l) return nullptr;
        } else if (t == T_INC || t == T_DEC) {
            l = expr_build(t == T_INC ? T_POSTADD : T_POSTSUB, l, node_int(1, B_INT));
            if (!l) return nullptr;
        } else {
            push_back(t);
            return l;
        }
    }
}

// A bit placed in a variable, as the member of its view that it is: the
// variable's address taken as a pointer to the view (with the variable's
// qualifiers, so that a volatile one stays so) and the bit's field selected.
ParseNode *placed_bit(ParseSymbol *s) {
    ParseSymbol *var = s->overlay;
    var->flags |= SF_USED;
    ParseNode *v = expr_ident(var);
    ParseNode *a = type_is_array(var->type) ? expr_build(T_START, v, nullptr) : expr_build(T_ADDR, v, nullptr);
    if (!a) return fail();
    TypeDesc view = type_of(B_STRUCT);
    view.tag = s->bit_view;
    view.qual = var->type.qual | type_resolved(var->type).qual;
    type_add_pointer(view);
    ParseNode *d = expr_build(T_DEREF, expr_convert(a, view), nullptr);
    ParseNode *name = node_new(T_IDENT);
    name->float_text = s->name;
    ParseNode *field = d ? expr_build(T_DOT, d, name) : nullptr;
    return field ? field : fail();
}

ParseNode *parse_primary() {
    int t = next_token();
    switch (t) {
    case T_IDENT: {
        ParseSymbol *s = token_symbol;
        if (s->kind == SK_NONE || s->kind == SK_LABEL || s->kind == SK_MEMBER || s->kind == SK_STRUCT ||
            s->kind == SK_UNION || s->kind == SK_ENUM) {
            int n = next_token();
            push_back(n);
            if (n == T_LPAREN) {
                alert_report(361, s->name.c_str());
                TypeDesc ft = type_of(B_INT);
                ft.ctor = C_FUNC;
                int save = sym_level;
                sym_level = 0;
                if (s->kind != SK_NONE) s = sym_new(s->name.c_str());
                s = sym_declare(s, SK_EXTERN, &ft, nullptr);
                sym_level = save;
                if (s) s->flags |= SF_REGARGS;
            } else {
                alert_report(192, s->name.c_str());
                TypeDesc it = type_of(B_INT);
                s = sym_declare(s, SK_STATIC, &it, nullptr);
                if (s) s->flags |= SF_DEFINED;
            }
            if (!s) return fail();
            if (s->level == 0) emit_var(s, S_NONE);
        } else if (s->kind == SK_TYPEDEF) {
            return fail();
        }
        s->flags |= SF_USED;
        if (s->bit_view) return placed_bit(s);
        ParseNode *n = node_new(T_IDENT);
        n->symbol = s;
        n->type = s->type;
        if (s->kind == SK_ENUMCONST) n->type = s->type;
        return n;
    }
    case T_INTCONST: return node_int(token_value, token_type);
    case T_FLOAT: {
        ParseNode *n = node_new(T_FLOAT);
        n->float_text = token_text;
        n->type = type_of(token_type);
        return n;
    }
    case T_STRING: {
        // strings are numbered, and their lengths kept, in 16 bits
        if (tv.next_string == INT16_MAX) alert_report(3432, static_cast<int>(INT16_MAX));
        if (token_text.size() > static_cast<size_t>(INT16_MAX)) {
            alert_report(3433, static_cast<unsigned long>(token_text.size()), static_cast<int>(INT16_MAX));
            token_text.resize(INT16_MAX);
        }
        ParseNode *n = node_new(T_STRING);
        n->string_number = ++tv.next_string;
        n->string_length = static_cast<int16_t>(token_text.size());
        n->type = type_of(tv.opt.unsigned_char ? B_CHAR + 1 : B_CHAR);
        n->type.ptr = 1;
        n->type.qual = pragma_strings_qual;
        n->float_text = token_text;  // the bytes, for the printf checker
        emit_string_data(n->string_number, token_text, pragma_strings_qual);
        return n;
    }
    case T_UNIQUEID: {
        int a = next_token();
        if (a != T_LPAREN) return alert_report(317), push_back(a), fail();
        a = next_token();
        if (a != T_STRING) return alert_report(318), push_back(a), fail();
        std::string prefix = token_text;
        a = next_token();
        if (a != T_COMMA) return alert_report(372), push_back(a), fail();
        a = next_token();
        if (a != T_INTCONST) return alert_report(265), push_back(a), fail();
        int32_t v = token_value;
        a = next_token();
        if (a != T_RPAREN) alert_report(194), push_back(a);
        emit_unique_label(prefix, v);
        return node_int(v, B_INT);
    }
    case T_LPAREN:
        return parse_primary_paren();
    default:
        push_back(t);
        return fail();
    }
}

ParseNode *parse_unary() {
    DepthGuard g;
    if (!g.ok) return nullptr;
    int t = next_token();
    switch (t) {
    case T_MUL: case T_AND: case T_SUB: case T_ADD: case T_NOT: case T_COMPL: {
        ParseNode *o = parse_unary();
        if (!o) return nullptr;
        int op = t == T_MUL ? T_DEREF : t == T_AND ? T_ADDR : t == T_SUB ? T_NEG : t == T_ADD ? T_PLUSU : t;
        if (op == T_NEG && o->op == T_INTCONST && false) return o;
        return expr_build(op, o, nullptr);
    }
    case T_INC: case T_DEC: {
        ParseNode *o = parse_unary();
        if (!o) return nullptr;
        return expr_build(t == T_INC ? T_ADDA : T_SUBA, o, node_int(1, B_INT));
    }
    case T_ITTYPE: {
        // __builtin_ittype: a type name in parentheses or an expression,
        // written as the unary "#T" of it (a size of the size type)
        ParseNode *operand = nullptr;
        int n = next_token();
        if (n == T_LPAREN) {
            int m = next_token();
            push_back(m);
            if (starts_type_name(m)) {
                TypeDesc ty;
                if (!type_name_in_parens(ty)) return fail();
                operand = node_type_leaf(ty);
            } else {
                operand = parse_primary_paren();
                if (operand) operand = parse_postfix(operand);
            }
        } else {
            push_back(n);
            operand = parse_unary();
        }
        if (!operand) return nullptr;
        ParseNode *it = node_new(T_ITTYPE);
        it->left = operand;
        it->type = type_of(size_type_code());
        return it;
    }
    case T_SIZEOF: {
        int n = next_token();
        if (n == T_LPAREN) {
            int m = next_token();
            push_back(m);
            if (starts_type_name(m)) {
                TypeDesc ty;
                if (!type_name_in_parens(ty)) return fail();
                sizeof_check(ty, nullptr);
                ParseNode *s = node_new(T_SIZEOF);
                s->left = node_type_leaf(ty);
                s->type = type_of(size_type_code());
                return s;
            }
            // a parenthesised expression
            ParseNode *e = parse_primary_paren();
            if (!e) return nullptr;
            e = parse_postfix(e);
            if (!e) return nullptr;
            return sizeof_of(e);
        }
        push_back(n);
        ParseNode *e = parse_unary();
        if (!e) return nullptr;
        return sizeof_of(e);
    }
    case T_LPAREN: {
        int m = next_token();
        push_back(m);
        if (starts_type_name(m)) {
            TypeDesc ty;
            if (!decl_type_name(ty)) return fail();
            int c = next_token();
            if (c != T_RPAREN) {
                alert_report(194);
                push_back(c);
            }
            ParseNode *o = parse_unary();
            if (!o) return nullptr;
            if (!type_is_base(type_resolved(ty), B_VOID) && !type_is_scalar(ty)) alert_report(191);
            o = expr_build(T_START, o, nullptr);
            if (!o) return nullptr;
            o = decay_function(decay_array(o));
            return cast_constant(expr_convert(o, ty));
        }
        push_back(T_LPAREN);
        ParseNode *p = parse_primary();
        if (!p) return nullptr;
        return parse_postfix(p);
    }
    default: {
        push_back(t);
        ParseNode *p = parse_primary();
        if (!p) return nullptr;
        return parse_postfix(p);
    }
    }
}

}  // namespace

ParseNode *parse_primary_paren() {
    // "(" already taken by the caller's lookahead: read "( expr )"
    int save = expr_mode;
    expr_mode = 0;
    ParseNode *e = parse_comma();
    expr_mode = save;
    if (!e) return nullptr;
    int c = next_token();
    if (c != T_RPAREN) {
        alert_report(194);
        push_back(c);
    }
    return e;
}

ParseNode *sizeof_of(ParseNode *e) {
    if (e->op == T_STRING) return node_int(e->string_length + 1, size_type_code());
    sizeof_check(e->type, e);
    // The code generator gives what the address of an array points to the
    // type of the array's innermost element, so an array reached through
    // "*" (a row of a two-dimensional array, *grid) is measured as its count
    // times the size of its first element.
    if (e->op == T_DEREF && type_is_array(e->type)) {
        const TypeDesc &at = type_resolved(e->type);
        int32_t count = 0;
        if (!at.size_expr || !expr_const_value(at.size_expr, count)) count = at.count;
        if (count > 0) {
            ParseNode *sum = expr_build(T_ADD, e, node_int(0, B_INT));
            ParseNode *first = sum ? expr_build(T_DEREF, sum, nullptr) : nullptr;
            if (first) return expr_build(T_MUL, node_int(count, size_type_code()), sizeof_of(first));
        }
    }
    ParseNode *s = node_new(T_SIZEOF);
    s->left = e;
    s->type = type_of(size_type_code());
    return s;
}

namespace {
ParseNode *parse_call(ParseNode *callee) {
    callee = expr_build(T_START, callee, nullptr) ? callee : callee;
    TypeDesc ct = callee->type;
    if (!type_is_function(ct) && !(type_is_pointer(ct) && type_is_function(pointed_type(ct)))) alert_report(183);
    // An interrupt function is entered by the hardware alone.
    else if (role_interrupt && ct.ctor != C_FUNC && !ct.ptr && ct.base == B_TYPEDEF && (ct.qual & role_interrupt))
        alert_report(184);
    ParseSymbol *fs = (callee->op == T_IDENT) ? callee->symbol : nullptr;
    if (fs) write_fi_record(fs->name.c_str());
    ParamList *L = type_params(type_is_pointer(ct) ? pointed_type(ct) : ct);
    std::vector<ParseNode *> args;
    size_t named = 0;
    bool varargs = L && !L->e.empty() && L->e.back().base == B_ELLIPSIS;
    bool exhausted_reported = false;
    bool too_many_reported = false;
    const bool printf_fn = fs && (fs->flags & SF_PRINTF);
    int pending = 0;
    bool have_format = false;
    if (printf_fn) printf_mask = 1u << 23;
    int t = next_token();
    if (t != T_RPAREN) {
        push_back(t);
        for (;;) {
            int save = expr_mode;
            expr_mode = 3;
            ParseNode *a = parse_assign();
            expr_mode = save;
            if (!a) return nullptr;
            a = expr_build(T_START, a, nullptr);
            if (!a) return nullptr;
            const ParseNode *original = a;
            a = decay_function(decay_array(a));
            size_t i = args.size();
            const bool was_pending = have_format && pending;
            bool matched = false;
            if (L && i < L->e.size() && L->e[i].base != B_ELLIPSIS) {
                if (type_is_base(L->e[i], B_VOID)) alert_report(185);
                else a = expr_assign_convert(a, L->e[i], 1);
                matched = true;
                named = i + 1;
            } else if (L && !varargs && i >= L->e.size() && !exhausted_reported) {
                alert_report(186);
                exhausted_reported = true;
            }
            // The format is checked only for f(format, ...); the arguments
            // without a parameter add their features for every checked function.
            const bool format_form = L && L->e.size() == 2 && varargs;
            if (printf_fn && format_form) {
                if (i == 0) {
                    if (original->op == T_STRING) {
                        have_format = true;
                        pending = printf_check_format(original->float_text.c_str());
                    } else {
                        printf_mask |= (1u << 9) | (1u << 20);
                    }
                } else if (was_pending) {
                    int code = pending;
                    const TypeDesc &at = type_resolved(original->type);
                    int bc = at.base;
                    if (code == 8 && !((bc <= B_INT + 1 || bc == B_INDEX || bc == B_INDEX + 1) && !at.ptr)) alert_report(328);
                    else if (code == 12 && !(bc == B_LONG && !at.ptr) && !(bc == B_LONG + 1 && !at.ptr)) alert_report(326);
                    else if (code == 14 && !((bc & ~1) == B_LONGLONG && !at.ptr)) alert_report(327);
                    else if (code == 20 && !(bc == B_DOUBLE && !at.ptr)) alert_report(329);
                    else if (code == 132 || code == 134 || code == 136) {
                        // %s, %hn, %n: one pointer level to that type, of either sign
                        const int want = code == 132 ? B_CHAR : code == 134 ? B_SHORT : B_INT;
                        const TypeDesc &pt = type_resolved(a->type);  // an array has decayed
                        if (pt.ptr != 1 || pt.ctor || (pt.base & ~1) != want)
                            alert_report(330, want == B_CHAR ? "char" : want == B_SHORT ? "short" : "int");
                    } else if (code == 127) {
                        alert_report(325);
                        have_format = false;
                    }
                    if (have_format) pending = printf_check_format(nullptr);
                }
            }
            if (printf_fn && L && varargs) {
                if (!matched && !was_pending) {
                    if (have_format && !pending) alert_report(324);
                    const TypeDesc &at = type_resolved(a->type);
                    if (at.ptr) printf_mask |= (at.base & ~1) == B_CHAR ? 0x5C008u : 0x1C008u;
                    else if (at.base == B_FLOAT || at.base == B_DOUBLE) printf_mask |= 0x1B86Au;
                    else if (at.base < B_SHORTLONG || at.base == B_ENUM) printf_mask |= 0x6B85ADu;
                    else printf_mask |= 0x6185BDu;
                    // A pointer to an int or a short may take the count of %n, one to a long that of %ln.
                    if (at.ptr == 1 && !at.ctor && ((at.base & ~1) == B_INT || (at.base & ~1) == B_SHORT))
                        printf_mask |= 1u << 9;
                    if (at.ptr == 1 && !at.ctor && (at.base & ~1) == B_LONG) printf_mask |= (1u << 9) | (1u << 4);
                }
                fs->printf_mask |= printf_mask;
            }
            if (!matched) {
                const TypeDesc &at = type_resolved(a->type);
                if (!at.ptr && (at.base < B_INT || at.base == B_ENUM) && type_is_integral(a->type))
                    a = expr_convert(a, type_of(B_INT));
                else if (!at.ptr && at.base == B_FLOAT)
                    a = expr_convert(a, type_of(B_DOUBLE));
            }
            if (args.size() < 128) args.push_back(a);
            else if (!too_many_reported) {
                alert_report(3402);  // once for the call
                too_many_reported = true;
            }
            t = next_token();
            if (t == T_COMMA) continue;
            if (t != T_RPAREN) {
                alert_report(194);
                push_back(t);
            }
            break;
        }
    }
    if (L) {
        size_t fixed = L->e.size() - (varargs ? 1 : 0);
        bool only_void = L->e.size() == 1 && type_is_base(L->e[0], B_VOID);
        if (!only_void && !too_many_reported && args.size() < fixed) alert_report(187);
    }
    if (printf_fn && have_format && pending && pending != 127) alert_report(331);
    ParseNode *tree = nullptr;
    for (size_t i = 0; i < args.size(); ++i) {
        if (!tree) {
            tree = args[i];
        } else {
            if (varargs && named > 0 && i == named) {
                ParseNode *w = node_new(T_VARGS);
                w->left = tree;
                w->type = tree->type;
                tree = w;
            }
            ParseNode *c = node_new(T_COMMA);
            c->left = tree;
            c->right = args[i];
            c->type = type_of(B_VOID);
            tree = c;
        }
    }
    if (varargs && named > 0 && args.size() == named && false) {}
    if (!tree) tree = node_new(T_EMPTY);
    return expr_build(T_CALL, callee, tree);
}
}  // namespace

ParseNode *expr_ident(ParseSymbol *s) {
    ParseNode *n = node_new(T_IDENT);
    n->symbol = s;
    n->type = s->type;
    return n;
}

ParseNode *expr_parse() {
    g_failed = false;
    ParseNode *n;
    if (expr_mode == 3 || expr_mode == 4 || expr_mode == 5 || expr_mode == 126 || expr_mode == 1) n = parse_assign();
    else n = parse_comma();
    if (!n && g_failed) {
        // the offending token stays for the caller's recovery
    }
    if (n && tree_depth(n) > kMaxTreeDepth) return fail(295);
    return n;
}

ParseNode *expr_parse_mode(int mode) {
    int save = expr_mode;
    expr_mode = mode;
    ParseNode *n = expr_parse();
    expr_mode = save;
    return n;
}

ParseNode *expr_parse_const(int mode, const TypeDesc *t) {
    ParseNode *n = expr_parse_mode(mode);
    expr_mode = 0;
    if (!n) return nullptr;
    n = expr_build(T_START, n, nullptr);
    if (!n) return nullptr;
    if (!expr_is_const(n)) alert_report(188);
    if (mode == 2 && t) {
        if (!type_is_integral(n->type)) alert_report(189);
        else n = expr_convert(n, type_of(B_INDEX));
    }
    return n;
}
