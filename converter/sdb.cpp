// The symbolic-debug reader and the scope tree of the whole run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "alert.h"
#include "format.h"
#include "dravin.h"
#include "debuginfo.h"
#include "symdb.h"

namespace {

constexpr unsigned kMaxDepth = 1000;
constexpr size_t kBuckets = 47;

struct TreeState {
    std::vector<std::unique_ptr<DebugSymbol>> arena;
    DebugSymbol *root = nullptr;
    DebugSymbol *current = nullptr;
    uint32_t line = 1;
    std::string file;
    bool has_file = false;
    // global_find's answers: the first named entry of each name in depth-first
    // order; made when first asked, dropped when the tree or a name changes.
    std::unordered_map<std::string, DebugSymbol *> names;
    bool names_valid = false;
};
TreeState g;

// The tokens of one debug file.
class Tokens {
public:
    Tokens(std::string text, std::string name) : text_(std::move(text)), name_(std::move(name)) {}
    const std::string &name() const { return name_; }
    unsigned line() const { return tok_line_; }
    unsigned column() const { return tok_col_; }
    bool line_end_followed() const { return line_end_; }
    size_t pos() const { return pos_; }

    // The first line (at most 1024 characters); counting covers it.
    std::string first_line() {
        std::string line;
        while (pos_ < text_.size() && text_[pos_] != '\n' && line.size() < 1024) line += advance();
        if (pos_ < text_.size() && text_[pos_] == '\n') advance();
        return line;
    }

    bool next(std::string &tok) {
        if (have_back_) {
            have_back_ = false;
            tok = back_;
            tok_line_ = back_line_;
            tok_col_ = back_col_;
            line_end_ = back_end_;
            return true;
        }
        while (pos_ < text_.size() && is_space(text_[pos_])) advance();
        if (pos_ >= text_.size()) return false;
        tok_line_ = line_;
        tok_col_ = col_;
        size_t start = pos_;
        while (pos_ < text_.size() && !is_space(text_[pos_])) advance();
        tok.assign(text_, start, pos_ - start);
        line_end_ = pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r');
        return true;
    }

    void push_back(const std::string &tok) {
        have_back_ = true;
        back_ = tok;
        back_line_ = tok_line_;
        back_col_ = tok_col_;
        back_end_ = line_end_;
    }

    // After a line number: blanks skipped, the rest of the line (at most 2047 characters).
    std::string rest_of_line() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) advance();
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') {
            char c = advance();
            if (out.size() < 2047) out += c;
        }
        return out;
    }

private:
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
    char advance() {
        char c = text_[pos_++];
        if (c == '\n') {
            ++line_;
            col_ = 1;
        } else {
            ++col_;
        }
        return c;
    }
    std::string text_;
    std::string name_;
    size_t pos_ = 0;
    unsigned line_ = 1, col_ = 1;
    unsigned tok_line_ = 1, tok_col_ = 1;
    bool line_end_ = false;
    bool have_back_ = false;
    std::string back_;
    unsigned back_line_ = 0, back_col_ = 0;
    bool back_end_ = false;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

uint32_t decimal(const std::string &t) {
    const char *s = t.c_str();
    if (*s == '@') ++s;
    return static_cast<uint32_t>(std::strtoll(s, nullptr, 10));
}

DebugSymbol *new_scope(uint32_t kind) {
    DebugSymbol *s = new_debug_symbol();
    s->kind = kind;
    s->buckets.resize(kBuckets);
    return s;
}

// The last entry of a name in the scope's bucket.
DebugSymbol *find_in_scope(DebugSymbol *scope, std::string_view name) {
    if (scope->buckets.empty()) return nullptr;
    DebugSymbol *found = nullptr;
    for (DebugSymbol *e : scope->buckets[symbol_hash(name) % kBuckets])
        if (e->name == name) found = e;
    return found;
}

