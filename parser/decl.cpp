// tov's declarations: specifiers, declarators, struct/union/enum, parameter
// lists, type names and block-scope declarations with their initializers.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "alert.h"
#include "tov.h"

ParamList *new_params(const std::vector<TypeDesc> &entries);

int cur_default_storage = 0;
bool in_param_list = false;
bool g_implicit_int = false;
std::vector<ParseSymbol *> g_last_params;  // parameters of the last function declarator at file level
bool g_param_scope_open = false;
bool g_last_identifier_list = false;

namespace {

constexpr int kMaxDeclDepth = 200;
int g_decl_depth = 0;
constexpr int kMaxStructDepth = 200;
int g_struct_depth = 0;
bool g_in_struct = false;
int g_param_base_level = 0;

// One derivation of a declarator, from the identifier outwards.
struct Deriv {
    enum Kind { PTR, ARRAY, FUNC } kind;
    uint32_t qual = 0;           // PTR: qualifiers after the star
    ParseNode *bound = nullptr;  // ARRAY
    bool open_bound = false;
    ParamList *params = nullptr;  // FUNC
    bool prototype = false;
    bool ident_list = false;
};

struct Declarator {
    ParseSymbol *sym = nullptr;
    std::vector<Deriv> derivs;  // innermost first
    bool failed = false;
    int levels = 0;  // array and function suffixes and qualified stars taken so far
    bool too_many_stars = false;  // a run of stars longer than a type's pointer levels
    std::vector<ParseSymbol *> params;  // parameter symbols of the innermost function
    bool ident_list = false;
    bool has_params = false;
};


uint32_t merge_qual(uint32_t have, uint32_t add) {
    if (have & add) alert_report(258);
    uint32_t m = have | add;
    if (role_far && role_near && (m & role_far) && (m & role_near)) alert_report(259);
    return m;
}

void parse_params(Declarator &d, bool ident_allowed, Deriv &fd);
void parse_declarator(Declarator &d, int context, bool ident_allowed);

bool is_typedef_name(int t) { return t == T_IDENT && token_symbol && token_symbol->kind == SK_TYPEDEF; }

// Counts one level of a declarator (each becomes a level of its type): too
// many are refused once, and the declarator fails.
bool count_level(Declarator &d) {
    if (++d.levels <= kMaxDeclDepth) return true;
    if (!d.failed) alert_report(3403);
    d.failed = true;
    return false;
}

void parse_suffixes(Declarator &d, int context, bool ident_allowed, std::vector<Deriv> &out) {
    (void)context;
    for (;;) {
        if (d.failed && d.levels > kMaxDeclDepth) {
            // the rest of a declarator refused: its brackets and parentheses
            // read over without building anything
            int t = next_token();
            if (t != T_LBRACK && t != T_LPAREN) {
                push_back(t);
                return;
            }
            const int close = t == T_LBRACK ? T_RBRACK : T_RPAREN;
            for (int open = 1; open > 0;) {
                int u = next_token();
                if (u == T_EOF || u == T_SEMI || u == T_LBRACE) {
                    push_back(u);
                    return;
                }
                if (u == t) ++open;
                else if (u == close) --open;
            }
            continue;
        }
        int t = next_token();
        if ((t == T_LPAREN || t == T_LBRACK) && !count_level(d)) {
            push_back(t);
            continue;
        }
        if (t == T_LPAREN) {
            Deriv fd{Deriv::FUNC};
            parse_params(d, ident_allowed && d.sym && out.empty(), fd);
            out.push_back(fd);
        } else if (t == T_LBRACK) {
            Deriv ad{Deriv::ARRAY};
            int n = next_token();
            const KeepNodes keep;   // types point to their bounds
            if (n == T_RBRACK) {
                ad.bound = node_int(0, B_INDEX);
                ad.open_bound = true;
                bool later = false;
                for (const Deriv &x : out) later |= x.kind == Deriv::ARRAY;
                if (later) alert_report(283);
            } else {
                push_back(n);
                TypeDesc at;
                at.ctor = C_ARRAY;
                ad.bound = expr_parse_const(2, &at);
                if (!ad.bound) ad.bound = node_int(0, B_INDEX);
                int32_t v;
                if (expr_const_value(ad.bound, v)) {
                    // an index counts in the index type, unsigned for an array
                    const int64_t most = (int64_t{1} << (8 * std::min(type_size(B_INDEX), 4))) - 1;
                    if (v < 1) alert_report(284);
                    else if (v > most) alert_report(3425, static_cast<long>(v), static_cast<long>(most));
                }
                n = next_token();
                if (n != T_RBRACK) {
                    alert_report(310);
                    push_back(n);
                }
            }
            out.push_back(ad);
        } else if (t == T_ATTR) {
            continue;
        } else {
            push_back(t);
            return;
        }
    }
}

void parse_declarator(Declarator &d, int context, bool ident_allowed) {
    if (++g_decl_depth > kMaxDeclDepth) {
        --g_decl_depth;
        if (!d.failed) alert_report(3403);
        d.failed = true;
        return;
    }
    // stars and their qualifiers
    std::vector<Deriv> stars;
    uint32_t own_qual = 0;
    int t = next_token();
    size_t run = 0;  // stars since the last qualifier
    while (t == T_MUL || t == T_QUAL || t == T_ATTR) {
        if (t == T_MUL) {
            // More stars in a row than a type holds pointer levels are
            // counted, not kept: one more than it holds tells them apart.
            if (++run <= 17) stars.push_back(Deriv{Deriv::PTR});
            else d.too_many_stars = true;
        } else if (!stars.empty()) {
            run = 0;
            if (!stars.back().qual) count_level(d);  // a qualified star splits a level off
            stars.back().qual = merge_qual(stars.back().qual, static_cast<uint32_t>(token_value));
        } else {
            own_qual = merge_qual(own_qual, static_cast<uint32_t>(token_value));
        }
        t = next_token();
    }
    (void)own_qual;
    // The pointer an automatic object or a parameter is, when its name
    // follows the stars directly, carries the qualifiers -A allows there.
    if (t == T_IDENT && !stars.empty() && !stars.back().qual && tv.opt.auto_quals &&
        (context == SK_AUTO || context == 6 || context == 14 || context == 15))
        stars.back().qual = tv.opt.auto_quals;
    std::vector<Deriv> inner;
    if (t == T_IDENT) {
        ParseSymbol *s = token_symbol;
        // members live in their tag's member table, not in the chains
        if (context == 10) s = sym_new(name_buf.c_str());
        d.sym = s;
        parse_suffixes(d, context, ident_allowed, inner);
    } else if (t == T_LPAREN) {
        int n = next_token();
        push_back(n);
        if (n == T_RPAREN || n == T_STORAGE || n == T_TYPE || n == T_QUAL || is_typedef_name(n)) {
            // parameter list of an unnamed function
            Deriv fd{Deriv::FUNC};
            parse_params(d, false, fd);
            inner.push_back(fd);
            parse_suffixes(d, context, ident_allowed, inner);
        } else {
            Declarator sub;
            sub.levels = d.levels;  // the levels of the whole declarator count together
            parse_declarator(sub, context, ident_allowed);
            d.levels = sub.levels;
            d.failed |= sub.failed;
            d.too_many_stars |= sub.too_many_stars;
            int c = next_token();
            if (c != T_RPAREN) {
                alert_report(194);
                push_back(c);
            }
            std::vector<Deriv> suff;
            parse_suffixes(d, context, ident_allowed && !sub.sym, suff);
            d.sym = sub.sym;
            if (sub.has_params) {
                d.params = sub.params;
                d.ident_list = sub.ident_list;
                d.has_params = true;
            }
            // innermost first: the sub-declarator's derivations, then the suffixes
            for (const Deriv &x : sub.derivs) inner.push_back(x);
            for (const Deriv &x : suff) inner.push_back(x);
        }
    } else {
        push_back(t);
        parse_suffixes(d, context, false, inner);
    }
    for (const Deriv &x : inner) d.derivs.push_back(x);
    // stars nearest the identifier apply after the suffixes
    for (size_t i = stars.size(); i-- > 0;) d.derivs.push_back(stars[i]);
    --g_decl_depth;
}

void parse_params(Declarator &d, bool ident_allowed, Deriv &fd) {
    const bool outer = !in_param_list;
    const bool save_in = in_param_list;
    in_param_list = true;
    if (outer) g_param_base_level = sym_level;
    ++sym_level;
    fd.params = nullptr;
    std::vector<TypeDesc> entries;
    std::vector<ParseSymbol *> syms;
    bool any_ident = false, any_proto = false;
    constexpr size_t kMaxParams = 32000;
    bool too_many_params = false;
    int t = next_token();
    if (t != T_RPAREN) {
        push_back(t);
        for (;;) {
            t = next_token();
            if (t == T_ELLIPSIS) {
                if (any_ident) alert_report(275);
                entries.push_back(type_of(B_ELLIPSIS));
                t = next_token();
            } else if (t == T_IDENT && !is_typedef_name(t)) {
                if (!ident_allowed) alert_report(276);
                if (any_proto) alert_report(277);
                any_ident = true;
                ParseSymbol *s = token_symbol;
                if (s->kind != SK_NONE && s->level != sym_level) s = sym_new(s->name.c_str()), s->kind = 0;
                if (s->kind == SK_NONE) {
                    TypeDesc it = type_of(B_INT);
                    s = sym_declare(s, SK_PARAM, &it, nullptr);
                }
                if (s && std::find(syms.begin(), syms.end(), s) != syms.end()) {
                    alert_report(278);  // a name given twice in the list
                } else if (s) {
                    s->flags |= SF_PARAMSTATE;
                    syms.push_back(s);
                }
                t = next_token();
            } else {
                push_back(t);
                if (any_ident) alert_report(277);
                any_proto = true;
                DeclSpec ds;
                int save_storage = cur_default_storage;
                cur_default_storage = 15;
                decl_specifiers(ds, true, 15, 0);
                cur_default_storage = save_storage;
                if (ds.storage_given && ds.storage != K_REGISTER) alert_report(267);
                ParseSymbol *s = decl_declarator(15, ds.type, ds.register_kw ? unsigned(SF_REGISTER) : 0u, nullptr, 0);
                TypeDesc pt = s ? s->type : ds.type;
                if (type_is_function(pt)) {
                    TypeDesc ref;
                    ref.base = B_TYPEDEF;
                    ref.tdef = anon_typedef(pt);
                    ref.ptr = 1;
                    pt = ref;
                    if (s) s->type = pt;
                }
                if (type_is_array(pt)) {
                    TypeDesc a = type_resolved(pt);
                    a.ctor = 0;
                    a.size_expr = nullptr;
                    a.count = 0;
                    type_add_pointer(a);
                    pt = a;
                    if (s) s->type = pt;
                }
                type_flatten(pt);
                // a parameter's position is kept in 16 bits
                if (entries.size() < kMaxParams) entries.push_back(pt);
                else if (entries.size() == kMaxParams && !too_many_params) {
                    alert_report(1035, static_cast<int>(kMaxParams + 1));
                    too_many_params = true;
                }
                if (s && !s->name.empty() && std::find(syms.begin(), syms.end(), s) != syms.end())
                    alert_report(278);  // a name given twice in the list
                if (s && !s->name.empty()) syms.push_back(s);
                else if (s && !(pt.base == B_VOID && !pt.ptr && !pt.ctor)) syms.push_back(s);
                t = next_token();
                if (t == T_ASSIGN) {
                    alert_report(279);
                    expr_parse_mode(3);
                    t = next_token();
                }
            }
            if (t == T_COMMA) continue;
            if (t == T_RPAREN) break;
            if (t == T_IDENT || t == T_STORAGE || t == T_TYPE) {
                alert_report(372);
                push_back(t);
                continue;
            }
            alert_report(194);
            while (t != T_RPAREN && t != T_SEMI && t != T_LBRACE && t != T_EOF) t = next_token();
            if (t != T_RPAREN) push_back(t);
            break;
        }
    }
    --sym_level;
    in_param_list = save_in;
    if (any_proto || any_ident) fd.prototype = true;
    fd.ident_list = any_ident;
    if (any_proto || (!any_ident && !entries.empty())) {
        fd.params = new_params(entries);
    }
    if (outer && !d.has_params) {
        d.params = syms;
        d.ident_list = any_ident;
        d.has_params = true;
        int idx = 1;
        for (ParseSymbol *s : syms) {
            s->kind = SK_PARAM;
            if (any_proto) {
                s->flags |= SF_VARARGS | SF_OLDPARAM;
                s->index = static_cast<int16_t>(idx);
            }
            ++idx;
        }
    }
}

TypeDesc apply_derivs(const TypeDesc &base, const std::vector<Deriv> &derivs, bool too_many_levels) {
    TypeDesc T = base;
    // A typedef of a pointer type under further levels (a function returning
    // it, an array of it, a pointer to it) is copied in, its pointer levels
    // joining the declarator's: a function returning such a typedef then has
    // the same type as one declared with the pointer written out. A qualified
    // reference keeps its typedef, whose qualifiers apply to the pointer.
    for (int guard = 0; guard < 64 && !derivs.empty(); ++guard) {
        if (T.base != B_TYPEDEF || !T.tdef || T.ptr || T.ctor || T.qual) break;
        const TypeDesc &st = T.tdef->type;
        if (st.base == B_NONE || st.ctor || !st.ptr) break;
        type_copy(st, T);
    }
    for (size_t i = derivs.size(); i-- > 0;) {
        const Deriv &d = derivs[i];
        switch (d.kind) {
        case Deriv::PTR:
            if (T.ctor) {
                TypeDesc ref;
                ref.base = B_TYPEDEF;
                ref.tdef = anon_typedef(T);
                T = ref;
            }
            // A type holds 16 pointer levels: the declarator is reported
            // once and keeps them.
            if (T.ptr & 0x8000) too_many_levels = true;
            else type_add_pointer(T);
            if (d.qual) {
                TypeDesc ref;
                ref.base = B_TYPEDEF;
                ref.tdef = anon_typedef(T);
                ref.qual = d.qual;
                T = ref;
            }
            break;
        case Deriv::ARRAY:
            if (T.ctor == C_FUNC) {
                alert_report(280);
                T.ctor = 0;
                T.params = nullptr;
            }
            if (T.ctor == C_ARRAY || (T.base == B_TYPEDEF && !T.ptr && T.tdef && T.tdef->type.ctor && T.qual)) {
                TypeDesc ref;
                ref.base = B_TYPEDEF;
                ref.tdef = anon_typedef(T);
                T = ref;
            }
            T.ctor = C_ARRAY;
            T.size_expr = d.bound;
            T.count = 0;
            {
                int32_t v = 0;
                if (d.bound && expr_const_value(d.bound, v)) T.count = v;
            }
            break;
        case Deriv::FUNC:
            if (T.ctor == C_FUNC) alert_report(281);
            else if (T.ctor == C_ARRAY) alert_report(282);
            if (T.ctor) {
                TypeDesc ref;
                ref.base = B_TYPEDEF;
                ref.tdef = anon_typedef(T);
                T = ref;
            }
            T.ctor = C_FUNC;
            T.params = d.params;
            T.fflags = d.prototype ? 1 : 0;
            break;
        }
    }
    if (too_many_levels) alert_report(286);
    if (T.base == B_BIT && (T.ctor == C_ARRAY || (T.ptr & 1))) alert_report(287);
    return T;
}

}  // namespace

