// 8051 object modules: record framing, the record tables, reading into the
// symbol database, the listing of both forms, and the writer of the plain form.
#include "omf51.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "alert.h"
#include "formats.h"
#include "symdb.h"

namespace {

const char *const kUsage[8] = {"CODE", "XDATA", "DATA", "IDATA", "BIT", "NUMBER", "???6", "???7"};
const char *const kBlocks[6] = {"Module block",     "Do block",     "Procedure block",
                                "Module block end", "Do block end", "Procedure block end"};
const char *const kDefinitions[4] = {"Local symbols", "Public symbols", "Segment symbols", "Line numbers"};
const char *const kBasicTypes[13] = {"typeless",      "bit",           "signed char", "unsigned char", "signed int",
                                     "unsigned int",  "signed long",   "unsigned long", "float",       "double",
                                     "code label",    "void",          "float big endian"};
const char *const kMemoryClasses[6] = {"", "IDATA", "XDATA", "PDATA", "DATA", "CODE"};
const char *const kInfoKinds[5] = {"output", "source", "header", "linker script", "object/library"};

template <typename... Args>
void print(const char *format, const Args &...args) {
    std::fputs(fmt(format, args...).c_str(), stdout);
}

void print_bytes(const uint8_t *p, size_t n) { std::fwrite(p, 1, n, stdout); }

void print_printable(const uint8_t *p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::isalnum(p[i]) || std::ispunct(p[i]) || p[i] == ' ') std::fputc(p[i], stdout);
}

uint32_t le16(const uint8_t *p) { return p[0] | p[1] << 8; }
uint32_t le32(const uint8_t *p) { return le16(p) | le16(p + 2) << 16; }

const OmfRecordRow *find_row(const std::vector<OmfRecordRow> &rows, uint8_t type) {
    for (const OmfRecordRow &r : rows)
        if (r.type == type) return &r;
    return nullptr;
}

// A record that says more than it holds; reading goes on with the next record.
void report_damaged(const InputFile &in, const char *name, const OmfRecord &rec) {
    alert_report(3636, in.path, name, static_cast<uint64_t>(rec.offset));
}

// ---- Reading ---------------------------------------------------------------

struct ReadState {
    const InputFile &in;
    uint32_t file = 0;  // the current file index
};

void read_content(ReadState &st, const OmfRecord &rec) {
    if (rec.size < 3) {
        report_damaged(st.in, "Content", rec);
        return;
    }
    db_add_data(le16(rec.body + 1), rec.body + 3, static_cast<uint32_t>(rec.size - 3), 0);
}

void read_scope(ReadState &st, const OmfRecord &rec) {
    if (rec.size < 2 || rec.size < 2u + rec.body[1]) {
        report_damaged(st.in, "Scope Def", rec);
        return;
    }
    if (rec.body[0] == 0)
        st.file = db_file_index(std::string_view(reinterpret_cast<const char *>(rec.body + 2), rec.body[1]));
    else if (rec.body[0] == 3)
        st.file = 0;
}

uint32_t segment_of_usage(uint8_t usage) {
    if (usage > 4) return 0;
    const auto &segs = db().segments;
    for (size_t i = 0; i < segs.size(); ++i)
        if (segs[i]->name == kUsage[usage]) return static_cast<uint32_t>(i + 1);
    return 0;
}