// From the scope outwards through transparent scopes.
DebugSymbol *find_outwards(DebugSymbol *scope, std::string_view name) {
    for (DebugSymbol *s = scope; s; s = s->parent) {
        if (DebugSymbol *e = find_in_scope(s, name)) return e;
        if (!(s->flags & DS_TRANSPARENT)) break;
    }
    return nullptr;
}

class Reader {
public:
    explicit Reader(Tokens &t) : t_(t) {}
    DebugSymbol *scope(unsigned depth, uint32_t kind);

private:
    void line_record(const std::string &tok, DebugSymbol *scope);
    DebugSymbol *variable(DebugSymbol *scope);
    void structure(bool is_union);
    void enumeration();
    void define();
    bool token(std::string &tok) { return t_.next(tok); }
    // The type of a type token; a chain of too many levels is refused (3650).
    bool type(const std::string &tok, TypeChain &out) {
        bool too_deep = false;
        const bool ok = parse_type(tok, out, &too_deep);
        if (too_deep) alert_report(3650, t_.name(), t_.line(), static_cast<unsigned>(kMaxTypeLevels));
        return ok;
    }

    Tokens &t_;
    DebugSymbol *fake_ = nullptr;  // the faked block of this stretch
    std::vector<DebugSymbol *> fakes_;
    bool stopped_ = false;
};

void Reader::line_record(const std::string &tok, DebugSymbol *scope) {
    g.line = decimal(tok.substr(1));
    if (!t_.line_end_followed()) {
        std::string name = t_.rest_of_line();
        if (!name.empty() && (!g.has_file || name != g.file)) {
            g.file = name;
            g.has_file = true;
            DebugSymbol *f = new_debug_symbol();
            f->kind = SK_FILENAME;
            f->name = name;
            f->has_name = true;
            f->line = g.line;
            scope_add_entry(g.current, f, false);
        }
    }
    fake_ = nullptr;
    g.current = scope;
    if (scope->first_line == 0 || g.line < scope->first_line) scope->first_line = g.line;
    if (g.line > scope->last_line) scope->last_line = g.line;
}

void Reader::define() {
    std::string a, b, c;
    if (!token(a) || !token(b) || !token(c) || c != "]")
        alert_report_text("error", "malformed define in .SDB file %s", t_.name());
}

DebugSymbol *Reader::variable(DebugSymbol *scope) {
    std::string name, type_tok, count, klass, size_tok, value_tok, close;
    token(name);
    token(type_tok);
    TypeChain type;
    bool typed = this->type(type_tok, type);
    (void)typed;
    token(count);
    if (!count.empty() && count.back() == 'a') {
        TypeElement a;
        a.kind = TY_ARRAY;
        a.v1 = decimal(count);
        a.name = fmt("[%lu]", static_cast<unsigned long>(a.v1));
        type.push_back(a);
    }
    token(klass);
    uint32_t kind = 0;
    switch (klass.empty() ? 0 : klass[0]) {
    case 'a': kind = SK_AUTO; break;
    case 'e': kind = SK_EXTERN; break;
    case 'p': kind = SK_PARAM; break;
    case 'r': kind = SK_REG; break;
    case 's': kind = SK_STATIC; break;
    case 't': kind = SK_TYPEDEF; break;
    default: alert_report(629, klass, t_.name(), t_.line(), t_.column()); break;
    }
    token(size_tok);
    uint32_t size = decimal(size_tok);
    uint32_t value = 0;
    std::string entry_name = name, second;
    bool has_second = false;
    if (kind != SK_TYPEDEF) {
        token(value_tok);
        if (kind == SK_AUTO || kind == SK_PARAM) {
            uint32_t r = register_number(value_tok);
            if (r) {
                kind = SK_REG;
                value = r;
            } else {
                value = decimal(value_tok);
            }
        } else if (kind == SK_REG) {
            value = register_number(value_tok);
        } else if (kind == SK_STATIC && !name.empty() && name[0] == 'F' && !value_tok.empty() &&
                   std::isalpha(static_cast<unsigned char>(value_tok[0]))) {
            second = name;
            has_second = true;
            entry_name = "_" + value_tok;
        } else {
            value = decimal(value_tok);
        }
    }
    if (!token(close) || close != "]") alert_report(627, "]", t_.name(), t_.line(), t_.column());

    DebugSymbol *target = g.current;
    if (kind == SK_AUTO || kind == SK_PARAM || kind == SK_REG) {
        if (g.current->kind == SK_MODULE) return nullptr;
        DebugSymbol *found = find_outwards(g.current, entry_name);
        if (found) {
            if (found->kind == kind && found->value == value && found->size == size) return found;
            if (run().fake_blocks && !fake_) {
                DebugSymbol *b = new_scope(SK_BLOCK);
                b->flags |= DS_TRANSPARENT;
                b->first_line = b->last_line = g.line;
                b->second = g.file;
                b->has_second = g.has_file;
                b->parent = g.current;
                b->index = static_cast<uint32_t>(g.current->entries.size());
                scope_add_entry(g.current, b, false);
                fake_ = b;
                fakes_.push_back(b);
                g.current = b;
                target = b;
            }
        }
    } else if (kind == SK_EXTERN || kind == SK_STATIC) {
        DebugSymbol *found = find_outwards(g.current, has_second ? second : entry_name);
        if (found && found->kind == kind && found->value == value && found->size <= size) {
            found->type = std::move(type);
            found->size = size;
            return found;
        }
    }
    (void)scope;
    DebugSymbol *e = new_debug_symbol();
    e->kind = kind;
    e->name = entry_name;
    e->has_name = true;
    e->second = second;
    e->has_second = has_second;
    e->line = g.line;
    e->value = value;
    e->size = size;
    e->type = std::move(type);
    scope_add_entry(target, e, true);
    return e;
}

