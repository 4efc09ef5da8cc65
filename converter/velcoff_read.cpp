// The Velmora COFF probe, the reader into the symbol database and the printer.
// Every field is read through a bounds check against the file's own size.
#include <cstdio>
#include <ctime>
#include <map>

#include "alert.h"
#include "byteorder.h"
#include "coff.h"
#include "formats.h"
#include "symdb.h"
#include "velcoff.h"

using namespace velcoff;

namespace {

using coff::Header;
using coff::StringTable;

coff::Header header_of(const uint8_t *p) { return coff::header_of(p, false); }

std::string name_of(const uint8_t *field, const StringTable &st, const std::string &path) {
    return coff::name_field(field, st, path);
}

void set_units(Target &t) {
    t.program_unit = unit_of(t.rom_width);
    t.data_unit = unit_of(t.ram_width);
    t.pointer_size = 2;
}

const std::map<int, const char *> &class_names() {
    static const std::map<int, const char *> names = {
        {255, "physical end of function"}, {0, "null class"}, {1, "automatic variable"}, {2, "external symbol"},
        {3, "static"}, {4, "register variable"}, {5, "external definition"}, {6, "label"},
        {7, "undefined label"}, {8, "member of structure"}, {9, "function argument"}, {10, "structure tag"},
        {11, "member of union"}, {12, "union tag"}, {13, "type definition"}, {14, "undefined static"},
        {15, "enumeration tag"}, {16, "member of enumeration"}, {17, "register parameter"}, {18, "bit field"},
        {19, "auto argument"}, {20, "dummy entry (end of block)"}, {100, ".bb or .eb"}, {101, ".bf or .ef"},
        {102, "end of structure"}, {103, "file name"}, {104, "line # reformatted as symbol table entry"},
        {105, "duplicate tag"}, {106, "ext symbol in dmert public lib"}, {107, "end of file"},
        {108, "absolute listing toggle"}, {109, "section"}, {127, "weak symbol (GNU)"}};
    return names;
}

const char *const kHeaderFlags[13] = {"Stripped", "Executable", "No lines", "No locals", "0x10",
                                      "0x20", "0x40", "16 bit little endian", "32 bit little endian",
                                      "32 bit big endian", "0x400", "0x800", "New style syms"};
const char *const kSectionFlags[16] = {"noload", "group", "padding", "group end", "text", "data", "bss", "romdata",
                                       "0x200", "0x400", "0x800", "absolute", "shared", "overlaid", "access bank",
                                       "activation record"};

}  // namespace

const char *velcoff_class_name(int klass) {
    auto it = class_names().find(klass);
    return it != class_names().end() ? it->second : nullptr;
}
const char *velcoff_header_flag(int bit) { return bit >= 0 && bit < 13 ? kHeaderFlags[bit] : nullptr; }
const char *velcoff_section_flag(int bit) { return bit >= 1 && bit <= 16 ? kSectionFlags[bit - 1] : nullptr; }

bool velcoff_probe(const InputFile &in) {
    ByteView v(in.bytes);
    const uint8_t *p = v.at(0, kFileHeader);
    if (!p || p[0] != 0x40 || p[1] != 0x12) return false;
    bo_set(0);
    Header h = header_of(p);
    return h.nsections <= 1000 && static_cast<int32_t>(h.symptr) >= 0 && static_cast<int32_t>(h.nsyms) >= 0;
}

