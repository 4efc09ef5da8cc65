// tov's intermediate-code writer: records, line markers, names, type strings,
// expressions in prefix form, and the string constants kept for the end.
#include <cstring>
#include <string>

#include "alert.h"
#include "stringcache.h"
#include "tov.h"

namespace {
const char *g_last_file = nullptr;  // interned
unsigned g_last_line = 0;
bool g_have_marker = false;

void marker_for(FILE *f, unsigned line, const char *file) {
    if (!file || !*file) return;
    const char *interned = sc_intern(file);
    unsigned l = tv.opt.shroud ? 1 : (line & 0xFFFF);
    if (g_have_marker && l == g_last_line && interned == g_last_file) return;
    std::fprintf(f, "\"%u", l);
    if (interned != g_last_file) std::fprintf(f, " %s", interned);
    std::fputc('\n', f);
    g_have_marker = true;
    g_last_line = l;
    g_last_file = interned;
}

void symbol_marker(ParseSymbol *s, Stream st) {
    if (st == S_CODE) {
        marker_for(tv.code, s->line, s->file);
    } else if (!tv.opt.shroud && s->file && *s->file) {
        std::fprintf(stdout, "\"%u %s\n", s->line & 0xFFFF, s->file);
    }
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

void emit_header(FILE *f) { std::fprintf(f, "Version %d.%d Zarvo Software Intermediate Code\n", 3, 2); }

void emit_line_marker() { marker_for(tv.code, src_line, src_file); }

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
    FILE *f;
    if (st == S_NONE) {
        if (tag->level == 0) return;
        f = tv.code;
    } else {
        f = tag->level == 0 ? stdout : stream_file(st);
    }
    if (f == tv.code) emit_line_marker();
    std::string out = num("[c E", tag->sequence);
    std::string names = num("[n E", tag->sequence) + " " + (tag->name.empty() ? "." : tag->name) + " ";
    for (ParseSymbol *c = tag->first_member; c && c != tag; c = c->link) {
        out += num(" ", c->value);
        names += (c->name.empty() ? "." : c->name) + " ";
    }
    out += " .. ]\n";
    std::fputs(out.c_str(), f);
    if (!tv.opt.shroud) std::fprintf(f, "%s ]\n", names.c_str());
    tag->flags |= SF_WRITTEN;
}

void emit_struct(ParseSymbol *tag, Stream st) {
    if (!tag || (tag->flags & SF_WRITTEN)) return;
    FILE *f;
    Stream dep;
    if (st == S_NONE) {
        if (tag->level == 0) return;
        f = tv.code;
        dep = S_CODE;
    } else {
        f = tag->level == 0 ? stdout : stream_file(st);
        dep = tag->level == 0 ? S_HEAD : st;
    }
    tag->flags |= SF_WRITTEN;
    for (ParseSymbol *m = tag->first_member; m && m != tag; m = m->link) emit_type_deps(m->type, dep);
    if (f == tv.code) emit_line_marker();
    std::string out = std::string("[") + (tag->kind == SK_UNION ? "u" : "s") + num(" S", tag->number);
    std::string names = num("[n S", tag->number) + " " + (tag->name.empty() ? "." : tag->name) + " ";
    for (ParseSymbol *m = tag->first_member; m && m != tag; m = m->link) {
        if (m->flags & SF_BITFIELD) out += num(" :", m->bit_width);
        out += " ";
        type_write_string(m->type, out);
        out += " ";
        emit_count(m->type, out);
        names += (m->name.empty() ? "." : m->name) + " ";
    }
    out += " ]\n";
    std::fputs(out.c_str(), f);
    if (!tv.opt.shroud) std::fprintf(f, "%s]\n", names.c_str());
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
        target = (file_scope && !defined) ? S_HEAD : st;
    } else if (!file_scope) {
        target = S_CODE;
    } else if (defined && s->kind != SK_TYPEDEF) {
        target = S_HEAD;
    } else {
        return;
    }
    s->flags |= SF_WRITTEN;
    emit_type_deps(s->type, target);
    if (s->rel) emit_var(s->rel, target);
    FILE *f = stream_file(target);
    symbol_marker(s, target);
    std::string out = "[v " + sym_write_name(s) + " ";
    type_write_string(s->type, out);
    out += " ";
    const TypeDesc &r = type_resolved(s->type);
    if (defined || s->kind == SK_PARAM || s->kind == SK_AUTO || s->kind == SK_TYPEDEF) {
        emit_count(s->type, out);
    } else {
        out += r.ctor == C_ARRAY ? "-> 0 `x" : "0";
    }
    out += " ";
    char cls;
    switch (s->kind) {
    case SK_AUTO: cls = 'a'; break;
    case SK_EXTERN: cls = 'e'; break;
    case SK_STATIC: cls = 's'; break;
    case SK_TYPEDEF: cls = 't'; break;
    case SK_PARAM: cls = (s->flags & SF_VARARGS) ? 'r' : 'p'; break;
    default: cls = 'e'; break;
    }
    if (s->flags & SF_REGISTER) cls = static_cast<char>(cls - 'a' + 'A');
    out.push_back(cls);
    if (s->kind == SK_PARAM && (s->flags & SF_VARARGS)) out += std::to_string(s->index);
    const bool is_func = s->type.ctor == C_FUNC || (s->type.base != B_TYPEDEF && type_is_function(s->type)) ||
                         (type_is_function(s->type) && s->kind != SK_TYPEDEF && !s->type.ptr);
    if (is_func && s->kind != SK_PARAM) {
        if (s->flags & SF_REGARGS) out.push_back('f');
        ParamList *L = type_params(s->type);
        int k = 0;
        if (L && !(L->e.size() == 1 && type_is_base(L->e[0], B_VOID))) {
            k = static_cast<int>(L->e.size());
            if (!L->e.empty() && L->e.back().base == B_ELLIPSIS) k = k - 2 < 0 ? 0 : k - 2;
        }
        if (k) out += std::to_string(k);
        if (s->flags & SF_VARARGS) out.push_back('v');
    }
    if (s->flags & SF_ADDRESS) {
        if (s->rel) {
            out += "@";
            out += sym_write_name(s->rel);
            out += num("+", s->address);
        }
        else out += num("@", s->address);
    }
    if (is_func && s->kind != SK_PARAM) {
        ParamList *L = type_params(s->type);
        if (L && !(L->e.size() == 1 && type_is_base(L->e[0], B_VOID)))
            for (const TypeDesc &p : L->e)
                if (p.base != B_ELLIPSIS || p.ptr) type_write_string(p, out);
    }
    if ((s->flags & SF_NUMBERED) && !s->name.empty() && !tv.opt.shroud) out += " " + s->name;
    out += " ]\n";
    std::fputs(out.c_str(), f);
    if (s->flags & SF_INLINE) std::fprintf(f, "[p i _%s ]\n", s->name.c_str());
}

