// Intel HEX text read strictly, record by record, for programs that take a
// load image as it stands (a record that is not whole is a fault, never data).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

enum class IhexFault {
    NONE,
    RECORD,   // not a whole record: no colon, a character that is no digit, a
              // length that differs from the count, a checksum that fails, an
              // unknown record type
    ADDRESS,  // data that would pass the end of the 32-bit address space
    NO_END,   // the text ends without an end record
};

struct IhexResult {
    IhexFault fault = IhexFault::NONE;
    unsigned line = 0;  // the line of the fault, from 1
};

using IhexData = std::function<void(uint32_t address, const uint8_t *bytes, unsigned count)>;

// Reads `text` up to its end record (01) and stops at the first fault. Data
// records (00) go to `data` with their full address, in file order; extended
// segment (02) and linear (04) address records set the upper address bits;
// start address records (03, 05) are checked and passed over. Blank lines and
// line ends ("\n" or "\r\n") between records are skipped; the text after the
// end record is not read.
IhexResult ihex_read(std::string_view text, const IhexData &data);
