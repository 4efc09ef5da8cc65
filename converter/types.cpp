// Type chains: the parser of type tokens, printing, questions the writers ask,
// and the table of types compared by structure.
#include <cctype>
#include <cstdio>
#include <string>

#include "alert.h"
#include "format.h"
#include "debuginfo.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

const QualifierDesc *qualifier_row(char letter) {
    const MachineDesc *m = machine();
    if (!m) return nullptr;
    for (const QualifierDesc &q : m->qualifiers)
        if (q.letter == letter) return &q;
    return nullptr;
}

// A prefix item of a type token, applied after the base in reverse order.
struct Prefix {
    char what;  // '(' '*' '[' or 'Q' (qualifier)
    std::string name;
    uint32_t value;
};

bool parse_base(std::string_view name, TypeChain &out) {
    if (name.empty() || !(name[0] == '_' || is_lower(name[0]) || (is_upper(name[0]) && name.size() > 1 && is_digit(name[1])))) {
        std::fprintf(stderr, "Encountered type string %.*s\n", static_cast<int>(name.size()), name.data());
        return false;
    }
    DebugSymbol *scope = scope_current();
    DebugSymbol *e = scope ? scope_lookup(name, scope) : nullptr;
    if (!e) {
        if (!is_upper(name[0]) || !scope) return false;
        e = new_debug_symbol();
        e->kind = name[0] == 'E' ? SK_ENUM : SK_STRUCT;
        e->line = sdb_current_line();
        e->name = std::string(name);
        e->has_name = true;
        scope_add_entry(scope, e, true);
    }
    if (e->kind == SK_STRUCT || e->kind == SK_ENUM) {
        TypeElement t;
        t.kind = e->kind == SK_STRUCT ? TY_STRUCT : TY_ENUM;
        t.name = std::string(name);
        t.ref = e;
        out.assign(1, t);
        return true;
    }
    out = e->type;
    return true;
}

const TypeElement *last_unqualified(const TypeChain &chain) {
    for (size_t i = chain.size(); i-- > 0;)
        if (chain[i].kind != TY_QUALIFIER) return &chain[i];
    return nullptr;
}

// Structures in comparison (type_same).
std::vector<const DebugSymbol *> g_cmp_x, g_cmp_y;

bool in_list(const std::vector<const DebugSymbol *> &list, const DebugSymbol *s) {
    for (const DebugSymbol *p : list)
        if (p == s) return true;
    return false;
}

bool walk_equal(const TypeChain &a, int ai, const TypeChain &b, int bi, bool member) {
    if (&a == &b && ai == bi) return true;
    while (ai >= 0 && bi >= 0) {
        const TypeElement &x = a[ai], &y = b[bi];
        if (x.kind != y.kind) return false;
        switch (x.kind) {
        case TY_BASIC:
            if (member) return x.v1 == y.v1 && (x.v2 & 0xFF) == (y.v2 & 0xFF);
            return x.v1 == y.v1 && x.v2 == y.v2;
        case TY_FUNCTION:
            break;
        case TY_POINTER:
            break;
        case TY_ENUM:
            return x.ref == y.ref;
        case TY_STRUCT:
            return x.ref == y.ref || type_same(x.ref, y.ref);
        case TY_ARRAY:
        case TY_QUALIFIER:
            if (x.v1 != y.v1) return false;
            break;
        default:
            alert_report(624);
            break;
        }
        --ai;
        --bi;
    }
    return ai < 0 && bi < 0;
}

}  // namespace