void read_debug(ReadState &st, const OmfRecord &rec) {
    if (rec.size < 1) {
        report_damaged(st.in, "Debug Item", rec);
        return;
    }
    const uint8_t kind = rec.body[0];
    if (kind > 3) return;
    const uint8_t *p = rec.body + 1, *end = rec.body + rec.size;
    while (p < end) {
        if (kind == 3) {
            if (end - p < 5) break;
            db_add_line(le16(p + 3), le16(p + 1), p[0], st.file, 2);
            p += 5;
            continue;
        }
        if (end - p < 6 || end - p < 6 + p[5]) break;
        std::string_view name(reinterpret_cast<const char *>(p + 6), p[5]);
        const uint8_t id = p[0], info = p[1];
        const uint32_t offset = le16(p + 2);
        if (kind == 2) {
            if (!db_segment(name)) db_add_segment(name, offset, 0, offset, id);
        } else {
            uint32_t flags = (kind == 0 ? 2 : 0) | (info & 0x40 ? 0 : 4);
            db_add_symbol(name, offset, segment_of_usage(info & 7), st.file, flags);
        }
        p += 6 + p[5];
    }
    if (p < end) report_damaged(st.in, "Debug Item", rec);
}

// ---- Listing ---------------------------------------------------------------

std::string type_name(uint32_t index) {
    if (index <= 12) return kBasicTypes[index];
    return fmt("type(0x%X)", index);
}

// A symbol, segment or line entry of a debug item; false when it runs past the end.
bool list_debug_entries(const OmfRecord &rec, bool extended) {
    const uint8_t kind = rec.body[0];
    std::puts(kind <= 3 ? kDefinitions[kind] : "Unknown type");
    const uint8_t *p = rec.body + 1, *end = rec.body + rec.size;
    long left = static_cast<long>(rec.size) - 1;
    while (left > 0) {
        if (kind == 3) {
            if (end - p < 5) return false;
            print("\t\tSEG %d, offset 0x%4.4X, line %d\n", p[0], le16(p + 1), le16(p + 3));
            p += 5;
            left -= 5;
            continue;
        }
        if (kind > 3) {
            // An entry of a kind this lister does not know: its offset and the
            // name whose length its fourth byte gives.
            if (end - p < 4 || end - p < 4 + p[3]) return false;
            print("offset 0x%4.4X: ", le16(p));
            print_bytes(p + 4, p[3]);
            std::fputc('\n', stdout);
            left -= p[3] + 6;
            p += 4 + p[3];
            continue;
        }
        if (end - p < 6 || end - p < 6 + p[5]) return false;
        const uint8_t info = p[1];
        print("\t\tSEG %d, ", p[0]);
        if (kind != 2) {
            if (info & 0x80) std::fputs("IND ", stdout);
            std::fputs(info & 0x40 ? "VAR " : "FUNC ", stdout);
        }
        if (info & 0x20) print("BANK %d ", (info >> 3) & 3);
        print("%s ", kUsage[info & 7]);
        if (extended && kind != 2) {
            const uint8_t t = p[4];
            if (t <= 12)
                print("%s ", kBasicTypes[t]);
            else if (t < 32)
                print("%s ", fmt("Unknown(%X)", t));
            else
                print("%s ", fmt("Typedef(%X)", t));
        }
        print("offset 0x%4.4X: ", le16(p + 2));
        print_bytes(p + 6, p[5]);
        std::fputc('\n', stdout);
        left -= 6 + p[5];
        p += 6 + p[5];
    }
    return true;
}

// The entries of a tool information record; false when one runs past the end.
bool list_keil_info(const OmfRecord &rec) {
    std::fputc('\n', stdout);
    const uint8_t *p = rec.body, *end = rec.body + rec.size;
    while (p < end) {
        std::fputs("\t\t", stdout);
        const uint8_t key = p[0];
        if (key <= 4) {
            if (end - p < 7 || end - p < 7 + p[6]) return false;
            print("File: %s", kInfoKinds[key]);
            if (p[1]) print(" (%X)", p[1]);
            std::time_t t = static_cast<std::time_t>(le32(p + 2));
            char text[64] = "";
            std::tm tm{};
            if (localtime_r(&t, &tm)) std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &tm);
            print(", Time = %s; Name = '", text);
            print_printable(p + 7, p[6]);
            std::fputs("'\n", stdout);
            p += 7 + p[6];
        } else if (key == 0xFF) {
            if (end - p < 2 || end - p < 2 + p[1]) return false;
            std::fputs("Command line: '", stdout);
            print_printable(p + 2, p[1]);
            std::fputs("'\n", stdout);
            p += 2 + p[1];
        } else {
            print("Unknown key 0x%02X\n", key);
            ++p;
        }
    }
    return true;
}