// An object whose type is void, or an array whose elements are.
static bool is_void_object(const TypeDesc &t) {
    if (type_is_base(t, B_VOID)) return true;
    if (!type_is_array(t)) return false;
    TypeDesc e = type_resolved(t);
    for (int guard = 0; guard < 64 && e.ctor == C_ARRAY && !e.ptr; ++guard) {
        e.ctor = 0;
        e = type_resolved(e);
    }
    return type_is_base(e, B_VOID);
}

bool starts_declaration(int tok) {
    return tok == T_STORAGE || tok == T_TYPE || tok == T_QUAL || tok == T_ATTR || tok == T_SBIT || tok == T_SFR ||
           tok == T_SFR16 || is_typedef_name(tok);
}

static ParseSymbol *parse_enum();
static ParseSymbol *decl_struct(int kind);

bool decl_specifiers(DeclSpec &ds, bool storage_allowed, int context, int32_t offset) {
    (void)offset;
    ds = DeclSpec{};
    int base = 0, longs = 0, shorts = 0;
    bool is_signed = false, is_unsigned = false, explicit_signed = false;
    uint32_t quals = 0;
    TypeDesc &T = ds.type;
    for (;;) {
        int t = next_token();
        if (t == T_STORAGE) {
            if (!storage_allowed) {
                alert_report(266);
                continue;
            }
            int k = token_value;
            if (k == K_REGISTER) {
                ds.register_kw = true;
                continue;
            }
            if (k == K_AUTO && sym_level == 0) alert_report(267);
            if (ds.storage_given && ds.storage != k) alert_report(268);
            ds.storage = k;
            ds.storage_given = true;
            if (k == K_EXTERN) ds.extern_kw = true;
            continue;
        }
        if (t == T_TYPE) {
            int k = token_value;
            auto set_base = [&](int b) {
                if (base) alert_report(269);
                base = b;
            };
            switch (k) {
            case K_CHAR: set_base(B_CHAR); break;
            case K_DOUBLE: set_base(B_DOUBLE); break;
            case K_FLOAT: set_base(B_FLOAT); break;
            case K_INT: set_base(B_INT); break;
            case K_VOID: set_base(B_VOID); break;
            case K_BIT: set_base(B_BIT); break;
            case K_LONG: ++longs; break;
            case K_SHORT: ++shorts; break;
            case K_SIGNED: is_signed = true; explicit_signed = true; break;
            case K_UNSIGNED: is_unsigned = true; break;
            case K_STRUCT:
            case K_UNION: {
                ParseSymbol *tag = decl_struct(k == K_STRUCT ? SK_STRUCT : SK_UNION);
                set_base(k == K_STRUCT ? B_STRUCT : B_UNION);
                T.tag = tag;
                if (tag) tag->flags |= SF_USED;
                break;
            }
            case K_ENUM: {
                ParseSymbol *tag = parse_enum();
                set_base(B_ENUM);
                T.tag = tag;
                if (tag) tag->flags |= SF_USED;
                break;
            }
            default: break;
            }
            continue;
        }
        if (t == T_SBIT || t == T_SFR || t == T_SFR16) {
            if (base) alert_report(269);
            base = t == T_SBIT ? B_BIT : t == T_SFR ? B_CHAR + 1 : B_INT + 1;
            quals |= role_sfr;
            continue;
        }
        if (t == T_QUAL || t == T_ATTR) {
            quals |= static_cast<uint32_t>(token_value);
            continue;
        }
        if (is_typedef_name(t) && !base && !longs && !shorts && !is_signed && !is_unsigned && T.base != B_TYPEDEF) {
            ParseSymbol *td = token_symbol;
            td->flags |= SF_USED;
            const TypeDesc &tt = td->type;
            if ((quals && tt.ctor) || tt.ptr || tt.ctor) {
                T = TypeDesc{};
                T.base = B_TYPEDEF;
                T.tdef = td;
                base = B_TYPEDEF;
            } else {
                T = tt;
                base = tt.base ? tt.base : B_INT;
                if (!(base & 1)) explicit_signed = true;
            }
            continue;
        }
        if (t == T_IDENT && context == 80) alert_report(370);
        push_back(t);
        break;
    }
    T.qual = merge_qual(T.qual, quals);
    g_implicit_int = !base && !longs && !shorts && !is_unsigned && context != 6 && context != 14 && context != 15;
    if (!ds.storage_given) {
        ds.storage = sym_level == 0 ? K_EXTERN : cur_default_storage ? cur_default_storage : K_AUTO;
        if (cur_default_storage == 6 || cur_default_storage == 14 || cur_default_storage == 15)
            ds.storage = cur_default_storage;
    }
    if (ds.register_kw && ds.storage != K_AUTO && ds.storage != 6 && ds.storage != 14 && ds.storage != 15 &&
        ds.storage_given)
        alert_report(270);
    if (!base) base = B_INT;
    if (shorts && longs && !tv.opt.short_long) alert_report(269);
    if (longs) {
        if (tv.opt.strict || base != B_FLOAT) {
            if (base == B_INT) base = (tv.opt.long_long && longs >= 2) ? B_LONGLONG : shorts ? B_SHORTLONG : B_LONG;
            else if (base == B_DOUBLE) {
            } else alert_report(271);
        } else {
            base = B_DOUBLE;
        }
    } else if (shorts) {
        if (base == B_INT) base = B_SHORT;
        else alert_report(272);
    }
    if (is_signed && is_unsigned) alert_report(273);
    if (is_unsigned) {
        if (base > 17) alert_report(274);
        else base |= 1;
    } else if (base == B_CHAR && tv.opt.unsigned_char && !explicit_signed) {
        base = B_CHAR + 1;
    }
    if (T.base != B_TYPEDEF || base != B_TYPEDEF) {
        if (!(T.base == base && T.tdef == nullptr && T.tag)) T.base = base;
    }
    ds.flags = 0;
    return true;
}

