// The ELF probe and listing: header, string tables, sections with their
// symbol tables, program headers, then the DWARF sections. Every field is read
// through a bounds check against the file's own size.
#include <cstdio>
#include <cstring>

#include "alert.h"
#include "byteorder.h"
#include "elf.h"
#include "formats.h"

using namespace elf;

namespace {

struct Named {
    uint32_t value;
    const char *text;
};

const Named kClasses[] = {{0, "Invalid class"}, {1, "32-bit objects"}, {2, "64-bit objects"}};
const Named kData[] = {{0, "Invalid data encoding"}, {1, "2's complement, little endian"},
                       {2, "2's complement, big endian"}};
const Named kAbis[] = {{0, "UNIX System V Revision 4"}, {1, "HP-UX"}, {2, "NetBSD"}, {3, "Linux"}, {4, "Hurd"},
                       {6, "Solaris"}, {7, "AIX"}, {8, "IRIX"}, {9, "FreeBSD"}, {10, "TRU64 UNIX"},
                       {11, "Novell Modesto"}, {12, "OpenBSD"}, {0x61, "ARM"}, {0xFF, "Standalone (embedded)"}};
const Named kFileTypes[] = {{0, "ET_NONE"}, {2, "ET_EXEC"}, {1, "ET_REL"}, {3, "ET_DYN"}, {4, "ET_CORE"}};
const Named kSectionTypes[] = {
    {0, "Unused"}, {1, "Program data"}, {2, "Symbol table"}, {3, "String table"},
    {4, "Reloc entries with addends"}, {5, "Symbol hash table"}, {6, "Dynamic linking information"},
    {7, "Notes"}, {8, "Prog space without data (bss)"}, {9, "Reloc entries, no addends"}, {10, "Reserved"},
    {11, "Dynamic linker symbol table"}, {0x60000000, "Start OS-specific"},
    {0x6FFFFFFB, "Sun-specific low bound. "}, {0x6FFFFFFD, "Version definition section. "},
    {0x6FFFFFFE, "Version needs section. "}, {0x6FFFFFFF, "Version symbol table. "},
    {0x70000000, "Start of processor-specific"}, {0x7FFFFFFF, "End of processor-specific"},
    {0x80000000, "Start of application-specific"}, {0x8FFFFFFF, "End of application-specific"}};
const Named kProgramTypes[] = {{0, "Unused"},
                               {1, "Loadable program segment"},
                               {2, "Dynamic linking information"},
                               {3, "Program interpreter"},
                               {4, "Auxiliary information"},
                               {5, "Reserved"},
                               {6, "Program header table"}};
const Named kSymbolTypes[] = {{0, "unspecified"}, {1, "data object"}, {2, "code object"},
                              {3, "associated with a section"}, {4, "file name"}};
const Named kBindings[] = {{0, "Local symbol"}, {1, "Global symbol"}, {2, "Weak symbol"}};

template <size_t N>
std::string text_of(const Named (&table)[N], uint32_t value) {
    for (const Named &n : table)
        if (n.value == value) return run().verbose > 2 ? fmt("%s (0x%X)", n.text, value) : std::string(n.text);
    return fmt("0x%X", value);
}

std::string machine_name(uint32_t value) {
    if (const char *t = machine_text(value)) return run().verbose > 2 ? fmt("%s (0x%X)", t, value) : std::string(t);
    return fmt("0x%X", value);
}

// The bytes at [offset, offset + n) of the file, or null when they run past its end.
const uint8_t *at(const InputFile &in, uint64_t offset, uint64_t n) {
    if (offset > in.bytes.size() || n > in.bytes.size() - offset) return nullptr;
    return in.bytes.data() + offset;
}

struct Header {
    uint8_t ident[16];
    uint16_t type, machine, ehsize, phentsize, phnum, shentsize, shnum, shstrndx;
    uint32_t version, entry, phoff, shoff, flags;
};

// Checks the identification bytes; the byte order follows the file.
bool identify(const uint8_t *p, bool talk) {
    const bool loud = talk && run().verbose > 1;
    if (std::memcmp(p, "\x7F" "ELF", 4) != 0) {
        if (loud) std::fprintf(stderr, "Magic number not ELF\n");
        return false;
    }
    if (p[4] != 1) {
        if (loud) std::fprintf(stderr, "Not 32 bit ELF\n");
        return false;
    }
    if (p[5] != 1 && p[5] != 2) {
        if (loud) std::fprintf(stderr, "Not big or little-endian ELF (%d)\n", p[5]);
        return false;
    }
    bo_set(p[5] == 2 ? 1 : 0);
    if (p[6] != 1) {
        if (loud) std::fprintf(stderr, "Unsupported ELF Version %d\n", p[6]);
        return false;
    }
    return true;
}

Header header_of(const uint8_t *p) {
    Header h;
    std::memcpy(h.ident, p, 16);
    h.type = get16(p + 16);
    h.machine = get16(p + 18);
    h.version = get32(p + 20);
    h.entry = get32(p + 24);
    h.phoff = get32(p + 28);
    h.shoff = get32(p + 32);
    h.flags = get32(p + 36);
    h.ehsize = get16(p + 40);
    h.phentsize = get16(p + 42);
    h.phnum = get16(p + 44);
    h.shentsize = get16(p + 46);
    h.shnum = get16(p + 48);
    h.shstrndx = get16(p + 50);
    return h;
}

SectionHeader section_of(const uint8_t *p) {
    SectionHeader s;
    uint32_t *fields[] = {&s.name, &s.type, &s.flags, &s.addr, &s.offset, &s.size, &s.link, &s.info, &s.addralign,
                          &s.entsize};
    for (uint32_t *f : fields) {
        *f = get32(p);
        p += 4;
    }
    return s;
}

struct ProgramHeader {
    uint32_t type, offset, vaddr, paddr, filesz, memsz, flags, align;
};

ProgramHeader program_of(const uint8_t *p) {
    return {get32(p), get32(p + 4), get32(p + 8), get32(p + 12), get32(p + 16), get32(p + 20), get32(p + 24),
            get32(p + 28)};
}

// The text at an offset of a string table; false when the offset lies outside it.
bool string_at(const std::vector<uint8_t> &table, uint32_t offset, std::string &out) {
    out.clear();
    if (offset >= table.size()) return false;
    for (uint32_t i = offset; i < table.size() && table[i]; ++i) out += static_cast<char>(table[i]);
    return true;
}

void list_strings(const std::vector<uint8_t> &table) {
    uint32_t offset = 0;
    while (offset < table.size()) {
        std::string s;
        string_at(table, offset, s);
        std::printf("%08lX: %s\n", static_cast<unsigned long>(offset), s.c_str());
        offset += static_cast<uint32_t>(s.size() + 1);
    }
}

// The first bytes of a section or segment; the line of them only at verbosity 3.
void preview(const InputFile &in, const char *what, uint32_t number, uint32_t offset, uint32_t size) {
    const uint32_t n = size < 16 ? size : 16;
    const uint8_t *p = at(in, offset, n);
    if (!p) {
        alert_report(3630, what, number, static_cast<unsigned long>(offset));
        return;
    }
    if (run().verbose <= 2) return;
    std::printf("\n\t%4lX: ", static_cast<unsigned long>(offset));
    for (uint32_t i = 0; i < n; ++i) std::printf(" %2.2X", p[i]);
}

}  // namespace

