// tov's intermediate-code writer: records, line markers, names, type strings,
// expressions in prefix form, and the string constants kept for the end.
#include <cstring>
#include <string>

#include "alert.h"
#include "icwriter.h"
#include "stringcache.h"
#include "tov.h"

namespace {
// The two streams: the head (standard output) and the code temporary.
IcWriter g_head, g_code;

IcWriter &writer(Stream st) { return st == S_HEAD ? g_head : g_code; }

void marker_for(unsigned line, const char *file) {
    if (!tv.code || !file) return;
    icw_marker(g_code, line, file);
}

void symbol_marker(ParseSymbol *s, Stream st) {
    if (st == S_CODE) marker_for(s->line, s->file);
    else if (s->file && *s->file) icw_full_marker(g_head, s->line, s->file);
}

void emit_count(const TypeDesc &t, std::string &out) {
    if (t.ctor == C_ARRAY && t.size_expr) {
        emit_expr(t.size_expr, out);
    } else {
        out += "1";
    }
}

int call_count(ParamList *L) {
    if (!L) return 0;
    if (L->e.size() == 1 && type_is_base(L->e[0], B_VOID)) return 0;
    int k = static_cast<int>(L->e.size());
    if (!L->e.empty() && L->e.back().base == B_ELLIPSIS) k = k - 2 < 0 ? 0 : k - 2;
    return k;
}
}  // namespace

FILE *stream_file(Stream st) { return st == S_HEAD ? stdout : tv.code; }

void emit_open_streams() {
    icw_open_file(g_head, stdout);
    icw_open_file(g_code, tv.code);
    g_head.shroud = g_code.shroud = tv.opt.shroud;
}

void emit_header(FILE *) { icw_header(g_head); }

void emit_line_marker() { marker_for(src_line, src_file); }

std::string sym_write_name(const ParseSymbol *s) {
    if (s->flags & SF_NUMBERED) return num("F", s->sequence);
    if (tv.opt.shroud && !(s->flags & SF_INLINE) &&
        (s->kind == SK_PARAM || s->kind == SK_LABEL || s->kind == SK_ENUMCONST || s->kind == SK_AUTO ||
         s->kind == SK_STATIC))
        return num("_", s->sequence);
    return "_" + s->name;
}

void type_write_string(const TypeDesc &t0, std::string &out) {
    out.push_back('`');
    const TypeDesc *t = &t0;
    for (int guard = 0; guard < 10000; ++guard) {
        if (t->ctor == C_FUNC) out.push_back('(');
        for (int b = 0; b < 16 && (t->ptr >> b); ++b) out.push_back('*');
        write_qualifier_letters(t->qual, out);
        switch (t->base) {
        case B_ENUM:
            if (t->tag && t->tag->sequence) out += num("E", t->tag->sequence);
            return;
        case B_STRUCT:
        case B_UNION:
            out += num("S", t->tag ? t->tag->number : 0);
            return;
        case B_ELLIPSIS: out += "..."; return;
        case B_TYPEDEF: {
            ParseSymbol *s = t->tdef;
            if (!s) return;
                        if (s->type.ctor == C_ARRAY || (s->flags & (SF_REGARGS | SF_VARARGS))) {
                out += sym_write_name(s);
                return;
            }
            t = &s->type;
            continue;
        }
        default:
            if (t->base & 1) out.push_back('u');
            out.push_back("?bcsimloxfd?v"[(t->base / 2) < 13 ? t->base / 2 : 0]);
            return;
        }
    }
}

