// Expressions: parsing, folding to constant + linear terms, and the
// relocation expression code for values only the linker can compute.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <memory>
#include <new>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#if defined(ASAN_POISON_MEMORY_REGION)
#define QEL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QEL_POISON(p, n) ((void)(p), (void)(n))
#define QEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "asmsyntax.h"
#include "report.h"

namespace vessik {

std::string to_lower(std::string_view s) {
    std::string r(s);
    for (char &c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool is_ident_start(char c) { return asmNameStart(c); }

bool is_ident_char(char c) { return asmNameChar(c); }

std::string_view strip_comment(std::string_view s) { return asmCodeOf(s); }

std::vector<std::string_view> split_operands(std::string_view s) {
    std::vector<std::string_view> out;
    s = trim(s);
    if (s.empty()) return out;
    int depth = 0;
    char quote = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') --depth;
        else if (c == ',' && depth == 0) {
            out.push_back(trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    out.push_back(trim(s.substr(start)));
    return out;
}

namespace {

void skip_blanks(std::string_view &s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
}

ExprP leaf(Op op, int64_t v = 0, std::string_view name = {}) {
    auto e = make_expr();
    e->op = op;
    e->value = v;
    e->name = name;
    return e;
}

ExprP node(Op op, ExprP a, ExprP b = nullptr) {
    auto e = make_expr();
    e->op = op;
    e->a = std::move(a);
    e->b = std::move(b);
    return e;
}

// A number token: decimal, 0x hex, hex with h suffix, binary with b, octal with o/q.
bool parse_number(std::string_view tok, int64_t &out) {
    auto digits = [&](std::string_view d, int base) {
        if (d.empty()) return false;
        uint64_t v = 0;
        for (char c : d) {
            int x;
            if (std::isdigit(static_cast<unsigned char>(c))) x = c - '0';
            else if (std::isalpha(static_cast<unsigned char>(c))) x = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
            else return false;
            if (x >= base) return false;
            v = v * base + x;
            if (v > 0xFFFFFFFFull) return false;
        }
        out = static_cast<int64_t>(v);
        return true;
    };
    if (tok.size() > 2 && tok[0] == '0' && (tok[1] == 'x' || tok[1] == 'X')) return digits(tok.substr(2), 16);
    char last = static_cast<char>(std::tolower(static_cast<unsigned char>(tok.back())));
    std::string_view body = tok.substr(0, tok.size() - 1);
    switch (last) {
    case 'h': return digits(body, 16);
    case 'b': return digits(body, 2);
    case 'o': case 'q': return digits(body, 8);
    case 'd': return digits(body, 10);
    default: return digits(tok, 10);
    }
}

struct Parser {
    Assembler &as;
    std::string_view &s;
    bool failed = false;

    void fail(const char *what) {
        if (!failed) as.error(M_SYNTAX, what);
        failed = true;
    }

    bool word(std::string_view w) {
        // a keyword operator, followed by something that is not a name character
        skip_blanks(s);
        if (s.size() < w.size()) return false;
        for (size_t i = 0; i < w.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(s[i])) != w[i]) return false;
        if (s.size() > w.size() && is_ident_char(s[w.size()])) return false;
        s.remove_prefix(w.size());
        return true;
    }

    bool sym(std::string_view t) {
        skip_blanks(s);
        if (s.substr(0, t.size()) != t) return false;
        s.remove_prefix(t.size());
        return true;
    }

    ExprP primary(int depth) {
        if (depth > 200) {
            fail("expression nested too deeply");
            return leaf(Op::Const);
        }
        skip_blanks(s);
        if (s.empty()) {
            fail("operand expected");
            return leaf(Op::Const);
        }
        if (sym("(")) {
            ExprP e = expr(0, depth + 1);
            if (!sym(")")) fail("')' expected");
            return e;
        }
        if (sym("-")) return node(Op::Neg, primary(depth + 1));
        if (sym("+")) return primary(depth + 1);
        if (sym("~")) return node(Op::Not, primary(depth + 1));
        if (word("not")) return node(Op::Not, primary(depth + 1));
        if (word("highword")) return node(Op::HighWord, primary(depth + 1));
        if (word("low")) return node(Op::Low, primary(depth + 1));
        if (word("high")) return node(Op::High, primary(depth + 1));
        char c = s.front();
        if (c == '\'') {
            if (s.size() >= 3 && s[2] == '\'') {
                int64_t v = static_cast<unsigned char>(s[1]);
                s.remove_prefix(3);
                return leaf(Op::Const, v);
            }
            fail("bad character constant");
            return leaf(Op::Const);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t n = 0;
            while (n < s.size() && std::isalnum(static_cast<unsigned char>(s[n]))) ++n;
            std::string_view tok = s.substr(0, n);
            s.remove_prefix(n);
            int64_t v = 0;
            if (!parse_number(tok, v)) {
                if (!failed) as.error(M_NUMBER, std::string(tok));
                failed = true;
            }
            return leaf(Op::Const, v);
        }
        if (c == '$' && (s.size() == 1 || !is_ident_char(s[1]))) {
            s.remove_prefix(1);
            return leaf(Op::Dollar);
        }
        if (is_ident_start(c)) {
            size_t n = 1;
            while (n < s.size() && is_ident_char(s[n])) ++n;
            std::string_view name = s.substr(0, n);
            s.remove_prefix(n);
            return leaf(Op::Name, 0, name);
        }
        fail("operand expected");
        s = {};
        return leaf(Op::Const);
    }

    // The binary operator at the front of the text (blanks skipped): its
    // level (0 binds least, 7 most) and length; -1 when there is none.
    // "||" and "&&" are none, "<>" is "!=" and "=" is "==".
    int binop(Op &op, size_t &len) {
        skip_blanks(s);
        if (s.empty()) return -1;
        const char c = s[0], d = s.size() > 1 ? s[1] : '\0';
        len = 1;
        switch (c) {
        case '|': op = Op::Or; return d == '|' ? -1 : 0;
        case '^': op = Op::Xor; return 1;
        case '&': op = Op::And; return d == '&' ? -1 : 2;
        case '=':
            op = Op::Eq;
            if (d == '=') len = 2;
            return 3;
        case '!':
            op = Op::Ne;
            len = 2;
            return d == '=' ? 3 : -1;
        case '<':
            len = 2;
            if (d == '>') { op = Op::Ne; return 3; }
            if (d == '<') { op = Op::Shl; return 5; }
            if (d == '=') { op = Op::Le; return 4; }
            len = 1;
            op = Op::Lt;
            return 4;
        case '>':
            len = 2;
            if (d == '>') { op = Op::Shr; return 5; }
            if (d == '=') { op = Op::Ge; return 4; }
            len = 1;
            op = Op::Gt;
            return 4;
        case '+': op = Op::Add; return 6;
        case '-': op = Op::Sub; return 6;
        case '*': op = Op::Mul; return 7;
        case '/': op = Op::Div; return 7;
        case '%': op = Op::Mod; return 7;
        default: break;
        }
        static constexpr struct {
            std::string_view word;
            Op op;
            int level;
        } kWords[] = {{"or", Op::Or, 0},   {"xor", Op::Xor, 1}, {"and", Op::And, 2},
                      {"shl", Op::Shl, 5}, {"shr", Op::Shr, 5}, {"mod", Op::Mod, 7}};
        for (const auto &w : kWords) {
            if (s.size() < w.word.size() || (s.size() > w.word.size() && is_ident_char(s[w.word.size()]))) continue;
            bool same = true;
            for (size_t i = 0; i < w.word.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(s[i])) == w.word[i];
            if (!same) continue;
            op = w.op;
            len = w.word.size();
            return w.level;
        }
        return -1;
    }

    // Operators of `level` and above, each level's left to right.
    ExprP expr(int level, int depth) {
        ExprP left = primary(depth);
        Op op;
        size_t len = 0;
        for (int at; !failed && (at = binop(op, len)) >= level;) {
            s.remove_prefix(len);
            ExprP right = expr(at + 1, depth);
            left = node(op, left, right);
        }
        return left;
    }
};

int64_t wrap32(int64_t v) { return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))); }

// More relocatable terms than a relocation entry can hold: the value is
// kept as its tree (whose code is then too long for the entry, 3035).
constexpr size_t kMaxTerms = 256;

// Like terms merged (first place kept), zero terms dropped.
void normalize(Value &v) {
    TermList merged;
    if (v.terms.size() <= 8) {
        for (auto &t : v.terms) {
            auto it = std::find_if(merged.begin(), merged.end(), [&](auto &o) { return o.first == t.first; });
            if (it == merged.end()) merged.push_back(std::move(t));
            else it->second = wrap32(it->second + t.second);
        }
    } else {
        // many terms: found through their bases, not by a search of the list
        std::unordered_map<std::string, size_t> psects, names;
        for (auto &t : v.terms) {
            auto &index = t.first.is_psect ? psects : names;
            auto [it, added] = index.try_emplace(t.first.is_psect ? std::to_string(t.first.psect) : t.first.name,
                                                 merged.size());
            if (added) merged.push_back(std::move(t));
            else merged[it->second].second = wrap32(merged[it->second].second + t.second);
        }
    }
    TermList out;
    for (auto &t : merged)
        if (t.second != 0) out.push_back(std::move(t));
    v.terms = std::move(out);
    if (v.terms.size() > kMaxTerms) {
        v.terms = {};
        v.complex = true;
    }
}


void push_const(std::vector<uint8_t> &out, int64_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    out.push_back(3);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void push_name(std::vector<uint8_t> &out, uint8_t op, const std::string &name) {
    out.push_back(op);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

// Blocks of one size, handed out from chunks and taken back into a free
// list. Under the address sanitizer a block is poisoned while it is free,
// so a node used after it was freed is still reported.
class BlockPool {
public:
    explicit BlockPool(size_t size) : size_((std::max(size, sizeof(Free)) + kAlign - 1) / kAlign * kAlign) {}
    void *get() {
        if (free_) {
            Free *b = free_;
            QEL_UNPOISON(b, size_);
            free_ = b->next;
            return b;
        }
        if (left_ == 0) {
            chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size_ * kPerChunk));
            next_ = chunks_.back().get();
            left_ = kPerChunk;
            QEL_POISON(next_, size_ * kPerChunk);
        }
        void *p = next_;
        QEL_UNPOISON(p, size_);
        next_ += size_;
        --left_;
        return p;
    }
    void put(void *p) {
        free_ = ::new (p) Free{free_};
        QEL_POISON(p, size_);
    }

private:
    struct Free {
        Free *next;
    };
    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t kPerChunk = 256;
    size_t size_;
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    Free *free_ = nullptr;
    std::byte *next_ = nullptr;
    size_t left_ = 0;
};

// The pool of the blocks a node is made in: it lives until the process
// ends (no node outlives it, whenever it is freed).
template <size_t Size>
BlockPool &pool_of() {
    alignas(BlockPool) static unsigned char storage[sizeof(BlockPool)];
    static BlockPool *const pool = ::new (storage) BlockPool(Size);
    return *pool;
}

template <class T>
struct NodeAllocator {
    using value_type = T;
    NodeAllocator() = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U> &) {}
    T *allocate(size_t n) {
        if (n != 1) return std::allocator<T>().allocate(n);
        static_assert(alignof(T) <= alignof(std::max_align_t));
        return static_cast<T *>(pool_of<sizeof(T)>().get());
    }
    void deallocate(T *p, size_t n) {
        if (n != 1) return std::allocator<T>().deallocate(p, n);
        pool_of<sizeof(T)>().put(p);
    }
    template <class U>
    bool operator==(const NodeAllocator<U> &) const {
        return true;
    }
};

}  // namespace

