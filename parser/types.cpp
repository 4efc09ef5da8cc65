// tov's type descriptors: copying, flattening, comparing, classifying and
// measuring types, and their descriptions for messages.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "alert.h"
#include "tov.h"

namespace {
std::deque<ParamList> g_param_pool;

ParamList *params_new() {
    g_param_pool.emplace_back();
    return &g_param_pool.back();
}

// Guards walks over typedef chains against cycles made by bad input.
constexpr int kWalkLimit = 10000;
}  // namespace

TypeDesc type_of(int base) {
    TypeDesc t;
    t.base = base;
    return t;
}

const TypeDesc &type_resolved(const TypeDesc &t) {
    const TypeDesc *p = &t;
    for (int i = 0; i < kWalkLimit && p->ptr == 0 && p->ctor == 0 && p->base == B_TYPEDEF && p->tdef; ++i)
        p = &p->tdef->type;
    return *p;
}

const TypeDesc *type_underlying(const TypeDesc &t) { return &type_resolved(t); }

static const TypeDesc *follow_to_function(const TypeDesc &t) {
    const TypeDesc *p = &t;
    for (int i = 0; i < kWalkLimit; ++i) {
        if (p->ctor == C_FUNC) return p;
        if (p->base != B_TYPEDEF || !p->tdef) return nullptr;
        p = &p->tdef->type;
    }
    return nullptr;
}

ParamList *type_params(const TypeDesc &t) {
    const TypeDesc *f = follow_to_function(t);
    return f ? f->params : nullptr;
}

ParamList *params_copy(ParamList *p) {
    if (!p) return nullptr;
    ParamList *n = params_new();
    for (TypeDesc &e : p->e) {
        type_flatten(e);
        n->e.push_back(e);
    }
    return n;
}

void type_flatten(TypeDesc &t) {
    for (int guard = 0; guard < kWalkLimit; ++guard) {
        if (t.base != B_TYPEDEF || !t.tdef) return;
        ParseSymbol *S = t.tdef;
        const TypeDesc &st = S->type;
        if (st.base == B_NONE) return;
        if (t.ptr == 0 && t.qual && t.ctor == 0 && st.ctor == C_ARRAY) {
            if (st.ptr == 0) {
                uint32_t q = t.qual;
                t = st;
                t.qual = q;
            }
            return;
        }
        if (t.qual) return;
        if ((t.ptr || t.ctor) && st.ctor) return;
        for (int b = 15; b >= 0; --b)
            if (st.ptr & (1u << b)) t.ptr = static_cast<uint16_t>(t.ptr * 2 + 1);
        if (t.ctor == 0) {
            t.ctor = st.ctor;
            t.size_expr = st.size_expr;
            t.count = st.count;
            t.params = st.params;
            t.fflags = st.fflags;
        }
        t.tag = st.tag;
        t.tdef = st.tdef;
        t.base = st.base;
        t.qual = st.qual;
        if (!(t.base == B_TYPEDEF && t.tdef && t.tdef->type.base != B_NONE)) return;
    }
}

bool type_is_function(const TypeDesc &t) {
    const TypeDesc *p = &t;
    for (int i = 0; i < kWalkLimit; ++i) {
        if (p->ctor == C_FUNC) return true;
        if (p->ptr || p->ctor || p->base != B_TYPEDEF || !p->tdef) return false;
        p = &p->tdef->type;
    }
    return false;
}

bool type_is_array(const TypeDesc &t) { return type_resolved(t).ctor == C_ARRAY; }

int type_depth(const TypeDesc &t) {
    int d = 0;
    if (t.base == B_TYPEDEF && t.tdef) d = t.tdef->nest;
    else if ((t.base == B_STRUCT || t.base == B_UNION || t.base == B_ENUM) && t.tag) d = t.tag->nest;
    if (t.ctor == C_FUNC && t.params)
        for (const TypeDesc &p : t.params->e) d = std::max(d, type_depth(p));
    return d;
}

void type_copy(const TypeDesc &src, TypeDesc &dst) {
    dst = src;
    if (type_resolved(dst).ctor == C_ARRAY) {
        if (dst.ctor == C_ARRAY && dst.size_expr) {
            const KeepNodes keep;
            dst.size_expr = tree_copy(dst.size_expr);
        }
    } else if (type_is_function(dst)) {
        if (dst.ctor == C_FUNC) dst.params = params_copy(dst.params);
    }
}

bool type_same(const TypeDesc &a, const TypeDesc &b, bool loose) {
    if (&a == &b) return true;
    if (a.ctor != b.ctor || a.base != b.base || a.ptr != b.ptr) return false;
    if (a.ptr && a.qual != b.qual) return false;
    if (a.ctor == C_FUNC) {
        if (a.qual != b.qual) return false;
        if (!a.params && !b.params) return true;
        if (!a.params || !b.params) {
            if (!loose) return false;
        } else {
            if (a.params->e.size() != b.params->e.size()) return false;
            for (size_t i = a.params->e.size(); i-- > 0;)
                if (!type_same(a.params->e[i], b.params->e[i], false)) return false;
        }
    }
    switch (a.base) {
    case B_ENUM: case B_STRUCT: case B_UNION: return a.tag == b.tag;
    case B_TYPEDEF:
        if (a.tdef == b.tdef) return true;
        if (!a.tdef || !b.tdef) return false;
        return type_same(a.tdef->type, b.tdef->type, loose);
    default: return true;
    }
}