void emit_expr(const ParseNode *n, std::string &out) {
    if (!n) {
        out += "1";
        return;
    }
    switch (n->op) {
    case T_IDENT:
        if (n->symbol && n->symbol->kind == SK_ENUMCONST) {
            out += num(". `E", n->symbol->enum_tag ? n->symbol->enum_tag->sequence : 0);
            out += num(" ", n->symbol->index);
        } else if (n->symbol) {
            out += sym_write_name(n->symbol);
        }
        return;
    case T_INTCONST:
        if (type_is_base(n->type, B_VOID)) {
            out += std::to_string(n->value) + " ";
        } else {
            out += num("-> ", n->value) + " ";
            type_write_string(n->type, out);
        }
        return;
    case T_FLOAT:
        if (type_is_base(n->type, B_DOUBLE)) {
            out += "." + n->float_text;
        } else {
            out += "-> ." + n->float_text + " ";
            type_write_string(n->type, out);
        }
        return;
    case T_STRING:
        out += num(":s ", n->string_number);
        write_qualifier_letters(n->type.qual, out);
        mark_string_used(n->string_number);
        return;
    case T_TYPE: type_write_string(n->type, out); return;
    case T_MEMBER: out += std::to_string(n->member_ordinal); return;
    case T_EMPTY: out += ".."; return;
    case T_CONV:
        out += "-> ";
        emit_expr(n->left, out);
        out += " ";
        type_write_string(n->type, out);
        return;
    case T_SIZEOF: {
        out += "-> ";
        const ParseNode *o = n->left;
        bool type_form = o && (o->op == T_TYPE || (o->op == T_IDENT && o->symbol && !(o->symbol->flags & SF_DEFINED) &&
                                                   o->symbol->kind != SK_AUTO && o->symbol->kind != SK_PARAM));
        if (!type_form) {
            out += "# ";
            emit_expr(o, out);
            out += " ";
        } else {
            TypeDesc t = o ? o->type : type_of(B_INT);
            for (int guard = 0; guard < 64; ++guard) {
                const TypeDesc &r = type_resolved(t);
                if (r.ctor != C_ARRAY) {
                    t = r;
                    break;
                }
                out += "* ";
                int32_t v = 0;
                if (r.size_expr && expr_const_value(r.size_expr, v) && v != 0) emit_expr(r.size_expr, out);
                else if (r.size_expr && !expr_const_value(r.size_expr, v)) emit_expr(r.size_expr, out);
                else out += "0";
                out += " ";
                TypeDesc e = r;
                e.ctor = 0;
                e.size_expr = nullptr;
                e.count = 0;
                t = e;
            }
            out += "# ";
            type_write_string(t, out);
            out += " ";
        }
        type_write_string(n->type, out);
        return;
    }
    case T_CALL: {
        out += "( ";
        emit_expr(n->left, out);
        out += " ";
        const ParseNode *callee = n->left;
        TypeDesc ct = callee ? callee->type : TypeDesc{};
        int k = call_count(type_params(ct));
        if (k) out += std::string(op_name(T_CALL1 + (k > 4 ? 3 : k - 1))) + " ";
        emit_expr(n->right, out);
        return;
    }
    default: break;
    }
    out += op_name(n->op);
    out += " ";
    emit_expr(n->left, out);
    if (n->right && n->op != T_JUMP && n->op != T_RETVAL && n->op != T_ENDJUMP) {
        out += " ";
        emit_expr(n->right, out);
    } else if (n->right) {
        out += " ";
        emit_expr(n->right, out);
    }
}

void emit_enum(ParseSymbol *tag, Stream st) {
    if (!tag || (tag->flags & SF_WRITTEN)) return;
    Stream to;
    if (st == S_NONE) {
        if (tag->level == 0) return;
        to = S_CODE;
    } else {
        to = tag->level == 0 ? S_HEAD : st;
    }
    if (to == S_CODE) emit_line_marker();
    std::vector<long> values;
    std::vector<std::string> names;
    for (ParseSymbol *c = tag->first_member; c && c != tag; c = c->link) {
        values.push_back(c->value);
        names.push_back(c->name);
    }
    icw_enum(writer(to), tag->sequence, values);
    if (!tv.opt.shroud) icw_enum_names(writer(to), tag->sequence, tag->name, names);
    tag->flags |= SF_WRITTEN;
}

void emit_struct(ParseSymbol *tag, Stream st) {
    if (!tag || (tag->flags & SF_WRITTEN)) return;
    Stream to;
    if (st == S_NONE) {
        if (tag->level == 0) return;
        to = S_CODE;
    } else {
        to = tag->level == 0 ? S_HEAD : st;
    }
    tag->flags |= SF_WRITTEN;
    for (ParseSymbol *m = tag->first_member; m && m != tag; m = m->link) emit_type_deps(m->type, to);
    if (to == S_CODE) emit_line_marker();
    std::vector<IcMember> members;
    std::vector<std::string> names;
    for (ParseSymbol *m = tag->first_member; m && m != tag; m = m->link) {
        IcMember im;
        if (m->flags & SF_BITFIELD) im.width = m->bit_width;
        type_write_string(m->type, im.type);
        im.count.clear();
        emit_count(m->type, im.count);
        members.push_back(im);
        names.push_back(m->name);
    }
    icw_struct(writer(to), tag->kind == SK_UNION, tag->number, members);
    if (!tv.opt.shroud) icw_struct_names(writer(to), tag->number, tag->name, names);
}