// The type definitions of a record, numbered from 20 hexadecimal; false when
// one runs past the end.
bool list_keil_typedef(const OmfRecord &rec) {
    std::fputc('\n', stdout);
    const uint8_t *p = rec.body, *end = rec.body + rec.size;
    uint32_t number = 0x20;
    for (; p < end; ++number) {
        print("%27.27s0x%2.2X = ", "", number);
        const uint8_t key = p[0];
        const size_t left = static_cast<size_t>(end - p);
        switch (key) {
        case 0x20: {
            if (left < 3) return false;
            const uint8_t count = p[1], flags = p[2];
            const uint8_t *m = p + 3;
            if (flags) print("%X ", flags);
            std::fputs("params (", stdout);
            for (unsigned i = 0; i < count; ++i) {
                if (end - m < 4 || end - m < 4 + m[3]) return false;
                if (i) std::fputs(", ", stdout);
                print("%s ", type_name(m[2]));
                print_printable(m + 4, m[3]);
                print(" offs %X/%X", m[0], m[1]);
                m += 4 + m[3];
            }
            std::fputc(')', stdout);
            p = m;
            break;
        }
        case 0x22:
            if (left < 5) return false;
            print("Array[%u] of %s", le16(p + 2), type_name(p[4]));
            p += 5;
            break;
        case 0x23:
            if (left < 3) return false;
            print("Function returning %s ", type_name(p[1]));
            if (p[2])
                print("parms 0x%X", p[2]);
            else
                std::fputs("no parms", stdout);
            p += 3;
            break;
        case 0x24:
            if (left < 3 || left < 3u + p[2]) return false;
            std::fputs("tag", stdout);
            if (p[1]) print("(%X)", p[1]);
            std::fputc(' ', stdout);
            print_printable(p + 3, p[2]);
            p += 3 + p[2];
            break;
        case 0x25:
            if (left < 5) return false;
            print("struct size %d", p[1]);
            if (p[2]) print("(%X)", p[2]);
            print(" membs %s tag 0x%X", type_name(p[3]), p[4]);
            p += 5;
            break;
        case 0x26:
            if (left < 4) return false;
            print("bitfield(%u@%u)", p[3], p[2]);
            p += 4;
            break;
        case 0x28: {
            if (left < 9) return false;
            const uint8_t klass = p[3];
            print("Pointer to %s size %u %s (", type_name(p[8]), p[2],
                  klass <= 5 ? std::string(kMemoryClasses[klass]) : fmt("class(%u)", klass));
            for (int i = 1; i <= 7; ++i) print("%X ", p[i]);
            std::fputc(')', stdout);
            p += 9;
            break;
        }
        default:
            print("Unknown key 0x%02X", key);
            ++p;
            break;
        }
        std::fputc('\n', stdout);
    }
    return true;
}