void emit_block(bool open) {
    if (!tv.code) return;
    std::fputs(open ? "{\n" : "}\n", tv.code);
}

void emit_label(unsigned n) {
    flush_source_lines();
    emit_line_marker();
    std::fprintf(tv.code, "[e :U %u ]\n", n);
}

void emit_end_label(unsigned n) {
    flush_source_lines();
    emit_line_marker();
    std::fprintf(tv.code, "[e :UE %u ]\n", n);
}

void emit_func_label(ParseSymbol *f) {
    flush_source_lines();
    emit_line_marker();
    std::fprintf(tv.code, "[e :U %s ]\n", sym_write_name(f).c_str());
}

void emit_func_start() {
    flush_source_lines();
    emit_line_marker();
    std::fputs("[f ]\n", tv.code);
}

void emit_pragma(Stream st, const std::string &text) {
    if (!tv.code) return;  // before the output exists (pragmas given as options)
    FILE *f = stream_file(st);
    if (st == S_CODE) emit_line_marker();
    std::fprintf(f, "[p %s ]\n", text.c_str());
}

void emit_switch(ParseNode *e, const std::vector<std::pair<ParseNode *, unsigned>> &cases, unsigned dflt) {
    emit_expr_deps(e, S_CODE);
    for (const auto &c : cases) emit_expr_deps(c.first, S_CODE);
    flush_source_lines();
    emit_line_marker();
    std::string out = "[e [\\ ";
    emit_expr(e, out);
    for (const auto &c : cases) {
        out += " , $ ";
        emit_expr(c.first, out);
        out += num(" ", c.second) + "\n";
    }
    out += num(" ", dflt) + " ]\n";
    std::fputs(out.c_str(), tv.code);
}

