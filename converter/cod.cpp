// The .COD debug file: 512-byte blocks behind a directory block, holding the
// program image page by page, a memory map, line numbers, file names, a short
// and a long symbol table and the local variables by address range. It is
// written and listed; it is never read into the database.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <unordered_map>

#include "alert.h"
#include "byteorder.h"
#include "coff.h"
#include "debuginfo.h"
#include "format.h"
#include "formats.h"
#include "symdb.h"

namespace {

constexpr uint32_t kBlock = 512;
constexpr uint32_t kPages = 128;
constexpr uint32_t kLinesPerBlock = 85;
constexpr uint32_t kShortPerBlock = 32;
constexpr uint32_t kNamesPerBlock = 8;
constexpr uint32_t kMapPerBlock = 4;
constexpr const char kCompiler[] = "ZARVO";
constexpr const char kNotice[] = "Copyright (C) Zarvo Software. All rights reserved.";

// Directory offsets.
enum : uint32_t {
    D_SOURCE = 256, D_DATE = 320, D_TIME = 328, D_VERSION = 330, D_COMPILER = 350, D_NOTICE = 362,
    D_SYMTAB = 426, D_NAMTAB = 430, D_LSTTAB = 434, D_ADDR = 438, D_HIGHADDR = 439, D_MEMMAP = 443,
    D_LOCALS = 447, D_CODTYP = 451, D_PROCESSOR = 453, D_LSYMTAB = 462, D_MESSTAB = 466,
};

const char *const kTypeNames[184] = {
    "a_reg", "x_reg", "c_byte", "c_int", "c_ubyte", "c_uint", "c_pointer", "c_upointer", "table", "m_byte",
    "m_boolean", "m_index", "byte_array", "u_byte_array", "word_array", "u_word_array", "func_void_none",
    "func_void_byte", "func_void_twobyte", "func_void_long",
    "func_void_undef", "func_int_none", "func_int_byte", "func_int_twobyte", "func_int_long", "func_int_undef",
    "func_long_none", "func_long_byte", "func_long_twobyte", "func_long_long",
    "func_long_undef", "pfun_void_none", "pfun_void_byte", "pfun_void_twobyte", "pfun_void_long",
    "pfun_void_undef", "pfun_int_none", "pfun_int_byte", "pfun_int_twobyte", "pfun_int_long",
    "pfun_int_undef", "pfun_long_none", "pfun_long_byte", "pfun_long_twobyte", "pfun_long_long",
    "pfun_long_undef", "address", "constant", "bad_und", "br_und",
    "upper_und", "byte_und", "add_und", "m_keyword", "add_mi_und", "vector", "port_w", "port_r", "port_rw",
    "port_rmw",
    "endif", "exundef", "macro_t", "macro_s", "macro_a", "macro_c", "c_keyword", "c_void", "c_enum", "c_typedef1",
    "c_utypedef1", "c_typedef2", "c_utypedef2", "cp_typedef1", "cp_utypedef1", "cp_typedef2", "cp_utypedef2",
    "c_struct", "i_struct", "l_const",
    "s_short", "s_ushort", "s_long", "s_ulong", "sa_short", "sa_ushort", "sa_long", "sa_ulong", "sp_short",
    "sp_ushort",
    "sp_long", "sp_ulong", "FixedPointer", "PointerFunction", "cc_reg", "PtrF_void_none", "PtrF_void_byte",
    "PtrF_void_twobyte", "PtrF_void_long", "PtrF_void_undef",
    "PtrF_int_none", "PtrF_int_byte", "PtrF_int_twobyte", "PtrF_int_long", "PtrF_int_undef", "PtrF_long_none",
    "PtrF_long_byte", "PtrF_long_twobyte", "PtrF_long_long", "PtrF_long_undef",
    "PfAR_void_none", "PfAR_void_byte", "PfAR_void_twobyte", "PfAR_void_long", "PfAR_void_undef",
    "PfAR_int_none", "PfAR_int_byte", "PfAR_int_twobyte", "PfAR_int_long", "PfAR_int_undef",
    "PfAR_long_none", "PfAR_long_byte", "PfAR_long_twobyte", "PfAR_long_long", "PfAR_long_undef", "FWDlit",
    "PFunc", "mgoto", "mcgoto", "mcgoto2",
    "mcgoto3", "mcgoto4", "mcgoto74", "mcgoto17", "mccall17", "mcall", "mc_call", "res_word", "local", "unknown",
    "varlabel", "c_extern", "c_global", "segment", "Bankaddr", "bit_0", "bit_1", "bit_2", "bit_3", "bit_4",
    "bit_5", "bit_6", "bit_7", "debug", "Name_ID", "User_ID", "size_of", "uint24", "sint24", "uint32",
    "sint32", "fixed1616", "fixed168", "float", "ConstantFloat", "f_list", "float24", "float32", "s_sint24",
    "s_uint24",
    "p_sint24", "p_uint24", "s_sint32", "s_uint32", "p_sint32", "p_uint32", "s_fixed168", "p_fixed168",
    "s_fixed1616", "p_fixed1616",
    "s_float", "p_float", "s_float24", "p_float24",
};

// Type codes.
constexpr uint32_t T_BYTE = 2;
constexpr uint32_t T_INT = 3;
constexpr uint32_t T_UBYTE = 4;
constexpr uint32_t T_UINT = 5;
constexpr uint32_t T_POINTER = 6;
constexpr uint32_t T_BYTE_ARRAY = 12;
constexpr uint32_t T_UBYTE_ARRAY = 13;
constexpr uint32_t T_WORD_ARRAY = 14;
constexpr uint32_t T_UWORD_ARRAY = 15;
constexpr uint32_t T_FUNC = 16;
constexpr uint32_t T_PFUN = 31;
constexpr uint32_t T_VOID = 67;
constexpr uint32_t T_STRUCT = 77;
constexpr uint32_t T_UNKNOWN = 139;
constexpr uint32_t T_BIT0 = 145;
constexpr uint32_t T_UINT32 = 159;
constexpr uint32_t T_SINT32 = 160;
constexpr uint32_t T_FLOAT = 163;
constexpr uint32_t T_FLOAT24 = 166;
constexpr uint32_t T_FLOAT32 = 167;

// A length-prefixed text in a field of `width` bytes (length byte included).
void put_text(uint8_t *field, uint32_t width, std::string_view text) {
    const size_t n = std::min<size_t>(text.size(), width - 1);
    std::memset(field, 0, width);
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, text.data(), n);
}