void emit_type_deps(const TypeDesc &t, Stream st) {
    if (t.ctor == C_FUNC && t.params) {
        if (!(t.params->e.size() == 1 && type_is_base(t.params->e[0], B_VOID)))
            for (const TypeDesc &p : t.params->e) emit_type_deps(p, S_HEAD);
    }
    if (t.ctor == C_ARRAY && t.size_expr) emit_expr_deps(t.size_expr, st);
    switch (t.base) {
    case B_ENUM: emit_enum(t.tag, st); break;
    case B_STRUCT:
    case B_UNION: emit_struct(t.tag, st); break;
    case B_TYPEDEF:
        if (t.tdef) emit_var(t.tdef, st);
        break;
    default: break;
    }
}

void emit_expr_deps(const ParseNode *n, Stream st) {
    for (int guard = 0; n && guard < 100000; ++guard) {
        if (n->op == T_IDENT && n->symbol) {
            ParseSymbol *s = n->symbol;
            if (s->kind == SK_ENUMCONST) emit_enum(s->enum_tag, st);
            else if (s->kind == SK_EXTERN || s->kind == SK_STATIC || s->kind == SK_TYPEDEF) emit_var(s, st);
            return;
        }
        if (n->op == T_TYPE || n->op == T_CONV || n->op == T_INTCONST || n->op == T_FLOAT) {
            emit_type_deps(n->type, st);
            if (n->op == T_TYPE || n->op == T_INTCONST || n->op == T_FLOAT) return;
        }
        if (n->op == T_SIZEOF) emit_type_deps(n->type, st);
        if (n->op == T_MEMBER || n->op == T_STRING || n->op == T_EMPTY) return;
        if (n->left) emit_expr_deps(n->left, st);
        n = n->right;
    }
}

void emit_var(ParseSymbol *s, Stream st) {
    if (!s || (s->flags & SF_WRITTEN)) return;
    const bool file_scope = s->level == 0;
    const bool defined = (s->flags & SF_DEFINED) != 0;
    Stream target;
    if (st != S_NONE) {
        // A file-level typedef goes ahead of everything, so a declaration
        // written later in the head (an object whose initializer needed it
        // first) still finds it declared.
        target = (file_scope && (!defined || s->kind == SK_TYPEDEF)) ? S_HEAD : st;
    } else if (!file_scope) {
        target = S_CODE;
    } else if (defined && s->kind != SK_TYPEDEF) {
        target = S_HEAD;
    } else {
        return;
    }
    s->flags |= SF_WRITTEN;
    emit_type_deps(s->type, target);
    if (s->overlay) emit_var(s->overlay, target);
    symbol_marker(s, target);
    IcVar v;
    v.name = sym_write_name(s);
    type_write_string(s->type, v.type);
    const TypeDesc &r = type_resolved(s->type);
    v.count.clear();
    if (defined || s->kind == SK_PARAM || s->kind == SK_AUTO || s->kind == SK_TYPEDEF) emit_count(s->type, v.count);
    else v.count = r.ctor == C_ARRAY ? "-> 0 `x" : "0";
    switch (s->kind) {
    case SK_AUTO: v.cls = 'a'; break;
    case SK_STATIC: v.cls = 's'; break;
    case SK_TYPEDEF: v.cls = 't'; break;
    case SK_PARAM: v.cls = (s->flags & SF_VARARGS) ? 'r' : 'p'; break;
    default: v.cls = 'e'; break;
    }
    if (s->flags & SF_REGISTER) v.cls = static_cast<char>(v.cls - 'a' + 'A');
    if (s->kind == SK_PARAM && (s->flags & SF_VARARGS)) v.reg_param = s->index;
    const bool is_func = s->kind != SK_PARAM && type_is_function(s->type);
    if (is_func) {
        v.function = true;
        v.reg_args = (s->flags & SF_REGARGS) != 0;
        v.varargs = (s->flags & SF_VARARGS) != 0;
        ParamList *L = type_params(s->type);
        if (L && !(L->e.size() == 1 && type_is_base(L->e[0], B_VOID))) {
            int k = static_cast<int>(L->e.size());
            if (!L->e.empty() && L->e.back().base == B_ELLIPSIS) k = k - 2 < 0 ? 0 : k - 2;
            v.param_count = static_cast<unsigned>(k);
            for (const TypeDesc &p : L->e)
                if (p.base != B_ELLIPSIS || p.ptr) {
                    std::string t;
                    type_write_string(p, t);
                    v.param_types.push_back(t);
                }
        }
    }
    if (s->flags & SF_ADDRESS) {
        v.absolute = true;
        v.address = s->address;
        if (s->overlay) v.rel_symbol = sym_write_name(s->overlay);
    }
    if ((s->flags & SF_NUMBERED) && !s->name.empty() && !tv.opt.shroud) v.source_name = s->name;
    icw_var(writer(target), v);
    if (s->flags & SF_INLINE) icw_pragma(writer(target), "i _" + s->name);
}

