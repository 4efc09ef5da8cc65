// Address-range text: the number syntax and the range-list syntax that the
// driver, the code generator and the linker share.
//
// Numbers: an optional "0x"/"0X" prefix, a run of hexadecimal digit
// characters, then an optional suffix "H"/"h" (hexadecimal) or "O", "o", "Q",
// "q" (octal). Without prefix or suffix a number is decimal, and a final "D"
// or "d" marks decimal explicitly. So 0x100, 100h, 400o, 256 and 256d are all
// 256, while 1F is invalid. Values wrap in 32 bits.
//
// A range list is "<name>=" followed by ranges separated by ",". It is read in
// one of two forms:
//   class form  lo-hi[-third][*count]   ... [/offset after the last range]
//   link form   lo-hi[-top][/load][*count]  (every range may carry a load)
// where "*" may also be written "x" or "X". Malformed text is reported with
// messages 441 to 449; the reader goes on with the next field after a report
// and never reads past the end of the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a number at *cursor. 0: the value is stored in *result and the cursor
// moves past the number and its suffix. Non-zero: either no number stands at
// the cursor (cursor and result unchanged) or a digit is not valid in the
// number's base (result unchanged, cursor after the number).
int mc_parse_number(const char **cursor, uint32_t *result);

enum class RangeSpecForm { Class, Link };

// One range as written. Only ranges whose every number was read well are kept.
struct RangeSpecItem {
    uint32_t lo = 0;
    uint32_t hi = 0;
    bool has_third = false;  // "-third" (class form) or "-top" (link form)
    uint32_t third = 0;
    bool has_load = false;   // "/load" (link form only)
    uint32_t load = 0;
    uint32_t count = 1;      // "*count"; 1 when absent
};

struct RangeSpec {
    std::string name;                   // the text before "="
    std::vector<RangeSpecItem> ranges;  // in text order
    bool has_offset = false;            // "/offset" after the last range (class form)
    uint32_t offset = 0;
    unsigned reports = 0;               // messages reported while reading
};

// Reads a range list. Arguments of the reports: in the class form the
// number messages name the whole text; in the link form they name the class
// (the text before "="), and message 441 the whole text. Returns true when
// nothing was reported.
bool range_spec_read(const char *text, RangeSpecForm form, RangeSpec &out);