std::string get_text(const uint8_t *field, uint32_t width) {
    const size_t n = std::min<size_t>(field[0], width - 1);
    return std::string(reinterpret_cast<const char *>(field + 1), n);
}

struct LocalBlock {
    uint32_t first = 0, last = 0;
    std::vector<DebugSymbol *> entries;
};

struct LineItem {
    const LineEntry *line = nullptr;
    const SymbolEntry *symbol = nullptr;
    uint32_t address = 0;
    uint32_t span = 0;
    uint32_t file = 0;
};

class CodWriter {
public:
    explicit CodWriter(const std::string &path) : path_(path) {}
    void write(std::string &out);

private:
    uint32_t next_block() const { return static_cast<uint32_t>(out_->size() / kBlock); }
    void put_block(const uint8_t *block) { out_->append(reinterpret_cast<const char *>(block), kBlock); }
    void table(uint32_t at, uint32_t first, uint32_t last) {
        put16(dir_ + at, first);
        put16(dir_ + at + 2, last);
    }
    void memory_map();
    void code_pages();
    void line_table();
    void line_entry(const std::string &file, uint8_t flags, uint32_t line, uint32_t address);
    void flush_lines();
    void scope(DebugSymbol *s);
    uint32_t line_address(const ModuleFile &file, uint32_t line) const;
    void file_names();
    void symbol_tables();
    void local_table();
    uint32_t type_code(const DebugSymbol *e) const;
    uint32_t entry_value(const DebugSymbol *e) const;
    uint32_t symbol_code(const SymbolEntry *s) const;
    std::string strip(const std::string &name) const {
        return run().strip_underscore && !name.empty() && name[0] == '_' ? name.substr(1) : name;
    }