ParamList *new_params(const std::vector<TypeDesc> &entries) {
    static std::deque<ParamList> pool;
    pool.emplace_back();
    ParamList *L = &pool.back();
    L->e = entries;
    return L;
}

ParseSymbol *decl_declarator(int context, const TypeDesc &base, unsigned flags, ParseSymbol *parent, int32_t offset) {
    Declarator d;
    const bool ident_allowed = (context == 31 || context == 43 || context == 46) && sym_level == 0 && !in_param_list;
    parse_declarator(d, context, ident_allowed);
    if (d.failed) return nullptr;
    TypeDesc T = apply_derivs(base, d.derivs, d.too_many_stars);
    if (T.base == B_TYPEDEF && !T.tdef) T.base = B_INT;
    if (g_implicit_int) {
        alert_report(type_is_function(T) ? 371 : 374);
        g_implicit_int = false;
    }
    if (d.has_params && sym_level == 0 && !in_param_list) {
        g_last_params = d.params;
        g_last_identifier_list = d.ident_list;
        g_param_scope_open = true;
    }
    ParseSymbol *s = d.sym;
    if (!s) {
        if (context == 80 || context == 14 || context == 15 || context == 10) {
            s = sym_anonymous();
            if (context == 80) {
                s->kind = SK_TYPEDEF;
                s->type = T;
                type_flatten(s->type);
                return s;
            }
            if (context == 14 || context == 15) {
                s->flags &= ~(SF_NUMBERED);
                s->type = T;
                return s;
            }
        } else {
            alert_report(285);
            return nullptr;
        }
    }
    if (context != 46 && context != 14 && context != 15 && context != 6 && is_void_object(T)) alert_report(288);
    if (!type_is_function(T) && !T.ptr) {
        // qualifiers that only a function may carry
        const std::pair<uint32_t, const char *> function_only[] = {
            {role_reentrant, "reentrant"}, {role_interrupt, "interrupt"}, {role_large, "large"},
            {role_compact, "compact"},     {role_small, "small"},
        };
        for (const auto &[mask, word] : function_only)
            if (mask && (T.qual & mask)) alert_report(1275, word);
        if (role_using && (T.qual & role_using)) alert_report(1277);
    }
    if (T.ctor == C_FUNC && T.qual && !T.ptr) {
        uint32_t q = T.qual;
        T.qual = 0;
        if (q & 3) alert_report(290);
        TypeDesc ref;
        ref.base = B_TYPEDEF;
        ref.tdef = anon_typedef(T);
        ref.qual = q;
        T = ref;
    }
    if (context != 31 && context != 46 && !T.ptr && !type_is_function(T)) {
        const TypeDesc &bt = type_resolved(base);
        if ((bt.base == B_STRUCT || bt.base == B_UNION) && !bt.ptr && bt.tag && !bt.tag->is_tag_defined &&
            context != 14 && context != 15 && context != 80) {
            alert_report(198, bt.tag->name.c_str());
            // A member of a structure not yet complete (the one being
            // defined among them) would make the type contain itself: it
            // is taken as an int.
            if (context == 10) {
                T = TypeDesc{};
                T.base = B_INT;
            }
        }
    }
    if (context == 10) {
        s = sym_declare(s, SK_MEMBER, &T, parent);
        if (s) s->offset = offset;
        return s;
    }
    if (context == 14 || context == 15) {
        s = sym_declare(s, SK_PARAM, &T, nullptr);
        if (s) s->flags |= flags;
        return s;
    }
    if (context == 6) {
        if (s->kind == SK_PARAM && (s->flags & SF_PARAMSTATE)) {
            if (s->flags & SF_OLDPARAM) alert_report(278);
            s->flags |= SF_OLDPARAM | flags;
            if (type_is_function(T)) alert_report(292);
            if (type_is_base(T, B_FLOAT)) {
                alert_report(352);
                T = type_of(B_DOUBLE);
            }
            type_flatten(T);
            s->type = T;
            return s;
        }
        alert_report(291, s->name.c_str());
        return sym_declare(s, SK_EXTERN, &T, nullptr);
    }
    int kind = context;
    if (kind == SK_AUTO && type_is_function(T)) kind = SK_EXTERN;
    if (kind == K_REGISTER) kind = SK_AUTO;
    ParseSymbol *r = sym_declare(s, kind, &T, nullptr);
    if (r) r->flags |= flags;
    return r;
}

