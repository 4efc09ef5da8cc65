// ICOFF: a reduced big-endian COFF written from the symbol database alone.
// Sections from the segments, their data from the data blocks, a file-name
// entry before each file's symbols, line numbers per section and one sorted
// string table at the end of the file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "alert.h"
#include "byteorder.h"
#include "coff.h"
#include "format.h"
#include "formats.h"
#include "osdep.h"
#include "symdb.h"

namespace icoff {

namespace {

struct Row {
    const char *name;
    uint32_t magic;
    uint32_t header_flags;
    uint32_t big_endian;
};

const Row kRows[] = {{nullptr, 0, 0, 0}, {"Introl ICOFF", 0x181, 0, 1}, {nullptr, 0, 0, 0}};
int g_variant = 0;

}  // namespace

int variant() { return g_variant; }
void set_variant(int row) { g_variant = row; }

}  // namespace icoff

namespace {

constexpr uint32_t kFileHeader = 20;
constexpr uint32_t kSectionHeader = 40;
constexpr uint32_t kEntry = 18;
constexpr uint32_t kLineEntry = 6;
constexpr size_t kMaxFileEntries = 8192;

using coff::Header;
using coff::header_of;

int icoff_compare(const void *a, const void *b) {
    return std::strcmp(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
}

uint64_t strings_at(const Header &h) { return static_cast<uint64_t>(h.symptr) + uint64_t{kEntry} * h.nsyms; }

using coff::StringTable;

std::string section_name(const uint8_t *s) { return coff::inline_text(s, 8); }

const std::map<int, const char *> &class_names() {
    static const std::map<int, const char *> names = {
        {1, "global symbol "}, {2, "non-global symbol "}, {3, "label "}, {4, "physical end of function "},
        {5, "function entry point "}, {6, "function exit point "}, {7, "block begin "}, {8, "block end "},
        {9, "section size symbol "}, {20, "simple type "}, {21, "subrange type "}, {22, "enumeration type "},
        {23, "array of . . . "}, {24, "pointer to . . . "}, {25, "tag type "}, {26, "set of "},
        {27, "type of "}, {28, "function or procedure "}, {29, "record type "}, {30, "union type "},
        {31, "C array type "}, {50, "local variable "}, {51, "parameter "}, {52, "record member "},
        {53, "bit field "}, {54, "enumeration literal "}, {55, "file name "}};
    return names;
}

const char *const kBaseNames[11] = {"", "char", "uchar", "signed_8", "signed_16", "signed_32",
                                    "unsigned_8", "unsigned_16", "unsigned_32", "float", "double"};
const struct {
    uint32_t mask;
    const char *text;
} kAttributes[] = {{0x10, "register "},       {0x20, "VAR parameter "},  {0x40, "ALIAS parameter "},
                   {0x10, "function begin"}, {0x20, "weak definition"}, {0x80, "used internally "}};

std::string type_text(uint8_t type) {
    const uint32_t base = type & 0xF;
    std::string out = base <= 10 ? kBaseNames[base] : "??type";
    for (const auto &a : kAttributes)
        if (type & a.mask) out += std::string(" ") + a.text;
    return out;
}

}  // namespace

bool icoff_probe(const InputFile &in) {
    ByteView v(in.bytes);
    const uint8_t *p = v.at(0, kFileHeader);
    if (!p) return false;
    const uint32_t magic = static_cast<uint32_t>(p[0] << 8 | p[1]);
    int row = 0;
    for (int r = 1; icoff::kRows[r].name; ++r)
        if (icoff::kRows[r].magic == magic) {
            row = r;
            break;
        }
    if (!row) return false;
    bo_set(icoff::kRows[row].big_endian ? 1 : 0);
    Header h = header_of(p);
    if (h.nsections > 1000 || static_cast<int32_t>(h.symptr) < 0 || static_cast<int32_t>(h.nsyms) < 0) return false;
    icoff::set_variant(row);
    return true;
}

namespace {

// Zero bytes written at most between two blocks of one section: blocks
// farther apart go to sections of their own, so the file (and the memory it
// takes) stays within a few times the image, however large the segments.
constexpr uint64_t kPieceGap = 256;
// The most sections a file may have (the probe takes no more).
constexpr size_t kMaxSections = 1000;
// Far more than any image of these targets needs.
constexpr uint64_t kMaxFile = uint64_t{1} << 28;

// A run of data blocks of one segment, written as one section's raw data.
struct Piece {
    uint32_t segment;  // 0-based
    uint64_t start, end;  // load addresses
    std::vector<const DataBlock *> blocks;
};

// Each segment's blocks cut into pieces at the gaps wider than kPieceGap
// (the widest ones only, when there would be more sections than a file
// holds). `own[i]` is the piece that segment i's own section holds (its
// first one, when it starts near the segment's start), or none; the other
// pieces become sections after the segments'.
void cut_pieces(const SymbolDatabase &d, std::vector<Piece> &pieces, std::vector<int> &own) {
    const size_t nsegments = d.segments.size();
    std::vector<std::vector<const DataBlock *>> by_segment(nsegments);
    for (const DataBlock &b : d.blocks)
        if (b.segment && b.segment <= nsegments && !b.bytes.empty() && b.address >= d.segments[b.segment - 1]->load)
            by_segment[b.segment - 1].push_back(&b);
    // The gaps, and before each segment's first block the distance from its start.
    struct Gap {
        uint64_t width;
        uint32_t segment;
        size_t before;  // index of the block after the gap
    };
    std::vector<Gap> gaps;
    for (uint32_t i = 0; i < nsegments; ++i) {
        auto &list = by_segment[i];
        std::stable_sort(list.begin(), list.end(), [](const DataBlock *a, const DataBlock *b) { return a->address < b->address; });
        uint64_t end = d.segments[i]->load;
        for (size_t k = 0; k < list.size(); ++k) {
            if (list[k]->address > end + kPieceGap) gaps.push_back({list[k]->address - end, i, k});
            end = std::max(end, uint64_t{list[k]->address} + list[k]->length());
        }
    }
    const size_t room = nsegments < kMaxSections ? kMaxSections - nsegments : 0;
    if (gaps.size() > room) {
        std::stable_sort(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) { return a.width > b.width; });
        gaps.resize(room);
    }
    std::vector<std::vector<size_t>> cuts(nsegments);
    for (const Gap &g : gaps) cuts[g.segment].push_back(g.before);
    own.assign(nsegments, -1);
    for (uint32_t i = 0; i < nsegments; ++i) {
        std::sort(cuts[i].begin(), cuts[i].end());
        size_t next_cut = 0;
        for (size_t k = 0; k < by_segment[i].size(); ++k) {
            const DataBlock *b = by_segment[i][k];
            const bool cut = next_cut < cuts[i].size() && cuts[i][next_cut] == k;
            if (cut) ++next_cut;
            if (k == 0 || cut) {
                pieces.push_back({i, b->address, b->address, {}});
                if (k == 0 && !cut) own[i] = static_cast<int>(pieces.size() - 1);
            }
            Piece &p = pieces.back();
            p.blocks.push_back(b);
            p.end = std::max(p.end, uint64_t{b->address} + b->length());
        }
    }
}

}  // namespace

