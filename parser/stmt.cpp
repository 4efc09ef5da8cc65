// tov's top level, function bodies, statements, initializers and the
// function-information files.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "alert.h"
#include "osdep.h"
#include "tov.h"

extern std::vector<ParseSymbol *> g_last_params;
extern bool g_param_scope_open;
extern bool g_last_identifier_list;

namespace {

bool g_unreachable = false;
bool g_return_value_flag = false;  // the function returns void, int or a typedef'd type
bool g_end_of_body = false;
unsigned g_return_label = 0;
int g_fi_mode = -1;
unsigned g_body_line = 0;
std::set<std::string> g_fi_opened;
constexpr int kMaxStmtDepth = 300;
int g_stmt_depth = 0;

// Whether a case value can match a switch on a byte: a char is widened
// to int before it is compared, so only values in its own range can.
bool byte_case_fits(const TypeDesc &t, int32_t val) {
    const TypeDesc &r = type_resolved(t);
    if (r.ptr || r.ctor) return true;
    if (r.base == B_CHAR) return val >= -128 && val <= 127;
    if (r.base == B_CHAR + 1) return val >= 0 && val <= 255;
    return true;
}

// A case value as the switch compares it: converted to the type switched
// on (case 65536L: in a switch on a 16-bit int is case 0:).
int32_t case_value_as(const TypeDesc &t, int32_t val) {
    const TypeDesc &r = type_resolved(t);
    if (r.ptr || r.ctor || !type_is_integral(r) || r.base == B_ENUM) return val;
    const int size = type_size(r.base);
    if (size < 1 || size >= 4) return val;
    const uint32_t mask = (1u << (8 * size)) - 1;
    uint32_t v = static_cast<uint32_t>(val) & mask;
    if (!(r.base & 1) && (v & (1u << (8 * size - 1)))) v |= ~mask;
    return static_cast<int32_t>(v);
}

struct SwitchCtx {
    ParseNode *expr = nullptr;
    std::vector<std::pair<ParseNode *, unsigned>> cases;
    std::vector<int32_t> values;
    std::vector<bool> has_value;
    unsigned dflt = 0;
    bool too_many_reported = false;
};

unsigned new_label() { return sym_next_number(); }

ParseNode *label_leaf(unsigned n) {
    ParseNode *v = node_int(static_cast<int32_t>(n), B_VOID);
    return v;
}

void emit_jump(unsigned label) {
    ParseNode *j = node_new(T_JUMP);
    j->left = label_leaf(label);
    emit_statement(j);
}

void emit_cjump(ParseNode *cond, unsigned label) {
    ParseNode *j = expr_build(T_CJUMP, cond, label_leaf(label));
    if (j) emit_statement(j);
}

// A condition for a jump, negated when asked.
ParseNode *make_cond(ParseNode *e, bool negate) {
    if (!e) return nullptr;
    if (negate) return expr_build(T_NOT, e, nullptr);
    return e;
}

ParseNode *full_expr(ParseNode *e) { return e ? expr_build(T_START, e, nullptr) : nullptr; }

bool is_const_int(ParseNode *e, int32_t v) {
    while (e && e->op == T_CONV) e = e->left;
    return e && e->op == T_INTCONST && e->value == v;
}

int statement(unsigned cont, unsigned brk, SwitchCtx *sw, bool *break_seen);

ParseNode *paren_expr() {
    int t = next_token();
    if (t != T_LPAREN) {
        alert_report(317);
        push_back(t);
    }
    ParseNode *e = expr_parse_mode(0);
    t = next_token();
    if (t != T_RPAREN) {
        alert_report(194);
        if (t == T_SEMI || t == T_RBRACE || t == T_LBRACE) push_back(t);
        else skip_to_statement_end(t);
    }
    return e;
}

void expect_semi() {
    int t = next_token();
    if (t != T_SEMI) {
        alert_report(314);
        push_back(t);
    }
}

ParseSymbol *label_symbol(ParseSymbol *seen) {
    ParseSymbol *s;
    bool st = ns_tag, sm = ns_member, sl = ns_label;
    ns_tag = false;
    ns_member = false;
    ns_label = true;
    s = sym_enter(seen->name.c_str());
    ns_tag = st;
    ns_member = sm;
    ns_label = sl;
    if (s->kind != SK_LABEL) {
        s = sym_new(seen->name.c_str());
        int save = sym_level;
        sym_level = 1;
        sym_declare(s, SK_LABEL, nullptr, nullptr);
        sym_level = save;
        sym_relevel(s, 1);
    }
    return s;
}

int compound(unsigned cont, unsigned brk, SwitchCtx *sw, bool *break_seen) {
    sym_open_scope();
    decl_local_list(SK_AUTO);
    int result = 0;
    for (;;) {
        int t = next_token();
        if (t == T_RBRACE) break;
        if (t == T_EOF) {
            alert_report(312, "}");
            push_back(t);
            break;
        }
        if (starts_declaration(t)) {
            push_back(t);
            decl_local_list(SK_AUTO);
            continue;
        }
        push_back(t);
        result |= statement(cont, brk, sw, break_seen);
    }
    sym_close_scope();
    return result;
}

int statement_inner(unsigned cont, unsigned brk, SwitchCtx *sw, bool *break_seen);

int statement(unsigned cont, unsigned brk, SwitchCtx *sw, bool *break_seen) {
    if (++g_stmt_depth > kMaxStmtDepth) {
        --g_stmt_depth;
        alert_report(3404);
        int t = next_token();
        skip_to_statement_end(t);
        t = next_token();
        if (t != T_EOF) { /* dropped */ } else push_back(t);
        return 0;
    }
    int r = statement_inner(cont, brk, sw, break_seen);
    --g_stmt_depth;
    return r;
}

int statement_inner(unsigned cont, unsigned brk, SwitchCtx *sw, bool *break_seen) {
    int t = next_token();
    flush_source_lines();
    if (g_unreachable) {
        bool label = false;
        if (t == T_IDENT) {
            int n = next_token();
            push_back(n);
            label = n == T_COLON;
            if (label) {
                // put the identifier back in front of the colon
            }
        }
        if (t == T_SEMI || t == T_LBRACE) {
        } else if (t == T_CASE || t == T_DEFAULT || label) {
            g_unreachable = false;
        } else {
            alert_report(345);
            g_unreachable = false;
        }
    }
    switch (t) {
    case T_LBRACE: return compound(cont, brk, sw, break_seen);
    case T_ASM: asm_statement(); return 0;
    case T_BREAK:
        if (break_seen) *break_seen = true;
        if (!brk) alert_report(243);
        else emit_jump(brk);
        g_unreachable = true;
        expect_semi();
        return 0;
    case T_CONTINUE:
        if (!cont) alert_report(243);
        else emit_jump(cont);
        g_unreachable = true;
        expect_semi();
        return 1;
    case T_DEFAULT: {
        int c = next_token();
        if (c != T_COLON) {
            alert_report(320);
            push_back(c);
        }
        if (sw) {
            if (sw->dflt) alert_report(244);
            else {
                sw->dflt = new_label();
                emit_label(sw->dflt);
            }
        } else {
            alert_report(245);
        }
        g_unreachable = false;
        return statement(cont, brk, sw, break_seen);
    }
    case T_CASE: {
        for (;;) {
            ParseNode *v = expr_parse_const(1, nullptr);
            int c = next_token();
            if (c != T_COLON) {
                alert_report(320);
                push_back(c);
            }
            unsigned l = new_label();
            emit_label(l);
            if (sw) {
                if (sw->cases.size() >= 511 && !sw->too_many_reported) {
                    alert_report(308);  // once for the switch
                    sw->too_many_reported = true;
                }
                int32_t val = 0;
                bool known = v && expr_const_value(v, val);
                if (known && sw->expr && !byte_case_fits(sw->expr->type, val)) {
                    // The byte switched on is widened to int before the
                    // comparison: a value outside its range never matches.
                    alert_report(3407, static_cast<long>(val));
                    v = nullptr;
                    known = false;
                }
                if (known && sw->expr) val = case_value_as(sw->expr->type, val);
                if (known)
                    for (size_t i = 0; i < sw->values.size(); ++i)
                        if (sw->has_value[i] && sw->values[i] == val) {
                            alert_report(3405, static_cast<long>(val));
                            break;
                        }
                if (v && sw->expr && sw->cases.size() < 512) {
                    ParseNode *cv = expr_convert(v, sw->expr->type);
                    sw->cases.push_back({cv, l});
                    sw->values.push_back(val);
                    sw->has_value.push_back(known);
                }
            } else {
                alert_report(246);
            }
            c = next_token();
            if (c != T_CASE) {
                push_back(c);
                break;
            }
        }
        g_unreachable = false;
        return statement(cont, brk, sw, break_seen);
    }
    case T_DO: {
        unsigned C = new_label(), B = new_label(), T = new_label();
        emit_label(T);
        // A case label in a loop's body still belongs to the switch around
        // the loop (the switch then jumps into the loop).
        int r = statement(C, B, sw, nullptr);
        if (r & 1) emit_label(C);
        int w = next_token();
        if (w != T_WHILE) {
            alert_report(319);
            if (w != T_LPAREN && w != T_FOR) {
                skip_to_statement_end(w);
                return 0;
            }
            if (w == T_LPAREN) push_back(w);
        }
        ParseNode *e = paren_expr();
        if (!is_const_int(e, 0)) {
            ParseNode *c = make_cond(e, false);
            if (c) emit_cjump(c, T);
        }
        emit_label(B);
        g_unreachable = false;
        expect_semi();
        return 0;
    }
    case T_ELSE: alert_report(248); return 0;
    case T_FOR: {
        int p = next_token();
        if (p != T_LPAREN) {
            alert_report(317);
            push_back(p);
        }
        sym_open_scope();
        p = next_token();
        push_back(p);
        if (starts_declaration(p)) {
            decl_local_list(SK_AUTO);
        } else if (p != T_SEMI) {
            ParseNode *init = full_expr(expr_parse_mode(0));
            if (init) emit_statement(init);
            expect_token(T_SEMI, ";");
        } else {
            next_token();
        }
        ParseNode *cond = nullptr;
        unsigned cond_line = src_line;
        p = next_token();
        if (p != T_SEMI) {
            push_back(p);
            cond = expr_parse_mode(0);
            cond_line = src_line;
            expect_token(T_SEMI, ";");
        }
        ParseNode *step = nullptr;
        p = next_token();
        if (p != T_RPAREN) {
            push_back(p);
            step = full_expr(expr_parse_mode(0));
            p = next_token();
            if (p != T_RPAREN) {
                alert_report(194);
                push_back(p);
            }
        }
        (void)cond_line;
        unsigned T = new_label(), B = new_label(), C = new_label(), E = 0;
        ParseNode *ccond = cond ? make_cond(cond, false) : nullptr;
        if (ccond) {
            E = new_label();
            emit_jump(E);
        }
        emit_label(T);
        bool brk_seen = false;
        int r = statement(C, B, sw, &brk_seen);
        if (r & 1) emit_label(C);
        if (step) emit_statement(step);
        if (ccond) {
            emit_label(E);
            emit_cjump(ccond, T);
        } else {
            emit_jump(T);
        }
        emit_label(B);
        sym_close_scope();
        g_unreachable = !cond && !brk_seen;
        return 0;
    }
    case T_GOTO: {
        int n = next_token();
        if (n != T_IDENT) {
            alert_report(321);
            push_back(n);
            return 0;
        }
        ParseSymbol *l = label_symbol(token_symbol);
        l->flags |= SF_USED;
        emit_jump(l->number);
        g_unreachable = true;
        expect_semi();
        return 0;
    }
    case T_IF: {
        ParseNode *e = paren_expr();
        unsigned E = new_label();
        ParseNode *c = e ? make_cond(e, true) : nullptr;
        if (c) emit_cjump(c, E);
        int r = statement(cont, brk, sw, break_seen);
        bool then_unreach = g_unreachable;
        g_unreachable = false;
        int n = next_token();
        if (n == T_ELSE) {
            unsigned M = new_label();
            emit_jump(M);
            emit_label(E);
            r |= statement(cont, brk, sw, break_seen);
            g_unreachable = then_unreach && g_unreachable;
            emit_label(M);
        } else {
            push_back(n);
            emit_label(E);
        }
        return r;
    }
    case T_RETURN: {
        int n = next_token();
        if (n == T_SEMI) {
            if (!g_return_value_flag) alert_report(344);
        } else if (n == T_ASM) {
            asm_statement();
        } else {
            push_back(n);
            ParseNode *e = full_expr(expr_parse_mode(0));
            if (e) {
                ParseNode *r = expr_build(T_RETVAL, e, nullptr);
                if (r) emit_statement(r);
            }
            g_return_value_flag = false;
            expect_semi();
        }
        ParseNode *j = node_new(T_ENDJUMP);
        j->left = label_leaf(g_return_label);
        emit_statement(j);
        g_unreachable = true;
        return 0;
    }
    case T_SWITCH: {
        ParseNode *e = full_expr(paren_expr());
        if (e && !type_is_integral(e->type)) alert_report(242);
        unsigned B = new_label(), D = new_label();
        emit_jump(D);
        g_unreachable = true;
        SwitchCtx ctx;
        ctx.expr = e;
        bool brk_seen = false;
        // A continue inside the switch belongs to the enclosing loop, which
        // must then place its continue label.
        int r = statement(cont, B, &ctx, &brk_seen);
        bool end_unreach = g_unreachable;
        if (!ctx.dflt) {
            ctx.dflt = B;
            brk_seen = true;
        }
        emit_jump(B);
        emit_label(D);
        emit_switch(e, ctx.cases, ctx.dflt);
        emit_label(B);
        g_unreachable = !brk_seen && end_unreach;
        return r;
    }
    case T_WHILE: {
        ParseNode *e = paren_expr();
        unsigned C = new_label(), T = new_label();
        bool always = is_const_int(e, 1);
        if (!always) emit_jump(C);
        emit_label(T);
        unsigned B = new_label();
        statement(C, B, sw, nullptr);
        emit_label(C);
        if (always) emit_jump(T);
        else {
            ParseNode *c = make_cond(e, false);
            if (c) emit_cjump(c, T);
        }
        emit_label(B);
        g_unreachable = false;
        return 0;
    }
    case T_ASMBLOCK: read_asm_block(); return 0;
    case T_SEMI: return 0;
    case T_ENUMLABEL: {
        int a = next_token();
        if (a != T_LPAREN) { alert_report(317); push_back(a); return 0; }
        a = next_token();
        if (a != T_STRING) { alert_report(318); push_back(a); return 0; }
        std::string prefix = token_text;
        a = next_token();
        if (a != T_COMMA) { alert_report(372); push_back(a); return 0; }
        a = next_token();
        if (a != T_INTCONST) { alert_report(265); push_back(a); return 0; }
        long v = token_value;
        a = next_token();
        if (a != T_RPAREN) { alert_report(194); push_back(a); }
        emit_unique_label(prefix, v);
        expect_semi();
        return 0;
    }
    case T_EOF:
        alert_report(312, "}");
        push_back(t);
        g_end_of_body = true;
        return 0;
    case T_RBRACE:
        alert_report(195);
        return 0;
    default: break;
    }
    if (t == T_IDENT) {
        ParseSymbol *seen = token_symbol;
        SavedToken ident_state = save_token(T_IDENT);
        int n = next_token();
        if (n == T_COLON) {
            ParseSymbol *l = label_symbol(seen);
            emit_label(l->number);
            if (l->flags & SF_DEFINED) alert_report(247, l->name.c_str());
            else sym_define(l);
            g_unreachable = false;
            return statement(cont, brk, sw, break_seen);
        }
        push_back(n);
        push_back_saved(ident_state);
    } else if (starts_declaration(t)) {
        alert_report(249);
        push_back(t);
        g_end_of_body = true;
        return 0;
    } else {
        push_back(t);
    }
    ParseNode *e = full_expr(expr_parse_mode(0));
    if (e) emit_statement(e);
    int s = next_token();
    if (s != T_SEMI) {
        alert_report(312, ";");
        skip_to_statement_end(s);
        s = next_token();
        if (s != T_SEMI) push_back(s);
    }
    return 0;
}

}  // namespace