void list_record(const OmfRecord &rec, const OmfRecordRow *row, bool extended) {
    const uint8_t *b = rec.body;
    const size_t n = rec.size;
    bool whole = true;
    switch (row ? rec.type : 0xFFu) {
    case OMF_MODULE_HEADER:
        if (n < 1 || n < 2u + b[0]) { whole = false; break; }
        std::fputs("Name: '", stdout);
        print_bytes(b + 1, b[0]);
        print("'; TRN ID = 0x%2.2X\n", b[1 + b[0]]);
        break;
    case OMF_MODULE_END:
        if (n < 1 || n < 4u + b[0]) { whole = false; break; }
        std::fputs("Name: '", stdout);
        print_bytes(b + 1, b[0]);
        print("'; REG MSK = 0x%2.2X\n", b[3 + b[0]]);
        break;
    case OMF_CONTENT: {
        if (n < 3) { whole = false; break; }
        print("Seg id %d, offset = 0x%4.4X, %d bytes; ", b[0], le16(b + 1), static_cast<int>(rec.length) - 4);
        for (size_t i = 3; i < n && i < 15; ++i) print("%2.2X ", b[i]);
        std::fputc('\n', stdout);
        break;
    }
    case OMF_SCOPE_DEF:
        if (n < 2 || n < 2u + b[1]) { whole = false; break; }
        print("%s; Name = '", b[0] <= 5 ? kBlocks[b[0]] : "UNKNOWN");
        print_bytes(b + 2, b[1]);
        std::fputs("'\n", stdout);
        break;
    case OMF_DEBUG_ITEM:
    case OMF_KEIL_DEBUG_ITEM:
        whole = n >= 1 && list_debug_entries(rec, extended);
        break;
    case OMF_SOURCE_NAME:
        if (n < 4 || n < 4u + b[3]) { whole = false; break; }
        print("Flags: %X Name: '", le16(b));
        print_bytes(b + 4, b[3]);
        std::fputs("'\n", stdout);
        break;
    case OMF_KEIL_INFO:
        whole = list_keil_info(rec);
        break;
    case OMF_KEIL_TYPEDEF:
        whole = list_keil_typedef(rec);
        break;
    case 0xFFu:
        std::fputc('\n', stdout);
        if (run().verbose == 1) hexlist(stdout, 0, 16, b, n, "\t%04lX:", true);
        break;
    default:
        std::fputc('\n', stdout);
        break;
    }
    if (!whole) std::puts("Bad length");
}

}  // namespace

const std::vector<OmfRecordRow> &omf_rows(bool extended) {
    static const std::vector<OmfRecordRow> plain = {
        {"Module header", 0x02, OMF_PASS, true},     {"Module END", 0x04, OMF_PASS, true},
        {"Content", 0x06, OMF_READ_CONTENT, true},   {"Fixup", 0x08, OMF_PASS, false},
        {"Segment Def", 0x0E, OMF_PASS, false},      {"Scope Def", 0x10, OMF_READ_SCOPE, true},
        {"Debug Item", 0x12, OMF_READ_DEBUG, true},  {"Public Def", 0x16, OMF_PASS, false},
        {"External Def", 0x18, OMF_PASS, false},     {"LIB Modlocs", 0x26, OMF_PASS, false},
        {"LIB Modname", 0x28, OMF_PASS, false},      {"LIB Dictionary", 0x2A, OMF_PASS, false},
        {"LIB Header", 0x2C, OMF_PASS, false},
    };
    static const std::vector<OmfRecordRow> ext = [] {
        std::vector<OmfRecordRow> rows = plain;
        rows.push_back({"Keil Debug Item", 0x22, OMF_READ_DEBUG, true});
        rows.push_back({"Keil typedef", 0x20, OMF_PASS, true});
        rows.push_back({"Keil info", 0x70, OMF_PASS, true});
        rows.push_back({"Source file name", 0x24, OMF_PASS, true});
        return rows;
    }();
    return extended ? ext : plain;
}

bool OmfReader::next(OmfRecord &rec, bool report) {
    const std::vector<uint8_t> &b = in_.bytes;
    if (pos_ >= b.size()) return false;
    rec.offset = pos_;
    rec.type = b[pos_];
    if (b.size() - pos_ < 3) {
        if (report) alert_report(1041);
        pos_ = b.size();
        return false;
    }
    rec.length = le16(&b[pos_ + 1]);
    if (b.size() - pos_ - 3 < rec.length) {
        if (report) alert_report(1041);
        pos_ = b.size();
        return false;
    }
    const uint8_t *p = &b[pos_];
    const size_t total = 3 + size_t{rec.length};
    uint32_t sum = 0;
    for (size_t i = 0; i < total; ++i) sum += p[i];
    rec.body = p + 3;
    rec.size = rec.length ? rec.length - 1 : 0;
    pos_ += total;
    if ((sum & 0xFF) != 0) {
        if (report) alert_report(1040, rec.type, sum & 0xFF);
        pos_ = b.size();
        return false;
    }
    if (report && run().verbose > 1) hexlist(stdout, 0, 16, rec.body, rec.size, "%04lX:", true);
    return true;
}