bool type_target_compatible(const TypeDesc &da, const TypeDesc &db) {
    TypeDesc A = *type_underlying(da), B = *type_underlying(db);
    for (int guard = 0; guard < 64; ++guard) {
        while (A.ptr || B.ptr) {
            if (!A.ptr && B.ptr && A.qual && A.base == B_TYPEDEF && A.tdef) {
                A = A.tdef->type;
                continue;
            }
            if ((A.ptr & 1) == (B.ptr & 1)) {
                A.ptr >>= 1;
                B.ptr >>= 1;
                continue;
            }
            break;
        }
        if (A.ptr != B.ptr) return false;
        uint32_t mA = A.qual, mB = B.qual;
        if (mA != mB) {
            bool u = false, i = false;
            for (size_t n = 0; n < qual_table.size() && n < 32; ++n) {
                const QualRow &r = qual_table[n];
                uint32_t bit = 1u << n;
                if (r.attrs & 2) {
                    if ((mA & bit) || (!mA && (mB & bit))) u = true;
                }
                if ((r.attrs & 1) && ((mA ^ mB) & bit)) {
                    if (mA & bit) return false;
                    i = true;
                }
            }
            if (i && !u) return false;
            if (role_near && (mA & role_near) && !(mB & role_near)) return false;
            if (role_far && (mB & role_far) && !(mA & role_far) && !u) {
                unsigned num = 0;
                for (const QualRow &r : qual_table)
                    if (r.mask == role_far) num = r.number;
                if (type_size(33) != static_cast<int>(num)) return false;
            } else {
                if ((mB & 1) && !(mA & 1)) return false;
                if ((mB & 2) && !(mA & 2)) return false;
                if ((mA & role_interrupt) != (mB & role_interrupt)) return false;
            }
        }
        if (A.base == B_TYPEDEF && A.tdef) {
            A = A.tdef->type;
            if (B.base == B_TYPEDEF && B.tdef) B = B.tdef->type;
            continue;
        }
        A.qual = B.qual = 0;
        return type_same(A, B, false);
    }
    return false;
}

bool type_is_void_pointer(const TypeDesc &t) {
    const TypeDesc *p = &t;
    for (int i = 0; i < kWalkLimit && !p->ptr && !p->ctor && p->qual && p->base == B_TYPEDEF && p->tdef; ++i)
        p = &p->tdef->type;
    return p->base == B_VOID && p->ptr == 1;
}

bool type_is_base(const TypeDesc &t, int base) { return t.base == base && !t.ptr && !t.ctor; }

bool type_is_pointer(const TypeDesc &t) {
    const TypeDesc *p = &t;
    for (int i = 0; i < kWalkLimit; ++i) {
        if (p->ctor == C_FUNC) return false;
        if (p->ptr) return (p->ptr & 1) != 0;
        if (p->base != B_TYPEDEF || !p->tdef) return false;
        if (p->ctor) return false;
        p = &p->tdef->type;
    }
    return false;
}

bool type_is_scalar(const TypeDesc &t) {
    if (t.ctor) return false;
    if (type_is_pointer(t)) return true;
    const TypeDesc &r = type_resolved(t);
    if (r.ctor) return false;
    if (r.ptr) return type_is_pointer(r);
    return r.base <= 23 && r.base > 0;
}

bool type_is_arithmetic(const TypeDesc &t0) {
    const TypeDesc &t = type_resolved(t0);
    return t.ctor == 0 && !t.ptr && t.base <= 22 && t.base > 0;
}
bool type_is_integral(const TypeDesc &t0) {
    const TypeDesc &t = type_resolved(t0);
    return t.ctor == 0 && !t.ptr && ((t.base <= 17 && t.base > 0) || t.base == B_ENUM);
}
bool type_is_floating(const TypeDesc &t0) {
    const TypeDesc &t = type_resolved(t0);
    return t.ctor == 0 && !t.ptr && (t.base == B_FLOAT || t.base == B_DOUBLE);
}