    std::string path_;
    std::string *out_ = nullptr;
    uint8_t dir_[kBlock] = {};
    std::vector<std::string> names_;
    std::unordered_map<std::string, size_t> name_index_;  // position of each name in names_
    std::vector<DebugSymbol *> globals_;
    std::vector<const SymbolEntry *> symbols_;
    std::vector<LocalBlock> locals_;
    uint8_t lines_[kBlock] = {};
    uint32_t line_count_ = 0;
    uint32_t line_first_ = 0, line_last_ = 0;
};

void CodWriter::memory_map() {
    const auto &blocks = db().blocks;
    uint8_t block[kBlock] = {};
    uint32_t in_block = 0, first = 0, last = 0;
    for (const DataBlock &b : blocks) {
        put16(block + 4 * in_block, b.address);
        put16(block + 4 * in_block + 2, b.address + b.length() - 1);
        if (++in_block == kMapPerBlock) {
            if (!first) first = next_block();
            last = next_block();
            put_block(block);
            std::memset(block, 0, kBlock);
            in_block = 0;
        }
    }
    if (in_block) {
        if (!first) first = next_block();
        last = next_block();
        put_block(block);
    }
    table(D_MEMMAP, first, last);
}

// Each page of the image once, in address order, holding every byte that
// any data block puts in it (blocks of one page may lie apart in the
// database's order, which follows the segments).
void CodWriter::code_pages() {
    std::map<uint32_t, std::array<uint8_t, kBlock>> pages;
    for (const DataBlock &b : db().blocks) {
        uint32_t done = 0;
        while (done < b.length()) {
            const uint64_t address = uint64_t{b.address} + done;
            const uint32_t p = static_cast<uint32_t>(address / kBlock), offset = static_cast<uint32_t>(address % kBlock);
            const uint32_t n = std::min<uint32_t>(b.length() - done, kBlock - offset);
            auto [it, fresh] = pages.try_emplace(p);
            if (fresh) it->second.fill(0);
            std::memcpy(it->second.data() + offset, b.bytes.data() + done, n);
            done += n;
        }
    }
    for (const auto &[p, page] : pages) {
        if (p < kPages) put16(dir_ + 2 * p, next_block());
        put_block(page.data());
    }
}

void CodWriter::line_entry(const std::string &file, uint8_t flags, uint32_t line, uint32_t address) {
    auto [it, fresh] = name_index_.try_emplace(file, names_.size());
    const size_t index = it->second;
    if (fresh) names_.push_back(file);
    uint8_t *e = lines_ + 6 * line_count_;
    e[0] = static_cast<uint8_t>(index);
    e[1] = flags;
    put16(e + 2, line);
    put16(e + 4, address);
    if (++line_count_ == kLinesPerBlock) flush_lines();
}

void CodWriter::flush_lines() {
    if (!line_count_) return;
    if (!line_first_) line_first_ = next_block();
    line_last_ = next_block();
    put_block(lines_);
    std::memset(lines_, 0, kBlock);
    line_count_ = 0;
}

