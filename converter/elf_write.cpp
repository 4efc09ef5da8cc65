// The ELF writer: one section and loadable segment per memory segment, the
// symbol table and the DWARF sections, laid out by the back-end of the
// machine that the processor names select.
#include <algorithm>
#include <cstring>

#include "alert.h"
#include "byteorder.h"
#include "debuginfo.h"
#include "elf.h"
#include "formats.h"
#include "symdb.h"

namespace elf {

const std::vector<MachineRow> &machines() {
    static const std::vector<MachineRow> rows = {
        {0, "No machine"},
        {1, "AT&T WE 32100"},
        {2, "SPARC"},
        {3, "Intel 80386"},
        {4, "Motorola 68000"},
        {5, "Motorola 88000"},
        {7, "Intel 80860"},
        {8, "MIPS I or QEL32MX Architecture"},
        {9, "IBM System/370 Processor"},
        {10, "MIPS RS3000 Little-endian"},
        {15, "Hewlett-Packard PA-RISC"},
        {17, "Fujitsu VPP500"},
        {18, "Enhanced instruction set SPARC"},
        {19, "Intel 80960"},
        {20, "PowerPC"},
        {21, "64-bit PowerPC"},
        {22, "IBM System/390 Processor"},
        {36, "NEC V800"},
        {37, "Fujitsu FR20"},
        {38, "TRW RH-32"},
        {39, "Motorola RCE"},
        {40, "Advanced RISC Machines ARM"},
        {41, "Digital Alpha"},
        {42, "Hitachi SH"},
        {43, "SPARC Version 9"},
        {44, "Siemens TriCore embedded processor"},
        {45, "Argonaut RISC Core, Argonaut Technologies Inc."},
        {46, "Hitachi H8/300"},
        {47, "Hitachi H8/300H"},
        {48, "Hitachi H8S"},
        {49, "Hitachi H8/500"},
        {50, "Intel IA-64 processor architecture"},
        {51, "Stanford MIPS-X"},
        {52, "Motorola ColdFire"},
        {53, "Motorola M68HC12"},
        {54, "Fujitsu MMA Multimedia Accelerator"},
        {55, "Siemens PCP"},
        {56, "Sony nCPU embedded RISC processor"},
        {57, "Denso NDR1 microprocessor"},
        {58, "Motorola Star*Core processor"},
        {59, "Toyota ME16 processor"},
        {60, "STMicroelectronics ST100 processor"},
        {61, "Advanced Logic Corp. TinyJ embedded processor family"},
        {62, "AMD x86-64 architecture"},
        {63, "Sony DSP Processor"},
        {64, "Digital Equipment Corp. PDP-10"},
        {65, "Digital Equipment Corp. PDP-11"},
        {66, "Siemens FX66 microcontroller"},
        {67, "STMicroelectronics ST9+ 8/16 bit microcontroller"},
        {68, "STMicroelectronics ST7 8-bit microcontroller"},
        {69, "Motorola MC68HC16 Microcontroller"},
        {70, "Motorola MC68HC11 Microcontroller"},
        {71, "Motorola MC68HC08 Microcontroller"},
        {72, "Motorola MC68HC05 Microcontroller"},
        {73, "Silicon Graphics SVx"},
        {74, "STMicroelectronics ST19 8-bit microcontroller"},
        {75, "Digital VAX"},
        {76, "Axis Communications 32-bit embedded processor"},
        {77, "Infineon Technologies 32-bit embedded processor"},
        {78, "Element 14 64-bit DSP Processor"},
        {79, "LSI Logic 16-bit DSP Processor"},
        {80, "Donald Knuth's educational 64-bit processor"},
        {81, "Harvard University machine-independent object files"},
        {82, "SiTera Prism"},
        {83, "Atmel AVR 8-bit microcontroller"},
        {84, "Fujitsu FR30"},
        {85, "Mitsubishi D10V"},
        {86, "Mitsubishi D30V"},
        {87, "NEC v850"},
        {88, "Mitsubishi M32R"},
        {89, "Matsushita MN10300"},
        {90, "Matsushita MN10200"},
        {91, "picoJava"},
        {92, "OpenRISC 32-bit embedded processor"},
        {93, "ARC Cores Tangent-A5"},
        {94, "Tensilica Xtensa Architecture"},
        {95, "Alphamosaic VideoCore processor"},
        {96, "Thompson Multimedia General Purpose Processor"},
        {97, "National Semiconductor 32000 series"},
        {98, "Tenor Network TPC processor"},
        {99, "Trebia SNP 1000 processor"},
        {100, "STMicroelectronics ST200 microcontroller"},
        {101, "Ubicom IP2xxx microcontroller family"},
        {102, "MAX Processor"},
        {103, "National Semiconductor CompactRISC microprocessor"},
        {104, "Fujitsu F2MC16"},
        {105, "Texas Instruments embedded microcontroller msp430"},
        {106, "Analog Devices Blackfin (DSP) processor"},
        {107, "S1C33 Family of Seiko Epson processors"},
        {108, "Sharp embedded microprocessor"},
        {109, "Arca RISC Microprocessor"},
        {110, "Microprocessor series from PKU-Unity Ltd. and MPRC of Peking University"},
        {118, "Velmora Technology dsQEL30F DSC"},
    };
    return rows;
}

const char *machine_text(uint32_t number) {
    for (const MachineRow &r : machines())
        if (r.number == number) return r.text;
    return nullptr;
}

uint64_t elf_address(uint32_t value, uint32_t segment) {
    return db_program_segment(segment) ? uint64_t{value} * program_unit() : value;
}

uint16_t machine_for_processors() {
    const DravinRun &r = run();
    std::vector<std::string> names{r.processor};
    for (const std::string &n : r.processor_list) {
        if (n.empty()) break;
        names.push_back(n);
    }
    for (const std::string &n : names)
        for (const MachineRow &row : machines())
            if (std::strstr(row.text, n.c_str())) return row.number;
    return 0;
}

}  // namespace elf