void type_deref(TypeDesc &t) {
    for (int guard = 0; guard < kWalkLimit; ++guard) {
        if (t.ctor == C_FUNC) {
            t.ctor = 0;
            t.params = nullptr;
            t.fflags = 0;
            if (t.base != B_TYPEDEF) return;
        } else if (t.ptr) {
            t.ptr >>= 1;
            if (!(t.ctor == 0 && t.base == B_TYPEDEF)) return;
        } else if (t.base == B_TYPEDEF && t.tdef && t.ctor == 0) {
            // The qualifiers of a pointer type's name (T *volatile) are the
            // pointer's own: what it points to does not take them.
            uint32_t q = t.qual;
            t = t.tdef->type;
            if (!(t.ptr && t.ctor == 0)) t.qual |= q;
            continue;
        } else if (t.ctor == C_ARRAY) {
            // an array used as a pointer: its element
            t.ctor = 0;
            t.size_expr = nullptr;
            t.count = 0;
            return;
        } else {
            alert_report(981);
            return;
        }
        // step 3: constructor 0, base 26
        if (!t.tdef) return;
        const TypeDesc &st = t.tdef->type;
        if ((t.qual && (st.ctor || st.ptr)) || t.ptr) return;
        uint32_t q = t.qual;
        t = st;
        t.qual |= q;
        return;
    }
}

void type_add_pointer(TypeDesc &t) {
    if (t.ptr & 0x8000) alert_report(256);
    t.ptr = static_cast<uint16_t>(t.ptr * 2 + 1);
}

namespace {

// The size of a type; `open_tags` holds the structures whose members are
// being summed.
long sizeof_walk(const TypeDesc &t, std::vector<const ParseSymbol *> &open_tags) {
    long mult = 1;
    const TypeDesc *p = &t;
    for (int i = 0; i < kWalkLimit; ++i) {
        if (p->ctor == C_ARRAY && p->count > 0) mult *= p->count;
        if (p->ptr) return mult * type_size(B_POINTER);
        if (p->base == B_TYPEDEF && p->tdef) {
            p = &p->tdef->type;
            continue;
        }
        if (p->base == B_ENUM) return mult * type_size(B_INT);
        if (p->base == B_STRUCT || p->base == B_UNION) {
            // A tag met again inside its own members (a damaged declaration
            // that made a structure contain itself, already reported) adds
            // nothing.
            if (p->tag && p->tag->size >= 0) return mult * p->tag->size;  // complete: measured once
            if (!p->tag || std::find(open_tags.begin(), open_tags.end(), p->tag) != open_tags.end()) return 0;
            open_tags.push_back(p->tag);
            long size = 0;
            for (ParseSymbol *m = p->tag->first_member; m; m = m->link == p->tag ? nullptr : m->link) {
                if (m->kind != SK_MEMBER) break;
                long ms = sizeof_walk(m->type, open_tags);
                if (p->base == B_STRUCT) size += ms;
                else if (ms > size) size = ms;
            }
            open_tags.pop_back();
            return mult * size;
        }
        if (p->base == B_BIT) return 0;
        return mult * type_size(p->base);
    }
    return 0;
}

}  // namespace

long type_sizeof(const TypeDesc &t) {
    std::vector<const ParseSymbol *> open_tags;
    return sizeof_walk(t, open_tags);
}

int size_type_code() {
    int largest = type_size(B_POINTER);
    for (const QualRow &r : qual_table)
        if (static_cast<int>(r.number) > largest && r.mask == role_far) largest = static_cast<int>(r.number);
    return largest == type_size(B_LONG) ? B_LONG + 1 : B_INT + 1;
}

std::string type_describe(const TypeDesc &t0) {
    static const char *names[] = {"????",   "boolean", "char",  "short", "int", "short long", "long",  "long long",
                                  "index",  "float",   "double", "???",  "void", "???",       "..."};
    std::string out;
    const TypeDesc *t = &t0;
    for (int guard = 0; guard < 64; ++guard) {
        if (t->ctor == C_FUNC) {
            out += "function";
            if (t->params) {
                if (t->params->e.size() == 1 && type_is_base(t->params->e[0], B_VOID)) out += " with no arguments";
                else {
                    out += " with arguments(";
                    for (size_t i = 0; i < t->params->e.size(); ++i) {
                        if (i) out += ", ";
                        out += type_describe(t->params->e[i]);
                    }
                    out += ")";
                }
            }
            out += " returning ";
        } else if (t->ctor == C_ARRAY) {
            out += "array";
            if (t->count != -1) out += num("[", t->count) + "]";
            out += " of ";
        }
        for (int b = 0; b < 16 && (t->ptr >> b); ++b) out += "pointer to ";
        for (int b = 0; b < 32; ++b)
            if (t->qual & (1u << b)) out += std::string(qual_name_of_bit(b)) + " ";
        if (t->base == B_TYPEDEF && t->tdef) {
            t = &t->tdef->type;
            continue;
        }
        if (t->base == B_ENUM) out += "enum " + (t->tag ? t->tag->name : std::string());
        else if (t->base == B_STRUCT || t->base == B_UNION) {
            out += t->base == B_STRUCT ? "struct " : "union ";
            if (t->tag) out += t->tag->name.empty() ? num("S", t->tag->number) : t->tag->name;
        } else {
            if (t->base & 1) out += "unsigned ";
            int idx = (t->base & ~1) / 2;
            out += idx < 15 ? names[idx] : "???";
        }
        break;
    }
    return out;
}