bool decl_type_name(TypeDesc &out) {
    DeclSpec ds;
    decl_specifiers(ds, false, 80, 0);
    g_implicit_int = false;
    Declarator d;
    parse_declarator(d, 80, false);
    if (d.failed) return false;
    if (d.sym) alert_report(370);
    out = apply_derivs(ds.type, d.derivs, d.too_many_stars);
    type_flatten(out);
    return true;
}

// ---- enum, struct, union -----------------------------------------------------

static ParseSymbol *parse_enum() {
    ns_tag = true;
    int t = next_token();
    ns_tag = false;
    ParseSymbol *tag = nullptr;
    if (t == T_IDENT) {
        tag = token_symbol;
        t = next_token();
        if (t != T_LBRACE) {
            push_back(t);
            if (tag->kind == SK_NONE) {
                alert_report(260, tag->name.c_str());
                tag = sym_declare(tag, SK_ENUM, nullptr, nullptr);
            }
            return tag;
        }
    } else if (t == T_LBRACE) {
        tag = sym_anonymous();
        tag->kind = SK_ENUM;
        tag->flags &= ~SF_NUMBERED;
        tag->level = sym_level;
    } else {
        alert_report(322);
        push_back(t);
        return nullptr;
    }
    if (tag->kind != SK_NONE && tag->level != sym_level) {
        // the tag of an outer scope is hidden by a new one here
        tag = sym_declare(tag, SK_ENUM, nullptr, nullptr);
        if (!tag) return nullptr;
    } else if (tag->kind == SK_STRUCT) alert_report(979);
    else if (tag->kind == SK_UNION) alert_report(980);
    else if (tag->kind == SK_ENUM && tag->is_tag_defined && !(tag->flags & SF_COMPILER)) {
        alert_report(1348, tag->name.c_str(), tag->file ? tag->file : "", tag->line);
    }
    if (tag->kind != SK_ENUM) {
        ParseSymbol *n = tag->kind == SK_NONE ? tag : sym_new(tag->name.c_str());
        tag = sym_declare(n, SK_ENUM, nullptr, nullptr);
        if (!tag) return nullptr;
    }
    sym_define(tag);
    tag->is_tag_defined = true;
    tag->first_member = nullptr;
    ParseSymbol *last = nullptr;
    int32_t value = -1;
    int index = 0;
    TypeDesc et = type_of(B_ENUM);
    et.tag = tag;
    for (;;) {
        t = next_token();
        if (t != T_IDENT) {
            if (t != T_RBRACE) {
                alert_report(321);
                push_back(t);
            } else {
                push_back(t);
            }
            break;
        }
        ParseSymbol *c = sym_declare(token_symbol, SK_ENUMCONST, &et, tag);
        t = next_token();
        if (t == T_ASSIGN) {
            ParseNode *e = expr_parse_const(4, nullptr);
            int32_t v = 0;
            if (!e || !expr_const_value(e, v) ||
                !(type_is_integral(e->type) && (type_resolved(e->type).base <= B_LONG + 1 ||
                                                type_resolved(e->type).base == B_ENUM)))
                alert_report(991);
            value = v;
            t = next_token();
        } else {
            value = static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
        }
        // an enumeration constant is an int
        if (value > type_max(2) || value < -type_max(2) - 1)
            alert_report(3426, c ? c->name.c_str() : "", static_cast<long>(value));
        if (c) {
            c->value = value;
            c->index = static_cast<int16_t>(index++);
            c->enum_tag = tag;
            sym_define(c);
            if (last) last->link = c;
            else tag->first_member = c;
            c->link = tag;
            last = c;
        }
        if (t != T_COMMA) {
            push_back(t);
            break;
        }
    }
    t = next_token();
    if (t != T_RBRACE) {
        alert_report(316);
        while (t != T_RBRACE && t != T_SEMI && t != T_EOF) t = next_token();
        if (t != T_RBRACE) push_back(t);
    }
    tag->flags &= ~SF_WRITTEN;
    emit_enum(tag, S_CODE);
    return tag;
}

