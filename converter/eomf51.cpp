// 8051 object modules with the extension records: symbol entries with a type
// index, type definitions, tool information and source file names. The module
// is written from the scope tree when there is one, else from the flat database.
#include <algorithm>

#include "alert.h"
#include "debuginfo.h"
#include "formats.h"
#include "omf51.h"
#include "symdb.h"

namespace {

constexpr size_t kDefinitionLimit = 32768;
constexpr uint32_t kFirstTypeNumber = 0x20;

std::string cut_at_dot(const std::string &name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string symbol_name(const std::string &name) {
    std::string_view s = name;
    if (!s.empty() && s[0] == '_') s.remove_prefix(1);
    return std::string(s.substr(0, 255));
}

class TreeWriter {
public:
    explicit TreeWriter(std::string &out) : out_(out) {}

    void write(const std::string &path);

private:
    std::string &out_;
    int open_type_ = -1;  // the record type of the open debug item; -1 none
    std::vector<uint8_t> open_;
    TypeTable table_;
    uint32_t next_type_ = kFirstTypeNumber;
    std::vector<uint8_t> defs_;
    bool written_any_ = false;
    uint32_t low_ = 0, high_ = 0;  // the contents written so far: [low, high)
    const ModuleFile *source_ = nullptr;
    std::string source_name_;
    const ModuleFile *last_source_ = nullptr;

    void restart_types() {
        defs_.clear();
        table_.clear();
        next_type_ = kFirstTypeNumber;
    }
    void flush();
    bool joins(uint8_t type, uint8_t kind) const {
        return open_type_ == type && !open_.empty() && open_[0] == kind && open_.size() <= 500;
    }
    void add_entry(uint8_t type, uint8_t kind, const std::vector<uint8_t> &entry);
    void scope_record(const std::string &name, uint8_t block);
    void content(uint32_t from, uint32_t to);
    bool define(const std::vector<uint8_t> &def);
    uint32_t type_index(const TypeChain &chain, int at);
    uint32_t struct_index(const TypeChain &chain, int at);
    void variable(DebugSymbol *e, DebugSymbol *scope, uint8_t kind);
    void function_lines(const DebugSymbol *body, const ModuleFile *file);
    void scope(DebugSymbol *s);
};

void TreeWriter::flush() {
    if (source_ && source_ != last_source_) {
        std::vector<uint8_t> body{0, 0, 0};
        omf_put_name(body, omf_upper(source_name_, 255));
        omf_put_record(out_, OMF_SOURCE_NAME, body);
        last_source_ = source_;
    }
    if (open_type_ < 0) return;
    if (!defs_.empty()) omf_put_record(out_, OMF_KEIL_TYPEDEF, defs_);
    restart_types();
    omf_put_record(out_, static_cast<uint8_t>(open_type_), open_);
    open_type_ = -1;
    open_.clear();
}

void TreeWriter::add_entry(uint8_t type, uint8_t kind, const std::vector<uint8_t> &entry) {
    if (!joins(type, kind)) {
        flush();
        open_type_ = type;
        open_.assign(1, kind);
    }
    open_.insert(open_.end(), entry.begin(), entry.end());
}

void TreeWriter::scope_record(const std::string &name, uint8_t block) {
    flush();
    std::vector<uint8_t> body{block};
    omf_put_name(body, omf_upper(name, 255));
    omf_put_record(out_, OMF_SCOPE_DEF, body);
}

// Writes what of [from, to) lies outside the contents already written; the
// written range stays one range.
void TreeWriter::content(uint32_t from, uint32_t to) {
    std::vector<std::pair<uint32_t, uint32_t>> pieces;
    if (!written_any_) {
        if (from >= to) return;
        pieces.emplace_back(from, to);
        low_ = from;
        high_ = to;
        written_any_ = true;
    } else {
        // A gap between the written range and the request is written too.
        if (from < low_) pieces.emplace_back(from, low_);
        if (to > high_) pieces.emplace_back(high_, to);
        low_ = std::min(low_, from);
        high_ = std::max(high_, to);
    }
    bool flushed = false;
    for (auto [a, b] : pieces) {
        if (a >= b) continue;
        if (!flushed) flush();
        flushed = true;
        omf_put_content(out_, a, b);
    }
}

bool TreeWriter::define(const std::vector<uint8_t> &def) {
    if (defs_.size() + def.size() > kDefinitionLimit) {
        alert_report(622);
        return false;
    }
    defs_.insert(defs_.end(), def.begin(), def.end());
    return true;
}

// The memory class of a pointer from the qualifier bits of its target.
uint8_t memory_class(uint32_t bits) {
    if (bits & 0x20) return 1;
    if (bits & (0x1000 | 0x4)) return 2;
    if (bits & 0x80) return 3;
    if (bits & 0x8) return 4;
    if (bits & 0x400) return 5;
    return 0;
}

uint32_t TreeWriter::type_index(const TypeChain &chain, int at) {
    TypeNesting nesting;
    if (nesting.too_deep()) return 0;
    while (at >= 0 && at < static_cast<int>(chain.size()) && chain[at].kind == TY_QUALIFIER) --at;
    if (at < 0 || at >= static_cast<int>(chain.size())) return 0;
    const TypeElement &e = chain[at];
    switch (e.kind) {
    case TY_BASIC: {
        const uint32_t size = e.v2 & 0xFF;
        switch (e.v1) {
        case 0: return 11;
        case 1: return size == 1 ? 2 : size == 2 ? 4 : size == 4 ? 6 : 0;
        case 2: return size == 1 ? 3 : size == 2 ? 5 : size == 4 ? 7 : 0;
        case 3: return 12;
        default: return 0;
        }
    }
    case TY_ENUM: return e.ref && e.ref->size == 1 ? 3 : 5;
    case TY_FUNCTION: case TY_POINTER: case TY_ARRAY: case TY_STRUCT: break;
    default: return 0;
    }
    if (const uint32_t *known = table_.get(chain, at)) return *known & 0xFF;
    if (e.kind == TY_STRUCT) return struct_index(chain, at);
    std::vector<uint8_t> def;
    switch (e.kind) {
    case TY_FUNCTION:
        def = {0x23, static_cast<uint8_t>(type_index(chain, at - 1)), 0x00};
        break;
    case TY_POINTER: {
        uint8_t klass = 0;
        int target = at - 1;
        if (target >= 0 && chain[target].kind == TY_QUALIFIER) {
            klass = memory_class(chain[target].v1);
            --target;
        }
        const uint8_t size = static_cast<uint8_t>(machine_type_size(chain, at));
        const uint8_t inner = static_cast<uint8_t>(type_index(chain, target));
        def = {0x28, static_cast<uint8_t>(klass ? 2 : 1), size, klass, 1, 0, 0, 0, inner};
        break;
    }
    default: {  // array
        const uint8_t inner = static_cast<uint8_t>(type_index(chain, at - 1));
        def = {0x22, 0x01, static_cast<uint8_t>(e.v1), static_cast<uint8_t>(e.v1 >> 8), inner};
        break;
    }
    }
    if (!define(def)) return 0;
    const uint32_t number = next_type_++;
    table_.put(chain, at, number);
    return number & 0xFF;
}

// A structure or union: its tag, its member lists (each member's types first)
// and the structure definition, which names the list before it.
uint32_t TreeWriter::struct_index(const TypeChain &chain, int at) {
    const DebugSymbol *s = chain[at].ref;
    if (!s) return 0;
    uint32_t tag = 0;
    if (s->has_tag) {
        std::vector<uint8_t> def{0x24, 0x00};
        omf_put_name(def, s->tag);
        if (define(def)) tag = next_type_++;
    }
    // A reference to the structure from inside its members gets 0.
    table_.put(chain, at, 0);
    std::vector<uint8_t> list;
    auto append_list = [&]() {
        if (!list.empty()) define(list);
        list.clear();
    };
    for (const StructMember &m : s->members) {
        uint32_t member_type;
        if (m.bit_offset != 0) {
            member_type = define({0x26, 0x01, static_cast<uint8_t>(m.bit_width), static_cast<uint8_t>(m.bit_offset)})
                              ? next_type_++
                              : 0;
        } else {
            member_type = type_index(m.type, static_cast<int>(m.type.size()) - 1);
        }
        const std::string name = m.has_name ? m.name.substr(0, 200) : std::string();
        if (!list.empty() && list.size() + name.size() + 4 > 255) append_list();
        if (list.empty()) list = {0x20, 0x00, 0x00};
        ++list[1];
        list.push_back(static_cast<uint8_t>(m.offset));
        list.push_back(0x00);
        list.push_back(static_cast<uint8_t>(member_type));
        omf_put_name(list, name);
    }
    append_list();
    const uint32_t n = next_type_;
    if (!define({0x25, static_cast<uint8_t>(s->size), 0x00, static_cast<uint8_t>(n), static_cast<uint8_t>(tag)}))
        return 0;
    next_type_ = n + 2;
    // The table holds the placeholder put above; the structure's number replaces it.
    if (const uint32_t *cell = table_.get(chain, at)) *const_cast<uint32_t *>(cell) = n + 1;
    return (n + 1) & 0xFF;
}

// A variable of a scope as a symbol entry of a typed debug item; one whose
// location does not resolve is left out.
void TreeWriter::variable(DebugSymbol *e, DebugSymbol *scope, uint8_t kind) {
    uint32_t address = 0, segment = 0;
    if (!machine_resolve(e, scope, address, segment)) return;
    const uint8_t usage = segment ? omf_usage_of_segment(segment) : 5;
    const int outer = static_cast<int>(e->type.size()) - 1;
    const size_t defs_before = defs_.size();
    const uint32_t next_before = next_type_;
    uint32_t index = type_index(e->type, outer);
    if (next_type_ > 0xFF || !joins(OMF_KEIL_DEBUG_ITEM, kind)) {
        // The entry starts a new record, whose definitions are numbered afresh.
        defs_.resize(defs_before);
        next_type_ = next_before;
        flush();
        restart_types();
        index = type_index(e->type, outer);
    }
    std::vector<uint8_t> entry{0, usage};
    omf_put16(entry, address);
    entry.push_back(static_cast<uint8_t>(index));
    omf_put_name(entry, symbol_name(e->name));
    add_entry(OMF_KEIL_DEBUG_ITEM, kind, entry);
    if (kind == 1)
        if (SymbolEntry *s = db_symbol(e->name)) s->flags |= SYM_COVERED;
}

// The contents of a function beside its line numbers: the lines of its file
// within its line range.
void TreeWriter::function_lines(const DebugSymbol *body, const ModuleFile *file) {
    if (!file) return;
    const auto &lines = file->lines;
    std::vector<const LineEntry *> mine;
    uint32_t low = 0xFFFF, high = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineEntry *l = lines[i];
        if (l->line < body->first_line || l->line > body->last_line) continue;
        mine.push_back(l);
        low = std::min(low, l->start);
        high = std::max(high, l->start);
        if (i + 1 < lines.size()) high = std::max(high, lines[i + 1]->start);
    }
    if (low < high) content(low, high);
    for (const LineEntry *l : mine) {
        std::vector<uint8_t> entry{0};
        omf_put16(entry, l->start);
        omf_put16(entry, l->line);
        add_entry(OMF_DEBUG_ITEM, 3, entry);
    }
}

void TreeWriter::scope(DebugSymbol *s) {
    flush();
    const ModuleFile *file = nullptr;
    for (DebugSymbol *e : s->entries) {
        switch (e->kind) {
        case SK_EXTERN: variable(e, s, 1); break;
        case SK_STATIC: case SK_AUTO: case SK_PARAM: case SK_REG: variable(e, s, 0); break;
        case SK_FILENAME: file = db_file(e->name); break;
        default: break;
        }
    }
    flush();
    for (DebugSymbol *e : s->entries) {
        switch (e->kind) {
        case SK_BLOCK:
            scope_record("", 1);
            scope(e);
            scope_record("", 4);
            break;
        case SK_FUNC: {
            const std::string name = e->function ? e->function->name : e->name;
            scope_record(name, 2);
            scope_record("", 1);
            scope(e);
            function_lines(e, file);
            scope_record("", 4);
            scope_record(name, 5);
            break;
        }
        case SK_FILENAME: file = db_file(e->name); break;
        default: break;
        }
    }
}

void TreeWriter::write(const std::string &path) {
    const std::string module = omf_upper(cut_at_dot(path), 255);
    std::vector<uint8_t> head;
    omf_put_name(head, module);
    head.push_back(0xFF);
    head.push_back(0x00);
    omf_put_record(out_, OMF_MODULE_HEADER, head);
    for (DebugSymbol *m : scope_root()->entries) {
        if (m->kind != SK_MODULE) continue;
        const std::string name = cut_at_dot(m->name);
        scope_record(name, 0);
        if (ModuleFile *f = db_file(name + ".c")) {
            source_ = f;
            source_name_ = name + ".c";
        }
        scope(m);
        scope_record(name, 3);
    }
    for (const auto &f : db().files)
        for (const SymbolEntry *s : f->symbols)
            if (!(s->flags & (SYM_LOCAL | SYM_COVERED))) add_entry(OMF_DEBUG_ITEM, 1, omf_symbol_entry(*s, symbol_name(s->name)));
    content(0, 0xFFFFFFFFu);
    flush();
    std::vector<uint8_t> end;
    omf_put_name(end, module);
    end.insert(end.end(), {0x00, 0x00, 0x0F, 0x00});
    omf_put_record(out_, OMF_MODULE_END, end);
}

}  // namespace

bool eomf51_probe(const InputFile &in) {
    OmfReader reader(in);
    OmfRecord rec;
    while (reader.next(rec, false))
        if (rec.type != OMF_KEIL_INFO) return rec.type == OMF_MODULE_HEADER;
    return false;
}

int eomf51_read(const InputFile &in) { return omf_read(in, true, "eomf51"); }

bool eomf51_list(const InputFile &in) { return omf_list(in, true); }

int eomf51_write(std::string &out, const std::string &path) {
    if (scope_root()) {
        const unsigned overflows = type_nesting_overflows();
        TreeWriter writer(out);
        writer.write(path);
        if (type_nesting_overflows() != overflows) {
            out.clear();
            return kNoOutput;
        }
    } else {
        omf_write_flat(out, true);
    }
    return 1;
}
