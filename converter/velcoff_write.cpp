// The Velmora COFF writer: sections from the segments and data blocks, the
// symbol table from the scope tree, line numbers and the string table.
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
#include "format.h"
#include "byteorder.h"
#include "coff_builder.h"
#include "debuginfo.h"
#include "formats.h"
#include "symdb.h"
#include "velcoff.h"

namespace velcoff {

Target &target() {
    static Target t;
    return t;
}

uint32_t unit_of(uint32_t width) { return width ? (width + 7) / 8 : 1; }

namespace {
constexpr uint32_t kBaseSizes[19] = {0, 0, 1, 2, 2, 4, 3, 4, 0, 0, 0, 0, 1, 2, 2, 4, 8, 3, 3};
constexpr const char *kBaseNames[19] = {"null", "void", "char", "short", "int", "long", "float",
                                        "double", "struct", "union", "enum", "moe", "uchar", "ushort",
                                        "uint", "ulong", "lngdbl", "slong", "uslong"};
}  // namespace

uint32_t base_size(uint32_t code) { return code < 19 ? kBaseSizes[code] : 0; }
const char *base_name(uint32_t code) { return code < 19 ? kBaseNames[code] : nullptr; }

}  // namespace velcoff

using namespace velcoff;

namespace {

using coffw::Builder;
using coffw::Entry;
using coffw::Layout;
using coffw::Location;
using coffw::Section;
using coffw::TypeWord;

constexpr Layout kLayout = {20, 4, 5, 3, 0, 0, 1, kOptHeader, true, false};

struct BitRecord {
    DebugSymbol *entry;
    std::string name;
    bool merged = false;
};

class Writer : public Builder {
public:
    explicit Writer(const std::string &path) : Builder(kLayout), path_(path) {}
    bool write(std::string &out);

private:
    uint32_t basic_word(uint32_t klass, uint32_t size) const override {
        switch (klass) {
        case 0: return 1;
        case 1: return size == 1 ? 2 : size == 2 ? 4 : size == 3 ? 17 : size == 4 ? 5 : 0;
        case 2: return size == 1 ? 12 : size == 2 ? 14 : size == 3 ? 18 : size == 4 ? 15 : 0;
        case 3: return size == 3 ? 6 : 7;
        default: return 0;
        }
    }
    uint32_t base_size(uint32_t code) const override { return velcoff::base_size(code); }
    uint32_t pointer_size() const override { return target().pointer_size; }
    uint32_t program_unit() const override { return target().program_unit; }
    uint32_t data_unit() const override { return target().data_unit; }

    bool set_target();
    std::string strip(const std::string &name) const;
    uint32_t float_fix(uint32_t word, uint32_t size) const;

    void scope(DebugSymbol *s, const Location *fn);
    void block(DebugSymbol *b, const Location *fn);
    void local(DebugSymbol *s, DebugSymbol *e);
    void variable(DebugSymbol *v, DebugSymbol *s);
    void function(DebugSymbol *f);
    void file(const std::string &name);
    void eof();
    bool entry_addr(const std::string &name, DebugSymbol *s, bool by_file, uint32_t &address);
    void bits();
    void rest();
    void lines(std::string &out);
    uint32_t line_entries(std::string &out, ModuleFile *f, const LineEntry &e, DebugSymbol *s);