using namespace elf;

namespace {

// What differs between the targets of the ELF file.
struct ElfBackend {
    bool (*accepts)(uint16_t machine);
    void (*finish_header)(uint32_t &flags);
    uint32_t (*section_flags)(const SegmentEntry &space, uint32_t file_size);
    uint8_t (*symbol_other)(const SymbolEntry &symbol);
    int8_t (*address_unit)(const SegmentEntry &space);
    uint32_t debug_section_type;
};

bool is_named_section(const SegmentEntry &space) {
    for (const std::string &n : run().sections) {
        if (n.empty()) break;
        if (n == space.name) return true;
    }
    return false;
}

uint32_t flags_by_data(const SegmentEntry &, uint32_t file_size) {
    return file_size ? SHF_ALLOC | SHF_EXECINSTR : SHF_WRITE | SHF_ALLOC;
}
void header_unchanged(uint32_t &) {}
uint8_t other_none(const SymbolEntry &) { return 0; }
int8_t unit_one(const SegmentEntry &) { return 1; }

// The DWARF sections are program data on every target but MIPS, which has a
// section type of its own for them (a note section would be read as notes).
const ElfBackend kBackends[] = {
    {[](uint16_t m) { return m == 8; }, header_unchanged, flags_by_data,
     [](const SymbolEntry &s) -> uint8_t { return s.psect && s.psect->init == 1 ? 0xF0 : 0; }, unit_one,
     SHT_MIPS_DWARF},
    {[](uint16_t m) { return m == 118; }, [](uint32_t &flags) { flags |= 5; },
     [](const SegmentEntry &space, uint32_t) -> uint32_t {
         return is_named_section(space) ? SHF_ALLOC | SHF_EXECINSTR : SHF_WRITE | SHF_ALLOC;
     },
     other_none, [](const SegmentEntry &space) -> int8_t { return is_named_section(space) ? 2 : 1; }, SHT_PROGBITS},
    {[](uint16_t) { return true; }, header_unchanged, flags_by_data, other_none, unit_one, SHT_PROGBITS},
};

// A growing string table whose offset 0 names nothing.
class StringTable {
public:
    uint32_t add(const std::string &name) {
        uint32_t at = static_cast<uint32_t>(bytes_.size());
        bytes_ += name;
        bytes_ += '\0';
        return at;
    }
    const std::string &bytes() const { return bytes_; }

private:
    std::string bytes_{'\0'};
};

struct Section {
    uint32_t name = 0, type = 0, flags = 0, addr = 0, offset = 0, size = 0, link = 0, info = 0, addralign = 0,
             entsize = 0;
};

struct Program {
    uint32_t type = 0, offset = 0, vaddr = 0, paddr = 0, filesz = 0, memsz = 0, flags = 0, align = 0;
};

struct Symbol {
    uint32_t name = 0, value = 0, size = 0;
    uint8_t info = 0, other = 0;
    uint16_t shndx = 0;
};

// Far more than any program of these targets needs: a file that would be
// larger comes from damaged addresses.
constexpr uint64_t kMaxFile = uint64_t{1} << 28;

class Writer {
public:
    Writer(const ElfBackend &b, uint16_t machine) : b_(b), machine_(machine) {}
    void write(std::string &out);
    bool too_big() const { return too_big_; }

private:
    struct Placed {
        uint32_t segment;  // 1-based database index
        uint16_t section;
        uint64_t low, high;  // its addresses in the file's units
    };
    uint16_t section_of(const SymbolEntry &s) const;
    void symbols();
    uint8_t symbol_type(const std::string &name) const;
    void put(std::string &out, uint64_t at, const void *bytes, size_t n);

