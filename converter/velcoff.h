// The Velmora COFF debug file: layout constants and the target parameters
// that its writer, reader and printer share.
#pragma once

#include <cstdint>

namespace velcoff {

constexpr uint16_t kMagic = 0x1240;
constexpr uint16_t kOptMagic = 5000;
constexpr uint32_t kVersion = 98000;
constexpr uint32_t kFileHeader = 20;
constexpr uint32_t kOptHeader = 18;
constexpr uint32_t kSectionHeader = 40;
constexpr uint32_t kLineEntry = 16;
constexpr uint32_t kSymbolEntry = 20;

enum : uint32_t { STYP_TEXT = 0x20, STYP_BSS = 0x80, STYP_ABS = 0x1000 };

enum : uint8_t {
    C_EXT = 2, C_STAT = 3, C_REG = 4, C_EXTDEF = 5, C_LABEL = 6, C_MOS = 8, C_STRTAG = 10, C_FIELD = 18,
    C_BLOCK = 100, C_FCN = 101, C_EOS = 102, C_FILE = 103, C_EOF = 107,
};

struct Target {
    uint32_t procid = 0;
    uint32_t rom_width = 8, ram_width = 8;
    uint32_t program_unit = 1, data_unit = 1;
    uint32_t pointer_size = 2;
};

Target &target();
// Bytes per address unit of a width in bits (1 for 0).
uint32_t unit_of(uint32_t width);
// Size in bytes of a base type code; 0 where it comes from elsewhere.
uint32_t base_size(uint32_t code);
const char *base_name(uint32_t code);

}  // namespace velcoff
