// The P&E map file: a signature, the source file names, then one record per
// address with an optional source line and symbol name.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>

#include "alert.h"
#include "formats.h"
#include "symdb.h"

namespace {

constexpr char kSignature[] = "P&E Microcomputer Map File\x1A";
constexpr size_t kSignatureSize = sizeof kSignature - 1;  // 27 bytes
constexpr size_t kMaxRecords = 0xFFFF;
constexpr size_t kMaxFiles = 0xFF;

// A bounded cursor over the input; every read says whether the bytes were there.
struct Cursor {
    const std::vector<uint8_t> &b;
    size_t pos;

    bool u8(uint32_t &v) {
        if (b.size() - pos < 1) return false;
        v = b[pos++];
        return true;
    }
    bool be16(uint32_t &v) {
        if (b.size() - pos < 2) return false;
        v = b[pos] << 8 | b[pos + 1];
        pos += 2;
        return true;
    }
    bool le32(uint32_t &v) {
        if (b.size() - pos < 4) return false;
        v = b[pos] | b[pos + 1] << 8 | b[pos + 2] << 16 | static_cast<uint32_t>(b[pos + 3]) << 24;
        pos += 4;
        return true;
    }
    // A text ended by a zero byte; false when the input ends before the zero.
    bool text(std::string &s) {
        const uint8_t *start = b.data() + pos;
        const void *zero = std::memchr(start, 0, b.size() - pos);
        if (!zero) return false;
        size_t n = static_cast<size_t>(static_cast<const uint8_t *>(zero) - start);
        s.assign(reinterpret_cast<const char *>(start), n);
        pos += n + 1;
        return true;
    }
};

std::string upper(const std::string &s) {
    std::string u = s;
    for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

void put_le32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put_be16(std::string &out, uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

}  // namespace

bool pe_probe(const InputFile &in) {
    return in.bytes.size() >= kSignatureSize && std::memcmp(in.bytes.data(), kSignature, kSignatureSize) == 0;
}

int pe_read(const InputFile &in) {
    if (!pe_probe(in)) {
        alert_report(3637, in.path, "its head");
        return 1;
    }
    Cursor c{in.bytes, kSignatureSize};
    uint32_t records = 0, file_count = 0;
    if (!c.be16(records) || !c.u8(file_count)) {
        alert_report(3637, in.path, "its head");
        return 1;
    }
    // The file numbers of the records count the names of this file from 1;
    // they are mapped to the database's own indexes.
    std::vector<uint32_t> files;
    for (uint32_t k = 0; k < file_count; ++k) {
        std::string name;
        if (!c.text(name)) {
            alert_report(3637, in.path, "its head");
            return 1;
        }
        files.push_back(db_file_index(name));
    }
    for (uint32_t r = 1; r <= records; ++r) {
        uint32_t address = 0, number = 0, line = 0;
        std::string name;
        if (!c.le32(address) || !c.u8(number) || !c.be16(line) || !c.text(name)) {
            alert_report(3637, in.path, fmt("record %u", r));
            return 1;
        }
        const uint32_t file = number >= 1 && number <= files.size() ? files[number - 1] : 0;
        if (!name.empty()) db_add_symbol(name, address, 0, file, 0);
        if (line != 0) db_add_line(line, address, 0, file, 2);
    }
    return 1;
}

int pe_write(std::string &out, const std::string &path) {
    SymbolDatabase &d = db();
    std::vector<const SymbolEntry *> syms;
    for (const auto &s : d.symbols) syms.push_back(s.get());
    std::vector<const LineEntry *> lines;
    for (const auto &l : d.lines) lines.push_back(l.get());
    std::stable_sort(syms.begin(), syms.end(), [](const SymbolEntry *a, const SymbolEntry *b) {
        return std::tie(a->file, a->segment, a->value) < std::tie(b->file, b->segment, b->value);
    });
    std::stable_sort(lines.begin(), lines.end(), [](const LineEntry *a, const LineEntry *b) {
        return std::tie(a->file, a->segment, a->start) < std::tie(b->file, b->segment, b->start);
    });

    // Records: a line, a symbol, or both where file, segment and address agree.
    struct Record {
        const LineEntry *line;
        const SymbolEntry *sym;
    };
    std::vector<Record> records;
    size_t i = 0, j = 0;
    while (i < lines.size() || j < syms.size()) {
        if (j == syms.size()) {
            records.push_back({lines[i++], nullptr});
            continue;
        }
        if (i == lines.size()) {
            records.push_back({nullptr, syms[j++]});
            continue;
        }
        auto lk = std::tie(lines[i]->file, lines[i]->segment, lines[i]->start);
        auto sk = std::tie(syms[j]->file, syms[j]->segment, syms[j]->value);
        if (lk < sk)
            records.push_back({lines[i++], nullptr});
        else if (sk < lk)
            records.push_back({nullptr, syms[j++]});
        else
            records.push_back({lines[i++], syms[j++]});
    }

    std::vector<ModuleFile *> listed;
    for (const auto &f : d.files)
        if (f->symbol_count || f->line_count) listed.push_back(f.get());
    if (records.size() > kMaxRecords) {
        alert_report(3638, path, static_cast<uint64_t>(records.size()), "records", static_cast<uint64_t>(kMaxRecords));
        return kNoOutput;
    }
    if (listed.size() > kMaxFiles) {
        alert_report(3638, path, static_cast<uint64_t>(listed.size()), "source files", static_cast<uint64_t>(kMaxFiles));
        return kNoOutput;
    }
    for (auto &f : d.files) f->pe_number = 0;
    for (size_t k = 0; k < listed.size(); ++k) listed[k]->pe_number = static_cast<uint32_t>(k + 1);

    out.append(kSignature, kSignatureSize);
    put_be16(out, static_cast<uint32_t>(records.size()));
    out += static_cast<char>(listed.size());
    for (const ModuleFile *f : listed) {
        out += upper(f->name);
        out += '\0';
    }
    for (const Record &r : records) {
        put_le32(out, r.line ? r.line->start : r.sym->value);
        const ModuleFile *f = r.line ? db_file_at(r.line->file) : nullptr;
        out += static_cast<char>(f ? f->pe_number : 0);
        put_be16(out, r.line ? r.line->line : 0);
        if (r.sym) out += upper(r.sym->name);
        out += '\0';
    }
    return 1;
}
