// The chip configuration file (korrin.ini): one section per chip, keys for
// its architecture, memory sizes, RAM banks, common RAM, debugger
// reservations, configuration-word and ID-location addresses and flags.
//
// The reader fills a ChipInfo record for one chip (--chip) or for every chip
// in turn (--chipinfo). While it stores numbers and ranges it calls two
// hooks, through which the driver builds the chip's memory classes. The
// number and range readers here are shared with the option parser.
#pragma once

#include <cstdint>

#include "format.h"
#include "hash.h"

// An address range {low, high}; both 0 means "none" for the single-range keys.
// (Kept local until the driver's classes take the shared range type.)
struct ChipRange {
    uint32_t low;
    uint32_t high;
};

enum ChipArch : uint32_t { CHIP_ARCH_NONE = 0, CHIP_ARCH_QEL12 = 1, CHIP_ARCH_QEL14 = 2, CHIP_ARCH_QEL14E = 3 };

// Indexes of the numeric keys, as passed to chip_number_hook.
enum ChipNumberKey : unsigned {
    CHIP_ROMSIZE = 0,
    CHIP_BANKS,
    CHIP_EEPROMSIZE,
    CHIP_DATABANK,
    CHIP_SPAREBIT,
    CHIP_INTSAVE,
    CHIP_OSCCAL,
    CHIP_FLASH_READ,
    CHIP_FLASH_WRITE,
    CHIP_FLASH_ERASE,
    CHIP_STACKDEPTH,
    CHIP_EEPROMADDR,
    CHIP_NUMBER_KEY_COUNT
};

// Indexes of the range keys, as passed to chip_range_hook.
enum ChipRangeKey : unsigned {
    CHIP_RAMBANK = 0,
    CHIP_COMMON,
    CHIP_OSTIK1RAM,
    CHIP_OSTIK1ROM,
    CHIP_OSTIK2RAM,
    CHIP_OSTIK2ROM,
    CHIP_CONFIG,
    CHIP_IDLOC,
    CHIP_MIRROR,
    CHIP_RANGE_KEY_COUNT
};

constexpr unsigned CHIP_MAX_RAMBANKS = 32;
constexpr unsigned CHIP_MAX_DEBUG_RANGES = 4;
constexpr unsigned CHIP_MIRROR_BANKS = 32;

// flash_type when no FLASHTYPE is given, and when its word is unknown.
constexpr uint32_t CHIP_FLASH_NONE = 240;
constexpr uint32_t CHIP_FLASH_UNKNOWN = 255;

// The chip fields: everything a section head clears.
struct ChipFields {
    const char *procid;  // first PROCID value (points into the key tables), or null
    uint32_t flash_type;
    uint32_t flash_read, flash_write, flash_erase;
    uint8_t banks;
    uint8_t rambank_count;
    uint32_t romsize;
    uint32_t code_offset;  // set by --codeoffset, not by the file
    uint32_t eepromsize;
    uint32_t eepromaddr;
    uint32_t databank;
    uint8_t sparebit;
    uint32_t intsave;
    uint8_t mirror[CHIP_MIRROR_BANKS];
    uint32_t osccal;
    uint32_t stackdepth;
    int32_t int_strategy;  // 0-6, -1 when undetermined
    ChipRange rambank[CHIP_MAX_RAMBANKS];
    ChipRange common_range;
    ChipRange dbg1_ram[CHIP_MAX_DEBUG_RANGES], dbg1_rom[CHIP_MAX_DEBUG_RANGES];
    ChipRange dbg2_ram[CHIP_MAX_DEBUG_RANGES], dbg2_rom[CHIP_MAX_DEBUG_RANGES];
    ChipRange config;
    ChipRange idloc;
    uint32_t bank_size;
    uint32_t page_size;
};

// One chip. The key tables map a key text (compared without regard to case)
// to a Vector of value texts in file order; the tables own both.
struct ChipInfo : ChipFields {
    const char *chip_name;  // interned section name as written, null before a section
    uint32_t arch;          // a ChipArch
    HashTable *global_keys;
    HashTable *chip_keys;
};