// ---- function bodies ------------------------------------------------------------

void function_body() {
    ParseSymbol *f = tv.function;
    if (tv.opt.main_exit && sym_is_main(f)) emit_pragma(S_HEAD, "mainexit");
    g_end_of_body = false;
    sym_open_scope();
    emit_func_label(f);
    if (tv.opt.shroud) emit_asm_line("opt nolist");
    // old-style parameter declarations
    decl_local_list(6);
    // parameters
    ParamList *L = type_params(f->type);
    std::vector<ParseSymbol *> params = g_last_params;
    g_last_params.clear();
    if (tv.proto) {
        std::string line = std::string(f->kind == SK_STATIC ? "static " : "extern ");
        TypeDesc rt = f->type;
        type_deref(rt);
        line += proto_print_base(rt) + " " + f->name + "(";
        bool first = true;
        for (ParseSymbol *p : params) {
            if (tv.opt.proto_empty && !L) break;
            if (!first) line += ", ";
            first = false;
            line += proto_print_type(p->type);
        }
        if (first && !tv.opt.proto_empty) line += "void";
        if (L && !L->e.empty() && L->e.back().base == B_ELLIPSIS) line += ", ...";
        // A function returning a pointer to a function or an array closes
        // its declarator after the parameters.
        line += ")" + proto_print_suffix(rt) + ";\n";
        std::fputs(line.c_str(), tv.proto);
    }
    int i = 1;
    for (ParseSymbol *p : params) {
        p->flags &= ~(SF_OLDPARAM | SF_PARAMSTATE);
        if (L) {
            bool next_is_dots = static_cast<size_t>(i) < L->e.size() && L->e[static_cast<size_t>(i)].base == B_ELLIPSIS;
            p->index = static_cast<int16_t>(next_is_dots && !(f->flags & SF_REGARGS) ? 0 : i);
            p->flags |= SF_VARARGS;
        } else if (sym_is_main(f)) {
            p->index = 0;
            p->flags &= ~SF_VARARGS;
        }
        if (type_is_array(p->type)) {
            if (p->type.count > 1) alert_report(368, p->name.c_str());
            TypeDesc a = type_resolved(p->type);
            a.ctor = 0;
            a.size_expr = nullptr;
            a.count = 0;
            type_add_pointer(a);
            p->type = a;
        }
        p->kind = SK_PARAM;
        sym_define(p);
        emit_var(p, S_CODE);
        ++i;
    }
    if (L && !(L->e.size() == 1 && type_is_base(L->e[0], B_VOID) && params.empty())) {
        size_t k = 0;
        for (; k < params.size(); ++k) {
            if (k >= L->e.size() || L->e[k].base == B_ELLIPSIS) {
                alert_report(253);
                break;
            }
            if (!type_same(L->e[k], params[k]->type, false)) {
                alert_report(252, static_cast<int>(k));
                break;
            }
        }
        if (k == params.size() && k < L->e.size() && L->e[k].base != B_ELLIPSIS) alert_report(253);
    }
    int t = next_token();
    if (t != T_LBRACE) {
        alert_report(315);
        skip_to_statement_end(t);
    }
    emit_func_start();
    flush_source_lines();
    g_unreachable = false;
    g_fi_mode = -1;
    g_body_line = src_line;
    decl_local_list(SK_AUTO);
    write_fi_record(nullptr);
    g_return_label = new_label();
    for (;;) {
        if (g_end_of_body) break;
        t = next_token();
        if (t == T_RBRACE) break;
        if (t == T_EOF) {
            alert_report(312, "}");
            push_back(t);
            break;
        }
        if (starts_declaration(t)) {
            push_back(t);
            decl_local_list(SK_AUTO);
            continue;
        }
        push_back(t);
        statement(0, 0, nullptr, nullptr);
    }
    if (!g_unreachable && !g_return_value_flag) alert_report(343);
    if (tv.opt.shroud) emit_asm_line("opt list");
    emit_end_label(g_return_label);
    g_fi_mode = static_cast<int>(src_line);
    write_fi_record(nullptr);
    sym_close_scope();
    flush_source_lines();
    tv.function = nullptr;
}