void Reader::structure(bool is_union) {
    std::string name, tag, size_tok, tok;
    token(name);
    DebugSymbol *s = find_outwards(g.current, name);
    if (!(s && s->kind == SK_STRUCT && s->members.empty())) {
        s = new_debug_symbol();
        s->kind = SK_STRUCT;
        s->name = name;
        s->has_name = true;
        s->line = g.line;
        scope_add_entry(g.current, s, true);
    }
    s->is_union = is_union;
    token(tag);
    s->has_tag = tag != ".";
    s->tag = s->has_tag ? tag : std::string();
    token(size_tok);
    s->size = decimal(size_tok);
    std::vector<StructMember> members;
    while (token(tok) && tok[0] != ']') {
        StructMember m;
        type(tok, m.type);
        std::string name_tok;
        if (!token(name_tok)) break;
        if (is_digit(name_tok[0])) {
            if (name_tok.back() == 'a') {
                TypeElement a;
                a.kind = TY_ARRAY;
                a.v1 = decimal(name_tok);
                a.name = fmt("[%lu]", static_cast<unsigned long>(a.v1));
                m.type.push_back(a);
            }
            if (!token(name_tok)) break;
        }
        m.has_name = name_tok != ".";
        if (m.has_name) m.name = name_tok;
        std::string size_m, offset_m;
        token(size_m);
        token(offset_m);
        m.size = decimal(size_m);
        m.offset = decimal(offset_m);
        std::string bits;
        if (token(bits)) {
            if (bits[0] == ':') {
                // ":width:offset"
                char *end = nullptr;
                m.bit_width = static_cast<uint32_t>(std::strtoul(bits.c_str() + 1, &end, 10));
                if (end && *end == ':') m.bit_offset = static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10));
            } else {
                t_.push_back(bits);
            }
        }
        members.push_back(std::move(m));
    }
    s->members = std::move(members);
}

