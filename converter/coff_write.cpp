// The generic COFF writer: the processor variants, sections from the segments
// and data blocks, the symbol table from the scope tree, function line numbers
// and the string table, in the byte order of the variant.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <unordered_map>

#include "alert.h"
#include "byteorder.h"
#include "coff.h"
#include "debuginfo.h"
#include "format.h"
#include "formats.h"
#include "symdb.h"

namespace coff {

namespace {

constexpr uint32_t kQelSizes[17] = {0, 0, 1, 2, 2, 4, 3, 4, 0, 0, 0, 0, 1, 2, 2, 4, 8};
constexpr uint32_t k16Sizes[17] = {0, 0, 1, 2, 2, 4, 4, 4, 0, 0, 0, 0, 1, 2, 2, 4, 8};
constexpr uint32_t kWideSizes[17] = {0, 0, 1, 2, 4, 4, 4, 8, 0, 0, 0, 0, 1, 2, 4, 4, 8};

// The QEL14E row carries the QEL14 values: a Qel14E compilation asks for it by
// its architecture name.
const Variant kVariants[] = {
    {nullptr, 0, 0, 0, nullptr, 0, 0, 0, 0},
    {"Motorola 68K", 0x150, 0x200, 1, kWideSizes, 4, 6, 1, 1},
    {"Tower", 0x198, 0x200, 1, kWideSizes, 4, 6, 1, 1},
    {"Hitachi H8/300", 0x8300, 0x200, 1, k16Sizes, 2, 8, 1, 1},
    {"Hitachi H8/300H", 0x8301, 0x200, 1, kWideSizes, 4, 8, 1, 1},
    {"Hitachi SH", 0x500, 0x200, 1, kWideSizes, 4, 8, 1, 1},
    {"QEL30", 0x3612, 0x100, 0, kWideSizes, 4, 8, 2, 1},
    {"QEL24", 0x3612, 0x100, 0, kWideSizes, 4, 8, 2, 1},
    {"QEL12", 0x3412, 0x100, 0, kQelSizes, 4, 8, 2, 1},
    {"QEL14", 0x3412, 0x100, 0, kQelSizes, 4, 8, 2, 1},
    {"QEL14E", 0x3412, 0x100, 0, kQelSizes, 4, 8, 2, 1},
    {"QEL16", 0x3412, 0x100, 0, kQelSizes, 4, 8, 2, 1},
    {"QEL18", 0x3412, 0x100, 0, kQelSizes, 4, 8, 2, 1},
    {nullptr, 0, 0, 0, nullptr, 0, 0, 0, 0},
};

int g_variant = 0;

}  // namespace

const Variant *variants() { return kVariants; }
int variant() { return g_variant; }
void set_variant(int row) { g_variant = row; }
bool is_ds(int row) { return row > 0 && kVariants[row].magic == 0x3612; }

int variant_for(const std::string &text) {
    for (int row = 1; kVariants[row].name; ++row)
        if (find_nocase(kVariants[row].name, text) != std::string::npos) return row;
    return 0;
}

}  // namespace coff

using namespace coff;

namespace {

constexpr uint32_t kFileHeader = 20;
constexpr uint32_t kSectionHeader = 40;
constexpr uint32_t kEntry = 18;

enum : uint8_t {
    C_AUTO = 1, C_EXT = 2, C_STAT = 3, C_REG = 4, C_EXTDEF = 5, C_LABEL = 6, C_MOS = 8, C_ARG = 9, C_STRTAG = 10,
    C_FIELD = 18, C_BLOCK = 100, C_FCN = 101, C_EOS = 102, C_FILE = 103,
};

using Entry = std::array<uint8_t, kEntry>;

struct Section {
    std::string name;
    uint32_t paddr = 0, size = 0, scnptr = 0, lnnoptr = 0, nlines = 0, flags = 0;
};

struct Location {
    uint32_t address = 0, segment = 0;
};

struct TypeWord {
    uint32_t word = 0;
    bool has_aux = false;
    Entry aux{};
};

class Writer {
public:
    explicit Writer(const std::string &path) : path_(path) {}
    bool write(std::string &out);

private:
    bool choose_variant();
    void build_sections(std::string &out);
    uint32_t section_of(Location loc) const;
    bool is_program_class(uint32_t class_index) const;
    void put_name(uint8_t *field, const std::string &name);
    uint32_t string_offset(const std::string &s);
    size_t add(const std::string &name, uint32_t value, int16_t section, uint32_t type, uint8_t klass, uint8_t naux);
    size_t add_aux(const Entry &aux);
    size_t add_aux() { return add_aux(Entry{}); }
    uint8_t *at(size_t index) { return entries_[index].data(); }
    size_t add_typed(const std::string &name, uint32_t value, int16_t section, const TypeChain &type, uint8_t klass);