// The address-ordered line items give each line its span of addresses; the
// table then lists them by file and line.
void CodWriter::line_table() {
    SymbolDatabase &d = db();
    std::vector<LineItem> items;
    for (auto &f : d.files) {
        for (const LineEntry *l : f->lines) items.push_back(LineItem{l, nullptr, l->start, 0, f->index});
        for (const SymbolEntry *s : f->symbols) items.push_back(LineItem{nullptr, s, s->value, 0, f->index});
    }
    std::stable_sort(items.begin(), items.end(), [](const LineItem &a, const LineItem &b) {
        if (a.address != b.address) return a.address < b.address;
        if ((a.line != nullptr) != (b.line != nullptr)) return a.line != nullptr;
        return a.line && a.line->line < b.line->line;
    });
    for (size_t i = 0; i < items.size(); ++i)
        if (i + 1 < items.size() && items[i + 1].line) items[i].span = items[i + 1].address - items[i].address;
    std::stable_sort(items.begin(), items.end(), [](const LineItem &a, const LineItem &b) {
        if ((a.symbol != nullptr) != (b.symbol != nullptr)) return a.symbol != nullptr;
        if (!a.line) return false;
        return a.file != b.file ? a.file < b.file : a.line->line < b.line->line;
    });
    const SegmentEntry *code = db_segment("CODE");
    uint32_t code_index = 0;
    for (size_t i = 0; code && i < d.segments.size(); ++i)
        if (d.segments[i].get() == code) code_index = static_cast<uint32_t>(i + 1);
    uint32_t previous = 0, counter = 0;
    bool any = false;
    for (const LineItem &it : items) {
        if (!it.line) continue;
        const ModuleFile *f = db_file_at(it.file);
        const std::string name = f ? f->name : std::string();
        if (!any || it.file != previous) {
            line_entry(name, 0xFF, 0, 0);
            counter = 0;
        }
        any = true;
        previous = it.file;
        // Line numbers are 16 bits wide in the table; the gap is bounded by them.
        const uint32_t line = it.line->line;
        for (uint32_t n = counter + 1; n < line && n <= 0xFFFF; ++n) line_entry(name, 0x90, n, 0);
        counter = line;
        if (code_index && it.line->segment == code_index) {
            // Addresses are 16 bits wide too: a longer span would only repeat them.
            const uint32_t count = std::min<uint32_t>(std::max<uint32_t>(1, it.span), 0x10000);
            for (uint32_t k = 0; k < count; ++k) line_entry(name, k ? 0 : 0x80, line, it.line->start + k);
        }
    }
    flush_lines();
    table(D_LSTTAB, line_first_, line_last_);
}

// The file's lines are in line-number order: the search bisects them. An
// entry of the line itself (the first of them), else the last entry below it.
uint32_t CodWriter::line_address(const ModuleFile &file, uint32_t line) const {
    const auto &lines = file.lines;
    auto it = std::lower_bound(lines.begin(), lines.end(), line,
                               [](const LineEntry *e, uint32_t n) { return e->line < n; });
    if (it != lines.end() && (*it)->line == line) return (*it)->start;
    if (it == lines.begin()) return 0;
    return it != lines.end() ? (*it)->start - 1 : (*std::prev(it))->start + 1;
}

void CodWriter::scope(DebugSymbol *s) {
    LocalBlock rec;
    if (const ModuleFile *f = s->has_second ? db_file(s->second) : nullptr) {
        rec.first = line_address(*f, s->first_line);
        rec.last = line_address(*f, s->last_line);
    }
    if (s->kind == SK_FUNC && s->function) rec.entries.push_back(s->function);
    for (DebugSymbol *e : s->entries) {
        uint32_t address = 0, segment = 0;
        switch (e->kind) {
        case SK_EXTERN:
            if (machine_resolve(e, s, address, segment)) {
                globals_.push_back(e);
                if (SymbolEntry *sym = db_symbol(e->name)) sym->flags |= SYM_COVERED;
            }
            break;
        case SK_STATIC: case SK_AUTO: case SK_PARAM: case SK_REG:
            if (machine_resolve(e, s, address, segment)) rec.entries.push_back(e);
            break;
        default: break;
        }
    }
    bool keep = !rec.entries.empty() && rec.first != 0;
    if (keep && run().fake_globals) keep = s->kind == SK_FUNC && rec.entries.size() > 1;
    if (keep) locals_.push_back(std::move(rec));
    for (DebugSymbol *e : s->entries)
        if (e->kind == SK_MODULE || e->kind == SK_BLOCK || e->kind == SK_FUNC) scope(e);
}