int velcoff_read(const InputFile &in) {
    ByteView v(in.bytes);
    bo_set(0);
    const char *path = in.path.c_str();
    const uint8_t *hp = v.at(0, kFileHeader);
    if (!hp) {
        alert_report(1037, "COFF header");
        return 0;
    }
    Header h = header_of(hp);
    Target &t = target();
    if (h.opthdr == kOptHeader) {
        const uint8_t *o = v.at(kFileHeader, kOptHeader);
        if (!o) {
            alert_report(1037, "Velmora optional header");
            return 0;
        }
        t.procid = get32(o + 6);
        t.rom_width = get32(o + 10);
        t.ram_width = get32(o + 14);
    } else {
        alert_report(1043);
    }
    if (t.rom_width == 0 || t.ram_width == 0) alert_report(639);
    set_units(t);
    StringTable st;
    if (!coff::read_counted_strings(v, uint64_t{h.symptr} + uint64_t{kSymbolEntry} * h.nsyms, st)) return 0;
    const uint8_t *sh = v.at(uint64_t{kFileHeader} + h.opthdr, uint64_t{kSectionHeader} * h.nsections);
    if (!sh) {
        alert_report(1037, "COFF section header");
        return 0;
    }
    const uint32_t first_segment = static_cast<uint32_t>(db().segments.size());
    for (uint32_t i = 0; i < h.nsections; ++i) {
        const uint8_t *s = sh + kSectionHeader * i;
        uint32_t address = get32(s + 8) * t.program_unit;
        db_add_segment(name_of(s, st, path), address, get32(s + 16), address, i);
    }
    for (uint32_t i = 0; i < h.nsections; ++i) {
        const uint8_t *s = sh + kSectionHeader * i;
        uint32_t size = get32(s + 16), flags = get32(s + 36), scnptr = get32(s + 20);
        if ((flags & STYP_BSS) || size == 0) continue;
        for (uint32_t off = 0; off < size; off += 16384) {
            uint32_t n = std::min<uint32_t>(16384, size - off);
            const uint8_t *data = v.at(uint64_t{scnptr} + off, n);
            if (!data) {
                alert_report(1037, "COFF data");
                return 0;
            }
            db_add_data(get32(s + 8) * t.program_unit + off, data, n, first_segment + i + 1);
        }
    }
    const uint8_t *syms = v.at(h.symptr, uint64_t{kSymbolEntry} * h.nsyms);
    if (!syms) {
        alert_report(1037, "COFF symbol table");
        return 0;
    }
    std::map<uint32_t, uint32_t> file_entries;  // symbol index of a ".file" entry -> database file
    std::vector<uint32_t> file_order;
    uint32_t current = 0;
    for (uint32_t i = 0; i < h.nsyms; ++i) {
        const uint8_t *e = syms + kSymbolEntry * i;
        int klass = static_cast<int8_t>(e[18]);
        uint32_t naux = e[19];
        if (naux && uint64_t{i} + naux >= h.nsyms) {
            alert_report(1039);
            return 0;
        }
        switch (klass) {
        case 2: case 3: case 6: {
            int16_t section = static_cast<int16_t>(get16(e + 12));
            uint32_t seg = section < 0 ? 0 : static_cast<uint32_t>(section);
            if (seg) seg += first_segment;
            db_add_symbol(name_of(e, st, path), get32(e + 8), seg, current, 0);
            break;
        }
        case 103: {
            std::string name;
            if (naux) {
                const uint8_t *aux = e + kSymbolEntry;
                name = st.name_at(get32(aux), path);
            } else {
                name = name_of(e, st, path);
            }
            current = db_file_index(name);
            file_entries[i] = current;
            file_order.push_back(current);
            break;
        }
        case 0: case 1: case 8: case 10: case 11: case 12: case 13: case 15: case 16: case 17: case 18: case 19:
        case 100: case 101: case 102: case 107: case 108: case 109:
            break;
        default: alert_report(633, klass); break;
        }
        i += naux;
    }
    for (uint32_t i = 0; i < h.nsections; ++i) {
        const uint8_t *s = sh + kSectionHeader * i;
        uint32_t count = get16(s + 34), at = get32(s + 28);
        if (!count) continue;
        const uint8_t *lines = v.at(at, uint64_t{kLineEntry} * count);
        if (!lines) {
            alert_report(1037, "COFF line number");
            return 0;
        }
        current = 0;
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t *l = lines + kLineEntry * k;
            uint32_t line = get16(l + 4), address = get32(l + 6);
            if (line) {
                // An entry that names its ".file" entry belongs to that file.
                auto f = file_entries.find(get32(l));
                db_add_line(line, address, 0, f != file_entries.end() ? f->second : current, 0);
            } else {
                auto f = file_entries.find(address);
                if (f != file_entries.end()) current = f->second;
            }
        }
    }
    return 1;
}