std::shared_ptr<Expr> make_expr() { return std::allocate_shared<Expr>(NodeAllocator<Expr>{}); }

ExprP Assembler::parse_expr(std::string_view &s) {
    Parser p{*this, s};
    ExprP e = p.expr(0, 0);
    skip_blanks(s);
    if (p.failed) return nullptr;
    return e;
}

int64_t Assembler::here() const {
    if (cur_psect < 0) return -1;
    return psects[cur_psect].loc;
}

// One fold or code walk, open while it runs: the outermost one to close
// forgets the values kept for its names.
struct FoldSession {
    Assembler &as;
    explicit FoldSession(Assembler &a) : as(a) { ++as.fold_open_; }
    ~FoldSession() {
        if (--as.fold_open_ == 0) {
            as.fold_memo_.clear();
            as.node_memo_.clear();
            as.fold_too_deep_ = false;
        }
    }
    FoldSession(const FoldSession &) = delete;
    FoldSession &operator=(const FoldSession &) = delete;
};

namespace {

bool is_binary(Op op) { return op >= Op::Add; }

}  // namespace

Value Assembler::fold(const ExprP &e, int depth) {
    if (!e) return {};
    FoldSession session(*this);
    if (depth > kMaxExprDepth) {
        if (!fold_too_deep_) error(M_EXPR_DEPTH, kMaxExprDepth);
        fold_too_deep_ = true;
        return {};
    }
    if (auto kept = node_memo_.find(e.get()); kept != node_memo_.end()) return kept->second;
    if (!is_binary(e->op)) {
        Value v = fold_node(e, depth);
        node_memo_.emplace(e.get(), v);
        return v;
    }
    // The left operands of a chain of binary operators, outermost first:
    // folded from the innermost in a loop, however long the chain.
    std::vector<const Expr *> chain;
    const ExprP *left = &e;
    while (*left && is_binary((*left)->op) && !node_memo_.count(left->get())) {
        chain.push_back(left->get());
        left = &(*left)->a;
    }
    Value acc = fold(*left, depth + 1);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        acc = combine((*it)->op, std::move(acc), fold((*it)->b, depth + 1));
        node_memo_.emplace(*it, acc);
    }
    return acc;
}