    TypeWord type_word(const TypeChain &chain);
    void write_tags(const TypeChain &chain);
    void fill_pending();

    // The index of the auxiliary entry of the last block written at this level, or SIZE_MAX.
    size_t scope(DebugSymbol *s);
    size_t block(DebugSymbol *b, size_t previous);
    void function(DebugSymbol *f);
    void file(const std::string &name);
    uint32_t function_end(DebugSymbol *f, uint32_t address) const;
    void function_lines();
    void lines(std::string &out);

    const Variant &v() const { return variants()[variant()]; }

    std::string path_;
    std::vector<Section> sections_;
    std::vector<bool> dropped_;  // per database segment
    uint32_t blocks_first_ = 0;  // section number of "_text0"
    std::vector<Entry> entries_;
    std::vector<std::string> strings_;
    std::unordered_map<std::string, uint32_t> string_at_;
    uint32_t string_length_ = 4;
    std::vector<DebugSymbol *> functions_;
    TypeTable tags_;
    std::deque<TypeChain> tag_keys_;
    std::vector<std::pair<TypeElement, size_t>> pending_;
    size_t last_bf_aux_ = SIZE_MAX;
    int counter_ = 0;
    uint32_t offset_ = 0;
};

bool Writer::choose_variant() {
    const DravinRun &r = run();
    if (r.sections.empty()) alert_report(599);
    if (!variant()) {
        const std::string text = !r.processor_list.empty() ? r.processor_list[0] : r.processor;
        if (text.empty()) {
            alert_report(600);
            return false;
        }
        int row = variant_for(text);
        if (!row) {
            alert_report(601, text);
            return false;
        }
        set_variant(row);
    }
    bo_set(v().big_endian ? 1 : 0);
    return true;
}

bool Writer::is_program_class(uint32_t class_index) const {
    if (!class_index) return false;
    const SegmentEntry *s = db_segment_at_index(class_index);
    if (!s) return false;
    for (const std::string &n : run().sections)
        if (n == s->name) return true;
    return false;
}

uint32_t Writer::section_of(Location loc) const {
    const auto &blocks = db().blocks;
    if (is_program_class(loc.segment)) {
        uint64_t a = static_cast<uint64_t>(loc.address) * v().program_unit;
        for (size_t j = 0; j < blocks.size(); ++j)
            if (a >= blocks[j].address && a < static_cast<uint64_t>(blocks[j].address) + blocks[j].length())
                return blocks_first_ + static_cast<uint32_t>(j);
        return loc.segment;
    }
    uint32_t n = db_segment_at(loc.address, loc.segment, v().data_unit);
    uint32_t drop = 0;
    for (uint32_t i = 0; i < n && i < dropped_.size(); ++i)
        if (dropped_[i]) ++drop;
    return n - drop;
}

uint32_t Writer::string_offset(const std::string &s) {
    auto it = string_at_.find(s);
    if (it != string_at_.end()) return it->second;
    uint32_t off = string_length_;
    string_at_.emplace(s, off);
    strings_.push_back(s);
    string_length_ += static_cast<uint32_t>(s.size() + 1);
    return off;
}

void Writer::put_name(uint8_t *field, const std::string &name) {
    std::fill(field, field + 8, 0);
    if (name.size() <= 8)
        std::copy(name.begin(), name.end(), field);
    else
        put32(field + 4, string_offset(name));
}

size_t Writer::add(const std::string &name, uint32_t value, int16_t section, uint32_t type, uint8_t klass,
                   uint8_t naux) {
    Entry e{};
    put_name(e.data(), name);
    put32(e.data() + 8, value);
    put16(e.data() + 12, static_cast<uint16_t>(section));
    put16(e.data() + 14, type & 0xFFFF);
    e[16] = klass;
    e[17] = naux;
    entries_.push_back(e);
    return entries_.size() - 1;
}

size_t Writer::add_aux(const Entry &aux) {
    entries_.push_back(aux);
    return entries_.size() - 1;
}

// Tag definitions a chain needs, outer structures before the ones they hold.
void Writer::write_tags(const TypeChain &start) {
    std::vector<const TypeChain *> work{&start};
    while (!work.empty()) {
        const TypeChain *chain = work.back();
        work.pop_back();
        const TypeElement *found = nullptr;
        for (size_t i = chain->size(); i-- > 0;) {
            const TypeElement &e = (*chain)[i];
            if (e.kind == TY_POINTER || e.kind == TY_FUNCTION || e.kind == TY_ARRAY || e.kind == TY_QUALIFIER) continue;
            if (e.kind == TY_STRUCT) found = &e;
            break;
        }
        if (!found || !found->ref) continue;
        tag_keys_.emplace_back(1, *found);
        const TypeChain &key = tag_keys_.back();
        if (tags_.get(key, 0)) {
            tag_keys_.pop_back();
            continue;
        }
        DebugSymbol *s = found->ref;
        std::string name = s->has_tag ? s->tag : fmt(".u%d", counter_++);
        size_t tag = add(name, 0, -2, 0, C_STRTAG, 1);
        size_t tag_aux = add_aux();
        put16(at(tag_aux) + 6, s->size);
        tags_.put(key, 0, static_cast<uint32_t>(tag));
        s->tag_index = static_cast<uint32_t>(tag);
        for (const StructMember &m : s->members) {
            if (m.bit_width) {
                add(m.name, m.bit_offset + m.offset * 8, -2, 12, C_FIELD, 1);
                size_t a = add_aux();
                put16(at(a) + 6, m.bit_width);
            } else {
                TypeWord w = type_word(m.type);
                add(m.name, m.offset, -2, w.word, C_MOS, w.has_aux ? 1 : 0);
                if (w.has_aux) {
                    size_t a = add_aux(w.aux);
                    for (auto &p : pending_)
                        if (p.second == SIZE_MAX) p.second = a;
                }
            }
        }
        add(".eos", 0, -1, 0, C_EOS, 1);
        size_t eos_aux = add_aux();
        put32(at(eos_aux), static_cast<uint32_t>(tag));
        put16(at(eos_aux) + 6, s->size);
        put32(at(tag_aux) + 12, static_cast<uint32_t>(eos_aux));
        for (size_t k = s->members.size(); k-- > 0;) work.push_back(&s->members[k].type);
    }
}

void Writer::fill_pending() {
    for (auto &p : pending_) {
        TypeChain key(1, p.first);
        const uint32_t *found = tags_.get(key, 0);
        if (found && p.second < entries_.size()) put32(at(p.second), *found);
    }
    pending_.clear();
}

// The type word and auxiliary entry of a chain: a 4-bit base type and 2-bit
// derivations, the outermost in bits 4 and 5.
TypeWord Writer::type_word(const TypeChain &chain) {
    TypeWord w;
    if (chain.empty()) return w;
    const uint32_t *sizes = v().sizes;
    const TypeElement &base = chain[0];
    uint32_t below_size = 0;
    uint64_t product = 1;
    bool in_arrays = false;
    switch (base.kind) {
    case TY_BASIC: {
        uint32_t size = base.v2 & 0xFF;
        switch (base.v1) {
        case 0: w.word = 1; break;
        case 1: w.word = size == 1 ? 2 : size == 2 ? 3 : size == 4 ? 5 : 0; break;
        case 2: w.word = size == 1 ? 12 : size == 2 ? 13 : size == 4 ? 15 : 0; break;
        case 3: w.word = size == sizes[6] ? 6 : 7; break;
        default: w.word = 0; break;
        }
        break;
    }
    case TY_ENUM: w.word = 2; break;
    case TY_STRUCT: {
        w.word = 8;
        w.has_aux = true;
        put16(w.aux.data() + 6, base.ref ? base.ref->size : 0);
        TypeChain key(1, base);
        if (const uint32_t *found = tags_.get(key, 0))
            put32(w.aux.data(), *found);
        else
            pending_.emplace_back(base, SIZE_MAX);  // the entry's index is filled in by the caller
        break;
    }
    default: break;
    }
    const TypeElement *prev = &base;
    for (size_t i = base.kind == TY_BASIC || base.kind == TY_ENUM || base.kind == TY_STRUCT ? 1 : 0; i < chain.size(); ++i) {
        const TypeElement &e = chain[i];
        uint32_t code = 0;
        switch (e.kind) {
        case TY_POINTER: code = 1; break;
        case TY_FUNCTION: code = 2; break;
        case TY_ARRAY: code = 3; break;
        default: continue;
        }
        uint32_t derivs = w.word >> 4;
        w.word = ((w.word & 0xF) | ((derivs << 2 | code) << 4)) & 0xFFFF;
        if (e.kind == TY_ARRAY) {
            if (!in_arrays) {
                product = 1;
                if (prev->kind == TY_STRUCT)
                    below_size = prev->ref ? prev->ref->size : 0;
                else if (prev->kind == TY_POINTER)
                    below_size = v().pointer_size;
                else
                    below_size = sizes[w.word & 0xF];
            }
            in_arrays = true;
            product *= e.v1;
            if (product > 0xFFFFFFFFu) product = 0xFFFFFFFFu;
            w.has_aux = true;
            uint8_t *dims = w.aux.data() + 8;
            std::memmove(dims + 2, dims, 6);
            put16(dims, e.v1);
            put16(w.aux.data() + 6, static_cast<uint32_t>((product * below_size) & 0xFFFF));
        } else {
            in_arrays = false;
        }
        prev = &e;
    }
    return w;
}

size_t Writer::add_typed(const std::string &name, uint32_t value, int16_t section, const TypeChain &type,
                         uint8_t klass) {
    write_tags(type);
    TypeWord w = type_word(type);
    size_t index = add(name, value, section, w.word, klass, w.has_aux ? 1 : 0);
    if (w.has_aux) {
        size_t a = add_aux(w.aux);
        for (auto &p : pending_)
            if (p.second == SIZE_MAX) p.second = a;
    }
    fill_pending();
    return index;
}

void Writer::file(const std::string &name) {
    size_t e = add(".file", 0, -2, 0, C_FILE, 1);
    if (ModuleFile *f = db_file(name)) f->file_entry = static_cast<uint32_t>(e);
    std::string shown = name;
    if (is_ds(variant())) {
        shown = pathspec_apply(name);
        std::replace(shown.begin(), shown.end(), '/', '\\');
    }
    Entry aux{};
    if (shown.size() <= 8)
        std::copy(shown.begin(), shown.end(), aux.begin());
    else
        put32(aux.data() + 4, string_offset(shown));
    add_aux(aux);
}

size_t Writer::block(DebugSymbol *b, size_t previous) {
    size_t bb = add(".bb", 0, -2, 0, C_BLOCK, 1);
    size_t bb_aux = add_aux();
    put16(at(bb_aux) + 4, b->first_line);
    if (previous != SIZE_MAX) put32(at(previous) + 12, static_cast<uint32_t>(bb));
    size_t inner = scope(b);
    size_t eb = add(".eb", 0, -2, 0, C_BLOCK, 1);
    size_t eb_aux = add_aux();
    put16(at(eb_aux) + 4, b->last_line);
    if (inner != SIZE_MAX) put32(at(inner) + 12, static_cast<uint32_t>(eb));
    put32(at(bb_aux) + 12, static_cast<uint32_t>(eb));
    return bb_aux;
}

// The address of a function's last line: the first line entry of its file that
// reaches the last line, or one unit past the start.
uint32_t Writer::function_end(DebugSymbol *f, uint32_t address) const {
    const uint32_t unit = v().program_unit;
    uint32_t value = 0;
    bool found = false;
    if (ModuleFile *file = f->has_second ? db_file(f->second) : nullptr) {
        const LineEntry *before = nullptr;
        for (const LineEntry *l : file->lines) {
            if (l->line >= f->last_line && (!before || before->line < f->last_line)) {
                value = l->line == f->last_line ? l->start : l->start - unit;
                found = true;
                break;
            }
            before = l;
        }
    }
    if (!found || value < address) value = address + unit;
    return value;
}

void Writer::function(DebugSymbol *f) {
    DebugSymbol *fe = f->function;
    functions_.push_back(f);
    const uint32_t address = fe && (fe->flags & DS_RESOLVED) ? fe->address : 0;
    size_t bf = add(".bf", address, -2, 0, C_FCN, 1);
    size_t bf_aux = add_aux();
    put16(at(bf_aux) + 4, f->first_line);
    if (last_bf_aux_ != SIZE_MAX) put32(at(last_bf_aux_) + 12, static_cast<uint32_t>(bf));
    last_bf_aux_ = bf_aux;
    if (is_ds(variant())) add("___FP", 15, -1, 4, C_REG, 0);
    size_t inner = scope(f);
    size_t ef = add(".ef", function_end(f, address), -2, 0, C_FCN, 1);
    size_t ef_aux = add_aux();
    put16(at(ef_aux) + 4, f->last_line);
    if (inner != SIZE_MAX) put32(at(inner) + 12, static_cast<uint32_t>(ef));
}

size_t Writer::scope(DebugSymbol *s) {
    size_t last_block = SIZE_MAX;
    for (DebugSymbol *e : s->entries) {
        switch (e->kind) {
        case SK_FILENAME: file(e->name); break;
        case SK_AUTO: case SK_PARAM: case SK_REG: {
            Location loc;
            if (!machine_resolve(e, s, loc.address, loc.segment)) break;
            uint8_t klass = e->kind == SK_AUTO ? C_AUTO : e->kind == SK_PARAM ? C_ARG : C_REG;
            add_typed(e->name, loc.address, -1, e->type, klass);
            break;
        }
        case SK_EXTERN: case SK_STATIC: {
            Location loc;
            if (!machine_resolve(e, s, loc.address, loc.segment)) break;
            uint8_t klass = e->kind == SK_STATIC ? C_STAT : e->size != 0 ? C_EXT : C_EXTDEF;
            size_t index = add_typed(e->name, loc.address, static_cast<int16_t>(section_of(loc)), e->type, klass);
            e->coff_index = static_cast<uint32_t>(index);
            if (SymbolEntry *sym = db_symbol(e->name)) sym->flags |= SYM_COVERED;
            break;
        }
        case SK_BLOCK: last_block = block(e, last_block); break;
        case SK_FUNC: function(e); break;
        default: break;
        }
    }
    return last_block;
}

void Writer::function_lines() {
    static const char *const kDataPsects[] = {"idata", "nearidata", "yidata", "nearyidata", "ctext"};
    const bool ds = is_ds(variant());
    for (DebugSymbol *f : functions_) {
        if (f->first_line == 0) continue;
        const uint32_t last = f->last_line ? f->last_line : f->first_line;
        for (auto &file : db().files) {
            if (!f->has_second || file->name != f->second) continue;
            for (LineEntry *l : file->lines) {
                if (!is_program_class(l->segment)) continue;
                if (l->line < f->first_line || l->line > last) continue;
                bool in_data = false;
                if (ds)
                    for (const char *name : kDataPsects)
                        if (const PsectEntry *p = db_psect(name))
                            if (l->start >= p->low && l->start <= p->high) in_data = true;
                if (!in_data) f->coff_lines.push_back(l);
            }
        }
        auto &list = f->coff_lines;
        if (ds && list.size() > 1) {
            // One entry per line: the lowest address of each.
            std::stable_sort(list.begin(), list.end(), [](const LineEntry *a, const LineEntry *b) {
                return a->line != b->line ? a->line < b->line : a->start < b->start;
            });
            list.erase(std::unique(list.begin(), list.end(),
                                   [](const LineEntry *a, const LineEntry *b) { return a->line == b->line; }),
                       list.end());
            std::stable_sort(list.begin(), list.end(), [](const LineEntry *a, const LineEntry *b) {
                return a->start != b->start ? a->start < b->start : a->line < b->line;
            });
        }
    }
}

void Writer::lines(std::string &out) {
    const uint32_t size = v().line_entry;
    const uint32_t nblocks = static_cast<uint32_t>(db().blocks.size());
    for (uint32_t j = 0; j < nblocks; ++j) {
        const uint32_t number = blocks_first_ + j;
        Section &sec = sections_[number - 1];
        sec.lnnoptr = offset_;
        uint32_t count = 0;
        auto entry = [&](uint32_t address, uint32_t line) {
            uint8_t rec[8] = {};
            put32(rec, address);
            if (size == 6)
                put16(rec + 4, line);
            else
                put32(rec + 4, line);
            out.append(reinterpret_cast<const char *>(rec), size);
            ++count;
        };
        for (DebugSymbol *f : functions_) {
            DebugSymbol *fe = f->function;
            if (f->coff_lines.empty() || !fe) continue;
            if (section_of(Location{fe->address, fe->segment}) != number) continue;
            entry(fe->coff_index, 0);
            for (const LineEntry *l : f->coff_lines) entry(l->start, l->line);
        }
        sec.nlines = count & 0xFFFF;
        offset_ += count * size;
    }
}

void Writer::build_sections(std::string &out) {
    SymbolDatabase &d = db();
    std::map<std::string, int> seen;
    for (auto &s : d.segments) {
        int &count = seen[s->name];
        bool drop = is_program_class(s->space);
        dropped_.push_back(drop);
        std::string name = count ? fmt("%s.%d", s->name, count) : s->name;
        ++count;
        if (drop) continue;
        sections_.push_back(Section{name.substr(0, 8), s->address / v().data_unit, s->size, 0, 0, 0, 0x80});
    }
    blocks_first_ = static_cast<uint32_t>(sections_.size() + 1);
    offset_ = kFileHeader + kSectionHeader * static_cast<uint32_t>(d.segments.size() + sections_.size() + d.blocks.size());
    out.assign(offset_, '\0');
    for (size_t j = 0; j < d.blocks.size(); ++j) {
        const DataBlock &b = d.blocks[j];
        sections_.push_back(Section{fmt("_text%d", static_cast<int>(j)).substr(0, 8), b.address / v().program_unit,
                                    b.length(), offset_, 0, 0, 0x20});
        out.append(reinterpret_cast<const char *>(b.bytes.data()), b.bytes.size());
        offset_ += b.length();
    }
}

bool Writer::write(std::string &out) {
    if (!choose_variant()) return false;
    build_sections(out);
    if (DebugSymbol *root = scope_root())
        for (DebugSymbol *m : root->entries)
            if (m->kind == SK_MODULE) scope(m);
    for (auto &f : db().files)
        for (SymbolEntry *s : f->symbols)
            if (!(s->flags & (SYM_LOCAL | SYM_COVERED))) add(s->name, s->value, -1, 0, C_LABEL, 0);
    tags_.clear();
    function_lines();
    lines(out);
    const uint32_t symptr = offset_;
    for (const Entry &e : entries_) out.append(reinterpret_cast<const char *>(e.data()), e.size());
    uint8_t len[4];
    put32(len, string_length_);
    out.append(reinterpret_cast<const char *>(len), 4);
    for (const std::string &s : strings_) {
        out += s;
        out += '\0';
    }
    uint8_t *p = reinterpret_cast<uint8_t *>(out.data());
    time_t now = std::time(nullptr);
    if (const char *epoch = std::getenv("SOURCE_DATE_EPOCH")) now = static_cast<time_t>(std::strtoll(epoch, nullptr, 10));
    // The magic always high byte first, whatever the variant's order.
    p[0] = static_cast<uint8_t>(v().magic >> 8);
    p[1] = static_cast<uint8_t>(v().magic);
    put16(p + 2, static_cast<uint32_t>(sections_.size()));
    put32(p + 4, static_cast<uint32_t>(now));
    put32(p + 8, symptr);
    put32(p + 12, static_cast<uint32_t>(entries_.size()));
    put16(p + 16, 0);
    put16(p + 18, v().header_flags | 3);
    uint8_t *h = p + kFileHeader;
    for (const Section &s : sections_) {
        std::fill(h, h + kSectionHeader, 0);
        std::copy(s.name.begin(), s.name.end(), h);
        put32(h + 8, s.paddr);
        put32(h + 16, s.size);
        put32(h + 20, s.scnptr);
        put32(h + 28, s.lnnoptr);
        put16(h + 34, s.nlines);
        put32(h + 36, s.flags);
        h += kSectionHeader;
    }
    return true;
}

}  // namespace

int coff_write(std::string &out, const std::string &path) {
    Writer w(path);
    std::string bytes;
    if (!w.write(bytes)) return 0;
    out = std::move(bytes);
    return 1;
}