static ParseSymbol *decl_struct(int kind) {
    ns_tag = true;
    int t = next_token();
    ns_tag = false;
    ParseSymbol *tag = nullptr;
    bool named = false;
    if (t == T_IDENT) {
        named = true;
        tag = token_symbol;
        // A name new to the program is a tag from here on, before the next
        // token is looked up: that may be the same name as an ordinary
        // identifier ("typedef struct s s;"), which must not find the tag.
        const bool fresh = tag->kind == SK_NONE;
        if (fresh) {
            tag = sym_declare(tag, kind, nullptr, nullptr);
            if (tag && in_param_list) sym_relevel(tag, g_param_base_level);
        }
        int n = next_token();
        push_back(n);
        // A body, or a declaration of the tag alone ("struct s;"), declares
        // the tag in this scope, hiding one of an outer scope until it closes.
        const bool declares = n == T_LBRACE || (n == T_SEMI && !g_in_struct && !in_param_list);
        if (!fresh && tag->kind != kind) {
            if (tag->level == sym_level || !declares) {
                alert_report(tag->kind == SK_UNION ? 980 : tag->kind == SK_ENUM ? 978 : 979);
            }
            if (declares && tag->level != sym_level) {
                tag = sym_declare(tag, kind, nullptr, nullptr);
            } else if (declares || tag->level != sym_level) {
                tag = sym_declare(sym_new(tag->name.c_str()), kind, nullptr, nullptr);
            }
        } else if (!fresh && declares && tag->level != sym_level) {
            tag = sym_declare(tag, kind, nullptr, nullptr);
        }
        t = next_token();
        if (t != T_LBRACE) {
            push_back(t);
            if (tag && !tag->is_tag_defined && tag->first_member == nullptr && !g_in_struct) emit_struct(tag, S_CODE);
            return tag;
        }
    } else if (t == T_LBRACE) {
        tag = sym_anonymous();
        tag->kind = kind;
        tag->flags &= ~SF_NUMBERED;
        tag->number = static_cast<uint16_t>(sym_next_number());
    } else {
        alert_report(323);
        push_back(t);
        return nullptr;
    }
    (void)named;
    if (!tag) return nullptr;
    // Each definition inside another is read by recursion: too deep a nest
    // is refused, its body passed over.
    if (g_struct_depth >= kMaxStructDepth) {
        alert_report(3431, kMaxStructDepth);
        for (int open = 1; open > 0;) {
            t = next_token();
            if (t == T_EOF) {
                push_back(t);
                break;
            }
            open += t == T_LBRACE ? 1 : t == T_RBRACE ? -1 : 0;
        }
        return tag;
    }
    struct DepthCount {
        DepthCount() { ++g_struct_depth; }
        ~DepthCount() { --g_struct_depth; }
    } depth_count;
    bool redefined = false;
    if (tag->is_tag_defined && !(tag->flags & SF_COMPILER)) {
        alert_report(262, tag->name.c_str());
        redefined = true;
    }
    const bool save_struct = g_in_struct;
    g_in_struct = true;
    std::unordered_set<std::string> listed;
    int32_t offset = 0;
    ParseSymbol *last = nullptr;
    int index = 0;
    if (!redefined) {
        tag->first_member = nullptr;
        tag->members.clear();
        tag->member_index.clear();
    }
    for (;;) {
        t = next_token();
        if (t == T_RBRACE || t == T_EOF) {
            if (t == T_EOF) push_back(t);
            break;
        }
        push_back(t);
        DeclSpec ds;
        decl_specifiers(ds, false, 10, offset);
        g_implicit_int = false;
        for (;;) {
            int n = next_token();
            ParseSymbol *m = nullptr;
            if (n == T_COLON) {
                push_back(n);
                m = sym_anonymous();
                m->kind = SK_MEMBER;
                m->type = ds.type;
                m->link = redefined ? nullptr : tag;
                m->flags &= ~SF_NUMBERED;
            } else if (n == T_SEMI && (ds.type.base == B_STRUCT || ds.type.base == B_UNION) &&
                       !(ds.type.tag && !ds.type.tag->is_tag_defined)) {
                // an unnamed struct or union member (a tag not yet complete,
                // as `struct t;`, declares no member)
                push_back(n);
                ParseSymbol *u = sym_anonymous();
                u->flags &= ~(SF_NUMBERED | SF_COMPILER);
                m = sym_declare(u, SK_MEMBER, &ds.type, redefined ? nullptr : tag);
                if (m) m->offset = tag->kind == SK_UNION ? 0 : offset;
            } else {
                push_back(n);
                m = decl_declarator(10, ds.type, 0, redefined ? nullptr : tag, tag->kind == SK_UNION ? 0 : offset);
            }
            if (m) {
                if (type_is_function(m->type)) alert_report(263);
                m->flags |= SF_DEFINED;
                if (!redefined) {
                    // the members of this list so far, besides the table's own check
                    if (!m->name.empty() && !listed.insert(m->name).second) alert_report(261, m->name.c_str());
                    if (last) last->link = m;
                    else tag->first_member = m;
                    m->link = tag;
                    last = m;
                    m->index = static_cast<int16_t>(index++);
                }
            }
            n = next_token();
            if (n == T_COLON) {
                if (m) {
                    TypeDesc &mt = m->type;
                    if (!(mt.base & 1) && !(m->flags & SF_COMPILER && m->name.empty() && false)) {
                        if (!(m->flags & SF_COMPILER)) alert_report(369);
                        if (mt.base <= B_INDEX) mt.base |= 1;
                    }
                }
                ParseNode *w = expr_parse_const(4, nullptr);
                int32_t v = 0;
                if (!w || !expr_const_value(w, v)) alert_report(265);
                // Fields are at most a byte wide: said here, at the member.
                if (v > 8) alert_report(741, static_cast<int>(v));
                // A width is at least 1; 0 only closes the unit an unnamed field fills.
                else if (v < 0 || (v == 0 && m && !m->name.empty()))
                    alert_report(3422, m ? m->name.c_str() : "", static_cast<long>(v));
                if (m) {
                    m->flags |= SF_BITFIELD;
                    m->bit_width = static_cast<uint16_t>(v);
                    int b = m->type.base;
                    if ((tv.opt.bitfield_mode == 1 || (tv.opt.bitfield_mode == 2 && v <= 8)) &&
                        (b == B_CHAR + 1 || b == B_INT + 1))
                        m->type.base = B_CHAR + 1;
                    else if (b != B_INT + 1)
                        alert_report(264);
                }
                n = next_token();
            }
            if (m && !redefined && tag->kind == SK_STRUCT) offset += static_cast<int32_t>(type_sizeof(m->type));
            if (n == T_COMMA) continue;
            if (n != T_SEMI) {
                alert_report(314);
                while (n != T_SEMI && n != T_RBRACE && n != T_EOF) n = next_token();
                if (n != T_SEMI) push_back(n);
            }
            break;
        }
    }
    g_in_struct = save_struct;
    if (!redefined) {
        tag->is_tag_defined = true;
        sym_define(tag);
        tag->flags &= ~SF_WRITTEN;
        if (!last) tag->first_member = nullptr;
        // complete now: its depth and size are known once for all
        int nest = 0;
        for (ParseSymbol *m = tag->first_member; m && m != tag; m = m->link) nest = std::max(nest, type_depth(m->type));
        tag->nest = nest + 1;
        TypeDesc self = type_of(tag->kind == SK_UNION ? B_UNION : B_STRUCT);
        self.tag = tag;
        tag->size = type_sizeof(self);
    }
    return tag;
}