void emit_block(bool open) {
    if (!tv.code) return;
    icw_block(g_code, open);
}

void emit_label(unsigned n) {
    flush_source_lines();
    emit_line_marker();
    icw_label(g_code, n);
}

void emit_end_label(unsigned n) {
    flush_source_lines();
    emit_line_marker();
    icw_end_label(g_code, n);
}

void emit_func_label(ParseSymbol *f) {
    flush_source_lines();
    emit_line_marker();
    icw_func_label(g_code, sym_write_name(f));
}

void emit_func_start() {
    flush_source_lines();
    emit_line_marker();
    icw_func_start(g_code);
}

void emit_pragma(Stream st, const std::string &text) {
    if (!tv.code) return;  // before the output exists (pragmas given as options)
    if (st == S_CODE) emit_line_marker();
    icw_pragma(writer(st), text);
}

void emit_switch(ParseNode *e, const std::vector<std::pair<ParseNode *, unsigned>> &cases, unsigned dflt) {
    emit_expr_deps(e, S_CODE);
    for (const auto &c : cases) emit_expr_deps(c.first, S_CODE);
    flush_source_lines();
    emit_line_marker();
    std::string expr;
    emit_expr(e, expr);
    std::vector<IcCase> cs;
    for (const auto &c : cases) {
        IcCase ic;
        emit_expr(c.first, ic.value);
        ic.label = c.second;
        cs.push_back(ic);
    }
    icw_switch(g_code, expr, cs, dflt);
}

void emit_asm_line(const std::string &text) {
    if (!tv.code || text.find_first_not_of("\r\n") == std::string::npos) return;
    emit_line_marker();
    flush_source_lines();
    icw_asm_lines(g_code, text);
}

void emit_statement(ParseNode *e) {
    emit_expr_deps(e, S_CODE);
    flush_source_lines();
    emit_line_marker();
    std::string out;
    const ParseNode *n = e;
    while (n && n->op == T_CONV) n = n->left;
    emit_expr(n, out);
    icw_statement(g_code, out);
}

void emit_init_begin(ParseSymbol *s) {
    marker_for(s->line, s->file);
    icw_init_begin(g_code, sym_write_name(s));
}

void emit_init_line(const std::string &text) { icw_init_element(g_code, text); }

void emit_init_element(ParseNode *e) {
    emit_expr_deps(e, S_CODE);
    std::string out;
    emit_expr(e, out);
    icw_init_element(g_code, out);
}

void emit_init_end() { icw_init_end(g_code); }

void emit_unique_label(const std::string &prefix, long n) {
    emit_line_marker();
    flush_source_lines();
    icw_unique_label(g_code, prefix, static_cast<unsigned>(n));
}

void emit_string_data(int16_t id, const std::string &bytes, uint32_t mask) {
    if (!tv.strings) return;
    uint32_t words[3] = {static_cast<uint32_t>(id), static_cast<uint32_t>(bytes.size() + 1), mask};
    std::fwrite(words, sizeof words[0], 3, tv.strings);
    std::fwrite(bytes.data(), 1, bytes.size(), tv.strings);
    std::fputc(0, tv.strings);
    ++tv.string_count;
    if (bytes.size() + 1 > tv.string_max) tv.string_max = static_cast<unsigned>(bytes.size() + 1);
}

void mark_string_used(int id) {
    if (id < 0) return;
    size_t i = static_cast<size_t>(id);
    if (i >= tv.used_strings.size()) tv.used_strings.resize(2 * (i + 1), 0);
    tv.used_strings[i] = 1;
}

void xref_use(ParseSymbol *s) {
    if (!tv.xref || s->name.empty()) return;
    std::fprintf(tv.xref, "%s %u\n", s->name.c_str(), src_line);
}

void xref_def(ParseSymbol *s) {
    if (!tv.xref || s->name.empty()) return;
    std::fprintf(tv.xref, "#%s %u\n", s->name.c_str(), src_line);
}

namespace {

const char *const kProtoNames[] = {"????",  "boolean", "char",   "short", "int",  "short long", "long", "long long",
                                   "index", "float",   "double", "???",   "void", "???",        "..."};

const char *proto_name(int base) { return kProtoNames[base / 2 < 15 ? base / 2 : 0]; }

// The typedef a type refers to, when it does.
const TypeDesc *typedef_type(const TypeDesc &t) {
    return t.base == B_TYPEDEF && t.tdef ? &t.tdef->type : nullptr;
}

void qualifier_words(std::string &out, uint32_t qual) {
    for (int b = 0; b < 32; ++b)
        if (qual & (1u << b)) out += std::string(" ") + qual_name_of_bit(b);
}

}  // namespace