    std::string path_;
    std::map<uint32_t, BitRecord> bits_;
    bool have_source_ = false;
    // The file of the last ".file" entry and the entry it was known by before:
    // an entry dropped (a file with nothing in it) gives its file back the
    // entry its line numbers point to.
    ModuleFile *last_file_ = nullptr;
    uint32_t last_file_before_ = 0;
};

void store16(uint8_t *p, uint32_t v) { put16(p, v); }
void store32(uint8_t *p, uint32_t v) { put32(p, v); }

bool Writer::set_target() {
    const DravinRun &r = run();
    Target &t = target();
    if (r.sections.empty()) alert_report(599);
    if (r.processor.empty()) {
        alert_report(600);
        return false;
    }
    t.procid = 0;
    if (!r.processor_list.empty() && !r.processor_list[0].empty()) {
        const std::string &id = r.processor_list[0];
        char *end = nullptr;
        unsigned long v = std::strtoul(id.c_str(), &end, 16);
        if (!std::isxdigit(static_cast<unsigned char>(id[0])) || *end || id.size() > 8) {
            alert_report(600);
            return false;
        }
        t.procid = static_cast<uint32_t>(v);
    }
    t.program_unit = 1;
    t.data_unit = 1;
    t.ram_width = 8;
    t.rom_width = 8;
    const std::string arch = r.processor_list.size() > 1 ? r.processor_list[1] : std::string();
    if (arch.size() > 4 && arch.compare(0, 3, "QEL") == 0) {
        unsigned long n = std::strtoul(arch.c_str() + 3, nullptr, 10);
        if (n == 12 || n == 14 || n == 16) {
            t.rom_width = static_cast<uint32_t>(n);
            t.program_unit = 2;
        } else if (n != 18) {
            alert_report(600);
            return false;
        }
    } else if (r.processor.size() < 2 || r.processor[1] != '8') {
        t.program_unit = 2;
        t.rom_width = 0;
    }
    t.pointer_size = 2;
    bo_set(0);
    return true;
}

std::string Writer::strip(const std::string &name) const {
    if (run().strip_underscore && !name.empty() && name[0] == '_') return name.substr(1);
    return name;
}

uint32_t Writer::float_fix(uint32_t word, uint32_t size) const {
    if (word == 7 && size == 3) return 6;
    if (word == 6 && size == 4) return 7;
    return word;
}

bool Writer::entry_addr(const std::string &name, DebugSymbol *s, bool by_file, uint32_t &address) {
    std::string wanted = "entry_" + name;
    SymbolEntry *sym = by_file ? db_file_symbol(s->name, wanted) : db_symbol(wanted);
    if (!sym) return false;
    address = sym->value;
    return true;
}

void Writer::file(const std::string &name) {
    size_t e = add(".file", 0, 0, 0, C_FILE, 1);
    last_file_ = db_file(name);
    if (last_file_) {
        last_file_before_ = last_file_->file_entry;
        last_file_->file_entry = static_cast<uint32_t>(e);
    }
    std::string shown = pathspec_apply(name);
    std::replace(shown.begin(), shown.end(), '/', '\\');
    size_t a = add_aux();
    store32(at(a), string_offset(shown));
}

void Writer::eof() { add(".eof", 0, 0, 0, C_EOF, 0); }

void Writer::variable(DebugSymbol *v, DebugSymbol *s) {
    Location loc;
    if (!machine_resolve(v, s, loc.address, loc.segment)) return;
    if (target().rom_width == 12 && is_function_type(v->type))
        entry_addr(v->name, s, v->kind == SK_STATIC && s->has_name, loc.address);
    if (!v->type.empty() && v->type[0].kind == TY_BASIC && v->type[0].v1 == 4) {
        auto it = bits_.find(loc.address);
        if (it == bits_.end()) {
            bits_.emplace(loc.address, BitRecord{v, v->name});
        } else if (it->second.name != v->name) {
            it->second.name = v->name + "/" + strip(it->second.name);
            it->second.merged = true;
        }
        return;
    }
    write_tags(v->type);
    TypeWord w = type_word(v->type);
    w.word = float_fix(w.word, v->size);
    uint8_t klass = v->kind == SK_STATIC ? C_STAT : (v->size != 0 || is_function_type(v->type) ? C_EXT : C_EXTDEF);
    v->coff_index = static_cast<uint32_t>(add_typed(strip(v->name), loc.address, static_cast<int16_t>(section_of(loc)), w, klass));
    if (SymbolEntry *sym = db_symbol(v->name)) sym->flags |= SYM_COVERED;
}

void Writer::local(DebugSymbol *s, DebugSymbol *e) {
    Location loc;
    if (!machine_resolve(e, s, loc.address, loc.segment)) return;
    write_tags(e->type);
    TypeWord w = type_word(e->type);
    w.word = float_fix(w.word, e->size);
    add_typed(strip(e->name), loc.address, static_cast<int16_t>(section_of(loc)), w, e->kind == SK_REG ? C_REG : C_STAT);
}

void Writer::block(DebugSymbol *b, const Location *fn) {
    uint32_t value = fn ? fn->address : 0;
    int16_t section = fn ? static_cast<int16_t>(section_of(*fn)) : 0;
    add(".bb", value, section, 0, C_BLOCK, 1);
    size_t bb_aux = add_aux();
    store16(at(bb_aux) + 4, b->first_line);
    scope(b, fn);
    add(".eb", value, section, 0, C_BLOCK, 1);
    size_t eb_aux = add_aux();
    store16(at(eb_aux) + 4, b->last_line);
    store32(at(bb_aux) + 12, static_cast<uint32_t>(eb_aux));
}

void Writer::function(DebugSymbol *f) {
    DebugSymbol *fe = f->function;
    Location loc;
    bool resolved = false;
    if (fe) {
        resolved = machine_resolve(fe, f->parent, loc.address, loc.segment);
        bool is_bit = !fe->type.empty() && fe->type[0].kind == TY_BASIC && fe->type[0].v1 == 4;
        if (resolved && !is_bit) {
            write_tags(fe->type);
            TypeWord w = type_word(fe->type);
            w.word = float_fix(w.word, fe->size);
            bool skip = ((w.word >> 5) & 7) == 3 && w.has_aux && get16(w.aux.data() + 6) == 0;
            if (!skip) {
                uint8_t klass =
                    fe->kind == SK_STATIC ? C_STAT : (fe->size != 0 || is_function_type(fe->type) ? C_EXT : C_EXTDEF);
                fe->coff_index = static_cast<uint32_t>(
                    add_typed(strip(fe->name), loc.address, static_cast<int16_t>(section_of(loc)), w, klass));
                if (SymbolEntry *sym = db_symbol(fe->name)) sym->flags |= SYM_COVERED;
            }
            fill_pending();
        }
    }
    functions_.push_back(f);
    if (!resolved) loc = Location{};
    if (fe && target().rom_width == 12) {
        uint32_t a = 0;
        if (entry_addr(fe->name, f->parent, false, a)) {
            fe->address = a;
            loc.address = a;
        }
    }
    int16_t section = static_cast<int16_t>(section_of(loc));
    add(".bf", loc.address, section, 0, C_FCN, 1);
    size_t bf_aux = add_aux();
    store16(at(bf_aux) + 4, f->first_line);
    for (DebugSymbol *e : f->entries)
        if (e->kind == SK_PARAM) local(f, e);
    block(f, &loc);
    uint32_t end = loc.address, seg = 0;
    if (fe && db_symbol_value("__end_of" + fe->name, end, seg))
        end -= 1;
    else
        end = loc.address;
    add(".ef", end, section, 0, C_FCN, 1);
    size_t ef_aux = add_aux();
    store16(at(ef_aux) + 4, f->last_line);
    store32(at(bf_aux) + 12, static_cast<uint32_t>(ef_aux));
}

void Writer::scope(DebugSymbol *s, const Location *fn) {
    for (DebugSymbol *e : s->entries) {
        switch (e->kind) {
        case SK_FILENAME:
            if (have_source_) {
                if (entries_.size() >= 2 && klass_at(entries_.size() - 2) == C_FILE) {
                    entries_.resize(entries_.size() - 2);
                    if (last_file_) last_file_->file_entry = last_file_before_;
                } else
                    eof();
            }
            have_source_ = true;
            file(e->name);
            break;
        case SK_AUTO: case SK_REG: local(s, e); break;
        case SK_BLOCK: block(e, fn); break;
        case SK_EXTERN: case SK_STATIC: variable(e, s); break;
        case SK_FUNC: function(e); break;
        default: break;
        }
    }
}

void Writer::bits() {
    const uint32_t per_byte = 8 * target().data_unit;
    int group = 0;
    auto it = bits_.begin();
    while (it != bits_.end()) {
        const uint32_t byte = it->first / per_byte;
        ++group;
        size_t tag = add(fmt(".u%d", counter_++), 0, -2, 0, C_STRTAG, 1);
        size_t tag_aux = add_aux();
        store16(at(tag_aux) + 6, target().data_unit);
        uint32_t free_pos = 0;
        for (; it != bits_.end() && it->first / per_byte == byte; ++it) {
            uint32_t pos = it->first % per_byte;
            if (pos > free_pos) {
                add("-", free_pos, -2, 12, C_FIELD, 1);
                size_t a = add_aux();
                store16(at(a) + 6, pos - free_pos);
            }
            free_pos = pos + 1;
            const BitRecord &b = it->second;
            std::string name = !b.merged && b.entry->kind == SK_STATIC && b.entry->has_second ? b.entry->second
                                                                                              : strip(b.name);
            add(name, pos, -2, 12, C_FIELD, 1);
            size_t a = add_aux();
            store16(at(a) + 6, 1);
            if (SymbolEntry *sym = db_symbol(b.entry->name)) sym->flags |= SYM_COVERED;
        }
        add(".eos", 0, -1, 0, C_EOS, 1);
        size_t eos_aux = add_aux();
        store32(at(eos_aux), static_cast<uint32_t>(tag));
        store16(at(eos_aux) + 6, target().data_unit);
        store32(at(tag_aux) + 12, static_cast<uint32_t>(eos_aux));
        const char *us = run().strip_underscore ? "" : "_";
        const SymbolEntry *named = byte ? db_symbol_at(byte) : nullptr;
        std::string var = named ? fmt("%s%sbits", us, named->name) : fmt("%sbitvars%d", us, group);
        add(var, byte, 1, 8, C_EXT, 1);
        size_t a = add_aux();
        store32(at(a), static_cast<uint32_t>(tag));
        store16(at(a) + 6, target().data_unit);
    }
}

void Writer::rest() {
    if (have_source_) eof();
    for (auto &f : db().files)
        for (SymbolEntry *s : f->symbols)
            if (!(s->flags & (SYM_LOCAL | SYM_COVERED))) add(strip(s->name), s->value, 0, 0, C_LABEL, 0);
    // The psect bounds count bytes; program-memory line addresses count units.
    const PsectEntry *jmp = db_psect("jmp_tab");
    collect_function_lines([&](const LineEntry &l) {
        const uint64_t a = uint64_t{l.start} * target().program_unit;
        return !(target().rom_width == 12 && jmp && a >= jmp->low && a <= jmp->high);
    });
    for (auto &f : db().files) {
        const std::string &n = f->name;
        bool as = n.size() >= 3 && std::tolower(static_cast<unsigned char>(n[n.size() - 1])) == 's' &&
                  std::tolower(static_cast<unsigned char>(n[n.size() - 2])) == 'a' && n[n.size() - 3] == '.';
        if (as && !f->lines.empty()) {
            file(n);
            eof();
        }
    }
}

uint32_t Writer::line_entries(std::string &out, ModuleFile *f, const LineEntry &e, DebugSymbol *s) {
    const MachineDesc *m = machine();
    if (!m) return 0;
    uint64_t start = e.start, end = e.end;
    if (s && !s->coff_lines.empty() && s->coff_lines.back() == &e) end = start + m->last_line_span - 1;
    if (end < start) return 0;
    const uint32_t step = m->line_step ? m->line_step : static_cast<uint32_t>(end - start + 1);
    uint32_t count = 0;
    for (uint64_t a = start; a <= end; a += step) {
        uint8_t rec[kLineEntry] = {};
        store32(rec, f ? f->file_entry : 0);
        store16(rec + 4, e.line);
        store32(rec + 6, static_cast<uint32_t>(a));
        store32(rec + 12, s && s->function ? s->function->coff_index : 0);
        out.append(reinterpret_cast<const char *>(rec), sizeof rec);
        ++count;
    }
    return count;
}

void Writer::lines(std::string &out) {
    const std::vector<std::vector<PlacedLine>> placed = place_lines(true);
    for (uint32_t j = 0; j < placed.size(); ++j) {
        Section &sec = sections_[blocks_first_ + j - 1];
        sec.lnnoptr = offset_;
        uint32_t count = 0;
        for (const PlacedLine &p : placed[j]) count += line_entries(out, p.file, *p.line, p.scope);
        sec.nlines = count & 0xFFFF;
        if (sec.nlines == 0) sec.lnnoptr = 0;
        offset_ += count * kLineEntry;
    }
}

bool Writer::write(std::string &out) {
    if (!set_target()) return false;
    const Section abs{"ABS", 0, 0, 0, 0, 0, STYP_ABS};
    build_sections(out, &abs);
    if (DebugSymbol *root = scope_root())
        for (DebugSymbol *m : root->entries)
            if (m->kind == SK_MODULE) scope(m, nullptr);
    bits();
    rest();
    lines(out);
    const uint32_t symptr = offset_;
    append_symbols(out);
    // Header, optional header and section headers at the front.
    uint8_t *p = reinterpret_cast<uint8_t *>(out.data());
    store16(p, kMagic);
    uint8_t *o = p + kFileHeader;
    store16(o, kOptMagic);
    store32(o + 2, kVersion);
    store32(o + 6, target().procid);
    store32(o + 10, target().rom_width);
    store32(o + 14, target().ram_width);
    put_headers(out, symptr, 2);
    return true;
}

}  // namespace

int velcoff_write(std::string &out, const std::string &path) { return coffw::write_file<Writer>(out, path); }