    const ElfBackend &b_;
    uint16_t machine_;
    std::vector<Section> sections_{Section{}};
    std::vector<Program> programs_;
    std::vector<Symbol> locals_{Symbol{}};
    std::vector<Symbol> globals_;
    StringTable strtab_, shstrtab_;
    std::vector<Placed> placed_;
    bool too_big_ = false;
};

void Writer::put(std::string &out, uint64_t at, const void *bytes, size_t n) {
    if (at + n > kMaxFile) {
        too_big_ = true;
        return;
    }
    if (out.size() < at + n) out.resize(static_cast<size_t>(at + n));
    std::memcpy(out.data() + at, bytes, n);
}

uint8_t Writer::symbol_type(const std::string &name) const {
    const DebugSymbol *e = global_find(name);
    if (!e) return STT_NOTYPE;
    switch (e->kind) {
    case SK_EXTERN: case SK_GLOBAL: case SK_STATIC: {
        for (size_t i = e->type.size(); i-- > 0;) {
            if (e->type[i].kind == TY_QUALIFIER) continue;
            return e->type[i].kind == TY_FUNCTION ? STT_FUNC : STT_OBJECT;
        }
        return STT_OBJECT;
    }
    case SK_AUTO: case SK_PARAM: return STT_OBJECT;
    case SK_MODULE: case SK_NODEBUG: return STT_SECTION;
    case SK_FUNC: return STT_FUNC;
    case SK_FILENAME: return STT_FILE;
    default: return STT_NOTYPE;
    }
}

// The section of a symbol: the first written segment of the symbol's own
// class (or the segment itself) whose range holds its address; the absolute
// section for a symbol without a segment or outside every such range, so no
// symbol is left out. Only segments of its own class are asked: the
// program-memory and data-memory spaces reuse the same numbers.
uint16_t Writer::section_of(const SymbolEntry &s) const {
    if (!s.segment) return SHN_ABS;
    const uint64_t a = elf_address(s.value, s.segment);
    for (const Placed &p : placed_) {
        const SegmentEntry &seg = *db().segments[p.segment - 1];
        if (p.segment != s.segment && seg.space != s.segment) continue;
        if (a >= p.low && a < p.high) return p.section;
    }
    return SHN_ABS;
}

// The symbol table: every database symbol once, files in order; the table
// keeps the local symbols before the global ones, as readers require.
void Writer::symbols() {
    for (auto &f : db().files)
        for (SymbolEntry *s : f->symbols) {
            Symbol e;
            e.name = strtab_.add(s->name);
            e.value = static_cast<uint32_t>(elf_address(s->value, s->segment));
            uint8_t type = symbol_type(s->name);
            bool local = s->flags & SYM_LOCAL;
            e.info = local ? type : static_cast<uint8_t>(type + 0x10);
            e.other = b_.symbol_other(*s);
            e.shndx = section_of(*s);
            (local ? locals_ : globals_).push_back(e);
        }
}

void Writer::write(std::string &out) {
    SymbolDatabase &d = db();
    uint8_t header[kHeaderSize] = {0x7F, 'E', 'L', 'F', 1, static_cast<uint8_t>(bo_get() ? 2 : 1), 1, 0xFF};
    uint32_t e_flags = 0;
    uint32_t offset = kHeaderSize;
    out.assign(kHeaderSize, '\0');
    for (size_t n = 0; n < d.segments.size(); ++n) {
        const SegmentEntry &seg = *d.segments[n];
        const SegmentEntry *space = db_segment_at_index(seg.space);
        if (!space || space == &seg) continue;
        int8_t unit = b_.address_unit(*space);
        uint32_t divisor = unit > 0 ? static_cast<uint32_t>(unit) : 1;
        Section s;
        s.name = shstrtab_.add(seg.name);
        s.addr = seg.address / divisor;
        s.offset = offset;
        const uint16_t index = static_cast<uint16_t>(sections_.size());
        uint64_t end = seg.load;
        for (const DataBlock &b : d.blocks) {
            if (b.segment != n + 1) continue;
            if (b.address >= seg.load && !b.bytes.empty())
                put(out, uint64_t{offset} + (b.address - seg.load), b.bytes.data(), b.bytes.size());
            uint64_t block_end = uint64_t{b.address} + b.length();
            if (block_end > end) end = block_end;
        }
        // A section with data has the size of the bytes written for it (gaps
        // between blocks read as zeros), so the next section's bytes never
        // overlap its own; its program header keeps the segment's size in memory.
        const uint64_t file_size = end - seg.load;
        if (too_big_ || offset + file_size > kMaxFile) {
            too_big_ = true;
            return;
        }
        s.size = file_size ? static_cast<uint32_t>(file_size) : seg.size;
        if (seg.size || file_size) {
            Program p;
            p.type = PT_LOAD;
            p.offset = s.offset;
            // Physical: where the segment loads (as the image places its
            // bytes); virtual: where it is linked.
            p.vaddr = seg.address / divisor;
            p.paddr = seg.load / divisor;
            p.filesz = static_cast<uint32_t>(file_size);
            p.memsz = std::max(s.size, seg.size);
            programs_.push_back(p);
        }
        s.type = file_size ? SHT_PROGBITS : SHT_NOBITS;
        s.flags = b_.section_flags(*space, static_cast<uint32_t>(file_size));
        sections_.push_back(s);
        offset += static_cast<uint32_t>(file_size);
        if (out.size() < offset) out.resize(offset);  // a gap at the end reads as zeros
        placed_.push_back({static_cast<uint32_t>(n + 1), index, s.addr, uint64_t{s.addr} + std::max(s.size, seg.size) / divisor});
    }
    symbols();
    b_.finish_header(e_flags);

    Section strtab;
    strtab.name = shstrtab_.add(".strtab");
    strtab.type = SHT_STRTAB;
    strtab.offset = offset;
    strtab.size = static_cast<uint32_t>(strtab_.bytes().size());
    put(out, offset, strtab_.bytes().data(), strtab.size);
    offset += strtab.size;
    const uint32_t strtab_index = static_cast<uint32_t>(sections_.size());
    sections_.push_back(strtab);

    Section symtab;
    symtab.name = shstrtab_.add(".symtab");
    symtab.type = SHT_SYMTAB;
    symtab.link = strtab_index;
    symtab.info = static_cast<uint32_t>(locals_.size());
    symtab.entsize = kSymbolSize;
    symtab.offset = offset;
    for (const std::vector<Symbol> *list : {&locals_, &globals_})
        for (const Symbol &s : *list) {
            uint8_t e[kSymbolSize] = {};
            put32(e, s.name);
            put32(e + 4, s.value);
            put32(e + 8, s.size);
            e[12] = s.info;
            e[13] = s.other;
            put16(e + 14, s.shndx);
            put(out, offset, e, sizeof e);
            offset += kSymbolSize;
        }
    symtab.size = offset - symtab.offset;
    sections_.push_back(symtab);

    std::vector<DwarfSection> dwarf;
    generate_dwarf(dwarf);
    for (const DwarfSection &ds : dwarf) {
        Section s;
        s.name = shstrtab_.add(ds.name);
        s.type = b_.debug_section_type;
        s.offset = offset;
        s.size = static_cast<uint32_t>(ds.bytes.size());
        if (!ds.bytes.empty()) put(out, offset, ds.bytes.data(), ds.bytes.size());
        offset += s.size;
        sections_.push_back(s);
    }

    Section shstr;
    shstr.name = shstrtab_.add(".shstrtab");
    shstr.type = SHT_STRTAB;
    shstr.offset = offset;
    shstr.size = static_cast<uint32_t>(shstrtab_.bytes().size());
    put(out, offset, shstrtab_.bytes().data(), shstr.size);
    offset += shstr.size;
    const uint32_t shstrndx = static_cast<uint32_t>(sections_.size());
    sections_.push_back(shstr);

    const uint32_t shoff = offset;
    for (const Section &s : sections_) {
        uint8_t h[kSectionHeaderSize] = {};
        uint8_t *p = h;
        for (uint32_t v : {s.name, s.type, s.flags, s.addr, s.offset, s.size, s.link, s.info, s.addralign, s.entsize})
            p = put32(p, v);
        put(out, offset, h, sizeof h);
        offset += kSectionHeaderSize;
    }

    // The program header table is not part of the loaded image, so it has no
    // entry of its own: only the loadable segments are listed.
    const uint32_t phoff = programs_.empty() ? 0 : offset;
    for (const Program &pr : programs_) {
        uint8_t h[kProgramHeaderSize] = {};
        uint8_t *p = h;
        for (uint32_t v : {pr.type, pr.offset, pr.vaddr, pr.paddr, pr.filesz, pr.memsz, pr.flags, pr.align})
            p = put32(p, v);
        put(out, offset, h, sizeof h);
        offset += kProgramHeaderSize;
    }

    uint8_t *p = header + 16;
    p = put16(p, 2);
    p = put16(p, machine_);
    p = put32(p, 1);
    p = put32(p, d.start_address);
    p = put32(p, phoff);
    p = put32(p, shoff);
    p = put32(p, e_flags);
    p = put16(p, kHeaderSize);
    p = put16(p, kProgramHeaderSize);
    p = put16(p, static_cast<uint32_t>(programs_.size()));
    p = put16(p, kSectionHeaderSize);
    p = put16(p, static_cast<uint32_t>(sections_.size()));
    put16(p, shstrndx);
    std::memcpy(out.data(), header, kHeaderSize);
}

}  // namespace

int elf_write(std::string &out, const std::string &path) {
    const uint16_t machine = machine_for_processors();
    for (const ElfBackend &b : kBackends)
        if (b.accepts(machine)) {
            const unsigned overflows = type_nesting_overflows();
            Writer w(b, machine);
            w.write(out);
            if (type_nesting_overflows() != overflows) {
                out.clear();
                return kNoOutput;
            }
            if (w.too_big()) {
                out.clear();
                alert_report(3635, path, static_cast<unsigned long>(kMaxFile));
                return kNoOutput;
            }
            return 1;
        }
    alert_report_text("warning", "ELF: Could not find valid extension");
    return 0;
}