// A leaf, a name or a unary operator.
Value Assembler::fold_node(const ExprP &e, int depth) {
    Value v;
    switch (e->op) {
    case Op::Const:
        v.k = e->value;
        return v;
    case Op::Base:
        if (e->value >= 0) v.terms.push_back({Base{true, static_cast<int>(e->value), {}}, 1});
        else v.terms.push_back({Base{false, -1, e->name}, 1});
        return v;
    case Op::Dollar:
        if (cur_psect < 0) {
            error(M_NO_PSECT);
            return v;
        }
        v.k = psects[cur_psect].loc;
        if (!(psects[cur_psect].attrs.flags & PF_ABS)) v.terms.push_back({Base{true, cur_psect, {}}, 1});
        return v;
    case Op::Name: {
        auto it = symbols.find(e->name);
        if (it == symbols.end() || it->second.kind == SymKind::None) {
            if (pass == 1) {
                v.known = false;
                return v;
            }
            if (it != symbols.end() && it->second.global) {
                it->second.kind = SymKind::Extern;
                it->second.referenced = true;
                v.terms.push_back({Base{false, -1, e->name}, 1});
                return v;
            }
            error(M_UNDEFINED, e->name);
            return v;
        }
        Symbol &sym = it->second;
        sym.referenced = true;
        switch (sym.kind) {
        case SymKind::Label:
            v.k = sym.offset;
            if (!(psects[sym.psect].attrs.flags & PF_ABS)) v.terms.push_back({Base{true, sym.psect, {}}, 1});
            return v;
        case SymKind::Extern:
            v.terms.push_back({Base{false, -1, e->name}, 1});
            return v;
        case SymKind::Equ:
        case SymKind::Set: {
            if (auto kept = fold_memo_.find(&sym); kept != fold_memo_.end()) return kept->second;
            if (sym.busy) {
                error(M_EQU_CYCLE, e->name);
                return v;
            }
            sym.busy = true;
            ExprP def = sym.expr;
            Value r = fold(def, depth + 1);
            sym.busy = false;
            fold_memo_.emplace(&sym, r);
            return r;
        }
        default:
            return v;
        }
    }
    default:
        break;
    }
    Value a = fold(e->a, depth + 1);
    if (a.absolute()) {
        Value r;
        r.known = a.known;
        switch (e->op) {
        case Op::Neg: r.k = wrap32(-a.k); break;
        case Op::Not: r.k = wrap32(~a.k); break;
        case Op::Low: r.k = a.k & 0xFF; break;
        case Op::High: r.k = (a.k >> 8) & 0xFF; break;
        default: r.k = (a.k >> 16) & 0xFFFF; break;
        }
        return r;
    }
    if (e->op == Op::Neg && !a.complex) {
        a.k = wrap32(-a.k);
        for (auto &t : a.terms) t.second = wrap32(-t.second);
        return a;
    }
    Value r;
    r.known = a.known;
    r.complex = true;
    return r;
}