// The selected chip, from --chip to the end of the run (null: none).
extern ChipInfo *current_chip;

using ChipNumberHook = void (*)(ChipInfo *chip, unsigned index, uint32_t value);
using ChipRangeHook = void (*)(ChipInfo *chip, unsigned index, uint32_t low, uint32_t high);
// The hooks the driver sets before any option is applied (null: none).
extern ChipNumberHook chip_number_hook;
extern ChipRangeHook chip_range_hook;

// Called once per chip in listing mode; a nonzero result stops the reading.
using ChipListFn = int (*)(void *argument, ChipInfo *chip);

// The --chip road: the record of the named chip (an exact section name, else
// the one section whose name ends with it), or null after message 922.
// The caller frees the record with chip_free.
ChipInfo *chip_select(const char *path, const char *name);
// The --chipinfo road: calls `callback` with every chip in turn. False when
// the file could not be read or the callback stopped the listing.
bool chip_list_all(const char *path, void *argument, ChipListFn callback);
// The reader behind both. With a callback every section is read and listed
// and the result is null.
ChipInfo *chip_read(const char *path, const char *wanted, void *argument, ChipListFn callback);
void chip_free(ChipInfo *chip);

// One key line's value (null: none), and every value of a key's list.
void chip_apply_key(ChipInfo *chip, const char *key, const char *value);
void chip_apply_values(ChipInfo *chip, const char *key, const Vector *values);
void chip_set_number(ChipInfo *chip, unsigned index, uint32_t value);
void chip_set_range(ChipInfo *chip, unsigned index, uint32_t low, uint32_t high);
// Derived values and checks, after a chip's keys are applied.
void chip_finish(ChipInfo *chip);

// First value of a key, from the chip's section, else the global part.
const char *chip_first_value(const ChipInfo *chip, const char *key);
// "QEL12", "QEL14", "QEL14E" for 1-3, else null.
const char *chip_arch_name(uint32_t arch);

// Formats a text, adds " for chip <name>" once the chip has a name, and
// reports it as message 919 with the file and line being read.
void chip_verror(const ChipInfo *chip, const char *format, FmtArgs args);
template <typename... Args>
void chip_error(const ChipInfo *chip, const char *format, const Args &...args) {
    if constexpr (sizeof...(Args) == 0) {
        chip_verror(chip, format, {});
    } else {
        const FmtArg a[] = {FmtArg(args)...};
        chip_verror(chip, format, FmtArgs(a, sizeof...(Args)));
    }
}

// Reads a run of hexadecimal digits at *cursor (at least one, the value
// within 32 bits, no "0x") and moves the cursor past it; false, cursor
// unchanged, otherwise.
bool chip_scan_hex(const char **cursor, uint32_t *out);
// True when the first token of `text` (ended by '=', blank, tab or newline)
// is a hexadecimal number ("0x" allowed) that fits 32 bits; stored in *out.
bool chip_read_hex(const char *text, uint32_t *out);
// The next "lo-hi" range at *cursor (tokens ended by '=', blank, tab,
// newline, ',' or '-'; "0x" allowed). True with *cursor set to null when only
// separators are left (lo and hi untouched); true with lo and hi set and
// *cursor advanced to the next range, or to the end of the text after the
// last (so the next call gives null); false, cursor unchanged, when no range
// with hi >= lo is there.
bool chip_next_range(const char **cursor, uint32_t *lo, uint32_t *hi);

// A list of "[+|-]lo-hi" ranges separated by ',' (hexadecimal digits only; a
// sign carries over to the following ranges, "+" at the start). Calls `add`
// for "+" ranges and `remove` for "-" ranges as it goes; true only when the
// whole text was consumed.
using RangeFn = void (*)(void *context, uint32_t lo, uint32_t hi);
bool apply_range_list(const char *text, void *context, RangeFn add, RangeFn remove);
