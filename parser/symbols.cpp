// tov's symbol table: one set of hash chains shared by every name space,
// scope levels, redeclaration rules, member tables and numbering.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "alert.h"
#include "tov.h"

int sym_level = 0;
bool sym_declare_without_storage = false;
bool ns_tag = false, ns_member = false, ns_label = false;

namespace {
// The chains: 4096 of them under a hash that spreads the names well, so a
// lookup stays short in a large file.
constexpr int kChains = 4096;
ParseSymbol *g_heads[kChains];
int g_low = kChains, g_high = 0;
int g_level_bound = 0;
// The chains that took a symbol at each level, so that closing a scope looks
// only at those rather than at every chain in use.
std::vector<std::vector<int>> g_touched;
std::deque<ParseSymbol> g_store;
std::vector<ParseSymbol *> g_free;
uint16_t g_sequence = 0;
uint16_t g_numbers = 0;

unsigned bucket(const char *name) {
    uint32_t h = 2166136261u;
    for (const char *p = name; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
    return (h ^ (h >> 16)) & (kChains - 1);
}

bool visible(const ParseSymbol *s) {
    if (s->kind == SK_NONE) return true;
    const bool tag = s->kind == SK_STRUCT || s->kind == SK_UNION || s->kind == SK_ENUM;
    return tag == ns_tag && (s->kind == SK_MEMBER) == ns_member && (s->kind == SK_LABEL) == ns_label;
}

void note_chain(unsigned b, int level) {
    if (level < 0) return;
    if (static_cast<size_t>(level) >= g_touched.size()) g_touched.resize(static_cast<size_t>(level) + 1);
    g_touched[static_cast<size_t>(level)].push_back(static_cast<int>(b));
}

void link_head(ParseSymbol *s) {
    unsigned b = bucket(s->name.c_str());
    note_chain(b, s->level);
    s->next = g_heads[b];
    g_heads[b] = s;
    if (static_cast<int>(b) < g_low) g_low = static_cast<int>(b);
    if (static_cast<int>(b) + 1 > g_high) g_high = static_cast<int>(b) + 1;
}

void member_enter(ParseSymbol *p, ParseSymbol *s, const std::string &name) {
    if (!p->member_index.emplace(name, s).second) {
        alert_report(261, name.c_str());
        return;
    }
    p->members.push_back(s);
}
}  // namespace

void sym_reset() {
    for (auto &h : g_heads) h = nullptr;
    g_touched.clear();
    g_low = kChains;
    g_high = 0;
    sym_level = 0;
}

ParseSymbol *sym_new(const char *name) {
    ParseSymbol *s;
    if (!g_free.empty()) {
        s = g_free.back();
        g_free.pop_back();
        *s = ParseSymbol{};
    } else {
        g_store.emplace_back();
        s = &g_store.back();
    }
    s->level = sym_level;
    // Names are numbered in 16 bits ("F%d", "E%d"): a source that would
    // need more is refused rather than given two names alike.
    if (g_sequence == UINT16_MAX) alert_report(309);
    s->sequence = ++g_sequence;
    if (name) s->name = name;
    if (g_level_bound < sym_level + 1) g_level_bound = sym_level + 1;
    return s;
}

// A declared symbol of the name space comes before a name that was only
// seen, wherever that stands in the chain.
ParseSymbol *sym_find(const char *name) {
    ParseSymbol *seen = nullptr;
    for (ParseSymbol *s = g_heads[bucket(name)]; s; s = s->next)
        if (s->name == name && visible(s)) {
            if (s->kind != SK_NONE) return s;
            if (!seen) seen = s;
        }
    return seen;
}

ParseSymbol *sym_enter(const char *name) {
    ParseSymbol *s = sym_find(name);
    if (!s) {
        s = sym_new(name);
        link_head(s);
    }
    xref_use(s);
    return s;
}

void sym_unlink(ParseSymbol *s) {
    ParseSymbol **pp = &g_heads[bucket(s->name.c_str())];
    while (*pp && *pp != s) pp = &(*pp)->next;
    if (*pp) *pp = s->next;
    s->next = nullptr;
}

void sym_relevel(ParseSymbol *s, int level) {
    sym_unlink(s);
    s->level = level;
    unsigned b = bucket(s->name.c_str());
    note_chain(b, level);
    ParseSymbol **pp = &g_heads[b];
    while (*pp && (*pp)->level > level) pp = &(*pp)->next;
    s->next = *pp;
    *pp = s;
    if (g_level_bound < level + 1) g_level_bound = level + 1;
}

ParseSymbol *sym_anonymous() {
    ParseSymbol *s = sym_new(nullptr);
    s->flags = SF_DEFINED | SF_USED | SF_COMPILER | SF_NUMBERED;
    return s;
}

static void function_rules(ParseSymbol *S, int k);

ParseSymbol *anon_typedef(const TypeDesc &t) {
    ParseSymbol *s = sym_anonymous();
    s->kind = SK_TYPEDEF;
    s->type = t;
    s->nest = type_depth(t) + 1;
    s->line = src_line;
    s->file = src_file;
    function_rules(s, SK_TYPEDEF);
    return s;
}

unsigned sym_next_number() {
    // labels and structure tags share one 16-bit numbering
    if (g_numbers == UINT16_MAX) alert_report(3429);
    return ++g_numbers;
}

void sym_report_previous(ParseSymbol *s) {
    alert_report(1098, s->name.c_str(), s->file ? s->file : "", s->line);
}

bool sym_is_main(ParseSymbol *s) { return s && s->level == 0 && s->kind == SK_EXTERN && s->name == "main"; }

ParseSymbol *sym_member(ParseSymbol *tag, const std::string &name) {
    if (auto it = tag->member_index.find(name); it != tag->member_index.end()) return it->second;
    for (ParseSymbol *m : tag->members)
        if (m->flags & SF_UNNAMED) {
            const TypeDesc &mt = type_resolved(m->type);
            if (mt.tag)
                for (ParseSymbol *x : mt.tag->members)
                    if (x->name == name) return x;
        }
    alert_report(255, tag->name.c_str());
    return nullptr;
}

static void function_rules(ParseSymbol *S, int k) {
    const TypeDesc &T = S->type;
    if (!pragma_regarg || !type_is_function(T)) return;
    ParamList *L = type_params(T);
    if (L) {
        if (!L->e.empty() && L->e.back().base == B_ELLIPSIS) S->flags |= SF_VARARGS;
        else if (!L->e.empty()) S->flags |= SF_REGARGS;
    } else {
        const TypeDesc *f = &T;
        while (f->ctor != C_FUNC && f->base == B_TYPEDEF && f->tdef) f = &f->tdef->type;
        if (!(f->fflags & 1)) S->flags |= SF_REGARGS;
        // A type the compiler makes for itself (a call's function type) has
        // no name to report: the declaration it came from was reported.
        else if (k != SK_STATIC && S->name != "main" && !S->name.empty()) alert_report(349, S->name.c_str());
    }
}

ParseSymbol *sym_declare(ParseSymbol *S, int k, const TypeDesc *t, ParseSymbol *p) {
    if (g_level_bound < sym_level + 1) g_level_bound = sym_level + 1;
    TypeDesc T;
    if (t) {
        // A type nested deeper than the walks over types go is refused.
        if (type_depth(*t) > kMaxTypeDepth) {
            alert_report(3430, kMaxTypeDepth);
            return nullptr;
        }
        T = *t;
        type_flatten(T);
        if (T.ctor == C_ARRAY) {
            int32_t v = 0;
            T.count = (T.size_expr && expr_const_value(T.size_expr, v)) ? v : 0;
        }
    }
    // members are checked through their tag's member table, never redeclared
    if (S->kind != SK_NONE && S->level == sym_level && k != SK_MEMBER && S->kind != SK_MEMBER) {
        // redeclaration at the same level
        bool conflict = false;
        if (k != S->kind) {
            if (k == SK_STATIC && S->kind == SK_EXTERN) {
                alert_report(367);
            } else if (k == SK_EXTERN && S->kind == SK_STATIC) {
                // An extern declaration of a static keeps it static, and so
                // does a function declared or defined without a storage
                // class; an object given none would be a second, external
                // one of the same name.
                if (sym_declare_without_storage && S->level == 0 && !(t && type_is_function(*t)))
                    conflict = alert_report(983, S->name.c_str()) != 0;
            } else if (k == SK_AUTO) {
                conflict = true;
                if (S->kind != SK_PARAM) conflict = alert_report(983, S->name.c_str()) != 0;
                else alert_report(3421, S->name.c_str());  // a local named as a parameter
            } else {
                conflict = alert_report(983, S->name.c_str()) != 0;
            }
        } else if (S->level > 0 && (k == SK_AUTO || k == SK_STATIC)) {
            // an object without linkage declared twice in one block
            conflict = alert_report(3421, S->name.c_str()) != 0;
        }
        if (k == SK_TYPEDEF && S->kind == SK_TYPEDEF && t && S->type.base != B_NONE &&
            (!type_same(T, S->type, false) || T.qual != S->type.qual)) {
            // a typedef name given another type
            conflict |= alert_report(984) != 0;
        }
        if (S->flags & SF_OWNTYPE && t) {
            if (k == SK_EXTERN || k == SK_STATIC) apply_function_pragma(S);
            if (!type_same(T, S->type, true)) {
                conflict |= alert_report(984) != 0;
            } else if (T.qual != S->type.qual) {
                conflict |= alert_report(985) != 0;
            } else if (S->kind == SK_ENUMCONST) {
                alert_report(986);
                sym_report_previous(S);
                return nullptr;
            } else if (type_is_function(T)) {
                ParamList *A = type_params(T), *B = type_params(S->type);
                if (A) {
                    if (!B) {
                        if (A->e.size() == 1 && type_is_base(A->e[0], B_VOID)) {
                            TypeDesc *f = &S->type;
                            while (f->ctor != C_FUNC && f->base == B_TYPEDEF && f->tdef) f = &f->tdef->type;
                            f->params = params_copy(A);
                            f->fflags |= 1;
                        } else {
                            conflict |= alert_report(987) != 0;
                        }
                    } else if (A->e.size() != B->e.size()) {
                        conflict |= alert_report(988) != 0;
                    } else {
                        for (size_t i = A->e.size(); i-- > 0;)
                            if (!type_same(A->e[i], B->e[i], false)) {
                                conflict |= alert_report(987) != 0;
                                break;
                            }
                    }
                }
            }
        } else if (t && S->kind != SK_TYPEDEF) {
            S->type = T;
            S->flags |= SF_OWNTYPE;
        }
        if (!conflict && t && type_is_array(S->type) && T.ctor == C_ARRAY && T.size_expr) {
            if (S->type.ctor == C_ARRAY) {
                if (S->type.size_expr && S->type.count && S->type.count != T.count && T.count) {
                    conflict |= alert_report(251) != 0;
                }
                if (!S->type.count || !S->type.size_expr) {
                    S->type.size_expr = T.size_expr;
                    S->type.count = T.count;
                }
            }
        }
        if (conflict) sym_report_previous(S);
        if (k == SK_STATIC && S->kind == SK_EXTERN) S->kind = SK_STATIC;
        return S;
    }
    if (S->kind != SK_NONE) {
        ParseSymbol *n = sym_new(S->name.c_str());
        link_head(n);
        if (k == SK_AUTO) alert_report(346, S->name.c_str());
        S = n;
    }
    if (!S->file) {
        S->line = src_line;
        S->file = src_file;
    }
    S->kind = k;
    S->level = sym_level;
    note_chain(bucket(S->name.c_str()), sym_level);
    switch (k) {
    case SK_STRUCT:
    case SK_UNION: S->number = static_cast<uint16_t>(sym_next_number()); break;
    case SK_LABEL: S->number = static_cast<uint16_t>(sym_next_number()); break;
    case SK_ENUM: break;
    case SK_ENUMCONST:
        S->flags |= SF_OWNTYPE;
        S->link = p;
        S->type = T;
        break;
    case SK_MEMBER:
        S->link = p;
        S->type = T;
        if (p) {
            if (!S->name.empty()) {
                member_enter(p, S, S->name);
            } else {
                const TypeDesc &mt = type_resolved(T);
                if ((mt.base == B_STRUCT || mt.base == B_UNION) && mt.tag && !mt.ptr) {
                    S->flags |= SF_UNNAMED;
                    for (ParseSymbol *x : mt.tag->members) member_enter(p, x, x->name);
                }
            }
        }
        break;
    case SK_TYPEDEF:
        S->type = T;
        S->nest = type_depth(T) + 1;
        function_rules(S, k);
        break;
    default:
        S->flags |= SF_OWNTYPE;
        S->type = T;
        if (k == SK_AUTO) {
            uint32_t bad = T.qual & ~(tv.opt.auto_quals | 3u);
            if (bad && !type_is_pointer(T)) alert_report(348, S->name.c_str());
        }
        function_rules(S, k);
        if (k == SK_EXTERN || k == SK_STATIC) apply_function_pragma(S);
        break;
    }
    return S;
}

int sym_define(ParseSymbol *s) {
    if (!s || (s->flags & SF_COMPILER)) return 0;
    s->line = src_line;
    s->file = src_file;
    if (!s->name.empty()) xref_def(s);
    if (s->flags & SF_DEFINED) return 1;
    s->flags |= SF_DEFINED;
    s->flags &= ~SF_WRITTEN;
    return 0;
}

void sym_open_scope() {
    emit_block(true);
    ++sym_level;
}

void sym_check_scope() {
    const int L = sym_level;
    if (L >= g_level_bound) return;
    // The chains that took a symbol at this level or deeper, in chain order.
    std::vector<int> chains;
    for (size_t lv = static_cast<size_t>(std::max(L, 0)); lv < g_touched.size(); ++lv) {
        chains.insert(chains.end(), g_touched[lv].begin(), g_touched[lv].end());
        g_touched[lv].clear();
    }
    std::sort(chains.begin(), chains.end());
    chains.erase(std::unique(chains.begin(), chains.end()), chains.end());
    for (int b : chains) {
        while (g_heads[b] && g_heads[b]->level >= L) {
            ParseSymbol *s = g_heads[b];
            g_heads[b] = s->next;
            s->next = nullptr;
            if ((s->flags & SF_USED) && !(s->flags & SF_DEFINED) && s->kind != SK_EXTERN && s->kind != SK_STRUCT) {
                if (s->kind == SK_UNION || s->kind == SK_ENUM) continue;
                if (s->kind == SK_NONE) continue;  // only seen; reported where it was used
                alert_report(254, s->kind == SK_LABEL ? "label" : "variable", s->name.c_str());
                continue;
            }
            if (L == 0 && s->kind != SK_STATIC) continue;
            if (s->flags & SF_USED) continue;
            const char *word = nullptr;
            switch (s->kind) {
            case SK_PARAM: case SK_MEMBER: case SK_ENUMCONST: case SK_NONE: break;
            case SK_LABEL: word = "label"; break;
            case SK_STRUCT: word = "structure"; break;
            case SK_UNION: word = "union"; break;
            case SK_ENUM: word = "enum"; break;
            case SK_TYPEDEF: word = "typedef"; break;
            default:
                if (type_is_function(s->type) && !(s->type.qual & role_interrupt)) {
                    if (s->flags & SF_DEFINED) {
                        if (!(s->flags & SF_ADDRESS)) alert_report(967, s->name.c_str(), s->line);
                    } else if (s->type.ptr) {
                        word = "variable declaration";
                    }
                }
                break;
            }
            if (word && !(s->flags & (SF_ADDRESS | SF_COMPILER)) && s->name != "rcsid" && s->name != "sccsid" &&
                !s->name.empty())
                alert_report(350, word, s->name.c_str(), s->line);
        }
    }
    g_level_bound = L;
}

void sym_close_scope() {
    sym_check_scope();
    --sym_level;
    emit_block(false);
}

unsigned sym_listing_chain(const char *name) {
    uint8_t h = 0;
    const char *p = name;
    for (;;) {
        h = static_cast<uint8_t>(2 * h + static_cast<uint8_t>(*p));
        if (!*p) break;
        ++p;
    }
    return h;
}

void sym_for_each(void (*fn)(ParseSymbol *)) {
    for (int b = g_low; b < g_high; ++b)
        for (ParseSymbol *s = g_heads[b]; s; s = s->next) fn(s);
}