// The ("string") operand of asm and __config, with the messages for a missing
// part; an empty string when there is none.
static std::string string_operand_statement() {
    int t = next_token();
    if (t != T_LPAREN) {
        alert_report(317);
        push_back(t);
    }
    t = next_token();
    std::string text;
    if (t != T_STRING) {
        alert_report(318);
        push_back(t);
    } else {
        text = token_text;
    }
    t = next_token();
    if (t != T_RPAREN) {
        alert_report(194);
        push_back(t);
    }
    expect_token(T_SEMI, ";");
    return text;
}

void asm_statement() {
    std::string text = string_operand_statement();
    if (!text.empty()) emit_asm_line(text);
}

void config_statement() {
    std::string text = string_operand_statement();
    for (char &c : text)
        if (c == '&') c = ',';
    pragma_line(("config " + text).c_str());
}

void write_fi_record(const char *name) {
    if (tv.opt.fipath.empty()) return;
    std::string base = src_file;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.resize(dot);
    base += ".fi";
    char *path = os_path_join(tv.opt.fipath.c_str(), os_basename(base.c_str()));
    const bool first = g_fi_opened.insert(base).second;
    FILE *f = std::fopen(path, first ? "w" : "a");
    std::free(path);
    if (!f) return;
    if (name) {
        std::fprintf(f, "%s %d\n", name, static_cast<int>(src_line));
    } else if (g_fi_mode < 0) {
        if (tv.function && (tv.function->type.qual & role_interrupt) && role_interrupt) std::fputc('!', f);
        std::fprintf(f, "%s %ld %u\n", tv.function ? tv.function->name.c_str() : "", static_cast<long>(g_body_line),
                     src_line);
    } else {
        std::fprintf(f, "%ld\n", static_cast<long>(g_fi_mode));
    }
    std::fclose(f);
}

