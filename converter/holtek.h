// The Holtek DBG debug file: record framing shared by its writer, reader and
// listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace htk {

// Record types.
enum : uint8_t {
    R_HEADER = 0x4A,
    R_FILES = 0x70,
    R_LINES = 0x74,
    R_SYMBOLS = 0x78,
    R_SCOPE = 0xC2,
    R_END = 0xCA,
    R_PREFIX = 0xCB,
};

// Text of a record type in the listing; null for a type not in the table.
const char *record_name(uint8_t type);

struct Record {
    uint8_t type = 0;
    size_t offset = 0;  // where the record (its prefix included) begins
    std::vector<uint8_t> body;
};

enum class ReadStatus { ok, end, cut, checksum };

// Reads the record at `pos` and moves past it. With `report`, a record cut short
// draws message 1041 and a wrong checksum 1040; the end of the input draws none.
ReadStatus read_record(const std::vector<uint8_t> &bytes, size_t &pos, Record &record, bool report);

// The compact number form: up to 0x7F one byte, else two bytes, high first with bit 7 set.
void put_compact(std::string &out, uint32_t value);
// Reads a compact number at `pos` of `body`; false when it runs past the end.
bool get_compact(const std::vector<uint8_t> &body, size_t &pos, uint32_t &value);

}  // namespace htk