bool parse_type(std::string_view token, TypeChain &out, bool *too_deep) {
    out.clear();
    if (too_deep) *too_deep = false;
    if (!token.empty() && token[0] == '`') token.remove_prefix(1);
    std::vector<Prefix> items;
    size_t i = 0;
    for (;;) {
        if (i >= token.size()) break;
        char c = token[i];
        if (c == '(') {
            items.push_back({'(', "(", 0});
            ++i;
        } else if (c == '*') {
            if (i + 1 < token.size() && token[i + 1] == '.') {
                std::string name(token.substr(i, 3));
                items.push_back({'*', name, '.'});
                i += std::min<size_t>(3, token.size() - i);
            } else {
                items.push_back({'*', "*", 0});
                ++i;
            }
        } else if (c == '[') {
            ++i;
            uint64_t dim = 0;
            while (i < token.size() && is_digit(token[i])) {
                dim = dim * 10 + static_cast<uint64_t>(token[i] - '0');
                if (dim > 0xFFFFFFFFu) dim = 0xFFFFFFFFu;
                ++i;
            }
            if (i < token.size() && token[i] == ']') ++i;
            items.push_back({'[', fmt("[%lu]", static_cast<unsigned long>(dim)), static_cast<uint32_t>(dim)});
        } else if (is_upper(c) && !(i + 1 < token.size() && is_digit(token[i + 1]))) {
            if (c == 'R' && i + 1 < token.size() && token[i + 1] == '(' && !qualifier_row('R')) {
                ++i;  // the reentrant mark of a function
                continue;
            }
            items.push_back({'Q', std::string(1, c), static_cast<uint32_t>(c)});
            ++i;
        } else {
            break;
        }
    }
    bool have = parse_base(token.substr(i), out);
    if (!have) {
        if (items.empty()) return false;
        out.clear();
    }
    if (out.size() + items.size() > kMaxTypeLevels) {
        out.clear();
        if (too_deep) *too_deep = true;
        return false;
    }
    for (size_t k = items.size(); k-- > 0;) {
        const Prefix &p = items[k];
        TypeElement t;
        switch (p.what) {
        case '(':
            t.kind = TY_FUNCTION;
            t.name = "(";
            out.push_back(t);
            break;
        case '*':
            t.kind = TY_POINTER;
            t.name = p.name;
            t.v1 = p.value;
            out.push_back(t);
            break;
        case '[':
            t.kind = TY_ARRAY;
            t.name = p.name.substr(0, 31);
            t.v1 = p.value;
            out.push_back(t);
            break;
        default: {
            if (out.empty() || out.back().kind != TY_QUALIFIER) {
                t.kind = TY_QUALIFIER;
                out.push_back(t);
            }
            TypeElement &q = out.back();
            char letter = static_cast<char>(p.value);
            if (const QualifierDesc *row = qualifier_row(letter))
                q.v1 |= row->bits;
            else
                std::fprintf(stderr, "Unknown qualifier %c\n", letter);
            q.name.insert(q.name.begin(), letter);
            if (q.name.size() > 15) q.name.resize(15);
            break;
        }
        }
    }
    return true;
}

void type_print(const TypeChain &chain, std::string &out) {
    const MachineDesc *m = machine();
    for (size_t i = chain.size(); i-- > 0;) {
        const TypeElement &e = chain[i];
        switch (e.kind) {
        case TY_FUNCTION: out += "("; break;
        case TY_POINTER: out += "*"; break;
        case TY_ARRAY: out += fmt("[%lu]", static_cast<unsigned long>(e.v1)); break;
        case TY_STRUCT:
            out += "struct ";
            out += e.ref && e.ref->has_tag ? e.ref->tag : (e.ref ? e.ref->name : e.name);
            break;
        case TY_QUALIFIER:
            if (m)
                for (const QualifierDesc &q : m->qualifiers)
                    if (q.bits & e.v1) {
                        out += q.name;
                        out += ' ';
                    }
            break;
        case TY_BASIC:
            if (e.v1 == 0) {
                out += "v";
            } else {
                static const char kLetters[] = "iufb";
                if (e.v1 >= 1 && e.v1 <= 4) out += kLetters[e.v1 - 1];
                out += std::to_string(static_cast<int>(e.v2));
            }
            return;
        default: out += "Unknown type"; break;
        }
    }
}

bool is_function_type(const TypeChain &chain) {
    const TypeElement *e = last_unqualified(chain);
    return e && e->kind == TY_FUNCTION;
}

bool is_bit_type(const TypeChain &chain) {
    const TypeElement *e = last_unqualified(chain);
    return e && e->kind == TY_BASIC && e->v1 == 4;
}