void Reader::enumeration() {
    std::string name, tag, tok;
    token(name);
    DebugSymbol *e = find_outwards(g.current, name);
    if (!(e && e->kind == SK_ENUM && e->enumerators.empty())) {
        e = new_debug_symbol();
        e->kind = SK_ENUM;
        e->name = name;
        e->has_name = true;
        e->line = g.line;
        scope_add_entry(g.current, e, true);
    }
    token(tag);
    e->tag = tag;
    e->has_tag = true;
    std::vector<EnumMember> members;
    if (token(tok)) {
        if (tok[0] == '`') {
            TypeChain t;
            if (type(tok, t) && !t.empty()) e->size = t[0].v2 & 0xFF;
            if (!token(tok)) tok.assign(1, ']');
        }
        while (tok[0] != ']') {
            std::string value;
            if (!token(value)) break;
            members.push_back({tok, static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10))});
            if (!token(tok)) break;
        }
    }
    e->enumerators = std::move(members);
}

DebugSymbol *Reader::scope(unsigned depth, uint32_t kind) {
    DebugSymbol *s = new_scope(kind);
    s->first_line = s->last_line = g.line;
    s->second = g.file;
    s->has_second = g.has_file;
    s->parent = g.current;
    s->index = g.current ? static_cast<uint32_t>(g.current->entries.size()) : 0;
    g.current = s;
    const size_t fakes_before = fakes_.size();
    fake_ = nullptr;
    uint32_t next_kind = SK_BLOCK;
    DebugSymbol *pending = nullptr;
    DebugSymbol *last_nested = nullptr;
    unsigned counter = 0;
    std::string tok;
    while (!stopped_ && token(tok)) {
        if (tok[0] == '"') {
            line_record(tok, s);
        } else if (tok == "[d") {
            define();
        } else if (tok == "[e") {
            enumeration();
        } else if (tok == "[s" || tok == "[u") {
            structure(tok == "[u");
        } else if (tok == "[v") {
            DebugSymbol *e = variable(s);
            if (e && is_function_type(e->type)) {
                pending = e;
                next_kind = SK_FUNC;
            }
        } else if (tok[0] == '[') {
            next_kind = SK_BLOCK;
        } else if (tok == "{") {
            fake_ = nullptr;
            g.current = s;
            if (depth + 1 >= kMaxDepth) {
                alert_report(3602, t_.name(), t_.line());
                stopped_ = true;
                break;
            }
            DebugSymbol *nested = scope(depth + 1, next_kind);
            scope_add_entry(s, nested, false);
            if (nested->kind == SK_FUNC) {
                nested->function = pending;
                counter = 0;
            }
            last_nested = nested;
            next_kind = SK_BLOCK;
            if (s->first_line == 0 || g.line < s->first_line) s->first_line = g.line;
            if (g.line > s->last_line) s->last_line = g.line;
        } else if (tok == "}") {
            break;
        } else if (is_digit(tok[0]) || tok[0] == '-') {
            // The number after a function body is its auto-area size: it goes to the
            // body's slots and leaves the function's own size alone.
            uint32_t v = static_cast<uint32_t>(std::strtoll(tok.c_str(), nullptr, 10));
            pending = nullptr;
            if (counter < 4 && last_nested) last_nested->slots[counter] = v;
            ++counter;
        } else {
            alert_report(631, tok, t_.name(), t_.line(), t_.column());
            break;
        }
    }
    for (size_t i = fakes_before; i < fakes_.size(); ++i) fakes_[i]->last_line = g.line;
    fakes_.resize(fakes_before);
    fake_ = nullptr;
    g.current = s->parent;
    return s;
}

void list_entries(const DebugSymbol *scope, int indent);

const char *kKindNames[] = {"null", "extern", "global", "static", "auto", "param", "typedef", "module",
                            "line", "block", "func", "reg", "struct", "enum", "filename"};

