#include "objbuilder.h"

#include "dump.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace objb {

namespace {

const char *const kNames[] = {nullptr,    "TEXT",     "PSECT",    "RELOC",     "SYM",       "START",
                              "END",      "IDENT",    "XPSECT",   "SEGMENT",   "XSYM",      "SIGNAT",
                              "FNINFO",   "FNCONF",   "SEGSTART", "PSECTLIM",  "LISTRELOC", "LISTTEXT",
                              "LISTFIX",  "CONDSKIP", "RESERVE",  "SPACELIM",  "FNGROUP",   "PSECTBOUND"};

void put_name(Bytes &out, const std::string &s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

void put_le16(Bytes &out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_le32(Bytes &out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

uint32_t le16(const uint8_t *p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
uint32_t le32(const uint8_t *p) { return le16(p) | le16(p + 2) << 16; }

bool has_operand_name(uint8_t op) {
    return op == 16 || op == 20 || op == 32 || op == 80 || op == 96 || op == 144 || op == 160 || op == 19;
}

}  // namespace

const char *record_name(unsigned type) { return type >= 1 && type <= 23 ? kNames[type] : nullptr; }

// ---- Byte order --------------------------------------------------------------

void ByteOrder::put16(Bytes &out, uint32_t v) const {
    uint8_t f[2];
    for (int k = 0; k < 2; ++k) f[map2[k] & 1] = static_cast<uint8_t>(v >> (8 * k));
    out.insert(out.end(), f, f + 2);
}

void ByteOrder::put32(Bytes &out, uint32_t v) const {
    uint8_t f[4];
    for (int k = 0; k < 4; ++k) f[map4[k] & 3] = static_cast<uint8_t>(v >> (8 * k));
    out.insert(out.end(), f, f + 4);
}

void ByteOrder::put24(Bytes &out, uint32_t v) const {
    const uint8_t *e = map4[0] != 0 ? map4.data() + 1 : map4.data();
    uint8_t f[4] = {0, 0, 0, 0};
    for (int k = 0; k < 3; ++k) f[e[k] & 3] = static_cast<uint8_t>(v >> (8 * k));
    out.insert(out.end(), f, f + 3);
}

uint32_t ByteOrder::get16(const uint8_t *p) const {
    return p[map2[0] & 1] | static_cast<uint32_t>(p[map2[1] & 1]) << 8;
}

uint32_t ByteOrder::get32(const uint8_t *p) const {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(p[map4[k] & 3]) << (8 * k);
    return v;
}

uint32_t ByteOrder::get24(const uint8_t *p) const {
    const uint8_t *e = map4[0] != 0 ? map4.data() + 1 : map4.data();
    uint8_t f[4] = {p[0], p[1], p[2], 0};
    uint32_t v = 0;
    for (int k = 0; k < 3; ++k) v |= static_cast<uint32_t>(f[e[k] & 3]) << (8 * k);
    return v;
}

// ---- Expressions ---------------------------------------------------------------

Expr &Expr::op(uint8_t opcode) {
    items_.push_back({opcode, 0, {}});
    return *this;
}
Expr &Expr::push(uint32_t value) {
    items_.push_back({3, value, {}});
    return *this;
}
Expr &Expr::psect(const std::string &name) {
    items_.push_back({16, 0, name});
    return *this;
}
Expr &Expr::sym(const std::string &name) {
    items_.push_back({32, 0, name});
    return *this;
}
Expr &Expr::defined(const std::string &name) {
    items_.push_back({20, 0, name});
    return *this;
}
Expr &Expr::pc_psect(const std::string &name) {
    items_.push_back({80, 0, name});
    return *this;
}
Expr &Expr::pc_sym(const std::string &name) {
    items_.push_back({96, 0, name});
    return *this;
}
Expr &Expr::psect_sel(const std::string &name) {
    items_.push_back({144, 0, name});
    return *this;
}
Expr &Expr::sym_sel(const std::string &name) {
    items_.push_back({160, 0, name});
    return *this;
}
Expr &Expr::text(const std::string &text) {
    items_.push_back({19, 0, text});
    return *this;
}
Expr &Expr::unterminated() {
    terminated_ = false;
    return *this;
}

Bytes Expr::encode(const ByteOrder &order) const {
    Bytes out;
    for (const Item &it : items_) {
        out.push_back(it.opcode);
        if (it.opcode == 3) order.put32(out, it.value);
        else if (has_operand_name(it.opcode)) put_name(out, it.name);
    }
    if (terminated_) out.push_back(0);
    return out;
}

// ---- Modules -------------------------------------------------------------------

ObjModule &ObjModule::whole(uint8_t type, const Bytes &body) {
    recs_.push_back({type, body, false, {}, false});
    return *this;
}

ObjModule &ObjModule::entry(uint8_t type, const Bytes &e, const Bytes &prefix) {
    if (!recs_.empty()) {
        Rec &last = recs_.back();
        if (last.entries && last.type == type && last.prefix == prefix && last.body.size() + e.size() <= kMaxBody) {
            last.body.insert(last.body.end(), e.begin(), e.end());
            return *this;
        }
    }
    Rec r{type, prefix, true, prefix, false};
    r.body.insert(r.body.end(), e.begin(), e.end());
    recs_.push_back(std::move(r));
    return *this;
}

ObjModule &ObjModule::ident(const std::string &machine, std::optional<Version> version) {
    return ident_maps(order_, machine, version);
}

ObjModule &ObjModule::ident_maps(const ByteOrder &maps, const std::string &machine, std::optional<Version> version) {
    Bytes b(maps.map4.begin(), maps.map4.end());
    b.insert(b.end(), maps.map2.begin(), maps.map2.end());
    put_name(b, machine);
    if (version) {
        b.push_back(version->major);
        b.push_back(version->minor);
    }
    return whole(IDENT, b);
}

ObjModule &ObjModule::text(uint32_t offset, const std::string &psect, const Bytes &data) {
    Bytes b;
    order_.put32(b, offset);
    put_name(b, psect);
    b.insert(b.end(), data.begin(), data.end());
    return whole(TEXT, b);
}

ObjModule &ObjModule::psect(const std::string &name, uint16_t flags) {
    Bytes b;
    order_.put16(b, flags);
    put_name(b, name);
    return whole(PSECT, b);
}

ObjModule &ObjModule::reloc(uint16_t offset, uint8_t type, const std::string &name) {
    Bytes b;
    order_.put16(b, offset);
    b.push_back(type);
    put_name(b, name);
    return entry(RELOC, b);
}

ObjModule &ObjModule::reloc(uint16_t offset, uint8_t type, const Expr &expr) {
    Bytes b;
    order_.put16(b, offset);
    b.push_back(type);
    Bytes e = expr.encode(order_);
    b.insert(b.end(), e.begin(), e.end());
    return entry(RELOC, b);
}

ObjModule &ObjModule::sym(const std::string &name, uint32_t value, uint16_t flags, const std::string &psect) {
    Bytes b;
    order_.put32(b, value);
    order_.put16(b, flags);
    put_name(b, psect);
    put_name(b, name);
    syms_.push_back({name, value, flags, psect});
    return entry(SYM, b);
}

ObjModule &ObjModule::xsym(const std::string &name, uint32_t value, uint16_t flags, uint16_t selector,
                           const std::string &psect) {
    Bytes b;
    order_.put32(b, value);
    order_.put16(b, flags);
    order_.put16(b, selector);
    put_name(b, psect);
    put_name(b, name);
    return entry(XSYM, b);
}

ObjModule &ObjModule::start(uint32_t address, const std::string &psect) {
    Bytes b;
    order_.put32(b, address);
    put_name(b, psect);
    return whole(START, b);
}

ObjModule &ObjModule::end() {
    Bytes b;
    order_.put16(b, 0);
    return whole(END, b);
}

ObjModule &ObjModule::xpsect(const XPsect &x) {
    Bytes b;
    order_.put32(b, x.boundary);
    order_.put16(b, x.align);
    order_.put16(b, x.selector);
    b.push_back(x.space);
    b.push_back(x.delta);
    b.push_back(x.byte10);
    b.push_back(x.attr);
    put_name(b, x.name);
    if (x.cls || x.chained) put_name(b, x.cls.value_or(""));
    if (x.chained) put_name(b, *x.chained);
    return whole(XPSECT, b);
}

ObjModule &ObjModule::segment(const std::string &name, uint32_t length, uint32_t load, uint16_t selector,
                              uint32_t link) {
    Bytes b;
    order_.put32(b, length);
    order_.put32(b, load);
    order_.put16(b, selector);
    order_.put16(b, 0);
    order_.put32(b, link);
    put_name(b, name);
    return entry(SEGMENT, b);
}

ObjModule &ObjModule::signat(const std::string &name, uint16_t signature) {
    Bytes b;
    order_.put16(b, signature);
    put_name(b, name);
    return entry(SIGNAT, b);
}

ObjModule &ObjModule::fn_call(const std::string &caller, const std::string &callee) {
    Bytes b{1};
    put_name(b, caller);
    put_name(b, callee);
    return entry(FNINFO, b);
}

ObjModule &ObjModule::fn_argcall(const std::string &caller, const std::string &callee) {
    Bytes b{2};
    put_name(b, caller);
    put_name(b, callee);
    return entry(FNINFO, b);
}

ObjModule &ObjModule::fn_indcall(const std::string &name, uint16_t set) {
    Bytes b{3};
    put_name(b, name);
    order_.put16(b, set);
    return entry(FNINFO, b);
}

ObjModule &ObjModule::fn_addrtaken(const std::string &name) {
    Bytes b{4};
    put_name(b, name);
    return entry(FNINFO, b);
}

ObjModule &ObjModule::fn_sizes(const std::string &name, uint32_t autos, uint32_t args) {
    Bytes b{5};
    put_name(b, name);
    order_.put32(b, autos);
    order_.put32(b, args);
    return entry(FNINFO, b);
}

ObjModule &ObjModule::fn_root(const std::string &name) {
    Bytes b{6};
    put_name(b, name);
    return entry(FNINFO, b);
}

ObjModule &ObjModule::fn_indarg(const std::string &name, uint16_t set) {
    Bytes b{7};
    put_name(b, name);
    order_.put16(b, set);
    return entry(FNINFO, b);
}

ObjModule &ObjModule::fn_setlink(uint16_t set, uint16_t included) {
    Bytes b{8};
    order_.put16(b, set);
    order_.put16(b, included);
    return entry(FNINFO, b);
}

ObjModule &ObjModule::fn_levelroot(const std::string &first, const std::string &root) {
    Bytes b{9};
    put_name(b, first);
    put_name(b, root);
    return entry(FNINFO, b);
}

ObjModule &ObjModule::fn_raw(const Bytes &subrecord) { return entry(FNINFO, subrecord); }

ObjModule &ObjModule::fnconf(const std::string &frame, const std::string &prefix1, const std::string &prefix2,
                             std::optional<uint16_t> depth) {
    Bytes b;
    put_name(b, frame);
    put_name(b, prefix1);
    put_name(b, prefix2);
    if (depth) order_.put16(b, *depth);
    return whole(FNCONF, b);
}

ObjModule &ObjModule::segstart(uint32_t address, const std::string &psect) {
    Bytes b;
    order_.put32(b, address);
    put_name(b, psect);
    return whole(SEGSTART, b);
}

ObjModule &ObjModule::psectlim(const std::string &name, uint32_t limit) {
    Bytes b;
    order_.put32(b, limit);
    b.resize(16, 0);
    put_name(b, name);
    return whole(PSECTLIM, b);
}

ObjModule &ObjModule::listreloc(const std::string &fixup_file, const std::string &listing) {
    Bytes b;
    put_name(b, fixup_file);
    put_name(b, listing);
    return whole(LISTRELOC, b);
}

ObjModule &ObjModule::listtext(const std::string &text) { return whole(LISTTEXT, Bytes(text.begin(), text.end())); }

ObjModule &ObjModule::listfix(std::array<uint8_t, 4> value, uint8_t position, uint8_t type, uint8_t digits,
                              const Expr &expr) {
    Bytes b(value.begin(), value.end());
    b.push_back(position);
    b.push_back(type);
    b.push_back(digits);
    Bytes e = expr.encode(order_);
    b.insert(b.end(), e.begin(), e.end());
    return whole(LISTFIX, b);
}

ObjModule &ObjModule::condskip(const Expr &expr) { return whole(CONDSKIP, expr.encode(order_)); }

ObjModule &ObjModule::reserve(uint8_t space, uint32_t address, uint32_t size) {
    Bytes b{space};
    order_.put32(b, address);
    order_.put32(b, size);
    return entry(RESERVE, b);
}

ObjModule &ObjModule::spacelim(uint8_t space, uint32_t limit) {
    Bytes b{space};
    order_.put32(b, limit);
    return whole(SPACELIM, b);
}

ObjModule &ObjModule::fngroup(uint16_t group, const std::string &name) {
    Bytes prefix;
    order_.put16(prefix, group);
    Bytes b;
    put_name(b, name);
    return entry(FNGROUP, b, prefix);
}

ObjModule &ObjModule::psectbound(const std::string &name, uint16_t flags, uint32_t low, uint32_t high) {
    Bytes b{11};
    order_.put16(b, flags);
    order_.put32(b, low);
    order_.put32(b, high);
    put_name(b, name);
    return whole(PSECTBOUND, b);
}

ObjModule &ObjModule::record(uint8_t type, const Bytes &body) { return whole(type, body); }

ObjModule &ObjModule::raw(const Bytes &bytes) {
    recs_.push_back({0, bytes, false, {}, true});
    return *this;
}

Bytes ObjModule::bytes() const {
    Bytes out;
    for (const Rec &r : recs_) {
        if (r.is_raw) {
            out.insert(out.end(), r.body.begin(), r.body.end());
            continue;
        }
        put_le16(out, static_cast<uint32_t>(r.body.size()));
        out.push_back(r.type);
        out.insert(out.end(), r.body.begin(), r.body.end());
    }
    return out;
}

void ObjModule::write(const std::filesystem::path &path) const { write_file(path, bytes()); }

// ---- Libraries -----------------------------------------------------------------

ObjLibrary &ObjLibrary::add(const std::string &name, const ObjModule &module) {
    std::vector<LibSymbol> symbols;
    for (const SymEntry &s : module.symbols()) {
        unsigned kind = s.flags & 0xF;
        bool global = (s.flags & F_GLOBAL) != 0;
        if (global && (kind == K_LABEL || kind == K_COMMON || kind == K_DEFINITION)) symbols.push_back({s.name, true});
        else if (kind == K_EXTERN) symbols.push_back({s.name, false});
    }
    return add(name, module.bytes(), symbols);
}

ObjLibrary &ObjLibrary::add(const std::string &name, const Bytes &module, const std::vector<LibSymbol> &symbols) {
    entries_.push_back({name, module, symbols});
    return *this;
}

Bytes ObjLibrary::bytes() const {
    Bytes dir;
    for (const Entry &e : entries_) {
        Bytes list;
        for (const LibSymbol &s : e.symbols) {
            list.push_back(s.defined ? 0 : 1);
            put_name(list, s.name);
        }
        put_le16(dir, static_cast<uint32_t>(list.size()));
        put_le16(dir, static_cast<uint32_t>(e.symbols.size()));
        put_le32(dir, static_cast<uint32_t>(e.module.size()));
        put_le32(dir, 0);
        put_name(dir, e.name);
        dir.insert(dir.end(), list.begin(), list.end());
    }
    Bytes out;
    put_le16(out, static_cast<uint32_t>(dir.size()));
    put_le16(out, static_cast<uint32_t>(entries_.size()));
    out.insert(out.end(), dir.begin(), dir.end());
    for (const Entry &e : entries_) out.insert(out.end(), e.module.begin(), e.module.end());
    return out;
}

void ObjLibrary::write(const std::filesystem::path &path) const { write_file(path, bytes()); }

// ---- Reading -----------------------------------------------------------------

bool parse_records(const Bytes &file, std::vector<Record> &records, std::string *error) {
    size_t at = 0;
    while (at < file.size()) {
        if (file.size() - at < 3) {
            if (error) *error = "truncated header at offset " + std::to_string(at);
            return false;
        }
        unsigned length = le16(&file[at]);
        uint8_t type = file[at + 2];
        if (file.size() - at - 3 < length) {
            if (error) *error = "truncated body at offset " + std::to_string(at);
            return false;
        }
        records.push_back({type, Bytes(file.begin() + at + 3, file.begin() + at + 3 + length), at});
        at += 3 + length;
    }
    return true;
}

bool parse_library(const Bytes &file, std::vector<LibraryModule> &modules, std::string *error) {
    auto fail = [&](const std::string &why) {
        if (error) *error = why;
        return false;
    };
    if (file.size() < 4) return fail("library head is short");
    size_t dir_size = le16(&file[0]), count = le16(&file[2]);
    if (file.size() < 4 + dir_size) return fail("library directory is short");
    size_t at = 4, dir_end = 4 + dir_size, module_at = dir_end;
    for (size_t m = 0; m < count; ++m) {
        if (dir_end - at < 12) return fail("directory entry " + std::to_string(m) + " is short");
        LibraryModule mod;
        size_t list_size = le16(&file[at]);
        size_t symbols = le16(&file[at + 2]);
        mod.length = le32(&file[at + 4]);
        at += 12;
        const void *nul = std::memchr(&file[at], 0, dir_end - at);
        if (!nul) return fail("module name of entry " + std::to_string(m) + " is not ended");
        mod.name = reinterpret_cast<const char *>(&file[at]);
        at += mod.name.size() + 1;
        size_t list_end = at + list_size;
        if (list_end > dir_end) return fail("symbol list of " + mod.name + " runs past the directory");
        for (size_t s = 0; s < symbols; ++s) {
            if (at >= list_end) return fail("symbol list of " + mod.name + " is short");
            bool defined = file[at++] == 0;
            const void *end = std::memchr(&file[at], 0, list_end - at);
            if (!end) return fail("symbol name in " + mod.name + " is not ended");
            std::string name(reinterpret_cast<const char *>(&file[at]));
            at += name.size() + 1;
            mod.symbols.push_back({name, defined});
        }
        at = list_end;
        if (file.size() - module_at < mod.length) return fail("module " + mod.name + " is short");
        mod.module.assign(file.begin() + module_at, file.begin() + module_at + mod.length);
        module_at += mod.length;
        modules.push_back(std::move(mod));
    }
    return true;
}

// The dump is the object dump program's own text form.
bool dump_object(const Bytes &file, std::string &text) { return objf_dump_object(file, text); }

bool dump_library(const Bytes &file, std::string &text) { return objf_dump_library(file, text); }

Bytes read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path objdump_program() { return QEL_KASVEL_PATH; }

}  // namespace objb