bool velcoff_print(const InputFile &in) {
    ByteView v(in.bytes);
    bo_set(0);
    const int verbose = run().verbose;
    FILE *out = stdout;
    const uint8_t *hp = v.at(0, kFileHeader);
    if (!hp) {
        alert_report(1037, "COFF header");
        return false;
    }
    Header h = header_of(hp);
    time_t stamp = static_cast<time_t>(h.stamp);
    const char *date = std::ctime(&stamp);
    std::fprintf(out,
                 "COFF header:\n\tMagic:\t\t0x%X\n\tSections:\t%u\n\tDated:\t\t%s\tSymptr:\t\t0x%lX\n\tNsyms:\t\t%ld\n"
                 "\tOpthdr:\t\t%u\n\tFlags:\t\t0x%X",
                 h.magic, h.nsections, date ? date : "?\n", static_cast<unsigned long>(h.symptr),
                 static_cast<long>(static_cast<int32_t>(h.nsyms)), h.opthdr, h.flags);
    for (int b = 0; b < 13; ++b)
        if (h.flags & (1u << b)) std::fprintf(out, " %s", kHeaderFlags[b]);
    std::fprintf(out, "\n\n");
    Target &t = target();
    if (h.opthdr != 0) {
        if (h.opthdr != kOptHeader) {
            alert_report(1036, "optional", 18);
        } else if (const uint8_t *o = v.at(kFileHeader, kOptHeader)) {
            uint16_t magic = get16(o);
            uint32_t version = get32(o + 2);
            t.procid = get32(o + 6);
            t.rom_width = get32(o + 10);
            t.ram_width = get32(o + 14);
            std::fprintf(out, "Optional header:\n\tMagic:\t\t0x%X", magic);
            if (magic >= 5000 && magic <= 5999) std::fprintf(out, " (Zarvo Software)");
            std::fprintf(out, "\n\tVersion:\t%ld\n\tProcessor:\t0x%lX\n\tROM width:\t%lu\n\tRAM width:\t%lu\n",
                         static_cast<long>(version), static_cast<unsigned long>(t.procid),
                         static_cast<unsigned long>(t.rom_width), static_cast<unsigned long>(t.ram_width));
            if (version != kVersion) alert_report(638, 98000);
            std::fputc('\n', out);
        } else {
            alert_report(1037, "optional header");
        }
    }
    StringTable st;
    if (!coff::read_counted_strings(v, uint64_t{h.symptr} + uint64_t{kSymbolEntry} * h.nsyms, st)) return false;
    const uint8_t *sh = v.at(uint64_t{kFileHeader} + h.opthdr, uint64_t{kSectionHeader} * h.nsections);
    if (!sh) {
        alert_report(1037, "COFF section header");
        return false;
    }
    std::vector<std::string> section_names;
    for (uint32_t i = 0; i < h.nsections; ++i) {
        const uint8_t *s = sh + kSectionHeader * i;
        section_names.push_back(name_of(s, st, in.path));
        std::fprintf(out, "Section %d: %s: @%lX", static_cast<int>(i), section_names.back().c_str(),
                     static_cast<unsigned long>(get32(s + 8)));
        if (verbose >= 2)
            std::fprintf(out, " scnptr 0x%lX relptr 0x%lX lnnoptr 0x%lX", static_cast<unsigned long>(get32(s + 20)),
                         static_cast<unsigned long>(get32(s + 24)), static_cast<unsigned long>(get32(s + 28)));
        uint32_t flags = get32(s + 36);
        std::fprintf(out, " size 0x%lX lines %u relocs %u flags 0x%lX", static_cast<unsigned long>(get32(s + 16)),
                     get16(s + 34), get16(s + 32), static_cast<unsigned long>(flags));
        if (verbose >= 2) {
            bool first = true;
            for (int b = 16; b >= 1; --b)
                if (flags & (1u << b)) {
                    std::fprintf(out, first ? " ( %s" : ", %s", kSectionFlags[b - 1]);
                    first = false;
                }
            if (!first) std::fprintf(out, " )");
        }
        std::fputc('\n', out);
    }
    std::fprintf(out, "\nString table: %ld bytes, file offset 0x%lX\n", static_cast<long>(st.length),
                 static_cast<unsigned long>(h.symptr + kSymbolEntry * h.nsyms));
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
    std::map<uint32_t, std::string> listed;
    auto section_text = [&](uint16_t n) -> std::string {
        if (n == 0 || n > section_names.size()) return "(abs)";
        return section_names[n - 1];
    };
    if (verbose >= 1) {
        std::fprintf(out, "Symbol table:\n");
        for (uint32_t i = 0; i < h.nsyms; ++i) {
            const uint8_t *e = v.at(h.symptr + uint64_t{kSymbolEntry} * i, kSymbolEntry);
            if (!e) {
                alert_report(1037, "COFF symbol table");
                return false;
            }
            uint32_t naux = e[19];
            if (naux && uint64_t{i} + naux >= h.nsyms) {
                alert_report(1039);
                return false;
            }
            const uint8_t *aux = naux ? v.at(h.symptr + uint64_t{kSymbolEntry} * (i + 1), kSymbolEntry) : nullptr;
            if (naux && !aux) {
                alert_report(1037, "COFF symbol table");
                return false;
            }
            uint8_t klass = e[18];
            uint32_t type = get32(e + 14);
            std::string name = name_of(e, st, in.path);
            uint32_t value = get32(e + 8);
            uint16_t section = get16(e + 12);
            uint32_t base = type & 0x1F;
            uint32_t outer = (type >> 5) & 7;
            uint32_t size = outer == 1 ? t.pointer_size : base_size(base);
            uint32_t count = 1;
            if (aux) {
                if (base == 8 || base == 9 || base == 10) size = get16(aux + 6);
                if (outer == 3) {
                    uint32_t total = get16(aux + 6);
                    uint32_t bs = base_size(base);
                    count = bs ? total / bs : total;
                    size = total;
                }
            }
            auto cn = class_names().find(klass);
            std::string cname = cn != class_names().end() ? cn->second : fmt("??Unknown (%u)", klass);
            std::fprintf(out, "%5u:\t%24.24s %u %lu[%lu]\t", i, cname.c_str(), naux, static_cast<unsigned long>(size),
                         static_cast<unsigned long>(count));
            std::string ttext = coff::type_text(type, aux, 5, 3, base_name);
            if (!coff::print_entry_detail(out, klass, name, value, section_text(section), ttext, aux)) {
                switch (klass) {
                case 103:
                    if (aux) {
                        std::string file;
                        file = st.name_at(get32(aux), in.path);
                        std::fprintf(out, "%s [%u]", file.c_str(), static_cast<unsigned>(get32(aux + 4)));
                        name = file;
                    }
                    break;
                case 108:
                    std::fprintf(out, "%s: %lX", name == ".list" ? "ON" : name == ".nolist" ? "OFF" : name.c_str(),
                                 static_cast<unsigned long>(value));
                    break;
                case 109:
                    std::fprintf(out, "%s = %lX", name.c_str(), static_cast<unsigned long>(value));
                    if (aux)
                        std::fprintf(out, ": size %lX, relocs %d, lines %d", static_cast<unsigned long>(get32(aux)),
                                     get16(aux + 4), get16(aux + 6));
                    break;
                case 0: case 107: std::fprintf(out, "%s", name.c_str()); break;
                default: break;
                }
            }
            std::fputc('\n', out);
            listed[i] = name;
            i += naux;
        }
        for (uint32_t i = 0; i < h.nsections; ++i) {
            const uint8_t *s = sh + kSectionHeader * i;
            uint32_t count = get16(s + 34), at = get32(s + 28);
            if (!count) continue;
            const uint8_t *lines = v.at(at, uint64_t{kLineEntry} * count);
            if (!lines) {
                alert_report(1037, "COFF line number");
                return false;
            }
            std::fprintf(out, "Section %d line numbers: %lu, file offset 0x%lX\n", static_cast<int>(i),
                         static_cast<unsigned long>(count), static_cast<unsigned long>(at));
            for (uint32_t k = 0; k < count; ++k) {
                const uint8_t *l = lines + kLineEntry * k;
                uint32_t line = get16(l + 4);
                if (line == 0) {
                    auto it = listed.find(get32(l + 6));
                    std::fprintf(out, "Symbol: %s (%lu)\n", it != listed.end() ? it->second.c_str() : "??",
                                 static_cast<unsigned long>(get32(l + 6)));
                } else {
                    std::fprintf(out, "%5.5ld:\tsrcndx: %lu, paddr: 0x%lX, flags 0x%X, fcnndx: %lu\n",
                                 static_cast<long>(line), static_cast<unsigned long>(get32(l)),
                                 static_cast<unsigned long>(get32(l + 6)), get16(l + 10),
                                 static_cast<unsigned long>(get32(l + 12)));
                }
            }
        }
    }
    return true;
}