int omf_read(const InputFile &in, bool extended, const char *format) {
    for (uint32_t k = 0; k < 5; ++k)
        if (!db_segment(kUsage[k])) db_add_segment(kUsage[k], 0, 0, 0, k);
    const auto &rows = omf_rows(extended);
    ReadState st{in};
    OmfReader reader(in);
    OmfRecord rec;
    while (reader.next(rec, true)) {
        const OmfRecordRow *row = find_row(rows, rec.type);
        if (!row) {
            alert_report(1042, format, rec.type);
            return 0;
        }
        switch (row->read) {
        case OMF_READ_CONTENT: read_content(st, rec); break;
        case OMF_READ_SCOPE: read_scope(st, rec); break;
        case OMF_READ_DEBUG: read_debug(st, rec); break;
        case OMF_PASS: break;
        }
    }
    return 1;
}

bool omf_list(const InputFile &in, bool extended) {
    std::puts(extended ? "Extended OMF-51 file dump:\n" : "OMF-51 file dump:\n");
    const auto &rows = omf_rows(extended);
    OmfReader reader(in);
    OmfRecord rec;
    while (reader.next(rec, true)) {
        const OmfRecordRow *row = find_row(rows, rec.type);
        std::string name = row ? std::string(row->name) : fmt("Unknown(0x%X)", rec.type);
        print("@%4.4lX %16.16s, len %3d: ", static_cast<uint64_t>(rec.offset), name, rec.length);
        list_record(rec, row, extended);
    }
    return true;
}

// ---- Writing ---------------------------------------------------------------

void omf_put_name(std::vector<uint8_t> &body, std::string_view name, size_t limit) {
    size_t n = std::min({name.size(), limit, size_t{255}});
    body.push_back(static_cast<uint8_t>(n));
    body.insert(body.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
}

void omf_put16(std::vector<uint8_t> &body, uint32_t value) {
    body.push_back(static_cast<uint8_t>(value));
    body.push_back(static_cast<uint8_t>(value >> 8));
}

void omf_put_record(std::string &out, uint8_t type, const std::vector<uint8_t> &body) {
    const uint32_t length = static_cast<uint32_t>(body.size() + 1);
    uint32_t sum = type + (length & 0xFF) + ((length >> 8) & 0xFF);
    out += static_cast<char>(type);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>((length >> 8) & 0xFF);
    for (uint8_t c : body) {
        out += static_cast<char>(c);
        sum += c;
    }
    out += static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF);
}

std::string omf_upper(std::string_view text, size_t limit) {
    std::string s(text.substr(0, limit));
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

uint8_t omf_usage_of_segment(uint32_t segment) {
    const SegmentEntry *s = db_segment_at_index(segment);
    if (!s) return 5;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(s->name.empty() ? 0 : s->name[0])));
    for (uint8_t k = 0; k < 5; ++k)
        if (kUsage[k][0] == first) return k;
    return 5;
}

void omf_put_content(std::string &out, uint32_t from, uint64_t to) {
    for (const DataBlock &b : db().blocks) {
        const uint64_t lo = std::max<uint64_t>(b.address, from);
        const uint64_t hi = std::min(uint64_t{b.address} + b.length(), to);
        for (uint64_t at = lo; at < hi; at += 256) {
            const uint64_t n = std::min<uint64_t>(256, hi - at);
            std::vector<uint8_t> body{0};
            omf_put16(body, static_cast<uint32_t>(at));
            const uint8_t *src = b.bytes.data() + (at - b.address);
            body.insert(body.end(), src, src + n);
            omf_put_record(out, OMF_CONTENT, body);
        }
    }
}

