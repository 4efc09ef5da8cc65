#include "dump.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "library.h"
#include "objfmt.h"

namespace {

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

std::string quoted(std::string_view s) {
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

// A body cursor that also remembers whether anything read was malformed.
struct Fields {
    BodyCursor cur;
    bool bad = false;

    Fields(std::span<const uint8_t> body, const ByteOrder &order)
        : cur(body.data(), static_cast<unsigned>(body.size()), order) {}
    bool done() const { return cur.at_end(); }
    unsigned left() const { return cur.remaining(); }
    uint32_t u8() { return check(cur.byte()); }
    uint32_t u16() { return check(cur.u16()); }
    uint32_t u32() { return check(cur.u32()); }
    std::string name() {
        std::string s = cur.name_string();
        if (cur.short_read) bad = true;
        return s;
    }
    std::string bytes_hex(size_t n) {
        std::string s;
        for (size_t k = 0; k < n && !cur.at_end(); ++k) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%s%02X", k ? " " : "", cur.byte());
            s += buf;
        }
        return s;
    }
    uint32_t check(uint32_t v) {
        if (cur.short_read) bad = true;
        return v;
    }
};

std::string expression(Fields &r) {
    std::string s = "[";
    bool first = true;
    while (!r.done()) {
        uint8_t op = static_cast<uint8_t>(r.u8());
        s += first ? "" : ", ";
        first = false;
        const char *name = expr_op_name(op);
        s += name ? name : "op" + std::to_string(op);
        if (op == EXPR_PUSH) s += " " + hex(r.u32());
        else if (expr_operand(op) == ExprOperand::Name) s += " " + quoted(r.name());
        if (op == EXPR_END) return s + "]";
    }
    r.bad = true;
    return s + " <no end>]";
}

void fninfo_line(Fields &r, std::ostringstream &out) {
    uint32_t code = r.u8();
    const char *name = fninfo_name(code);
    out << (name ? name : "code" + std::to_string(code));
    switch (code) {
    case FI_CALL: case FI_ARGCALL: case FI_LEVELROOT: {
        std::string a = r.name();
        out << " " << quoted(a) << " " << quoted(r.name());
        break;
    }
    case FI_INDCALL: case FI_INDARG: {
        std::string a = r.name();
        out << " " << quoted(a) << " set=" << r.u16();
        break;
    }
    case FI_ADDRTAKEN: case FI_ROOT:
        out << " " << quoted(r.name());
        break;
    case FI_SIZES: {
        std::string a = r.name();
        uint32_t autos = r.u32(), args = r.u32();
        out << " " << quoted(a) << " autos=" << hex(autos) << " args=" << hex(args);
        break;
    }
    case FI_SETLINK: {
        uint32_t a = r.u16(), b = r.u16();
        out << " set=" << a << " includes=" << b;
        break;
    }
    default:
        out << " rest=[" << r.bytes_hex(r.left()) << "]";
        r.bad = true;
        break;
    }
}

void entry_lines(unsigned type, Fields &r, std::ostringstream &out) {
    while (!r.done() && !r.bad) {
        out << "  ";
        switch (type) {
        case REC_RELOC: {
            uint32_t offset = r.u16();
            uint32_t t = r.u8();
            out << "offset=" << hex(offset) << " type=" << hex(t);
            if (reloc_has_expression(static_cast<uint8_t>(t))) out << " expr=" << expression(r);
            else out << " name=" << quoted(r.name());
            break;
        }
        case REC_SYM:
        case REC_XSYM: {
            uint32_t value = r.u32(), flags = r.u16();
            out << "value=" << hex(value) << " flags=" << hex(flags);
            if (type == REC_XSYM) out << " selector=" << hex(r.u16());
            std::string psect = r.name();
            out << " psect=" << quoted(psect) << " name=" << quoted(r.name());
            break;
        }
        case REC_SIGNAT: {
            uint32_t sig = r.u16();
            out << "signature=" << hex(sig) << " name=" << quoted(r.name());
            break;
        }
        case REC_RESERVE: {
            uint32_t space = r.u8(), address = r.u32(), size = r.u32();
            out << "space=" << space << " address=" << hex(address) << " size=" << hex(size);
            break;
        }
        case REC_SEGMENT: {
            uint32_t length = r.u32(), load = r.u32(), sel = r.u16(), zero = r.u16(), link = r.u32();
            out << "length=" << hex(length) << " load=" << hex(load) << " selector=" << hex(sel)
                << " zero=" << hex(zero) << " link=" << hex(link) << " name=" << quoted(r.name());
            break;
        }
        case REC_FNGROUP:
            out << "name=" << quoted(r.name());
            break;
        case REC_FNINFO:
            fninfo_line(r, out);
            break;
        }
        out << "\n";
    }
}

// One record's line(s). Returns false when its body is malformed.
bool record_lines(const ObjRecord &rec, ByteOrder &order, bool &ident_seen, std::ostringstream &out) {
    if (rec.type == 0 || rec.type > REC_LAST) {
        out << "BAD-TYPE " << rec.type << " len=" << rec.body.size() << "\n";
        return false;
    }
    out << rec_type_name(rec.type) << " len=" << rec.body.size();
    if (rec.body.size() > REC_MAX_BODY) out << " (too long)";
    Fields r(rec.body, order);
    switch (rec.type) {
    case REC_IDENT: {
        if (rec.body.size() < 6) {
            r.bad = true;
            break;
        }
        ByteOrder maps{};
        std::memcpy(maps.map4, rec.body.data(), 4);
        std::memcpy(maps.map2, rec.body.data() + 4, 2);
        r.cur.seek(6);
        std::string machine = r.name();
        out << " maps=" << int(maps.map4[0]) << int(maps.map4[1]) << int(maps.map4[2]) << int(maps.map4[3]) << ","
            << int(maps.map2[0]) << int(maps.map2[1]) << " machine=" << quoted(machine);
        if (r.left() >= 2) {
            uint32_t major = r.u8(), minor = r.u8();
            out << " version=" << major << "." << minor;
        }
        if (!ident_seen) {  // the first IDENT sets the order of what follows
            ident_seen = true;
            if (maps.valid()) order = maps;
        }
        break;
    }
    case REC_TEXT: {
        uint32_t offset = r.u32();
        std::string psect = r.name();
        out << " offset=" << hex(offset) << " psect=" << quoted(psect) << " data=[" << r.bytes_hex(r.left()) << "]";
        break;
    }
    case REC_PSECT: {
        uint32_t flags = r.u16();
        out << " flags=" << hex(flags) << " name=" << quoted(r.name());
        break;
    }
    case REC_START:
    case REC_SEGSTART: {
        uint32_t address = r.u32();
        out << " address=" << hex(address) << " psect=" << quoted(r.name());
        break;
    }
    case REC_END:
        if (!(rec.body.size() == 2 && rec.body[0] == 0 && rec.body[1] == 0))
            out << " body=[" << r.bytes_hex(r.left()) << "]";
        r.cur.seek(static_cast<unsigned>(rec.body.size()));
        break;
    case REC_XPSECT: {
        uint32_t boundary = r.u32(), align = r.u16(), sel = r.u16(), space = r.u8(), delta = r.u8(), b10 = r.u8(),
                 attr = r.u8();
        out << " boundary=" << hex(boundary) << " align=" << hex(align) << " selector=" << hex(sel)
            << " space=" << space << " delta=" << delta << " byte10=" << b10 << " attr=" << hex(attr)
            << " name=" << quoted(r.name());
        if (!r.done()) out << " class=" << quoted(r.name());
        if (!r.done()) out << " chained=" << quoted(r.name());
        break;
    }
    case REC_FNCONF: {
        std::string frame = r.name(), p1 = r.name(), p2 = r.name();
        out << " frame=" << quoted(frame) << " prefix1=" << quoted(p1) << " prefix2=" << quoted(p2);
        if (r.left() >= 2) out << " depth=" << r.u16();
        break;
    }
    case REC_PSECTLIM: {
        uint32_t limit = r.u32();
        if (rec.body.size() < 16) r.bad = true;
        r.cur.seek(16);
        out << " limit=" << hex(limit) << " name=" << quoted(r.name());
        break;
    }
    case REC_LISTRELOC: {
        std::string fix = r.name();
        out << " fixup=" << quoted(fix) << " listing=" << quoted(r.name());
        break;
    }
    case REC_LISTTEXT:
        out << " text="
            << quoted(std::string_view(reinterpret_cast<const char *>(rec.body.data()), rec.body.size()));
        r.cur.seek(static_cast<unsigned>(rec.body.size()));
        break;
    case REC_LISTFIX: {
        std::string value = r.bytes_hex(4);
        uint32_t pos = r.u8(), type = r.u8(), digits = r.u8();
        out << " value=[" << value << "] position=" << pos << " type=" << hex(type) << " digits=" << digits
            << " expr=" << expression(r);
        break;
    }
    case REC_CONDSKIP:
        out << " expr=" << expression(r);
        break;
    case REC_SPACELIM: {
        uint32_t space = r.u8(), limit = r.u32();
        out << " space=" << space << " limit=" << hex(limit);
        break;
    }
    case REC_PSECTBOUND: {
        uint32_t name_at = r.u8(), flags = r.u16(), low = r.u32(), high = r.u32();
        if (name_at > rec.body.size()) r.bad = true;
        r.cur.seek(name_at);
        out << " flags=" << hex(flags) << " low=" << hex(low) << " high=" << hex(high) << " name=" << quoted(r.name());
        break;
    }
    case REC_FNGROUP: {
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

// Every record of the data, whatever its type or length; the framing
// fault, when one ends the walk, in `error`.
void frame(std::span<const uint8_t> data, std::vector<ObjRecord> &records, std::string &error) {
    RecordReader in(data, REC_BUF_SIZE);
    for (;;) {
        RecStatus st = in.next_header();
        if (st == RecStatus::End) return;
        if (st == RecStatus::ShortHeader) {
            error = "truncated header at offset " + std::to_string(in.offset());
            return;
        }
        uint64_t at = in.offset() + REC_HEADER_SIZE;
        if (data.size() - at < in.length()) {
            error = "truncated body at offset " + std::to_string(in.offset());
            return;
        }
        records.push_back({in.type(), in.offset(), data.subspan(static_cast<size_t>(at), in.length())});
        in.skip_body();
    }
}

bool dump_records(std::span<const uint8_t> file, std::ostringstream &out) {
    std::vector<ObjRecord> records;
    std::string error;
    frame(file, records, error);
    bool ok = error.empty();
    ByteOrder order = kLittleEndian;
    bool ident_seen = false;
    for (const ObjRecord &rec : records) ok = record_lines(rec, order, ident_seen, out) && ok;
    if (!error.empty()) out << "FRAMING " << error << "\n";
    return ok;
}

const char *library_fault(LibStatus status) {
    switch (status) {
    case LibStatus::ShortHead: return "library head is short";
    case LibStatus::ShortDirectory: return "library directory is short";
    case LibStatus::BadEntry: return "malformed directory entry";
    case LibStatus::PastEnd: return "module runs past the end of the file";
    default: return "library cannot be read";
    }
}

}  // namespace

bool objf_dump_object(std::span<const uint8_t> file, std::string &text) {
    std::ostringstream out;
    bool ok = dump_records(file, out);
    text = out.str();
    return ok;
}

bool objf_dump_library(std::span<const uint8_t> file, std::string &text) {
    std::ostringstream out;
    LibDirectory dir;
    LibStatus status = lib_parse_directory(file, dir);
    bool ok = status == LibStatus::Ok;
    out << "LIBRARY directory=" << (file.size() >= 2 ? le16(file.data()) : 0)
        << " modules=" << (file.size() >= 4 ? le16(file.data() + 2) : 0) << "\n";
    for (const LibEntry &e : dir.entries) {
        out << "MODULE " << quoted(e.name) << " length=" << e.length << "\n";
        for (const LibSymbol &s : e.symbols) out << (s.defined ? "  DEF " : "  REF ") << quoted(s.name) << "\n";
        ok = dump_records(file.subspan(static_cast<size_t>(e.offset), e.length), out) && ok;
    }
    if (!ok && status != LibStatus::Ok) {
        out << "LIBRARY-ERROR " << library_fault(status);
        if (status == LibStatus::BadEntry || status == LibStatus::PastEnd) out << " at module " << dir.bad_index + 1;
        out << "\n";
    }
    text = out.str();
    return ok;
}