void list_entry(const DebugSymbol *e, int indent) {
    std::fprintf(stderr, "%*s", indent, "");
    if (e->kind <= 14) std::fprintf(stderr, "%s: ", kKindNames[e->kind]);
    std::string t;
    switch (e->kind) {
    case SK_EXTERN: case SK_STATIC: case SK_AUTO: case SK_PARAM: case SK_TYPEDEF: case SK_REG:
        type_print(e->type, t);
        std::fprintf(stderr, "%s `%s", e->name.c_str(), t.c_str());
        if (e->kind == SK_REG) std::fprintf(stderr, " %s", register_name(e->value).c_str());
        if (e->kind == SK_STATIC && e->has_second) std::fprintf(stderr, " %s", e->second.c_str());
        std::fprintf(stderr, " %d\n", static_cast<int>(e->line));
        break;
    case SK_MODULE: case SK_NODEBUG:
        std::fprintf(stderr, "\"%s\" %d-%d\n", e->name.c_str(), static_cast<int>(e->first_line),
                     static_cast<int>(e->last_line));
        list_entries(e, indent);
        break;
    case SK_FUNC: case SK_BLOCK:
        if (e->kind == SK_FUNC) std::fprintf(stderr, "%s() ", e->function ? e->function->name.c_str() : "");
        std::fprintf(stderr, "%d-%d%s\n", static_cast<int>(e->first_line), static_cast<int>(e->last_line),
                     (e->flags & DS_TRANSPARENT) ? " (faked)" : "");
        list_entries(e, indent);
        break;
    case SK_STRUCT:
        std::fprintf(stderr, "%s", e->name.c_str());
        if (e->has_tag) std::fprintf(stderr, "(%s)", e->tag.c_str());
        std::fprintf(stderr, " = {");
        for (const StructMember &m : e->members) {
            t.clear();
            type_print(m.type, t);
            std::fprintf(stderr, " %s `%s", m.name.c_str(), t.c_str());
        }
        std::fprintf(stderr, " }\n");
        break;
    case SK_ENUM:
        std::fprintf(stderr, "%s", e->name.c_str());
        if (e->has_tag) std::fprintf(stderr, "(%s)", e->tag.c_str());
        std::fprintf(stderr, " = {");
        for (const EnumMember &m : e->enumerators) std::fprintf(stderr, " %s=%ld", m.name.c_str(), static_cast<long>(m.value));
        std::fprintf(stderr, " }\n");
        break;
    case SK_FILENAME: std::fprintf(stderr, "\"%s\"\n", e->name.c_str()); break;
    default: std::fprintf(stderr, "sclass?? = %d\n", static_cast<int>(e->kind)); break;
    }
}

void list_entries(const DebugSymbol *scope, int indent) {
    std::fprintf(stderr, "%*s{\n", indent, "");
    for (const DebugSymbol *e : scope->entries) list_entry(e, indent + 4);
    std::fprintf(stderr, "%*s}\n", indent, "");
}

// The first named entry of every name, in depth-first order (an entry before
// the entries of the scope it opens), walked with a stack of its own.
void index_names() {
    g.names.clear();
    struct Step {
        const DebugSymbol *scope;
        size_t next;
    };
    std::vector<Step> stack{{g.root, 0}};
    while (!stack.empty()) {
        Step &top = stack.back();
        if (top.next == top.scope->entries.size() || stack.size() > kMaxDepth + 1) {
            stack.pop_back();
            continue;
        }
        DebugSymbol *e = top.scope->entries[top.next++];
        if (e->has_name) g.names.emplace(e->name, e);
        if (e->kind == SK_MODULE || e->kind == SK_BLOCK || e->kind == SK_FUNC || e->kind == SK_FILENAME ||
            e->kind == SK_NODEBUG)
            stack.push_back({e, 0});
    }
    g.names_valid = true;
}

}  // namespace

DebugSymbol *scope_root() { return g.root; }
DebugSymbol *scope_current() { return g.current; }
void scope_set_current(DebugSymbol *scope) { g.current = scope; }
uint32_t sdb_current_line() { return g.line; }

void debuginfo_reset() {
    g = TreeState{};
    type_nesting_reset();
    machine_forget();
}

DebugSymbol *new_debug_symbol() {
    g.arena.push_back(std::make_unique<DebugSymbol>());
    return g.arena.back().get();
}

void scope_add_entry(DebugSymbol *scope, DebugSymbol *entry, bool hashed) {
    if (!scope) return;
    g.names_valid = false;
    scope->entries.push_back(entry);
    if (hashed) {
        if (scope->buckets.empty()) scope->buckets.resize(kBuckets);
        scope->buckets[symbol_hash(entry->name) % kBuckets].push_back(entry);
    }
}

