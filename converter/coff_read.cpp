// The generic COFF probe, the reader into the symbol database and the printer.
// Every table is taken through a bounds check against the file's own size.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "alert.h"
#include "byteorder.h"
#include "coff.h"
#include "format.h"
#include "formats.h"
#include "symdb.h"

using namespace coff;

namespace {

constexpr uint32_t kFileHeader = 20;
constexpr uint32_t kSectionHeader = 40;
constexpr uint32_t kEntry = 18;
constexpr uint32_t kAoutHeader = 28;

uint64_t strings_at(const Header &h) { return static_cast<uint64_t>(h.symptr) + uint64_t{kEntry} * h.nsyms; }

// The name a ".file" auxiliary entry holds: inline up to 14 characters, else
// through the string table.
std::string file_name_field(const uint8_t *aux, const StringTable &st, const std::string &path) {
    if (aux[0] || aux[1] || aux[2] || aux[3]) return inline_text(aux, 14);
    return st.name_at(get32(aux + 4), path);
}

const Variant &current() { return variants()[variant()]; }

// The symbol entries with their auxiliary entries; null (message 1037 or 1039) when they do not fit.
const uint8_t *symbol_table(const ByteView &v, const Header &h) {
    const uint8_t *syms = v.at(h.symptr, uint64_t{kEntry} * h.nsyms);
    if (!syms) {
        alert_report(1037, "COFF symbol table");
        return nullptr;
    }
    for (uint64_t i = 0; i < h.nsyms; ++i) {
        uint32_t naux = syms[kEntry * i + 17];
        if (naux && i + naux >= h.nsyms) {
            alert_report(1039);
            return nullptr;
        }
        i += naux;
    }
    return syms;
}

const char *const kBaseNames[16] = {"null", "void", "char", "short", "int", "long", "float", "double",
                                    "struct", "union", "enum", "moe", "uchar", "ushort", "uint", "ulong"};

const char *base_name(uint32_t code) { return code < 16 ? kBaseNames[code] : nullptr; }

}  // namespace

bool coff_probe(const InputFile &in) {
    ByteView v(in.bytes);
    const uint8_t *p = v.at(0, kFileHeader);
    if (!p) return false;
    const uint32_t magic = static_cast<uint32_t>(p[0] << 8 | p[1]);
    int row = 0;
    for (int r = 1; variants()[r].name; ++r)
        if (variants()[r].magic == magic) {
            row = r;
            break;
        }
    if (!row) return false;
    bo_set(variants()[row].big_endian ? 1 : 0);
    Header h = header_of(p);
    if (h.nsections > 1000 || static_cast<int32_t>(h.symptr) < 0 || static_cast<int32_t>(h.nsyms) < 0) return false;
    set_variant(row);
    return true;
}

int coff_read(const InputFile &in) {
    ByteView v(in.bytes);
    if (!variant() && !coff_probe(in)) {
        alert_report(1037, "COFF header");
        return 0;
    }
    const Variant &var = current();
    bo_set(var.big_endian ? 1 : 0);
    const uint8_t *hp = v.at(0, kFileHeader);
    if (!hp) {
        alert_report(1037, "COFF header");
        return 0;
    }
    const Header h = header_of(hp);
    StringTable st;
    if (!read_counted_strings(v, strings_at(h), st)) return 0;
    const uint8_t *sh = v.at(uint64_t{kFileHeader} + h.opthdr, uint64_t{kSectionHeader} * h.nsections);
    if (!sh) {
        alert_report(1037, "COFF section header");
        return 0;
    }
    const uint32_t first_segment = static_cast<uint32_t>(db().segments.size());
    for (uint32_t i = 0; i < h.nsections; ++i) {
        const uint8_t *s = sh + kSectionHeader * i;
        uint32_t address = get32(s + 8) * var.program_unit;
        db_add_segment(inline_text(s, 8), address, get32(s + 16), address, i);
    }
    for (uint32_t i = 0; i < h.nsections; ++i) {
        const uint8_t *s = sh + kSectionHeader * i;
        const uint32_t size = get32(s + 16), flags = get32(s + 36), scnptr = get32(s + 20);
        if ((flags & 0x80) || size == 0) continue;
        for (uint32_t off = 0; off < size; off += 16384) {
            const uint32_t n = std::min<uint32_t>(16384, size - off);
            const uint8_t *data = v.at(uint64_t{scnptr} + off, n);
            if (!data) {
                alert_report(1037, "COFF data");
                return 0;
            }
            db_add_data(get32(s + 8) * var.program_unit + off, data, n, first_segment + i + 1);
        }
    }
    const uint8_t *syms = symbol_table(v, h);
    if (!syms) return 0;
    // The file in effect at each symbol entry: a function's line-number marker
    // names its symbol entry, and its lines belong to that file.
    std::map<uint32_t, uint32_t> file_at;
    uint32_t current_file = 0;
    for (uint32_t i = 0; i < h.nsyms; ++i) {
        const uint8_t *e = syms + uint64_t{kEntry} * i;
        const int klass = static_cast<int8_t>(e[16]);
        const uint32_t naux = e[17];
        switch (klass) {
        case 2: case 3: case 6: {
            int16_t section = static_cast<int16_t>(get16(e + 12));
            uint32_t seg = section < 0 ? 0 : static_cast<uint32_t>(section);
            if (seg) seg += first_segment;
            db_add_symbol(name_field(e, st, in.path), get32(e + 8), seg, current_file, 0);
            break;
        }
        case 103:
            current_file = db_file_index(naux ? file_name_field(e + kEntry, st, in.path) : name_field(e, st, in.path));
            break;
        case 0: case 1: case 8: case 10: case 11: case 12: case 13: case 15: case 16: case 17: case 18: case 19:
        case 100: case 101: case 102:
            break;
        default: alert_report(633, klass); break;
        }
        if (current_file) file_at[i] = current_file;
        i += naux;
    }
    const bool read = coff::for_each_line_entry(
        v, sh, h.nsections, var.line_entry, [&](uint32_t, uint32_t, uint32_t) { current_file = 0; },
        [&](uint32_t address, uint32_t line) {
            if (line) {
                db_add_line(line, address, 0, current_file, 0);
            } else {
                auto f = file_at.find(address);
                if (f != file_at.end()) current_file = f->second;
            }
        });
    if (!read) return 0;
    return 1;
}