int icoff_write(std::string &out, const std::string &path) {
    using icoff::kRows;
    if (!icoff::variant()) icoff::set_variant(1);
    const icoff::Row &row = kRows[icoff::variant()];
    bo_set(row.big_endian ? 1 : 0);
    SymbolDatabase &d = db();
    std::vector<Piece> pieces;
    std::vector<int> own;
    cut_pieces(d, pieces, own);
    const uint32_t nsegments = static_cast<uint32_t>(d.segments.size());
    std::vector<const Piece *> extra;
    for (size_t k = 0; k < pieces.size(); ++k)
        if (std::find(own.begin(), own.end(), static_cast<int>(k)) == own.end()) extra.push_back(&pieces[k]);
    const uint32_t nsections = nsegments + static_cast<uint32_t>(extra.size());
    uint64_t total = kFileHeader + uint64_t{kSectionHeader} * nsections;
    for (const Piece &p : pieces) total += p.end - (own[p.segment] >= 0 && &pieces[own[p.segment]] == &p ? d.segments[p.segment]->load : p.start);
    if (total > kMaxFile) {
        alert_report(3652, path, static_cast<unsigned long>(kMaxFile));
        return kNoOutput;
    }
    std::string file(kFileHeader + kSectionHeader * size_t{nsections}, '\0');
    std::vector<uint32_t> scnptr(nsections), lnnoptr(nsections), nlines(nsections), flags(nsections);
    std::vector<uint32_t> paddr(nsections), vaddr(nsections), size(nsections);
    std::vector<std::string> section_names(nsections);
    auto data_flags = [](const std::string &name) { return find_nocase(name, "text") != std::string::npos ? 0x4020u : 0x4040u; };
    // A piece's raw data from `base`: its blocks at their places, zeros between.
    uint32_t offset = static_cast<uint32_t>(file.size());
    auto raw = [&](const Piece &p, uint64_t base) {
        const uint64_t length = p.end - base;
        file.resize(offset + length, '\0');
        for (const DataBlock *b : p.blocks) std::memcpy(file.data() + offset + (b->address - base), b->bytes.data(), b->length());
        offset = static_cast<uint32_t>(offset + length);
        return static_cast<uint32_t>(length);
    };
    // The sections of the segments: the physical address is where the data
    // loads (the blocks' addresses), the virtual one where it is linked. One
    // whose own piece holds data takes the larger of the segment's size and
    // the piece's reach; its raw data covers that.
    for (uint32_t i = 0; i < nsegments; ++i) {
        const SegmentEntry &seg = *d.segments[i];
        section_names[i] = seg.name;
        paddr[i] = seg.load;
        vaddr[i] = seg.address;
        size[i] = seg.size;
        scnptr[i] = offset;
        if (own[i] >= 0) {
            Piece p = pieces[own[i]];
            if (p.end - seg.load < seg.size && seg.size - (p.end - seg.load) <= kPieceGap) p.end = uint64_t{seg.load} + seg.size;
            size[i] = raw(p, seg.load);
            flags[i] = data_flags(seg.name);
        } else {
            flags[i] = 0x4080;
        }
    }
    // The pieces far from the rest of their segment, in sections of their own.
    for (size_t k = 0; k < extra.size(); ++k) {
        const Piece &p = *extra[k];
        const SegmentEntry &seg = *d.segments[p.segment];
        const uint32_t n = nsegments + static_cast<uint32_t>(k);
        section_names[n] = seg.name;
        paddr[n] = static_cast<uint32_t>(p.start);
        vaddr[n] = static_cast<uint32_t>(p.start - seg.load + seg.address);
        scnptr[n] = offset;
        size[n] = raw(p, p.start);
        flags[n] = data_flags(seg.name);
    }
    // The index of each file's name entry. A file with lines but no symbols
    // has one too: its line markers must name it, not the first file.
    auto listed = [](const ModuleFile &f) { return !f.symbols.empty() || !f.lines.empty(); };
    uint32_t running = 0;
    for (auto &f : d.files) {
        f->file_entry = 0;
        if (!listed(*f)) continue;
        f->file_entry = running;
        running += static_cast<uint32_t>(f->symbols.size()) + 1;
    }
    // Line numbers, grouped by section (a line's segment is its section),
    // each file's lines behind a marker; the lines are gathered once.
    std::vector<std::vector<const LineEntry *>> by_section(nsegments);
    for (auto &f : d.files)
        for (const LineEntry *l : f->lines)
            if (l->segment && l->segment <= nsegments) by_section[l->segment - 1].push_back(l);
    for (uint32_t i = 0; i < nsections; ++i) {
        lnnoptr[i] = offset;
        uint32_t count = 0;
        uint32_t marked = 0;  // the file whose marker was written last
        for (const LineEntry *l : i < nsegments ? by_section[i] : std::vector<const LineEntry *>{}) {
            uint8_t rec[kLineEntry];
            if (l->file != marked) {
                put32(rec, db_file_at(l->file)->file_entry);
                put16(rec + 4, 0);
                file.append(reinterpret_cast<const char *>(rec), kLineEntry);
                ++count;
                marked = l->file;
            }
            put32(rec, l->start);
            put16(rec + 4, l->line);
            file.append(reinterpret_cast<const char *>(rec), kLineEntry);
            ++count;
        }
        nlines[i] = count;
        offset += kLineEntry * count;
    }
    // The sorted string table.
    std::vector<const char *> names;
    for (auto &f : d.files) names.push_back(f->name.c_str());
    for (auto &s : d.symbols) names.push_back(s->name.c_str());
    os_qsort(names.data(), names.size(), sizeof(const char *), icoff_compare);
    std::map<std::string, uint32_t> string_at;
    std::string strings(1, '\0');
    for (size_t k = 0; k < names.size(); ++k) {
        if (k && std::strcmp(names[k], names[k - 1]) == 0) continue;
        string_at.emplace(names[k], static_cast<uint32_t>(strings.size()));
        strings += names[k];
        strings += '\0';
    }
    // The symbol table.
    const uint32_t symptr = offset;
    for (auto &f : d.files) {
        if (!listed(*f)) continue;
        uint8_t e[kEntry] = {};
        put32(e, string_at[f->name]);
        e[16] = 55;
        file.append(reinterpret_cast<const char *>(e), kEntry);
        for (const SymbolEntry *s : f->symbols) {
            std::memset(e, 0, kEntry);
            put32(e, string_at[s->name]);
            put32(e + 4, s->value);
            put32(e + 12, s->flags & SYM_ABSOLUTE ? 0xFFFFFFFFu : s->segment);
            e[16] = s->flags & SYM_LOCAL ? 2 : 1;
            e[17] = s->flags & SYM_FUNCTION ? 0x1C : 0;
            file.append(reinterpret_cast<const char *>(e), kEntry);
        }
    }
    file += strings;

    uint8_t *p = reinterpret_cast<uint8_t *>(file.data());
    time_t now = std::time(nullptr);
    if (const char *epoch = std::getenv("SOURCE_DATE_EPOCH")) now = static_cast<time_t>(std::strtoll(epoch, nullptr, 10));
    p[0] = static_cast<uint8_t>(row.magic >> 8);
    p[1] = static_cast<uint8_t>(row.magic);
    put16(p + 2, nsections);
    put32(p + 4, static_cast<uint32_t>(now));
    put32(p + 8, symptr);
    put32(p + 12, running);
    put16(p + 16, 0);
    put16(p + 18, row.header_flags | 0x1003);
    uint8_t *h = p + kFileHeader;
    for (uint32_t i = 0; i < nsections; ++i, h += kSectionHeader) {
        std::memcpy(h, section_names[i].data(), std::min<size_t>(8, section_names[i].size()));
        put32(h + 8, paddr[i]);
        put32(h + 12, vaddr[i]);
        put32(h + 16, size[i]);
        put32(h + 20, scnptr[i]);
        put32(h + 28, lnnoptr[i]);
        put16(h + 34, nlines[i]);
        put32(h + 36, flags[i]);
    }
    out = std::move(file);
    return 1;
}