// ---- block-scope declarations ---------------------------------------------------

namespace {

void local_initializer(ParseSymbol *s, int storage) {
    if (!s) {
        skip_past_semicolon();
        return;
    }
    const bool is_static = storage == K_STATIC || storage == K_EXTERN || s->kind == SK_STATIC || s->kind == SK_EXTERN;
    if (type_is_function(s->type) || s->kind == SK_PARAM || s->kind == SK_EXTERN || s->kind == SK_TYPEDEF)
        alert_report(238);
    if (is_static) {
        if (s->kind == SK_STATIC && sym_level > 0) s->flags |= SF_NUMBERED;
        sym_define(s);
        s->flags |= SF_INIT;
        emit_var(s, S_CODE);
        write_init_record(s, false);
        return;
    }
    int t = next_token();
    push_back(t);
    if ((t == T_LBRACE || t == T_STRING) && !type_is_scalar(s->type)) {
        TypeDesc ct = s->type;
        ct.qual |= tv.opt.init_quals;
        ParseSymbol *copy = sym_anonymous();
        copy->kind = SK_STATIC;
        copy->flags &= ~SF_COMPILER;
        copy->flags |= SF_OWNTYPE;
        copy->type = ct;
        copy->line = src_line;
        copy->file = src_file;
        copy->level = sym_level;
        emit_var(copy, S_CODE);
        write_init_record(copy, false);
        if (s->type.ctor == C_ARRAY) {
            s->type.size_expr = copy->type.size_expr;
            s->type.count = copy->type.count;
        }
        sym_define(s);
        emit_var(s, S_CODE);
        ParseNode *l = expr_ident(s), *r = expr_ident(copy);
        ParseNode *a = node_new(type_is_array(s->type) && tv.opt.init_block_copy ? T_ARRAYCOPY : T_ASSIGN);
        a->left = l;
        a->right = r;
        a->type = s->type;
        if (a->op == T_ARRAYCOPY) a->op = T_ARRAYCOPY;
        emit_statement(a);
        return;
    }
    sym_define(s);
    emit_var(s, S_CODE);
    bool brace = false;
    t = next_token();
    if (t == T_LBRACE) brace = true;
    else push_back(t);
    ParseNode *e = expr_parse_mode(3);
    if (e) {
        e = expr_build(T_START, e, nullptr);
        ParseNode *a = e ? expr_build(T_ASSIGN, expr_ident(s), e) : nullptr;
        if (a) emit_statement(a);
    }
    if (brace) {
        t = next_token();
        if (t != T_RBRACE) {
            alert_report(316);
            push_back(t);
        }
    }
}

}  // namespace