uint32_t CodWriter::type_code(const DebugSymbol *e) const {
    const TypeChain &chain = e->type;
    if (chain.empty()) return 0;
    const bool fake = run().fake_globals;
    // The element inside the one at `at`: the one before it, one qualifier skipped.
    auto inside = [&](int at) {
        int i = at - 1;
        if (i >= 0 && chain[i].kind == TY_QUALIFIER) --i;
        return i;
    };
    auto code_of = [&](auto &self, int at, bool outer) -> uint32_t {
        if (at < 0) return 0;
        const TypeElement &el = chain[at];
        switch (el.kind) {
        case TY_BASIC: {
            if (fake) return T_UNKNOWN;
            const uint32_t size = el.v2 & 0xFF;
            switch (el.v1) {
            case 0: return T_VOID;
            case 1: return size == 1 ? T_BYTE : size == 2 ? T_INT : size == 4 ? T_SINT32 : 0;
            case 2: return size == 1 ? T_UBYTE : size == 2 ? T_UINT : size == 4 ? T_UINT32 : 0;
            case 3: return size == 3 ? T_FLOAT24 : size == 4 ? T_FLOAT32 : T_FLOAT;
            case 4: return outer ? T_BIT0 + e->address % 8 : T_BIT0;
            default: return 0;
            }
        }
        case TY_FUNCTION: return T_FUNC;
        case TY_POINTER: return self(self, inside(at), false) == T_FUNC ? T_PFUN : T_POINTER;
        case TY_ENUM: return fake ? T_UNKNOWN : 0;
        case TY_STRUCT: return fake ? T_UNKNOWN : T_STRUCT;
        case TY_ARRAY: {
            if (fake) return T_UNKNOWN;
            switch (self(self, inside(at), false)) {
            case T_INT: return T_WORD_ARRAY;
            case T_UBYTE: return T_UBYTE_ARRAY;
            case T_UINT: return T_UWORD_ARRAY;
            default: return T_BYTE_ARRAY;
            }
        }
        default: return 0;
        }
    };
    int last = static_cast<int>(chain.size()) - 1;
    if (chain[last].kind == TY_QUALIFIER) --last;
    return code_of(code_of, last, true);
}

uint32_t CodWriter::entry_value(const DebugSymbol *e) const { return is_bit_type(e->type) ? e->address / 8 : e->address; }

uint32_t CodWriter::symbol_code(const SymbolEntry *s) const {
    if (!s->segment) return T_UNKNOWN;
    if (const SegmentEntry *seg = db_segment_at_index(s->segment))
        for (const std::string &n : run().sections)
            if (n == seg->name) return T_FUNC;
    return T_BYTE;
}

void CodWriter::file_names() {
    uint8_t block[kBlock] = {};
    uint32_t first = 0, last = 0, in_block = 0;
    for (const std::string &n : names_) {
        uint8_t *e = block + 64 * in_block;
        put_text(e, 63, n.size() >= 63 ? std::string_view(n).substr(0, 62) : std::string_view(n));
        if (++in_block == kNamesPerBlock) {
            if (!first) first = next_block();
            last = next_block();
            put_block(block);
            std::memset(block, 0, kBlock);
            in_block = 0;
        }
    }
    if (in_block) {
        if (!first) first = next_block();
        last = next_block();
        put_block(block);
    }
    table(D_NAMTAB, first, last);
}