bool elf_probe(const InputFile &in) {
    const uint8_t *p = at(in, 0, kHeaderSize);
    if (!p) {
        if (run().verbose > 1) std::fprintf(stderr, "ELF header too short\n");
        return false;
    }
    return identify(p, true);
}

bool elf_list(const InputFile &in) {
    const int verbose = run().verbose;
    const uint8_t *hp = at(in, 0, kHeaderSize);
    if (!hp) {
        alert_report(1037, "ELF header");
        return false;
    }
    if (!identify(hp, false)) return false;
    const Header h = header_of(hp);
    std::vector<SectionHeader> sections;
    std::vector<uint8_t> names, strtab;
    bool have_strtab = false;
    if (h.shnum) {
        if (h.shentsize < kSectionHeaderSize) {
            alert_report(3631, "section", h.shentsize, kSectionHeaderSize);
            return false;
        }
        const uint8_t *sp = at(in, h.shoff, uint64_t{h.shentsize} * h.shnum);
        if (!sp) {
            alert_report(1037, "ELF section headers");
            return false;
        }
        for (uint32_t i = 0; i < h.shnum; ++i) sections.push_back(section_of(sp + uint64_t{h.shentsize} * i));
        if (h.shstrndx >= h.shnum) {
            alert_report_text("error", "Bad ELF string table index\n");
            return false;
        }
        const SectionHeader &ns = sections[h.shstrndx];
        const uint8_t *np = at(in, ns.offset, ns.size);
        if (!np) {
            alert_report(1037, "ELF section-name string table");
            return false;
        }
        names.assign(np, np + ns.size);
        for (const SectionHeader &s : sections) {
            if (have_strtab || s.name >= names.size() || names.size() - s.name < 8) continue;
            if (std::memcmp(names.data() + s.name, ".strtab", 8) != 0) continue;
            const uint8_t *tp = at(in, s.offset, s.size);
            if (!tp) {
                alert_report(1037, "ELF symbol string table");
                return false;
            }
            strtab.assign(tp, tp + s.size);
            have_strtab = true;
        }
    }
    std::vector<ProgramHeader> programs;
    if (h.phnum) {
        if (h.phentsize < kProgramHeaderSize) {
            alert_report(3631, "program", h.phentsize, kProgramHeaderSize);
            return false;
        }
        const uint8_t *pp = at(in, h.phoff, uint64_t{h.phentsize} * h.phnum);
        if (!pp) {
            alert_report(1037, "ELF program headers");
            return false;
        }
        for (uint32_t i = 0; i < h.phnum; ++i) programs.push_back(program_of(pp + uint64_t{h.phentsize} * i));
    }

    std::printf("ELF header:\n\tClass:   \t%s\n", text_of(kClasses, h.ident[4]).c_str());
    std::printf("\tData:   \t%s\n", text_of(kData, h.ident[5]).c_str());
    std::printf("\tVersion:\t0x%X\n", h.ident[6]);
    std::printf("\tOS ABI:\t\t%s\n", text_of(kAbis, h.ident[7]).c_str());
    std::printf("\tType:   \t%s\n", text_of(kFileTypes, h.type).c_str());
    std::printf("\tMachine:\t%s\n", machine_name(h.machine).c_str());
    std::printf("\tProg hdrs:\t%d [0x%X]", h.phnum, h.phentsize);
    if (verbose > 1) std::printf(" (@ 0x%lX)", static_cast<unsigned long>(h.phoff));
    std::printf("\n\tSec hdrs:\t%d [0x%X]", h.shnum, h.shentsize);
    if (verbose > 1) std::printf(" (@ 0x%lX)", static_cast<unsigned long>(h.shoff));
    std::printf("\n\tStrtab:\t\t0x%X\n", h.shstrndx);
    std::printf("\tStart addr:\t0x%lX\n\n", static_cast<unsigned long>(h.entry));

    auto name_of = [&](uint32_t offset) {
        std::string s;
        if (!string_at(names, offset, s)) s = "(unknown)";
        return s;
    };
    if (!sections.empty()) {
        std::printf("\nString table:\n\n");
        list_strings(strtab);
        if (verbose > 2) list_strings(names);
        std::printf("\nSections:\n\nNo.   Name                 Type                           Address  Size     Link     ");
        if (verbose > 1) std::printf("Offset   Info     Align    ");
        std::printf("Flags\n");
        for (uint32_t i = 0; i < sections.size(); ++i) {
            const SectionHeader &s = sections[i];
            const std::string name = name_of(s.name);
            std::printf("%4.4X  %-20.20s %-30.30s", i, name.c_str(), text_of(kSectionTypes, s.type).c_str());
            std::printf(" %08lX %08lX %08lX", static_cast<unsigned long>(s.addr), static_cast<unsigned long>(s.size),
                        static_cast<unsigned long>(s.link));
            if (verbose > 1)
                std::printf(" %08lX %08lX %08lX", static_cast<unsigned long>(s.offset),
                            static_cast<unsigned long>(s.info), static_cast<unsigned long>(s.addralign));
            if (s.flags & SHF_WRITE) std::printf(" WRITE");
            if (s.flags & SHF_ALLOC) std::printf(" ALLOC");
            if (s.flags & SHF_EXECINSTR) std::printf(" EXECINSTR");
            if (s.size && (s.flags & SHF_ALLOC) && s.type != SHT_NOBITS) preview(in, "section", i, s.offset, s.size);
            std::printf("\n");
            if (verbose >= 1 && s.type == SHT_SYMTAB) {
                std::printf("Section header entry size: 0x%X\n", s.entsize);
                std::printf("Symbol Table\n");
                if (s.entsize < kSymbolSize) {
                    alert_report(3632, name, s.entsize);
                    continue;
                }
                const uint32_t count = s.size / s.entsize;
                for (uint32_t k = 0; k < count; ++k) {
                    const uint8_t *e = at(in, s.offset + uint64_t{s.entsize} * k, kSymbolSize);
                    if (!e) {
                        alert_report(3630, "symbol table", i, static_cast<unsigned long>(s.offset));
                        break;
                    }
                    std::string sym;
                    if (!have_strtab || !string_at(strtab, get32(e), sym)) sym = "(unknown)";
                    const uint8_t info = e[12];
                    std::string kind = text_of(kBindings, info >> 4) + "/" + text_of(kSymbolTypes, info & 0xF);
                    std::printf("\t%-20s  0x%08lX  %-5ld", sym.c_str(), static_cast<unsigned long>(get32(e + 4)),
                                static_cast<long>(get32(e + 8)));
                    std::printf("  %-26s  0x%02X  0x%04X\n", kind.c_str(), e[13], get16(e + 14));
                }
            }
        }
    }
    std::printf("\nProgram Headers:\n\nNo.   Type                                 Virtual  Physical Filesize Memsize  Flg ");
    if (verbose > 1) std::printf("Align    ");
    std::printf("\n");
    for (uint32_t i = 0; i < programs.size(); ++i) {
        const ProgramHeader &p = programs[i];
        std::printf("%4.4X  %-36.36s", i, text_of(kProgramTypes, p.type).c_str());
        std::printf(" %08lX %08lX %08lX %08lX", static_cast<unsigned long>(p.vaddr), static_cast<unsigned long>(p.paddr),
                    static_cast<unsigned long>(p.filesz), static_cast<unsigned long>(p.memsz));
        std::printf(" %c%c%c", (p.flags & 4) ? 'r' : '-', (p.flags & 2) ? 'w' : '-', (p.flags & 1) ? 'x' : '-');
        if (verbose > 1) std::printf(" %08lX", static_cast<unsigned long>(p.align));
        if (p.filesz) preview(in, "program header", i, p.offset, p.filesz);
        std::printf("\n");
    }
    if (!sections.empty()) list_dwarf(in, sections, names);
    return true;
}