static void decl_local(int context) {
    cur_default_storage = context;
    DeclSpec ds;
    decl_specifiers(ds, true, context, 0);
    if (context == 6 && ds.storage_given && ds.storage != K_REGISTER) alert_report(257), ds.storage = 6;
    int t = next_token();
    if (t == T_SEMI) return;
    push_back(t);
    for (;;) {
        int ctx = context == 6 ? 6 : ds.storage;
        ParseSymbol *s = decl_declarator(ctx, ds.type, ds.register_kw ? unsigned(SF_REGISTER) : 0u, nullptr, 0);
        if (s && tv.opt.const_static && s->kind == SK_AUTO && !s->type.ptr && (s->type.qual & 1)) s->kind = SK_STATIC;
        t = next_token();
        if (t == T_ASSIGN) {
            local_initializer(s, ds.storage);
            t = next_token();
        } else if (s && context != 6) {
            const bool defines = ds.storage != K_EXTERN && !type_is_function(s->type);
            if (defines) {
                if (s->kind == SK_STATIC && sym_level > 0) s->flags |= SF_NUMBERED;
                sym_define(s);
            }
            if (s->kind != SK_EXTERN || true) emit_var(s, S_NONE);
        }
        if (t == T_COMMA) continue;
        if (t == T_IDENT || t == T_MUL) {
            alert_report(372);
            push_back(t);
            continue;
        }
        if (t == T_SEMI) break;
        alert_report(314);
        if (t == T_RBRACE || t == T_EOF || t == T_TYPE) push_back(t);
        else skip_past_semicolon(), next_token();
        break;
    }
}

void decl_local_list(int context) {
    for (;;) {
        int t = next_token();
        push_back(t);
        if (!starts_declaration(t)) break;
        decl_local(context);
    }
    cur_default_storage = 0;
}