bool coff_print(const InputFile &in) {
    ByteView v(in.bytes);
    FILE *out = stdout;
    const int verbose = run().verbose;
    const uint8_t *hp = v.at(0, kFileHeader);
    if (!hp) {
        alert_report(1037, "COFF header");
        return false;
    }
    if (variant() || coff_probe(in)) bo_set(current().big_endian ? 1 : 0);
    const Header h = header_of(hp);
    time_t stamp = static_cast<time_t>(h.stamp);
    const char *date = std::ctime(&stamp);
    std::fprintf(out, "COFF header:\n\tMagic:\t\t0x%X", h.magic);
    if (variant()) std::fprintf(out, " (%s)", current().name);
    std::fprintf(out,
                 "\n\tSections:\t%u\n\tDated:\t\t%s\tSymptr:\t\t0x%lX\n\tNsyms:\t\t%ld\n\tOpthdr:\t\t%u\n\tFlags:\t\t0x%X",
                 h.nsections, date ? date : "?\n", static_cast<unsigned long>(h.symptr),
                 static_cast<long>(static_cast<int32_t>(h.nsyms)), h.opthdr, h.flags);
    for (int b = 0; b < 13; ++b)
        if (h.flags & (1u << b)) std::fprintf(out, " %s", velcoff_header_flag(b));
    std::fprintf(out, "\n\n");
    if ((h.magic == 0x3412 || h.magic == 0x3612) && h.opthdr != 0) {
        if (h.opthdr != kAoutHeader) {
            alert_report(1036, "AOUT", static_cast<int>(kAoutHeader));
        } else if (const uint8_t *o = v.at(kFileHeader, kAoutHeader)) {
            std::fprintf(out, "AOUT optional header:\n\tMagic:\t\t0x%X", get16(o));
            std::fprintf(out,
                         "\n\tVersion:\t0x%X\n\tText size:\t0x%lX\n\tInit. data:\t0x%lX\n\tUninit. data:\t0x%lX\n"
                         "\tEntry point:\t0x%lX\n\tText base:\t0x%lX\n\tData base:\t0x%lX\n",
                         get16(o + 2), static_cast<unsigned long>(get32(o + 4)), static_cast<unsigned long>(get32(o + 8)),
                         static_cast<unsigned long>(get32(o + 12)), static_cast<unsigned long>(get32(o + 16)),
                         static_cast<unsigned long>(get32(o + 20)), static_cast<unsigned long>(get32(o + 24)));
        } else {
            alert_report(1037, "AOUT optional header");
        }
    }
    StringTable st;
    if (!read_counted_strings(v, strings_at(h), st)) return false;
    const uint8_t *sh = v.at(uint64_t{kFileHeader} + h.opthdr, uint64_t{kSectionHeader} * h.nsections);
    if (!sh) {
        alert_report(1037, "COFF section header");
        return false;
    }
    std::vector<std::string> section_names;
    for (uint32_t i = 0; i < h.nsections; ++i) {
        const uint8_t *s = sh + kSectionHeader * i;
        section_names.push_back(inline_text(s, 8));
        std::fprintf(out, "Section %d: %s: @%lX", static_cast<int>(i + 1), section_names.back().c_str(),
                     static_cast<unsigned long>(get32(s + 8)));
        if (verbose >= 2)
            std::fprintf(out, " scnptr 0x%lX relptr 0x%lX lnnoptr 0x%lX", static_cast<unsigned long>(get32(s + 20)),
                         static_cast<unsigned long>(get32(s + 24)), static_cast<unsigned long>(get32(s + 28)));
        const uint32_t flags = get32(s + 36);
        std::fprintf(out, " size 0x%lX lines %u relocs %u flags 0x%lX", static_cast<unsigned long>(get32(s + 16)),
                     get16(s + 34), get16(s + 32), static_cast<unsigned long>(flags));
        if (verbose >= 2) {
            bool first = true;
            for (int b = 7; b >= 1; --b)
                if (flags & (1u << b)) {
                    std::fprintf(out, first ? " ( %s" : ", %s", velcoff_section_flag(b));
                    first = false;
                }
            if (!first) std::fprintf(out, " )");
        }
        std::fputc('\n', out);
    }
    std::fprintf(out, "\nString table: %ld bytes, file offset 0x%lX\n", static_cast<long>(st.length),
                 static_cast<unsigned long>(strings_at(h)));
    if (verbose >= 2) {
        uint32_t off = 4;
        while (off < st.length) {
            std::string s;
            st.text(off, s);
            std::fprintf(out, "%5d:\t%s\n", static_cast<int>(off), s.c_str());
            off += static_cast<uint32_t>(s.size() + 1);
        }
    }
    std::fputc('\n', out);
    if (verbose < 1) return true;
    const uint8_t *syms = symbol_table(v, h);
    if (!syms) return false;
    const uint32_t *sizes = variant() ? current().sizes : variants()[1].sizes;
    const uint32_t pointer_size = variant() ? current().pointer_size : 4;
    auto section_text = [&](int16_t n) -> std::string {
        if (n < 1 || static_cast<size_t>(n) > section_names.size()) return "(abs)";
        return section_names[static_cast<size_t>(n) - 1];
    };
    std::map<uint32_t, std::string> listed;
    std::fprintf(out, "Symbol table:\n");
    for (uint32_t i = 0; i < h.nsyms; ++i) {
        const uint8_t *e = syms + uint64_t{kEntry} * i;
        const uint32_t naux = e[17];
        const uint8_t *aux = naux ? e + kEntry : nullptr;
        const uint8_t klass = e[16];
        const uint32_t type = get16(e + 14);
        std::string name = name_field(e, st, in.path);
        const uint32_t value = get32(e + 8);
        const int16_t section = static_cast<int16_t>(get16(e + 12));
        const uint32_t base = type & 0xF, outer = (type >> 4) & 3;
        uint32_t size = outer == 1 ? pointer_size : sizes[base];
        uint32_t count = 1;
        if (aux) {
            if (base == 8 || base == 9 || base == 10) size = get16(aux + 6);
            if (outer == 3) {
                const uint32_t total = get16(aux + 6);
                count = sizes[base] ? total / sizes[base] : total;
                size = total;
            }
        }
        const char *cn = klass == 107 || klass == 108 || klass == 109 ? nullptr : velcoff_class_name(klass);
        std::string cname = cn ? cn : fmt("??Unknown (%u)", klass);
        std::fprintf(out, "%5u: (%ld)\t%24.24s %u %lu[%lu]\t", i, static_cast<long>(section), cname.c_str(), naux,
                     static_cast<unsigned long>(size), static_cast<unsigned long>(count));
        const std::string ttext = coff::type_text(type, aux, 4, 2, base_name);
        if (!coff::print_entry_detail(out, klass, name, value, section_text(section), ttext, aux)) {
            switch (klass) {
            case 103:
                if (aux) name = file_name_field(aux, st, in.path);
                std::fprintf(out, "%s", name.c_str());
                break;
            case 0: std::fprintf(out, "%s", name.c_str()); break;
            default: break;
            }
        }
        std::fputc('\n', out);
        listed[i] = name;
        i += naux;
    }
    const uint32_t entry_size = variant() ? current().line_entry : 8;
    const bool listed_lines = coff::for_each_line_entry(
        v, sh, h.nsections, entry_size,
        [&](uint32_t section, uint32_t count, uint32_t at) {
            std::fprintf(out, "Section %d line numbers: %lu, file offset 0x%lX\n", static_cast<int>(section),
                         static_cast<unsigned long>(count), static_cast<unsigned long>(at));
        },
        [&](uint32_t address, uint32_t line) {
            if (line == 0) {
                auto it = listed.find(address);
                std::fprintf(out, "Symbol: %s (%lu)\n", it != listed.end() ? it->second.c_str() : "??",
                             static_cast<unsigned long>(address));
            } else {
                std::fprintf(out, "%5.5ld:\t%lX\n", static_cast<long>(line), static_cast<unsigned long>(address));
            }
        });
    if (!listed_lines) return false;
    return true;
}