// ---- initializers ----------------------------------------------------------------

namespace {

int parse_initializer(const TypeDesc &type0, bool nested);

int init_scalar(const TypeDesc &type) {
    if (!type_is_scalar(type)) {
        alert_report(238);
        return -1;
    }
    int t = next_token();
    bool brace = t == T_LBRACE;
    if (!brace) push_back(t);
    ParseNode *e = expr_parse_mode(3);
    if (!e) return -1;
    e = expr_build(T_START, e, nullptr);
    if (!e) return -1;
    // A string gives its characters to an array of char, its address to a
    // pointer, and nothing else.
    if (e->op == T_STRING && !type_is_pointer(type)) alert_report(3427);
    e = expr_assign_convert(e, type, 1);
    // Initial values live in the image (an automatic aggregate is copied
    // from a static one), so each must be known when the program is built.
    if (!expr_is_const(e)) alert_report(188);
    emit_init_element(e);
    if (brace) {
        t = next_token();
        if (t != T_RBRACE) {
            alert_report(316);
            push_back(t);
            return -1;
        }
    }
    return 1;
}

void zero_element(const TypeDesc &t) {
    emit_init_element(expr_convert(node_int(0, B_INT), t));
}

int parse_initializer(const TypeDesc &type0, bool nested) {
    TypeDesc type = type0;
    const TypeDesc &r = type_resolved(type);
    if (r.ctor == C_ARRAY) {
        TypeDesc at = r;
        int32_t size = -1;
        bool size_const = at.size_expr && expr_const_value(at.size_expr, size);
        if (!at.size_expr) {
            alert_report(238);
            return -1;
        }
        TypeDesc elem = at;
        elem.ctor = 0;
        elem.size_expr = nullptr;
        elem.count = 0;
        bool elem_nested = elem.base == B_TYPEDEF && !elem.ptr;
        if (elem_nested) elem = elem.tdef->type;
        int t = next_token();
        const bool braced = t == T_LBRACE;
        if (!braced) push_back(t);
        t = next_token();
        const TypeDesc &er = type_resolved(elem);
        if (t == T_STRING && !er.ptr && !er.ctor && (er.base == B_CHAR || er.base == B_CHAR + 1)) {
            emit_init_line(":U ..");
            std::string bytes = token_text;
            int count = 0;
            if (size_const && size > 0 && static_cast<int32_t>(bytes.size()) > size) alert_report(240);
            for (unsigned char c : bytes) {
                if (size_const && size > 0 && count >= size) break;
                emit_init_line("-> " + std::to_string(static_cast<int>(static_cast<int8_t>(c))) + " `c");
                ++count;
            }
            if (!size_const || size == 0 || size > static_cast<int32_t>(bytes.size())) {
                emit_init_line("-> 0 `c");
                ++count;
            } else if (bytes.empty() || bytes.back() != 0) {
                alert_report(340);
            }
            emit_init_line("..");
            if (braced) {
                t = next_token();
                if (t == T_COMMA) t = next_token();
                if (t != T_RBRACE) {
                    alert_report(316);
                    push_back(t);
                    return -1;
                }
            }
            return count;
        }
        push_back(t);
        if (!braced && !size_const) {
            alert_report(315);
            return -1;
        }
        int32_t limit = size_const ? size : 32000;
        emit_init_line(":U ..");
        int count = 0;
        for (;;) {
            t = next_token();
            push_back(t);
            if (braced && t == T_RBRACE) break;
            if (limit > 0 && count >= limit) {
                alert_report(240);
                return -1;
            }
            int n = parse_initializer(elem, elem_nested);
            if (n < 0) return -1;
            ++count;
            if (!braced && limit > 0 && count >= limit) break;
            t = next_token();
            if (t == T_COMMA) {
                int u = next_token();
                push_back(u);
                if (u == T_RBRACE) break;
                if (!braced && (u == T_SEMI)) break;
                continue;
            }
            push_back(t);
            break;
        }
        if (braced) {
            t = next_token();
            if (t == T_COMMA) t = next_token();
            if (t != T_RBRACE) {
                alert_report(316);
                push_back(t);
                return -1;
            }
        }
        emit_init_line("..");
        return count;
    }
    if ((r.base == B_STRUCT || r.base == B_UNION) && !r.ptr) {
        ParseSymbol *tag = r.tag;
        if (!tag || !tag->is_tag_defined) {
            alert_report(198, tag ? tag->name.c_str() : "");
            return -1;
        }
        emit_init_line(":U ..");
        if (nested) emit_init_line(":U ..");
        int t = next_token();
        const bool braced = t == T_LBRACE;
        if (!braced) push_back(t);
        for (ParseSymbol *m = tag->first_member; m && m != tag; m = m->link) {
            if ((m->flags & SF_COMPILER) && m->name.empty()) {
                zero_element(m->type);
                continue;
            }
            t = next_token();
            push_back(t);
            if (braced && t == T_RBRACE) {
                break;
            }
            int n = parse_initializer(m->type, true);
            if (n < 0) return -1;
            if (r.base == B_UNION) break;
            if (!braced) {
                // Without braces the comma after the last member belongs to
                // the enclosing list, which goes on with its next element.
                bool more = false;
                for (ParseSymbol *x = m->link; x && x != tag && !more; x = x->link)
                    more = !((x->flags & SF_COMPILER) && x->name.empty());
                if (!more) break;
            }
            t = next_token();
            if (t != T_COMMA) {
                push_back(t);
                break;
            }
            if (braced) {
                int u = next_token();
                push_back(u);
                if (u == T_RBRACE) break;
            }
        }
        if (braced) {
            t = next_token();
            if (t == T_COMMA) t = next_token();
            if (t != T_RBRACE) {
                alert_report(316);
                push_back(t);
                return -1;
            }
        }
        emit_init_line("..");
        if (nested) emit_init_line("..");
        return 1;
    }
    if (type_is_function(type)) {
        alert_report(238);
        return -1;
    }
    return init_scalar(type);
}

}  // namespace

