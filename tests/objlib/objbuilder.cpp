#include "objbuilder.h"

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

namespace {

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

std::string quoted(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Reads fields of one body; reading past its end sets `bad`.
struct Reader {
    const Bytes &b;
    const ByteOrder &order;
    size_t pos = 0;
    bool bad = false;

    size_t left() const { return pos < b.size() ? b.size() - pos : 0; }
    bool done() const { return pos >= b.size(); }
    uint32_t u8() {
        if (left() < 1) return fail();
        return b[pos++];
    }
    uint32_t u16() {
        if (left() < 2) return fail();
        uint32_t v = order.get16(&b[pos]);
        pos += 2;
        return v;
    }
    uint32_t u32() {
        if (left() < 4) return fail();
        uint32_t v = order.get32(&b[pos]);
        pos += 4;
        return v;
    }
    std::string name() {
        if (left() < 1) {
            bad = true;
            return std::string();
        }
        const void *nul = std::memchr(&b[pos], 0, left());
        size_t n = nul ? static_cast<const uint8_t *>(nul) - &b[pos] : left();
        std::string s(reinterpret_cast<const char *>(&b[pos]), n);
        if (!nul) bad = true;
        pos += n + (nul ? 1 : 0);
        return s;
    }
    std::string bytes_hex(size_t n) {
        std::string s;
        for (size_t k = 0; k < n && pos < b.size(); ++k) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%s%02X", k ? " " : "", b[pos++]);
            s += buf;
        }
        return s;
    }
    uint32_t fail() {
        bad = true;
        pos = b.size();
        return 0;
    }
};

const char *op_name(uint8_t op) {
    switch (op) {
    case 0: return "end";
    case 1: return "low";
    case 2: return "high";
    case 3: return "push";
    case 4: return "add";
    case 5: return "sub";
    case 6: return "mul";
    case 7: return "div";
    case 8: return "shl";
    case 9: return "shr";
    case 10: return "and";
    case 11: return "or";
    case 12: return "xor";
    case 13: return "not";
    case 14: return "neg";
    case 15: return "bitfield";
    case 16: return "psect";
    case 17: return "mod";
    case 18: return "range";
    case 19: return "text";
    case 20: return "defined";
    case 21: return "mexp";
    case 22: return "sar";
    case 23: return "abs";
    case 32: return "sym";
    case 80: return "pcpsect";
    case 96: return "pcsym";
    case 144: return "psectsel";
    case 160: return "symsel";
    default: return nullptr;
    }
}

std::string expression(Reader &r) {
    std::string s = "[";
    bool first = true;
    while (!r.done()) {
        uint8_t op = static_cast<uint8_t>(r.u8());
        s += first ? "" : ", ";
        first = false;
        const char *name = op_name(op);
        s += name ? name : "op" + std::to_string(op);
        if (op == 3) s += " " + hex(r.u32());
        else if (has_operand_name(op)) s += " " + quoted(r.name());
        if (op == 0) return s + "]";
    }
    r.bad = true;
    return s + " <no end>]";
}

const char *fninfo_name(uint32_t code) {
    static const char *const names[] = {nullptr, "call",  "argcall", "indcall", "addrtaken",
                                        "sizes", "root",  "indarg",  "setlink", "levelroot"};
    return code >= 1 && code <= 9 ? names[code] : nullptr;
}

void entry_lines(uint8_t type, Reader &r, std::ostringstream &out) {
    while (!r.done() && !r.bad) {
        out << "  ";
        switch (type) {
        case RELOC: {
            uint32_t offset = r.u16();
            uint32_t t = r.u8();
            out << "offset=" << hex(offset) << " type=" << hex(t);
            uint32_t kind = t & 0xF0;
            if (kind == R_EXPR || kind == R_PCEXPR || kind == R_BITEXPR) out << " expr=" << expression(r);
            else out << " name=" << quoted(r.name());
            break;
        }
        case SYM:
        case XSYM: {
            uint32_t value = r.u32(), flags = r.u16();
            out << "value=" << hex(value) << " flags=" << hex(flags);
            if (type == XSYM) out << " selector=" << hex(r.u16());
            std::string psect = r.name();
            out << " psect=" << quoted(psect) << " name=" << quoted(r.name());
            break;
        }
        case SIGNAT: {
            uint32_t sig = r.u16();
            out << "signature=" << hex(sig) << " name=" << quoted(r.name());
            break;
        }
        case RESERVE: {
            uint32_t space = r.u8(), address = r.u32(), size = r.u32();
            out << "space=" << space << " address=" << hex(address) << " size=" << hex(size);
            break;
        }
        case SEGMENT: {
            uint32_t length = r.u32(), load = r.u32(), sel = r.u16(), zero = r.u16(), link = r.u32();
            out << "length=" << hex(length) << " load=" << hex(load) << " selector=" << hex(sel)
                << " zero=" << hex(zero) << " link=" << hex(link) << " name=" << quoted(r.name());
            break;
        }
        case FNGROUP:
            out << "name=" << quoted(r.name());
            break;
        case FNINFO: {
            uint32_t code = r.u8();
            const char *name = fninfo_name(code);
            out << (name ? name : "code" + std::to_string(code));
            switch (code) {
            case 1: case 2: case 9: {
                std::string a = r.name();
                out << " " << quoted(a) << " " << quoted(r.name());
                break;
            }
            case 3: case 7: {
                std::string a = r.name();
                out << " " << quoted(a) << " set=" << r.u16();
                break;
            }
            case 4: case 6:
                out << " " << quoted(r.name());
                break;
            case 5: {
                std::string a = r.name();
                uint32_t autos = r.u32(), args = r.u32();
                out << " " << quoted(a) << " autos=" << hex(autos) << " args=" << hex(args);
                break;
            }
            case 8: {
                uint32_t a = r.u16(), b = r.u16();
                out << " set=" << a << " includes=" << b;
                break;
            }
            default:
                out << " rest=[" << r.bytes_hex(r.left()) << "]";
                r.bad = true;
                break;
            }
            break;
        }
        }
        out << "\n";
    }
}

// One record's line(s). Returns false when its body is malformed.
bool record_lines(const Record &rec, ByteOrder &order, bool &ident_seen, std::ostringstream &out) {
    const char *name = record_name(rec.type);
    if (!name) {
        out << "BAD-TYPE " << unsigned(rec.type) << " len=" << rec.body.size() << "\n";
        return false;
    }
    out << name << " len=" << rec.body.size();
    if (rec.body.size() > kMaxBody) out << " (too long)";
    Reader r{rec.body, order};
    switch (rec.type) {
    case IDENT: {
        if (rec.body.size() < 6) {
            r.bad = true;
            break;
        }
        ByteOrder maps;
        for (int k = 0; k < 4; ++k) maps.map4[k] = rec.body[k];
        for (int k = 0; k < 2; ++k) maps.map2[k] = rec.body[4 + k];
        r.pos = 6;
        std::string machine = r.name();
        out << " maps=" << int(maps.map4[0]) << int(maps.map4[1]) << int(maps.map4[2]) << int(maps.map4[3]) << ","
            << int(maps.map2[0]) << int(maps.map2[1]) << " machine=" << quoted(machine);
        if (r.left() >= 2) {
            uint32_t major = r.u8(), minor = r.u8();
            out << " version=" << major << "." << minor;
        }
        if (!ident_seen) {  // the first IDENT sets the order of what follows
            ident_seen = true;
            order = maps;
        }
        break;
    }
    case TEXT: {
        uint32_t offset = r.u32();
        std::string psect = r.name();
        out << " offset=" << hex(offset) << " psect=" << quoted(psect) << " data=[" << r.bytes_hex(r.left()) << "]";
        break;
    }
    case PSECT: {
        uint32_t flags = r.u16();
        out << " flags=" << hex(flags) << " name=" << quoted(r.name());
        break;
    }
    case START:
    case SEGSTART: {
        uint32_t address = r.u32();
        out << " address=" << hex(address) << " psect=" << quoted(r.name());
        break;
    }
    case END:
        if (rec.body != Bytes{0, 0}) out << " body=[" << r.bytes_hex(r.left()) << "]";
        r.pos = rec.body.size();
        break;
    case XPSECT: {
        uint32_t boundary = r.u32(), align = r.u16(), sel = r.u16(), space = r.u8(), delta = r.u8(), b10 = r.u8(),
                 attr = r.u8();
        out << " boundary=" << hex(boundary) << " align=" << hex(align) << " selector=" << hex(sel)
            << " space=" << space << " delta=" << delta << " byte10=" << b10 << " attr=" << hex(attr)
            << " name=" << quoted(r.name());
        if (!r.done()) out << " class=" << quoted(r.name());
        if (!r.done()) out << " chained=" << quoted(r.name());
        break;
    }
    case FNCONF: {
        std::string frame = r.name(), p1 = r.name(), p2 = r.name();
        out << " frame=" << quoted(frame) << " prefix1=" << quoted(p1) << " prefix2=" << quoted(p2);
        if (r.left() >= 2) out << " depth=" << r.u16();
        break;
    }
    case PSECTLIM: {
        uint32_t limit = r.u32();
        r.pos = 16;
        out << " limit=" << hex(limit) << " name=" << quoted(r.name());
        break;
    }
    case LISTRELOC: {
        std::string fix = r.name();
        out << " fixup=" << quoted(fix) << " listing=" << quoted(r.name());
        break;
    }
    case LISTTEXT:
        out << " text=" << quoted(std::string(rec.body.begin(), rec.body.end()));
        r.pos = rec.body.size();
        break;
    case LISTFIX: {
        std::string value = r.bytes_hex(4);
        uint32_t pos = r.u8(), type = r.u8(), digits = r.u8();
        out << " value=[" << value << "] position=" << pos << " type=" << hex(type) << " digits=" << digits
            << " expr=" << expression(r);
        break;
    }
    case CONDSKIP:
        out << " expr=" << expression(r);
        break;
    case SPACELIM: {
        uint32_t space = r.u8(), limit = r.u32();
        out << " space=" << space << " limit=" << hex(limit);
        break;
    }
    case PSECTBOUND: {
        uint32_t name_at = r.u8(), flags = r.u16(), low = r.u32(), high = r.u32();
        r.pos = name_at;
        out << " flags=" << hex(flags) << " low=" << hex(low) << " high=" << hex(high) << " name=" << quoted(r.name());
        break;
    }
    case FNGROUP: {
        uint32_t group = r.u16();
        out << " group=" << group << "\n";
        entry_lines(rec.type, r, out);
        return !r.bad;
    }
    default:  // repeated entries
        out << "\n";
        entry_lines(rec.type, r, out);
        return !r.bad;
    }
    if (!r.bad && !r.done()) out << " extra=[" << r.bytes_hex(r.left()) << "]";
    if (r.bad) out << " (malformed)";
    out << "\n";
    return !r.bad;
}

bool dump_records(const Bytes &file, std::ostringstream &out) {
    std::vector<Record> records;
    std::string error;
    bool ok = parse_records(file, records, &error);
    ByteOrder order;
    bool ident_seen = false;
    for (const Record &rec : records) ok = record_lines(rec, order, ident_seen, out) && ok;
    if (!error.empty()) out << "FRAMING " << error << "\n";
    return ok;
}

}  // namespace

bool dump_object(const Bytes &file, std::string &text) {
    std::ostringstream out;
    bool ok = dump_records(file, out);
    text = out.str();
    return ok;
}

bool dump_library(const Bytes &file, std::string &text) {
    std::ostringstream out;
    std::vector<LibraryModule> modules;
    std::string error;
    bool ok = parse_library(file, modules, &error);
    out << "LIBRARY directory=" << (file.size() >= 2 ? le16(&file[0]) : 0)
        << " modules=" << (file.size() >= 4 ? le16(&file[2]) : 0) << "\n";
    for (const LibraryModule &m : modules) {
        out << "MODULE " << quoted(m.name) << " length=" << m.length << "\n";
        for (const LibSymbol &s : m.symbols) out << (s.defined ? "  DEF " : "  REF ") << quoted(s.name) << "\n";
        ok = dump_records(m.module, out) && ok;
    }
    if (!error.empty()) out << "LIBRARY-ERROR " << error << "\n";
    text = out.str();
    return ok;
}

Bytes read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path objdump_program() { return QEL_OBJDUMP_PATH; }

}  // namespace objb