// The value of `a op b`, op a binary operator.
Value Assembler::combine(Op op, Value a, Value b) {
    Value r;
    r.known = a.known && b.known;
    if (a.absolute() && b.absolute()) {
        int64_t x = a.k, y = b.k;
        switch (op) {
        case Op::Add: r.k = wrap32(x + y); break;
        case Op::Sub: r.k = wrap32(x - y); break;
        case Op::Mul: r.k = wrap32(x * y); break;
        case Op::Div:
        case Op::Mod:
            if (y == 0) {
                if (r.known) error(M_DIV_ZERO);
                r.k = 0;
            } else {
                r.k = op == Op::Div ? x / y : x % y;
            }
            break;
        case Op::Shl: r.k = (y < 0 || y > 31) ? 0 : wrap32(x << y); break;
        case Op::Shr: r.k = (y < 0 || y > 31) ? 0 : static_cast<int64_t>(static_cast<uint32_t>(x) >> y); break;
        case Op::And: r.k = x & y; break;
        case Op::Or: r.k = x | y; break;
        case Op::Xor: r.k = x ^ y; break;
        case Op::Lt: r.k = x < y; break;
        case Op::Gt: r.k = x > y; break;
        case Op::Le: r.k = x <= y; break;
        case Op::Ge: r.k = x >= y; break;
        case Op::Eq: r.k = x == y; break;
        case Op::Ne: r.k = x != y; break;
        default: break;
        }
        return r;
    }
    if (!a.complex && !b.complex) {
        if (op == Op::Add || op == Op::Sub) {
            int64_t sign = op == Op::Add ? 1 : -1;
            r.k = wrap32(a.k + sign * b.k);
            r.terms = a.terms;
            for (auto &t : b.terms) r.terms.push_back({t.first, wrap32(sign * t.second)});
            normalize(r);
            return r;
        }
        if (op == Op::Mul && (a.absolute() || b.absolute())) {
            const Value &c = a.absolute() ? a : b;
            const Value &l = a.absolute() ? b : a;
            r.k = wrap32(l.k * c.k);
            for (auto &t : l.terms) r.terms.push_back({t.first, wrap32(t.second * c.k)});
            normalize(r);
            return r;
        }
    }
    r.complex = true;
    return r;
}