void write_init_record(ParseSymbol *s, bool is_auto) {
    (void)is_auto;
    if (!s) {
        skip_past_semicolon();
        return;
    }
    if (role_persistent && (s->type.qual & role_persistent)) {
        alert_report(1081, s->name.c_str());
        expr_parse_mode(3);
        return;
    }
    emit_init_begin(s);
    int n;
    if (type_is_scalar(s->type) && !(s->type.qual & 1) && !type_is_array(s->type)) n = init_scalar(s->type);
    else n = parse_initializer(s->type, true);
    emit_init_end();
    if (n < 0) {
        alert_report(241);
        skip_past_semicolon();
        return;
    }
    TypeDesc &t = s->type;
    const KeepNodes keep;   // the bound the initializer gives stays with the type
    if (t.ctor == C_ARRAY && t.size_expr && t.size_expr->op == T_INTCONST && t.size_expr->value == 0) {
        t.size_expr = node_int(n, B_INDEX);
        t.count = n;
    } else if (t.ctor == C_ARRAY && !t.size_expr) {
        t.size_expr = node_int(n, B_INDEX);
        t.count = n;
    }
}

// ---- the top level -----------------------------------------------------------------

namespace {

void close_param_scope() {
    if (!g_param_scope_open) return;
    g_param_scope_open = false;
    ++sym_level;
    sym_check_scope();
    --sym_level;
    g_last_params.clear();
}

// A constant expression read in a mode; false (after message 236) when it
// is not one whose value is known here.
bool constant_value(int mode, int32_t &v) {
    ParseNode *e = expr_parse_const(mode, nullptr);
    if (e && expr_const_value(e, v)) return true;
    alert_report(236);
    return false;
}

// The structure through which a bit placed in a variable is read and
// written: bit-fields in units of the variable's storage, the units before
// its bit passed over by an array, the bits before it by an unnamed field,
// and the bit itself a field of width 1 named as the bit variable. Its uses
// are then those of any bit-field.
ParseSymbol *bit_view_of(ParseSymbol *s, int32_t bit) {
    const int unit = tv.opt.bitfield_mode ? B_CHAR + 1 : B_INT + 1;
    const int unit_bits = 8 * type_size(unit);
    const int32_t skip = bit / unit_bits, before = bit % unit_bits;
    ParseSymbol *tag = sym_anonymous();
    tag->kind = SK_STRUCT;
    tag->flags &= ~SF_NUMBERED;
    tag->number = static_cast<uint16_t>(sym_next_number());
    ParseSymbol *last = nullptr;
    int index = 0;
    auto add = [&](const std::string &name, const TypeDesc &t, int width) {
        ParseSymbol *m = sym_new(name.c_str());
        m->kind = SK_MEMBER;
        m->type = t;
        m->flags |= SF_DEFINED;
        if (width) m->flags |= SF_BITFIELD;
        if (name.empty()) m->flags |= SF_COMPILER;
        m->bit_width = static_cast<uint16_t>(width);
        m->index = static_cast<int16_t>(index++);
        m->offset = width ? skip * type_size(unit) : 0;
        if (last) last->link = m;
        else tag->first_member = m;
        last = m;
        if (!name.empty()) {
            tag->members.push_back(m);
            tag->member_index.emplace(name, m);
        }
    };
    if (skip) {
        TypeDesc units = type_of(unit);
        units.ctor = C_ARRAY;
        const KeepNodes keep;
        units.size_expr = expr_convert(node_int(skip, B_INT), type_of(B_INDEX));
        units.count = skip;
        add("", units, 0);
    }
    if (before) add("", type_of(unit), before);
    add(s->name, type_of(unit), 1);
    last->link = tag;
    tag->is_tag_defined = true;
    tag->nest = 1;
    TypeDesc self = type_of(B_STRUCT);
    self.tag = tag;
    tag->size = type_sizeof(self);
    return tag;
}

// Gives an object the address written after "@" (or after "=" for one
// qualified as a special function register): a constant, or for a bit
// variable a bit of another variable ("bit b @ flags ^ 3"); the register
// forms are checked against the ranges their kinds have, and a bit of a
// register is numbered in the bit space (bit-addressable RAM from 32 to 47,
// registers from 128 to 248 on multiples of 8).
void place_object(ParseSymbol *s) {
    const TypeDesc &r = type_resolved(s->type);
    const bool is_bit = r.base == B_BIT && !r.ptr && !r.ctor;
    const bool sfr = role_sfr && (s->type.qual & role_sfr);
    int t = next_token();
    if (is_bit && t == T_IDENT && token_symbol &&
        (token_symbol->kind == SK_EXTERN || token_symbol->kind == SK_STATIC) && !type_is_function(token_symbol->type)) {
        ParseSymbol *var = token_symbol;
        var->flags |= SF_USED;
        t = next_token();
        if (t != T_XOR) {
            alert_report(236);
            push_back(t);
            return;
        }
        int32_t n = 0;
        if (!constant_value(126, n)) return;
        if (n < 0 || n >= 8 * type_sizeof(var->type)) alert_report(1280, "bit");
        if ((s->flags & SF_ADDRESS) && (s->overlay != var || s->address != static_cast<uint32_t>(n))) {
            sym_report_previous(s);
            return;
        }
        s->overlay = var;
        s->address = static_cast<uint32_t>(n);
        s->flags |= SF_ADDRESS;
        s->bit_view = bit_view_of(s, n);
        return;
    }
    push_back(t);
    int32_t v = 0;
    if (!constant_value(is_bit && sfr ? 5 : 126, v)) return;
    if ((s->flags & SF_ADDRESS) && (s->overlay || s->address != static_cast<uint32_t>(v))) {
        sym_report_previous(s);
        return;
    }
    if (sfr) {
        const char *kind = nullptr;
        if (is_bit) kind = v < 0 || v > 255 ? "bit" : nullptr;
        else if (r.base == B_CHAR + 1 && !r.ptr && !r.ctor) kind = v < 128 || v > 255 ? "sfr" : nullptr;
        else if (r.base == B_INT + 1 && !r.ptr && !r.ctor) kind = v < 128 || v > 254 ? "sfr16" : nullptr;
        if (kind) alert_report(1280, kind);
    }
    t = next_token();
    if (t == T_XOR) {
        int32_t b = 0;
        if (constant_value(126, b)) {
            if (b < 0 || b > 7) alert_report(842);
            if (v >= 32 && v <= 47) {
                v = 8 * v + b - 256;
            } else if (v >= 128 && v <= 248) {
                if (v % 8) alert_report(1280, "bit");
                v += b;
            } else {
                alert_report(1280, "bit");
            }
        }
    } else {
        push_back(t);
    }
    s->address = static_cast<uint32_t>(v);
    s->flags |= SF_ADDRESS;
}

void external_declaration() {
    DeclSpec ds;
    cur_default_storage = 0;
    decl_specifiers(ds, true, SK_EXTERN, 0);
    int t = next_token();
    if (t == T_SEMI) return;
    push_back(t);
    bool first = true;
    for (;;) {
        g_last_params.clear();
        g_param_scope_open = false;
        int ctx = ds.storage;
        if (ctx == K_AUTO) ctx = SK_EXTERN;
        sym_declare_without_storage = !ds.storage_given;
        ParseSymbol *s = decl_declarator(ctx, ds.type, ds.register_kw ? unsigned(SF_REGISTER) : 0u, nullptr, 0);
        sym_declare_without_storage = false;
        t = next_token();
        if (s) {
            if (pending_attr_address) {
                if ((s->flags & SF_ADDRESS) && s->address != pending_attr_address) sym_report_previous(s);
                else {
                    s->address = pending_attr_address;
                    s->flags |= SF_ADDRESS;
                }
                pending_attr_address = 0;
            }
            if (pragma_abs_address && s->kind != SK_TYPEDEF) {
                if ((s->flags & SF_ADDRESS) && s->address != pragma_abs_address) sym_report_previous(s);
                s->address = pragma_abs_address;
                s->flags |= SF_ADDRESS;
                pragma_abs_address += static_cast<uint32_t>(type_sizeof(s->type));
            }
            // The constructor is the type's outermost level: pointer levels
            // beside a function constructor belong to the returned type.
            const bool is_function = s->kind != SK_TYPEDEF && type_is_function(s->type);
            if (is_function) {
                while (t == T_QUAL) {
                    uint32_t q = static_cast<uint32_t>(token_value);
                    if (q == role_interrupt && q) {
                        ParseNode *e = expr_parse_const(3, nullptr);
                        int32_t v = 0;
                        if (!e || !expr_const_value(e, v)) alert_report(236);
                        s->type.qual |= q;
                        s->address = static_cast<uint32_t>(8 * v + 3);
                        s->flags |= SF_ADDRESS;
                    } else if (q == role_using && q) {
                        ParseNode *e = expr_parse_const(3, nullptr);
                        int32_t v = 0;
                        if (!e || !expr_const_value(e, v)) alert_report(236);
                        if (v == 1) s->type.qual |= role_bank1;
                        else if (v == 2) s->type.qual |= role_bank2;
                        else if (v == 3) s->type.qual |= role_bank3;
                        else if (v != 0) alert_report(1279, static_cast<long>(v));
                    } else if (q == role_reentrant && q) {
                        s->type.qual |= q;
                    } else if ((q == role_compact || q == role_large || q == role_small) && q) {
                    } else {
                        break;
                    }
                    t = next_token();
                }
                if (t == T_AT) {
                    ParseNode *e = expr_parse_const(126, nullptr);
                    int32_t v = 0;
                    if (!e || !expr_const_value(e, v)) alert_report(236);
                    else if ((s->flags & SF_ADDRESS) && s->address != static_cast<uint32_t>(v)) sym_report_previous(s);
                    else {
                        s->address = static_cast<uint32_t>(v);
                        s->flags |= SF_ADDRESS;
                    }
                    t = next_token();
                }
                if (first && t != T_COMMA && t != T_SEMI && ds.storage != K_TYPEDEF) {
                    push_back(t);
                    TypeDesc rt = s->type;
                    type_deref(rt);
                    const TypeDesc &rr = type_resolved(rt);
                    g_return_value_flag = !rt.ptr && (type_is_base(rt, B_VOID) || type_is_base(rt, B_INT) ||
                                                      rt.base == B_TYPEDEF);
                    if ((rr.base == B_STRUCT || rr.base == B_UNION) && !rr.ptr && rr.tag && !rr.tag->is_tag_defined)
                        alert_report(198, rr.tag->name.c_str());
                    // where the body given before stands, for the report
                    const unsigned first_line = s->line;
                    const char *first_file = s->file;
                    if (sym_define(s)) {
                        alert_report(237, s->name.c_str());
                        alert_report(1098, s->name.c_str(), first_file ? first_file : "", first_line);
                    }
                    s->flags &= ~SF_WRITTEN;
                    emit_var(s, S_CODE);
                    tv.function = s;
                    g_param_scope_open = false;
                    function_body();
                    return;
                }
                if (g_last_identifier_list && !g_last_params.empty()) alert_report(313);
                if (s->kind != SK_EXTERN) emit_var(s, S_NONE);
            } else {
                if (t == T_AT || (t == T_ASSIGN && role_sfr && (s->type.qual & role_sfr))) {
                    place_object(s);
                    t = next_token();
                }
                if (t == T_ASSIGN) {
                    if (ds.extern_kw) alert_report(339);
                    if (ds.storage == K_TYPEDEF) alert_report(238);
                    if (s->flags & SF_INIT)
                        alert_report(3513, s->name.c_str(), s->file ? s->file : "", s->line);
                    s->flags |= SF_INIT;
                    // an open array takes its size from the initializer, so
                    // its declaration is written after it
                    const bool was_defined = sym_define(s) != 0;
                    const bool open_array = s->type.ctor == C_ARRAY && s->type.size_expr &&
                                            s->type.size_expr->op == T_INTCONST && s->type.size_expr->value == 0;
                    if (!was_defined && !open_array) emit_var(s, S_NONE);
                    write_init_record(s, false);
                    if (!was_defined && open_array) emit_var(s, S_NONE);
                    t = next_token();
                } else if (!ds.extern_kw) {
                    if (!sym_define(s)) emit_var(s, S_NONE);
                }
            }
        }
        close_param_scope();
        first = false;
        if (t == T_IDENT || t == T_MUL) {
            alert_report(372);
            push_back(t);
            continue;
        }
        if (t == T_COMMA) continue;
        if (t == T_SEMI) return;
        alert_report(314);
        if (t == T_TYPE) {
            push_back(t);
            return;
        }
        while (t != T_SEMI && t != T_RBRACE && t != T_EOF) t = next_token();
        if (t == T_EOF) push_back(t);
        return;
    }
}

}  // namespace