// The part of a type before the declared name: base, qualifiers, and the
// opening of a declarator that a typedef's constructor needs.
std::string proto_print_base(const TypeDesc &t0) {
    std::string out;
    const TypeDesc *t = &t0;
    // A qualified array typedef passes its qualifiers to the base.
    for (int guard = 0; guard < 64; ++guard) {
        const TypeDesc *inner = typedef_type(*t);
        if (!inner || t->ptr || !t->qual || inner->ctor != C_ARRAY) break;
        qualifier_words(out, t->qual);
        t = inner;
    }
    const TypeDesc &r = *t;
    switch (r.base) {
    case B_BIT: case B_INDEX: case B_FLOAT: case B_DOUBLE: case B_VOID: case B_ELLIPSIS:
        out += proto_name(r.base);
        break;
    case B_ENUM: out += "enum " + (r.tag ? r.tag->name : std::string()); break;
    case B_STRUCT:
    case B_UNION:
        out += r.base == B_STRUCT ? "struct " : "union ";
        if (r.tag) out += r.tag->name.empty() ? num("S", r.tag->number) : r.tag->name;
        break;
    case B_TYPEDEF: out += r.tdef ? proto_print_base(r.tdef->type) : "int"; break;
    default:
        out += (r.base & 1) ? "unsigned " : "signed ";
        out += proto_name(r.base & ~1);
        break;
    }
    qualifier_words(out, r.qual);
    const TypeDesc *inner = typedef_type(r);
    if (inner && inner->ctor) out += " (";
    else if (r.ptr) out += " ";
    for (int b = 0; b < 16 && (r.ptr >> b); ++b) out += "*";
    return out;
}

// An array bound as C text: names as the program spells them, constants in
// decimal, sizeof of a type by its C spelling, conversions left out, other
// operators in parentheses.
std::string expr_write_c(const ParseNode *n) {
    if (!n) return "";
    switch (n->op) {
    case T_IDENT: return n->symbol ? n->symbol->name : "";
    case T_INTCONST: return std::to_string(n->value);
    case T_CONV: return expr_write_c(n->left);
    case T_SIZEOF:
        if (n->left && n->left->op == T_TYPE) return "sizeof(" + proto_print_type(n->left->type) + ")";
        return "sizeof(" + expr_write_c(n->left) + ")";
    case T_NEG: return "(-" + expr_write_c(n->left) + ")";
    case T_PLUSU: return "(+" + expr_write_c(n->left) + ")";
    case T_NOT: return "(!" + expr_write_c(n->left) + ")";
    case T_COMPL: return "(~" + expr_write_c(n->left) + ")";
    case T_QUEST:
        if (n->right && n->right->op == T_COLON)
            return "(" + expr_write_c(n->left) + "?" + expr_write_c(n->right->left) + ":" +
                   expr_write_c(n->right->right) + ")";
        return "";
    default: break;
    }
    if (n->op >= T_MUL && n->op <= T_LOR && n->right)
        return "(" + expr_write_c(n->left) + op_name(n->op) + expr_write_c(n->right) + ")";
    return "";
}

// The part after the name: closing parentheses, array bounds, parameter lists.
std::string proto_print_suffix(const TypeDesc &t0) {
    std::string out;
    const TypeDesc *t = &t0;
    for (int guard = 0; t && guard < 64; ++guard) {
        const TypeDesc *inner = typedef_type(*t);
        if (inner && inner->ctor) out += ")";
        if (t->ctor == C_ARRAY) {
            out += "[";
            // an open bound, written [], is the constant 0 and stays empty
            const bool open = t->size_expr && t->size_expr->op == T_INTCONST && t->size_expr->value == 0;
            if (t->size_expr && !open) out += expr_write_c(t->size_expr);
            out += "]";
        } else if (t->ctor == C_FUNC) {
            out += "(";
            if (t->params) {
                bool first = true;
                for (const TypeDesc &e : t->params->e) {
                    if (!first) out += ", ";
                    first = false;
                    out += proto_print_type(e);
                }
            }
            out += ")";
        }
        t = inner;
    }
    return out;
}

std::string proto_print_type(const TypeDesc &t) { return proto_print_base(t) + proto_print_suffix(t); }

void emit_source_line(const std::string &base, unsigned line, const std::string &text) {
    icw_source_line(g_code, base, line, text);
}