bool Assembler::need_absolute(const ExprP &e, int64_t &out, bool allow_forward) {
    Value v = fold(e);
    out = v.k;
    if (!v.known) return allow_forward;
    if (!v.absolute()) {
        error(M_NOT_ABSOLUTE);
        return false;
    }
    return true;
}

void Assembler::emit_code(const ExprP &e, std::vector<uint8_t> &out, int depth) {
    FoldSession session(*this);
    if (out.size() > kMaxExprCode) return;
    Value v = fold(e, depth);
    if (depth > kMaxExprDepth) return;
    if (!v.complex) {
        bool first = true;
        for (auto &t : v.terms) {
            if (t.first.is_psect) push_name(out, 16, psects[t.first.psect].name);
            else push_name(out, 32, t.first.name);
            if (t.second == -1) out.push_back(14);
            else if (t.second != 1) {
                push_const(out, t.second);
                out.push_back(6);
            }
            if (!first) out.push_back(4);
            first = false;
        }
        if (first) push_const(out, v.k);
        else if (v.k != 0) {
            push_const(out, v.k);
            out.push_back(4);
        }
        return;
    }
    switch (e->op) {
    case Op::Name: {
        // an equ whose value is complex
        auto it = symbols.find(e->name);
        if (it != symbols.end() && (it->second.kind == SymKind::Equ || it->second.kind == SymKind::Set) &&
            !it->second.busy) {
            it->second.busy = true;
            ExprP def = it->second.expr;
            emit_code(def, out, depth + 1);
            it->second.busy = false;
        }
        return;
    }
    case Op::Neg: emit_code(e->a, out, depth + 1); out.push_back(14); return;
    case Op::Not: emit_code(e->a, out, depth + 1); out.push_back(13); return;
    case Op::Low: emit_code(e->a, out, depth + 1); out.push_back(1); return;
    case Op::High: emit_code(e->a, out, depth + 1); out.push_back(2); return;
    case Op::HighWord:
        push_const(out, 0xFFFF);
        push_const(out, 16);
        emit_code(e->a, out, depth + 1);
        out.push_back(9);
        out.push_back(10);
        return;
    default:
        break;
    }
    static const struct { Op op; uint8_t code; } kCodes[] = {
        {Op::Add, 4}, {Op::Sub, 5}, {Op::Mul, 6}, {Op::Div, 7}, {Op::Mod, 17}, {Op::Shl, 8},
        {Op::Shr, 9}, {Op::And, 10}, {Op::Or, 11}, {Op::Xor, 12},
    };
    for (auto &c : kCodes) {
        if (c.op != e->op) continue;
        // The machine computes "top op second": the right operand goes first.
        emit_code(e->b, out, depth + 1);
        emit_code(e->a, out, depth + 1);
        out.push_back(c.code);
        return;
    }
    error(M_COMPLEX);
    push_const(out, 0);
}

}  // namespace vessik