uint32_t type_hash(const TypeChain &chain, int at) {
    uint32_t h = 0;
    for (int i = at; i >= 0 && i < static_cast<int>(chain.size()); --i) {
        const TypeElement &e = chain[i];
        switch (e.kind) {
        case TY_BASIC: return h + e.v1 + e.v2;
        case TY_FUNCTION: case TY_POINTER: case TY_ARRAY: h += e.kind * 256; break;
        case TY_ENUM: return h + e.kind * 256;
        case TY_STRUCT: {
            // What structures that compare equal share: size, member count, tag.
            h += e.kind * 256;
            if (const DebugSymbol *s = e.ref) {
                h += s->size * 31 + static_cast<uint32_t>(s->members.size()) * 7;
                if (s->has_tag)
                    for (char c : s->tag) h = h * 33 + static_cast<unsigned char>(c);
            }
            return h;
        }
        case TY_QUALIFIER: h += 7 * 256 + e.v1; break;
        default: alert_report(623); break;
        }
    }
    return h;
}

bool type_equal(const TypeChain &a, int ai, const TypeChain &b, int bi) {
    g_cmp_x.clear();
    g_cmp_y.clear();
    return walk_equal(a, ai, b, bi, false);
}

namespace {
unsigned g_type_depth = 0;
unsigned g_type_overflows = 0;
bool g_type_depth_reported = false;
}  // namespace

TypeNesting::TypeNesting() {
    if (++g_type_depth > kMaxTypeNesting) {
        too_deep_ = true;
        ++g_type_overflows;
        if (!g_type_depth_reported) alert_report(3651, kMaxTypeNesting);
        g_type_depth_reported = true;
    }
}

TypeNesting::~TypeNesting() { --g_type_depth; }

unsigned type_nesting_overflows() { return g_type_overflows; }

void type_nesting_reset() {
    g_type_depth = 0;
    g_type_overflows = 0;
    g_type_depth_reported = false;
}

bool type_same(const DebugSymbol *x, const DebugSymbol *y) {
    if (x == y) return true;
    if (!x || !y) return false;
    // Structures nested past the limit count as different.
    TypeNesting nesting;
    if (nesting.too_deep()) return false;
    if (x->size != y->size || x->members.size() != y->members.size()) return false;
    if (x->has_tag != y->has_tag || (x->has_tag && x->tag != y->tag)) return false;
    g_cmp_x.push_back(x);
    g_cmp_y.push_back(y);
    for (size_t i = 0; i < x->members.size(); ++i) {
        const StructMember &a = x->members[i], &b = y->members[i];
        if (a.has_name != b.has_name || (a.has_name && a.name != b.name)) return false;
        if (a.size != b.size || a.offset != b.offset || a.bit_offset != b.bit_offset || a.bit_width != b.bit_width)
            return false;
        const DebugSymbol *xb = !a.type.empty() && a.type[0].kind == TY_STRUCT ? a.type[0].ref : nullptr;
        const DebugSymbol *yb = !b.type.empty() && b.type[0].kind == TY_STRUCT ? b.type[0].ref : nullptr;
        if (xb && yb && xb == yb) continue;
        if ((xb && in_list(g_cmp_x, xb)) || (yb && in_list(g_cmp_y, yb))) return false;
        if (&a.type == &b.type) continue;
        if (!walk_equal(a.type, static_cast<int>(a.type.size()) - 1, b.type, static_cast<int>(b.type.size()) - 1, true))
            return false;
    }
    return true;
}

bool TypeTable::put(const TypeChain &chain, int at, uint32_t value) {
    if (get(chain, at)) return false;
    if (buckets_.empty()) buckets_.resize(123);
    // The table grows with its types, so a lookup compares with a few only.
    if (++count_ > 4 * buckets_.size()) {
        std::vector<std::vector<Cell>> grown(4 * buckets_.size() + 1);
        for (auto &bucket : buckets_)
            for (const Cell &c : bucket) grown[c.hash % grown.size()].push_back(c);
        buckets_ = std::move(grown);
    }
    const uint32_t hash = type_hash(chain, at);
    buckets_[hash % buckets_.size()].push_back({&chain, at, value, hash});
    return true;
}

const uint32_t *TypeTable::get(const TypeChain &chain, int at) const {
    if (buckets_.empty()) return nullptr;
    const uint32_t hash = type_hash(chain, at);
    for (const Cell &c : buckets_[hash % buckets_.size()])
        if (c.hash == hash && type_equal(*c.chain, c.at, chain, at)) return &c.value;
    return nullptr;
}