// Blocks of 16-byte entries, 32 a block.
class ShortTable {
public:
    explicit ShortTable(std::string &out) : out_(out) {}
    void add(const std::string &name, uint32_t code, uint32_t value) {
        uint8_t *e = block_ + 16 * count_;
        put_text(e, 13, std::string_view(name).substr(0, 12));
        e[13] = static_cast<uint8_t>(code);
        put16(e + 14, value);
        if (++count_ == kShortPerBlock) flush();
    }
    void add_raw(const uint8_t *entry) {
        std::memcpy(block_ + 16 * count_, entry, 16);
        if (++count_ == kShortPerBlock) flush();
    }
    void flush() {
        if (!count_) return;
        const uint32_t n = static_cast<uint32_t>(out_.size() / kBlock);
        if (!first) first = n;
        last = n;
        out_.append(reinterpret_cast<const char *>(block_), kBlock);
        std::memset(block_, 0, kBlock);
        count_ = 0;
    }
    uint32_t first = 0, last = 0;

private:
    std::string &out_;
    uint8_t block_[kBlock] = {};
    uint32_t count_ = 0;
};

void CodWriter::symbol_tables() {
    ShortTable shorts(*out_);
    for (const DebugSymbol *e : globals_) shorts.add(strip(e->name), type_code(e), entry_value(e));
    for (const SymbolEntry *s : symbols_) shorts.add(strip(s->name), symbol_code(s), s->value);
    shorts.flush();
    table(D_SYMTAB, shorts.first, shorts.last);

    uint8_t block[kBlock] = {};
    uint32_t used = 0, first = 0, last = 0;
    auto flush = [&]() {
        if (!used) return;
        if (!first) first = next_block();
        last = next_block();
        put_block(block);
        std::memset(block, 0, kBlock);
        used = 0;
    };
    auto add = [&](const std::string &name, uint32_t code, uint32_t value) {
        const size_t n = std::min<size_t>(name.size(), 255);
        if (used + n + 7 > kBlock) flush();
        uint8_t *e = block + used;
        e[0] = static_cast<uint8_t>(n);
        std::memcpy(e + 1, name.data(), n);
        bo_set(0);
        put16(e + 1 + n, code);
        bo_set(1);
        put32(e + 3 + n, value);
        bo_set(0);
        used += static_cast<uint32_t>(n + 7);
    };
    for (const DebugSymbol *e : globals_) add(strip(e->name), type_code(e), entry_value(e));
    if (run().fake_globals)
        for (const LocalBlock &b : locals_) {
            std::string prefix = strip(b.entries[0]->name).substr(0, 126) + ".";
            for (size_t k = 1; k < b.entries.size(); ++k) {
                const DebugSymbol *e = b.entries[k];
                add((prefix + strip(e->name)).substr(0, 127), type_code(e), entry_value(e));
            }
        }
    for (const SymbolEntry *s : symbols_) add(strip(s->name), symbol_code(s), s->value);
    flush();
    table(D_LSYMTAB, first, last);
}

void CodWriter::local_table() {
    ShortTable t(*out_);
    for (const LocalBlock &b : locals_) {
        uint8_t head[16] = {};
        put_text(head, 8, "__LOCAL");
        put16(head + 8, b.first * 2);
        put16(head + 12, b.last * 2);
        t.add_raw(head);
        for (const DebugSymbol *e : b.entries) t.add(strip(e->name), type_code(e), entry_value(e));
    }
    t.flush();
    table(D_LOCALS, t.first, t.last);
}