int icoff_read(const InputFile &in) {
    ByteView v(in.bytes);
    if (!icoff::variant() && !icoff_probe(in)) {
        alert_report(1037, "COFF header");
        return 0;
    }
    bo_set(1);
    const uint8_t *hp = v.at(0, kFileHeader);
    if (!hp) {
        alert_report(1037, "COFF header");
        return 0;
    }
    const Header h = header_of(hp);
    const uint8_t *sh = v.at(uint64_t{kFileHeader} + h.opthdr, uint64_t{kSectionHeader} * h.nsections);
    if (!sh) {
        alert_report(1037, "COFF section header");
        return 0;
    }
    const uint32_t first_segment = static_cast<uint32_t>(db().segments.size());
    for (uint32_t i = 0; i < h.nsections; ++i) {
        const uint8_t *s = sh + kSectionHeader * i;
        db_add_segment(section_name(s), get32(s + 8), get32(s + 16), get32(s + 8), i);
    }
    for (uint32_t i = 0; i < h.nsections; ++i) {
        const uint8_t *s = sh + kSectionHeader * i;
        const uint32_t size = get32(s + 16), scnptr = get32(s + 20);
        if ((get32(s + 36) & 0x80) || size == 0) continue;
        for (uint32_t off = 0; off < size; off += 16384) {
            const uint32_t n = std::min<uint32_t>(16384, size - off);
            const uint8_t *data = v.at(uint64_t{scnptr} + off, n);
            if (!data) {
                alert_report(1037, "COFF data");
                return 0;
            }
            db_add_data(get32(s + 8) + off, data, n, first_segment + i + 1);
        }
    }
    StringTable st;
    if (!read_trailing_strings(v, strings_at(h), st)) return 0;
    const uint8_t *syms = v.at(h.symptr, uint64_t{kEntry} * h.nsyms);
    if (!syms) {
        alert_report(1037, "COFF symbol table");
        return 0;
    }
    std::vector<std::pair<uint32_t, uint32_t>> file_entries;  // symbol index, database file
    uint32_t current = 0;
    for (uint32_t i = 0; i < h.nsyms; ++i) {
        const uint8_t *e = syms + uint64_t{kEntry} * i;
        const int klass = static_cast<int8_t>(e[16]);
        switch (klass) {
        case 1: case 2: case 3: {
            const int32_t section = static_cast<int32_t>(get32(e + 12));
            uint32_t seg = section < 0 ? 0 : static_cast<uint32_t>(section);
            if (seg) seg += first_segment;
            db_add_symbol(st.name_at(get32(e), in.path), get32(e + 4), seg, current, 0);
            break;
        }
        case 55:
            current = db_file_index(st.name_at(get32(e), in.path));
            if (file_entries.size() < kMaxFileEntries) file_entries.emplace_back(i, current);
            break;
        case 4: case 5: case 6: case 7: case 8: case 9:
        case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31:
        case 50: case 51: case 52: case 53: case 54:
            break;
        default: alert_report(633, klass); break;
        }
    }
    const bool read = coff::for_each_line_entry(
        v, sh, h.nsections, kLineEntry, [&](uint32_t, uint32_t, uint32_t) { current = 0; },
        [&](uint32_t address, uint32_t line) {
            if (line) {
                db_add_line(line, address, 0, current, 0);
                return;
            }
            for (const auto &f : file_entries)
                if (f.first == address) {
                    current = f.second;
                    break;
                }
        });
    if (!read) return 0;
    return 1;
}