std::vector<uint8_t> omf_symbol_entry(const SymbolEntry &s, std::string_view name) {
    const uint8_t usage = omf_usage_of_segment(s.segment);
    std::vector<uint8_t> e{0, static_cast<uint8_t>(usage | (usage && !(s.flags & SYM_FUNCTION) ? 0x40 : 0))};
    omf_put16(e, s.value);
    e.push_back(0);
    omf_put_name(e, name);
    return e;
}

namespace {

// The flat writer's open debug item: entries of one definition type.
struct DebugItemWriter {
    std::string &out;
    int kind = -1;
    std::vector<uint8_t> body;

    void add(uint8_t entry_kind, const std::vector<uint8_t> &entry) {
        if (kind != entry_kind || body.size() > 500) {
            flush();
            kind = entry_kind;
            body.assign(1, entry_kind);
        }
        body.insert(body.end(), entry.begin(), entry.end());
    }
    void flush() {
        if (kind >= 0) omf_put_record(out, OMF_DEBUG_ITEM, body);
        kind = -1;
        body.clear();
    }
};

std::string without_extension(const std::string &name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

bool omf51_probe(const InputFile &in) {
    OmfReader reader(in);
    OmfRecord rec;
    return reader.next(rec, false) && rec.type == OMF_MODULE_HEADER;
}

int omf51_read(const InputFile &in) { return omf_read(in, false, "OMF51"); }

bool omf51_list(const InputFile &in) { return omf_list(in, false); }

int omf51_write(std::string &out, const std::string &) {
    omf_write_flat(out, false);
    return 1;
}

void omf_write_flat(std::string &out, bool extended) {
    const auto &files = db().files;
    if (files.empty()) return;
    // The extended form keeps longer names, and symbols keep their letter case.
    const size_t limit = extended ? 255 : 40;
    auto symbol_name = [&](const std::string &name) {
        if (!extended) return omf_upper(name, 40);
        std::string_view s = name;
        if (!s.empty() && s[0] == '_') s.remove_prefix(1);
        return std::string(s.substr(0, 255));
    };
    const std::string module = omf_upper(without_extension(files[0]->name), limit);
    {
        std::vector<uint8_t> body;
        omf_put_name(body, module);
        body.push_back(0xFF);
        body.push_back(0x00);
        omf_put_record(out, OMF_MODULE_HEADER, body);
    }
    DebugItemWriter items{out, -1, {}};
    for (size_t k = 0; k < files.size(); ++k) {
        const ModuleFile &f = *files[k];
        if (k > 0 && f.symbols.empty() && f.lines.empty()) continue;
        std::vector<uint8_t> scope{0};
        omf_put_name(scope, omf_upper(without_extension(f.name), limit));
        omf_put_record(out, OMF_SCOPE_DEF, scope);
        for (int local = 0; local < 2; ++local) {
            for (const SymbolEntry *s : f.symbols) {
                if (((s->flags & SYM_LOCAL) != 0) != (local != 0)) continue;
                items.add(local ? 0 : 1, omf_symbol_entry(*s, symbol_name(s->name)));
            }
        }
        for (const LineEntry *l : f.lines) {
            std::vector<uint8_t> e{0};
            omf_put16(e, l->start);
            omf_put16(e, l->line);
            items.add(3, e);
        }
        items.flush();
        scope[0] = 3;
        omf_put_record(out, OMF_SCOPE_DEF, scope);
        if (k == 0) omf_put_content(out, 0, uint64_t{1} << 32);
    }
    std::vector<uint8_t> end;
    omf_put_name(end, module);
    end.insert(end.end(), {0x00, 0x00, 0x0F, 0x00});
    omf_put_record(out, OMF_MODULE_END, end);
}