void CodWriter::write(std::string &out) {
    out_ = &out;
    bo_set(0);
    DravinRun &r = run();
    if (r.sections.empty()) r.sections = {"CODE", "ENTRY"};
    time_t now = std::time(nullptr);
    if (const char *epoch = std::getenv("SOURCE_DATE_EPOCH")) now = static_cast<time_t>(std::strtoll(epoch, nullptr, 10));
    struct tm local {};
    localtime_r(&now, &local);
    static const char *const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    put_text(dir_ + D_SOURCE, 64, std::string_view(path_).substr(0, 63));
    put_text(dir_ + D_DATE, 8,
             fmt("%2d%s%02d", local.tm_mday, kMonths[local.tm_mon % 12], (local.tm_year + 1900) % 100));
    put16(dir_ + D_TIME, static_cast<uint32_t>(local.tm_hour * 100 + local.tm_min));
    put_text(dir_ + D_VERSION, 20, "");
    put_text(dir_ + D_COMPILER, 12, kCompiler);
    put_text(dir_ + D_NOTICE, 64, kNotice);
    put16(dir_ + D_CODTYP, 1);
    put_text(dir_ + D_PROCESSOR, 9, std::string_view(r.processor).substr(0, 8));
    out.assign(kBlock, '\0');
    memory_map();
    code_pages();
    line_table();
    if (DebugSymbol *root = scope_root())
        for (DebugSymbol *m : root->entries)
            if (m->kind == SK_MODULE) scope(m);
    for (auto &f : db().files)
        for (const SymbolEntry *s : f->symbols) {
            if (s->flags & SYM_COVERED) continue;
            if ((s->flags & SYM_LOCAL) && !r.strip_underscore) continue;
            symbols_.push_back(s);
        }
    file_names();
    symbol_tables();
    if (!r.fake_globals) local_table();
    std::memcpy(out.data(), dir_, kBlock);
}

}  // namespace

bool cod_probe(const InputFile &in) {
    ByteView v(in.bytes);
    const uint8_t *dir = v.at(0, kBlock);
    if (!dir) return false;
    const uint8_t *date = dir + D_DATE;
    return date[0] <= 7 && std::isdigit(date[2]) && std::isalpha(date[3]) && std::isalpha(date[4]);
}

int cod_read(const InputFile &) { return 0; }

int cod_write(std::string &out, const std::string &path) {
    CodWriter w(path);
    w.write(out);
    return 1;
}

