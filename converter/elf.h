// The ELF executable with its DWARF sections: layout constants, the machine
// table, the DWARF generator and the listers that ELF writer and listing share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dravin.h"

namespace elf {

constexpr uint32_t kHeaderSize = 52;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kProgramHeaderSize = 32;
constexpr uint32_t kSymbolSize = 16;

enum : uint32_t {
    SHT_NULL = 0, SHT_PROGBITS = 1, SHT_SYMTAB = 2, SHT_STRTAB = 3, SHT_NOTE = 7, SHT_NOBITS = 8,
    SHT_MIPS_DWARF = 0x7000001E,
};
enum : uint32_t { SHF_WRITE = 1, SHF_ALLOC = 2, SHF_EXECINSTR = 4 };
enum : uint32_t { PT_LOAD = 1, PT_PHDR = 6 };
enum : uint32_t { STT_NOTYPE = 0, STT_OBJECT = 1, STT_FUNC = 2, STT_SECTION = 3, STT_FILE = 4 };
constexpr uint16_t SHN_ABS = 0xFFF1;

struct MachineRow {
    uint16_t number;
    const char *text;
};
// The ELF machine numbers with their descriptions, in table order.
const std::vector<MachineRow> &machines();
// The description of a machine number; null when the table has none.
const char *machine_text(uint32_t number);
// The machine number that the run's processor names select (0 when none does).
uint16_t machine_for_processors();

// The address an ELF file gives a database value of a segment (or class):
// program-memory values, which count words on the Qel cores, become byte
// addresses, as the sections and the image count them.
uint64_t elf_address(uint32_t value, uint32_t segment);

// One section header, as read from a file.
struct SectionHeader {
    uint32_t name = 0, type = 0, flags = 0, addr = 0, offset = 0, size = 0, link = 0, info = 0, addralign = 0,
             entsize = 0;
};

}  // namespace elf

// A DWARF section made by the generator: its name and bytes.
struct DwarfSection {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Appends ".debug_abbrev", ".debug_info" and ".debug_line", made from the
// scope tree and the database's line entries; nothing without a scope tree.
int generate_dwarf(std::vector<DwarfSection> &sections);

// Lists the DWARF sections of an ELF file (after its headers); the section
// headers and the section-name table have been read already.
void list_dwarf(const InputFile &in, const std::vector<elf::SectionHeader> &sections,
                const std::vector<uint8_t> &section_names);

// The operations of the ELF row.
bool elf_probe(const InputFile &in);
int elf_write(std::string &out, const std::string &path);
bool elf_list(const InputFile &in);