DebugSymbol *root_scope_new() {
    DebugSymbol *root = new_scope(SK_MODULE);
    for (const BasicTypeDesc &b : machine()->basics) {
        DebugSymbol *t = new_debug_symbol();
        t->kind = SK_TYPEDEF;
        t->name = b.name;
        t->has_name = true;
        TypeElement e;
        e.kind = TY_BASIC;
        e.name = b.name;
        e.v1 = b.klass;
        e.v2 = b.size;
        t->type.push_back(e);
        scope_add_entry(root, t, true);
    }
    g.root = root;
    g.current = root;
    return root;
}

DebugSymbol *sdb_read(const std::string &module_path) {
    std::string debug_name = module_path;
    size_t dot = debug_name.rfind('.');
    if (dot != std::string::npos)
        debug_name.replace(dot, std::string::npos, ".sdb");
    else
        debug_name += ".sdb";
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(debug_name, ec)) in.open(debug_name, std::ios::binary);
    DebugSymbol *module = nullptr;
    if (in.is_open() && in) {
        run().files_read.push_back(debug_name);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Tokens t(std::move(text), debug_name);
        std::string header = t.first_line();
        size_t i = 0;
        auto sep = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (i < header.size() && sep(header[i])) ++i;
        size_t s = i;
        while (i < header.size() && !sep(header[i])) ++i;
        if (header.compare(s, i - s, "[p") != 0) alert_report(630, debug_name);
        std::string rest = header.substr(i);
        if (!machine_init(rest)) return nullptr;
        g.file.clear();
        g.has_file = false;
        for (const std::string &tok : split_words(rest)) {
            if (tok == "]") break;
            if (!build_flag(tok)) alert_report(637, tok, debug_name);
        }
        g.current = g.root;
        g.line = 1;
        Reader reader(t);
        module = reader.scope(0, SK_MODULE);
    } else {
        if (!machine_init("")) return nullptr;
        module = new_scope(SK_NODEBUG);
        module->parent = g.root;
    }
    module->name = module_path;
    module->has_name = true;
    g.line = 1;
    g.current = g.root;
    scope_add_entry(g.root, module, false);
    return module;
}

DebugSymbol *global_find(std::string_view name) {
    if (!g.root || name.empty()) return nullptr;
    if (!g.names_valid) index_names();
    auto it = g.names.find(std::string(name));
    return it == g.names.end() ? nullptr : it->second;
}

void scope_names_changed() { g.names_valid = false; }

DebugSymbol *scope_lookup(std::string_view type_name, DebugSymbol *scope) {
    // symbol_hash skips one leading '_', so both spellings share a bucket.
    std::string underscored = fmt("_%.*s", static_cast<int>(type_name.size()), type_name.data());
    size_t n = scope ? scope->entries.size() : 0;
    for (DebugSymbol *s = scope; s; n = s->index, s = s->parent) {
        if (s->entries.empty() || s->buckets.empty()) continue;
        DebugSymbol *hit = nullptr;
        for (DebugSymbol *e : s->buckets[symbol_hash(type_name) % kBuckets])
            if (e->name == type_name || e->name == underscored) {
                hit = e;
                break;
            }
        if (!hit) continue;
        if (hit->kind != SK_AUTO && hit->kind != SK_PARAM && hit->kind != SK_REG) return hit;
        size_t limit = s->kind == SK_MODULE ? s->entries.size() : std::min(n, s->entries.size());
        for (size_t i = limit; i-- > 0;) {
            DebugSymbol *e = s->entries[i];
            if (e->name == type_name && e->kind != SK_MODULE && e->kind != SK_BLOCK) return e;
        }
    }
    return nullptr;
}

void scope_list() {
    if (!g.root) return;
    std::fprintf(stderr, "\nGlobal block:\n\n");
    for (const DebugSymbol *e : g.root->entries) list_entry(e, 0);
    std::fputc('\n', stderr);
}