bool cod_print(const InputFile &in) {
    ByteView v(in.bytes);
    FILE *out = stdout;
    bo_set(0);
    const uint8_t *dir = v.at(0, kBlock);
    if (!dir) {
        alert_report(1037, "directory block");
        return false;
    }
    auto pair = [&](uint32_t at) { return std::make_pair(get16(dir + at), get16(dir + at + 2)); };
    const uint32_t time = get16(dir + D_TIME);
    std::fprintf(out, "Source:\t%s\n", get_text(dir + D_SOURCE, 64).c_str());
    std::fprintf(out, "Date:\t%s\t", get_text(dir + D_DATE, 8).c_str());
    std::fprintf(out, "Time:\t%2.2d:%2.2d\n", static_cast<int>(time / 100), static_cast<int>(time % 100));
    std::fprintf(out, "Version:%s\t", get_text(dir + D_VERSION, 20).c_str());
    std::fprintf(out, "Compiler: %s\n", get_text(dir + D_COMPILER, 12).c_str());
    std::fprintf(out, "Notice:\t%s\n", get_text(dir + D_NOTICE, 64).c_str());
    std::fprintf(out, "Symtab:\t%d/%d; Namtab: %d/%d; Lsttab: %d/%d\n", pair(D_SYMTAB).first, pair(D_SYMTAB).second,
                 pair(D_NAMTAB).first, pair(D_NAMTAB).second, pair(D_LSTTAB).first, pair(D_LSTTAB).second);
    std::fprintf(out, "Addr:\t%d, highaddr %X\n", dir[D_ADDR], get16(dir + D_HIGHADDR));
    std::fprintf(out, "Memmap:\t%d/%d; Locals: %d/%d; Lsymtab %d/%d; Messtab %d/%d\n", pair(D_MEMMAP).first,
                 pair(D_MEMMAP).second, pair(D_LOCALS).first, pair(D_LOCALS).second, pair(D_LSYMTAB).first,
                 pair(D_LSYMTAB).second, pair(D_MESSTAB).first, pair(D_MESSTAB).second);
    std::fprintf(out, "Codtyp:\t%d; Processor %s\n", get16(dir + D_CODTYP), get_text(dir + D_PROCESSOR, 9).c_str());
    for (uint32_t p = 0; p < kPages; ++p) {
        const uint32_t block = get16(dir + 2 * p);
        if (!block) continue;
        std::fprintf(out, "Code: 0%Xh at block %d\n", p * kBlock, static_cast<int>(block));
        if (run().verbose >= 1) {
            if (const uint8_t *b = v.at(uint64_t{block} * kBlock, kBlock))
                hexlist(out, p * kBlock, 16, b, kBlock, "%4.4lX:", true);
            else
                alert_report(618, static_cast<int>(block));
        }
    }
    // Each block of a table, from its first to its last.
    auto blocks = [&](uint32_t at, auto &&each) {
        const uint32_t first = get16(dir + at), last = get16(dir + at + 2);
        if (!first || first > last) return;
        for (uint32_t n = first; n <= last; ++n) {
            const uint8_t *b = v.at(uint64_t{n} * kBlock, kBlock);
            if (!b) {
                // The blocks after it lie past the end too: the listing goes on with the next table.
                alert_report(619, static_cast<int>(n));
                return;
            }
            each(n, b);
        }
    };
    auto short_entry = [&](const uint8_t *e) {
        const std::string name = get_text(e, 13);
        const uint32_t code = e[13];
        std::fprintf(out, "\t%-14.12s", name.c_str());
        int n = 2;
        if (code == 0 || code > 183) {
            std::fprintf(out, " (%2.2X)", code);
        } else {
            n = std::min(20, static_cast<int>(std::strlen(kTypeNames[code])));
            std::fprintf(out, " (%s)", kTypeNames[code]);
        }
        std::fprintf(out, "%*s", 20 - n, "");
        std::fprintf(out, "%5.4X\n", get16(e + 14));
    };
    std::fprintf(out, "Symbols:\n");
    blocks(D_SYMTAB, [&](uint32_t, const uint8_t *b) {
        for (uint32_t k = 0; k < kShortPerBlock; ++k)
            if (b[16 * k]) short_entry(b + 16 * k);
    });
    std::fprintf(out, "Locals:\n");
    blocks(D_LOCALS, [&](uint32_t, const uint8_t *b) {
        for (uint32_t k = 0; k < kShortPerBlock; ++k) {
            const uint8_t *e = b + 16 * k;
            if (!e[0]) continue;
            if (get_text(e, 13) == "__LOCAL")
                std::fprintf(out, "Block: 0x%lX-0x%lX\n", static_cast<unsigned long>(get16(e + 8)),
                             static_cast<unsigned long>(get16(e + 12)));
            else
                short_entry(e);
        }
    });
    std::vector<std::string> names;
    std::fprintf(out, "Files:\n");
    blocks(D_NAMTAB, [&](uint32_t, const uint8_t *b) {
        for (uint32_t k = 0; k < kNamesPerBlock; ++k) {
            const uint8_t *e = b + 64 * k;
            if (!e[0]) continue;
            names.push_back(get_text(e, 63));
            std::fprintf(out, "\t%-63.64s\n", names.back().c_str());
        }
    });
    std::fprintf(out, "Line numbers:\n");
    blocks(D_LSTTAB, [&](uint32_t n, const uint8_t *b) {
        std::fprintf(out, "Line number block %u\n", n);
        for (uint32_t k = 0; k < kLinesPerBlock; ++k) {
            const uint8_t *e = b + 6 * k;
            const char *file = "?";
            if (e[0] < names.size())
                file = names[e[0]].c_str();
            else
                alert_report(620, static_cast<int>(e[0]));
            std::fprintf(out, "\t%5d %2.2X %4.4X %.32s\n", static_cast<int>(get16(e + 2)), e[1], get16(e + 4), file);
        }
    });
    return true;
}
