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
#include "coff_builder.h"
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
using namespace coffw;

namespace {

constexpr Layout kLayout = {18, 2, 4, 2, -2, -1, 0, 0, false, true};

class Writer : public Builder {
public:
    explicit Writer(const std::string &path) : Builder(kLayout), path_(path) {}
    bool write(std::string &out);

private:
    uint32_t basic_word(uint32_t klass, uint32_t size) const override {
        switch (klass) {
        case 0: return 1;
        case 1: return size == 1 ? 2 : size == 2 ? 3 : size == 4 ? 5 : 0;
        case 2: return size == 1 ? 12 : size == 2 ? 13 : size == 4 ? 15 : 0;
        case 3: return size == v().sizes[6] ? 6 : 7;
        default: return 0;
        }
    }
    uint32_t base_size(uint32_t code) const override { return code < 17 ? v().sizes[code] : 0; }
    uint32_t pointer_size() const override { return v().pointer_size; }
    uint32_t program_unit() const override { return v().program_unit; }
    uint32_t data_unit() const override { return v().data_unit; }

    bool choose_variant();
    size_t add_typed(const std::string &name, uint32_t value, int16_t section, const TypeChain &type, uint8_t klass) {
        write_tags(type);
        return Builder::add_typed(name, value, section, type_word(type), klass);
    }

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
    size_t last_bf_aux_ = SIZE_MAX;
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
    collect_function_lines([&](const LineEntry &l) {
        if (ds)
            for (const char *name : kDataPsects)
                if (const PsectEntry *p = db_psect(name))
                    if (l.start >= p->low && l.start <= p->high) return false;
        return true;
    });
    if (!ds) return;
    for (DebugSymbol *f : functions_) {
        auto &list = f->coff_lines;
        if (list.size() < 2) continue;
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

// Per "_text" section, each function with lines there: a marker naming the
// function's symbol entry, then those of its lines that lie in the section.
void Writer::lines(std::string &out) {
    const uint32_t size = v().line_entry;
    const std::vector<std::vector<PlacedLine>> placed = place_lines(false);
    for (uint32_t j = 0; j < placed.size(); ++j) {
        Section &sec = sections_[blocks_first_ + j - 1];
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
        const DebugSymbol *function = nullptr;
        for (const PlacedLine &p : placed[j]) {
            if (p.scope != function) entry(p.scope->function->coff_index, 0);
            function = p.scope;
            entry(p.line->start, p.line->line);
        }
        sec.nlines = count & 0xFFFF;
        offset_ += count * size;
    }
}

bool Writer::write(std::string &out) {
    if (!choose_variant()) return false;
    build_sections(out, nullptr);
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
    append_symbols(out);
    // The magic always high byte first, whatever the variant's order.
    out[0] = static_cast<char>(v().magic >> 8);
    out[1] = static_cast<char>(v().magic & 0xFF);
    put_headers(out, symptr, v().header_flags | 3);
    return true;
}

}  // namespace

int coff_write(std::string &out, const std::string &path) { return coffw::write_file<Writer>(out, path); }