bool icoff_print(const InputFile &in) {
    ByteView v(in.bytes);
    FILE *out = stdout;
    const int verbose = run().verbose;
    bo_set(1);
    const uint8_t *hp = v.at(0, kFileHeader);
    if (!hp) {
        alert_report(1037, "COFF header");
        return false;
    }
    const Header h = header_of(hp);
    time_t stamp = static_cast<time_t>(h.stamp);
    const char *date = std::ctime(&stamp);
    std::fprintf(out, "COFF header:\n\tMagic:\t0%o\n\tSections:\t%u\n\tDated:\t%s\tSymptr:\t%lX\n\tNsyms:\t%ld\n"
                      "\tOpthdr:\t%u\n\tFlags:\t0x%X",
                 h.magic, h.nsections, date ? date : "?\n", static_cast<unsigned long>(h.symptr),
                 static_cast<long>(static_cast<int32_t>(h.nsyms)), h.opthdr, h.flags);
    for (int b = 0; b < 13; ++b)
        if (h.flags & (1u << b)) std::fprintf(out, " %s", velcoff_header_flag(b));
    std::fprintf(out, "\n\n");
    const uint8_t *sh = v.at(uint64_t{kFileHeader} + h.opthdr, uint64_t{kSectionHeader} * h.nsections);
    if (!sh) {
        alert_report(1037, "COFF section header");
        return false;
    }
    std::vector<std::string> names;
    for (uint32_t i = 0; i < h.nsections; ++i) {
        const uint8_t *s = sh + kSectionHeader * i;
        names.push_back(section_name(s));
        std::fprintf(out, "Section %d: %s: @%lX size %lX lines %u flags %lX\n", static_cast<int>(i),
                     names.back().c_str(), static_cast<unsigned long>(get32(s + 8)),
                     static_cast<unsigned long>(get32(s + 16)), get16(s + 34),
                     static_cast<unsigned long>(get32(s + 36)));
    }
    StringTable st;
    if (!read_trailing_strings(v, strings_at(h), st)) return false;
    std::fprintf(out, "String table: %ld bytes\n", static_cast<long>(st.length));
    if (verbose > 1) {
        uint64_t off = 0;
        while (off < st.length) {
            std::string s;
            st.text(static_cast<uint32_t>(off), s);
            std::fprintf(out, "%5d:\t%s\n", static_cast<int>(off), s.c_str());
            off += s.size() + 1;
        }
        std::fputc('\n', out);
    }
    if (verbose == 0) return true;
    const uint8_t *syms = v.at(h.symptr, uint64_t{kEntry} * h.nsyms);
    if (!syms) {
        alert_report(1037, "COFF symbol table");
        return false;
    }
    size_t file_names = 0;
    for (uint32_t i = 0; i < h.nsyms; ++i) {
        const uint8_t *e = syms + uint64_t{kEntry} * i;
        const uint8_t klass = e[16];
        const uint32_t value = get32(e + 4);
        const int32_t section = static_cast<int32_t>(get32(e + 12));
        std::string name;
        st.text(get32(e), name);
        auto cn = class_names().find(klass);
        std::fprintf(out, "%5u: %5u:\t%20.20s\t", i, get32(e), cn != class_names().end() ? cn->second : "??Unknown");
        const std::string stext =
            section >= 1 && static_cast<uint32_t>(section) <= names.size() ? names[section - 1] : "(abs)";
        switch (klass) {
        case 1: case 2: case 3:
            std::fprintf(out, "%s = %lX:%s %s\n", name.c_str(), static_cast<unsigned long>(value), stext.c_str(),
                         type_text(e[17]).c_str());
            break;
        case 4: case 5: case 6: case 7: case 8:
            std::fprintf(out, "%s = %lX:%s\n", name.c_str(), static_cast<unsigned long>(value), stext.c_str());
            break;
        case 9:
            std::fprintf(out, "%s, value=%lX, section=%ld\n", name.c_str(), static_cast<unsigned long>(value),
                         static_cast<long>(section));
            break;
        case 20: std::fprintf(out, "%s %s\n", name.c_str(), type_text(e[17]).c_str()); break;
        case 50: case 51:
            std::fprintf(out, "%s = %lX:%s\n", name.c_str(), static_cast<unsigned long>(value), type_text(e[17]).c_str());
            break;
        case 55:
            if (++file_names == kMaxFileEntries + 1) alert_report(625);
            std::fprintf(out, "%s\n", name.c_str());
            break;
        default: std::fputc('\n', out); break;
        }
    }
    for (uint32_t i = 0; i < h.nsections; ++i)
        if (get16(sh + kSectionHeader * i + 34)) std::fprintf(out, "Section %d line numbers:\n", static_cast<int>(i));
    return true;
}