// An object defined at file level whose struct or union was never completed
// has no size to be given: reported at its declaration.
static std::vector<ParseSymbol *> g_incomplete;

static void find_incomplete_definition(ParseSymbol *s) {
    if (s->level != 0 || s->kind != SK_EXTERN || !(s->flags & SF_DEFINED) || type_is_function(s->type)) return;
    const TypeDesc &r = type_resolved(s->type);
    if ((r.base == B_STRUCT || r.base == B_UNION) && !r.ptr && r.tag && !r.tag->is_tag_defined)
        g_incomplete.push_back(s);
}

static void report_incomplete_definitions() {
    g_incomplete.clear();
    sym_for_each(find_incomplete_definition);
    std::sort(g_incomplete.begin(), g_incomplete.end(),
              [](const ParseSymbol *a, const ParseSymbol *b) { return a->sequence < b->sequence; });
    const char *file = src_file;
    const unsigned line = src_line;
    for (ParseSymbol *s : g_incomplete) {
        if (s->file) src_file = s->file;
        src_line = s->line;
        alert_report(198, type_resolved(s->type).tag->name.c_str());
    }
    src_file = file;
    src_line = line;
    g_incomplete.clear();
}

void top_level() {
    for (;;) {
        int t = next_token();
        if (t == T_EOF) {
            report_incomplete_definitions();
            if (tv.opt.printf_records) printf_records();
            sym_check_scope();
            return;
        }
        if (t == T_ASM) {
            asm_statement();
        } else if (t == T_CONFIG) {
            config_statement();
        } else if (t == T_ASMBLOCK) {
            read_asm_block();
        } else if (t == T_SEMI) {
            // a stray ";" at file level
        } else if (t == T_RBRACE) {
            alert_report(195);
        } else {
            push_back(t);
            external_declaration();
            flush_source_lines();
        }
        // Nothing read so far points to the nodes of what was read.
        node_release_scratch();
    }
}