void emit_asm_line(const std::string &text) {
    if (!tv.code) return;
    size_t p = 0;
    while (p <= text.size()) {
        size_t e = text.find_first_of("\r\n", p);
        if (e == std::string::npos) e = text.size();
        if (e > p) {
            emit_line_marker();
            flush_source_lines();
            std::fprintf(tv.code, "[; %s ;#\n", text.substr(p, e - p).c_str());
        }
        p = e + 1;
    }
}

void emit_statement(ParseNode *e) {
    emit_expr_deps(e, S_CODE);
    flush_source_lines();
    emit_line_marker();
    std::string out = "[e ";
    const ParseNode *n = e;
    while (n && n->op == T_CONV) n = n->left;
    emit_expr(n, out);
    out += " ]\n";
    std::fputs(out.c_str(), tv.code);
}

void emit_init_begin(ParseSymbol *s) {
    marker_for(tv.code, s->line, s->file);
    std::fprintf(tv.code, "[i %s\n", sym_write_name(s).c_str());
}

void emit_init_line(const std::string &text) { std::fprintf(tv.code, "%s\n", text.c_str()); }

void emit_init_element(ParseNode *e) {
    emit_expr_deps(e, S_CODE);
    std::string out;
    emit_expr(e, out);
    std::fprintf(tv.code, "%s\n", out.c_str());
}

void emit_init_end() { std::fputs("]\n", tv.code); }

void emit_unique_label(const std::string &prefix, long n) {
    emit_line_marker();
    flush_source_lines();
    std::fprintf(tv.code, "[; GLOBAL %s%ld ;#\n[; %s%ld: ;#\n", prefix.c_str(), n, prefix.c_str(), n);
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

std::string proto_type_text(const TypeDesc &t0) {
    static const char *names[] = {"????",  "boolean", "char",   "short", "int",  "short long", "long", "long long",
                                  "index", "float",   "double", "???",   "void", "???",        "..."};
    std::string out;
    const TypeDesc *t = &t0;
    for (int guard = 0; guard < 64 && t->base == B_TYPEDEF && t->tdef && !t->ptr; ++guard) t = &t->tdef->type;
    const TypeDesc &r = *t;
    switch (r.base) {
    case B_BIT: case B_INDEX: case B_FLOAT: case B_DOUBLE: case B_VOID: case B_ELLIPSIS:
        out += names[r.base / 2];
        break;
    case B_ENUM: out += "enum " + (r.tag ? r.tag->name : std::string()); break;
    case B_STRUCT:
    case B_UNION:
        out += r.base == B_STRUCT ? "struct " : "union ";
        if (r.tag) out += r.tag->name.empty() ? num("S", r.tag->number) : r.tag->name;
        break;
    case B_TYPEDEF: out += r.tdef ? proto_type_text(r.tdef->type) : "int"; break;
    default:
        out += (r.base & 1) ? "unsigned " : "signed ";
        out += names[(r.base & ~1) / 2 < 15 ? (r.base & ~1) / 2 : 0];
        break;
    }
    for (int b = 0; b < 32; ++b)
        if (r.qual & (1u << b)) out += std::string(" ") + qual_name_of_bit(b);
    if (r.ptr) out += " ";
    for (int b = 0; b < 16 && (r.ptr >> b); ++b) out += "*";
    return out;
}
