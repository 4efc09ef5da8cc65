#include "layout.h"

#include <algorithm>

#include <cstring>
#include <vector>

#include "alert.h"
#include "options.h"
#include "stringcache.h"

MemSpace *memory_spaces = nullptr;
MemSpace *program_space = nullptr;
MemSpace *data_space = nullptr;
uint32_t config_word_address = 0;
uint32_t idloc_address = 0;
uint32_t resetbits_address = 0;
bool layout_common_every_bank = true;
uint32_t layout_opt_mask = 0;

namespace {

// What the in-circuit debuggers reserve: RAM and ROM of the first (index 0)
// and of the second (index 1) debugger, as the chip file gives them.
MemRange *debug_ram[2] = {};
MemRange *debug_rom[2] = {};

// Classes taken out of the data space for the memory summary, chained
// through their next fields; kept to the end of the run, since the passes'
// records may still point at them (a plain pointer, so that they stay
// reachable while the program ends).
MemClass *dropped_classes = nullptr;

void keep_dropped(MemClass *mc) {
    mc->next = dropped_classes;
    dropped_classes = mc;
}

void free_debug_lists() {
    for (int i = 0; i < 2; ++i) {
        mr_free(debug_ram[i]);
        mr_free(debug_rom[i]);
        debug_ram[i] = debug_rom[i] = nullptr;
    }
}

uint32_t arch_of(const ChipInfo *chip) { return chip ? chip->arch : CHIP_ARCH_NONE; }
uint32_t current_arch() { return arch_of(current_chip); }
uint32_t banks_of(const ChipInfo *chip) { return chip ? chip->banks : 0; }

uint32_t page_size_of(uint32_t arch) { return arch == CHIP_ARCH_QEL12 ? 512 : 2048; }
uint32_t bank_size_of(uint32_t arch) { return arch == CHIP_ARCH_QEL12 ? 32 : 128; }

// The highest address of data bank i, 0 for a bank the family does not have.
uint32_t bank_top(uint32_t arch, uint32_t i) {
    switch (arch) {
    case CHIP_ARCH_QEL12: return i <= 7 ? i * 32 + 31 : 0;
    case CHIP_ARCH_QEL14: return i <= 3 ? i * 128 + 127 : 0;
    case CHIP_ARCH_QEL14E: return i <= 31 ? i * 128 + 127 : 0;
    default: return 0;
    }
}

// Bank b's offsets 0x20-0x6F follow each other from 0x2000 upward.
uint32_t linear(uint32_t a) { return (a / 128) * 80 + (a % 128) + 0x1FE0; }

// Adds the linear form of a banked range to BIGRAM. The mapping does not keep
// order across a bank's top 48 bytes, so a range that crosses into the next
// bank there has no linear form and adds nothing.
void add_linear(MemClass *big, int list, uint32_t lo, uint32_t hi) {
    if (linear(lo) <= linear(hi)) mc_add_range(big, list, linear(lo), linear(hi), 0);
}

// The class of that name in the space alone, or null.
MemClass *find_class(const MemSpace *space, const char *name) {
    if (!space) return nullptr;
    for (MemClass *c = space->classes; c; c = c->next)
        if (std::strcmp(c->name, name) == 0) return c;
    return nullptr;
}

MemClass *bank_class(uint32_t i) { return ms_class(data_space, sc_printf("BANK%d", i), UNIT_BYTE, 0, 0); }
MemClass *find_bank(uint32_t i) { return find_class(data_space, sc_printf("BANK%d", i)); }
MemClass *data_class(const char *name) { return ms_class(data_space, name, UNIT_BYTE, 0, 0); }
MemClass *code_class(const char *name, uint32_t arch) {
    uint32_t n = arch == CHIP_ARCH_QEL12 && std::strcmp(name, "ENTRY") == 0 ? 256 : 0;
    return ms_class(program_space, name, UNIT_WORD, 0, n);
}

bool has_range(const ChipRange &r) { return r.low != 0 || r.high != 0; }
bool has_available(const MemClass *c) { return c && mc_low(c) != 0xFFFFFFFF; }

// The first bank (below `banks`) whose top is at or above hi; -1 for none.
int bank_holding(uint32_t arch, uint32_t banks, uint32_t hi) {
    for (uint32_t i = 0; i < banks; ++i)
        if (bank_top(arch, i) >= hi) return static_cast<int>(i);
    return -1;
}

// Adds the ranges and reserved ranges of `from` to `to`, keeping their
// boundaries.
void copy_lists(MemClass *to, const MemClass *from) {
    for (int list : {MC_RANGES, MC_RESERVED})
        for (const MemRange *r = from->lists[list]; r; r = r->next) mr_add(&to->lists[list], r->lo, r->hi, 0, false);
}

void reserve_ram(uint32_t lo, uint32_t hi, bool create) {
    const ChipInfo *chip = current_chip;
    for (const char *name : {"COMMON", "RAM"}) {
        MemClass *c = create ? data_class(name) : find_class(data_space, name);
        if (c) mc_add_range(c, MC_RESERVED, lo, hi, 0);
    }
    for (uint32_t i = 0; i < banks_of(chip); ++i) {
        MemClass *c = create ? bank_class(i) : find_bank(i);
        if (c) mc_add_range(c, MC_RESERVED, lo, hi, 0);
    }
}

bool is_ram_option(const OptionEntry *row) { return row && option_id(row) == OPT_ID_RAM; }

}  // namespace

// ---- spaces ----

void eeprom_space_new() { ms_new(&memory_spaces, MS_EEPROM, "eedata", "EEPROM space", UNIT_BYTE); }

void layout_init() {
    chip_number_hook = layout_number_key;
    chip_range_hook = layout_range_key;
    program_space = ms_new(&memory_spaces, MS_PROGRAM, "code", "Program space", UNIT_WORD);
    data_space = ms_new(&memory_spaces, MS_DATA, "data", "Data space", UNIT_BYTE);
    eeprom_space_new();
}

void layout_reset() {
    ms_free_all(&memory_spaces);
    mc_free_classes(dropped_classes);
    dropped_classes = nullptr;
    program_space = data_space = nullptr;
    free_debug_lists();
    config_word_address = idloc_address = resetbits_address = layout_opt_mask = 0;
    layout_common_every_bank = true;
}

void layout_free_classes() {
    for (MemSpace *s = memory_spaces; s; s = s->next) ms_free_classes(s);
    free_debug_lists();
}

// ---- the chip reader's hooks ----

void layout_number_key(ChipInfo *chip, unsigned index, uint32_t value) {
    uint32_t arch = arch_of(chip);
    if (arch == CHIP_ARCH_NONE) return;
    if (index == CHIP_ROMSIZE && value != 0 && program_space) {
        uint32_t top = value - 1;
        if (arch == CHIP_ARCH_QEL12) {
            mc_add_range(code_class("CODE", arch), MC_RANGES, 0, top, 512);
            mc_add_range(code_class("ENTRY", arch), MC_RANGES, 0, top, 512);
            mc_add_range(code_class("STRING", arch), MC_RANGES, 0, top, 256);
            mc_add_range(code_class("STRCODE", arch), MC_RANGES, 0, top, 0);
        } else {
            mc_add_range(code_class("CONST", arch), MC_RANGES, 0, top, 256);
            mc_add_range(code_class("CODE", arch), MC_RANGES, 0, top, 2048);
            mc_add_range(code_class("STRCODE", arch), MC_RANGES, 0, top, 0);
            mc_add_range(code_class("ENTRY", arch), MC_RANGES, 0, top, 256);
            mc_add_range(code_class("STRING", arch), MC_RANGES, 0, top, 256);
        }
    } else if (index == CHIP_EEPROMSIZE && value != 0 && arch != CHIP_ARCH_QEL12) {
        MemSpace *eeprom = ms_find(memory_spaces, "eedata");
        if (!eeprom) return;
        mc_add_range(ms_class(eeprom, "EEDATA", UNIT_BYTE, chip->eepromaddr, 0), MC_RANGES, 0, value - 1, 0);
    }
}

void layout_range_key(ChipInfo *chip, unsigned index, uint32_t low, uint32_t high) {
    uint32_t arch = arch_of(chip);
    switch (index) {
    case CHIP_RAMBANK: {
        if (!data_space) return;
        uint32_t banks = banks_of(chip);
        for (uint32_t i = 0; i < banks; ++i) bank_class(i);
        if (arch == CHIP_ARCH_QEL14E) add_linear(data_class("BIGRAM"), MC_RANGES, low, high);
        mc_add_range(data_class("RAM"), MC_RANGES, low, high, bank_size_of(arch));
        mc_add_range(data_class("ABS1"), MC_RANGES, low, high, 0);
        int bank = bank_holding(arch, banks, high);
        if (bank < 0)
            alert_report(1055, high);
        else
            mc_add_range(bank_class(static_cast<uint32_t>(bank)), MC_RANGES, low, high, 0);
        break;
    }
    case CHIP_COMMON:
        if (data_space) mc_add_range(data_class("COMMON"), MC_RANGES, low, high, 0);
        break;
    case CHIP_OSTIK1RAM: mr_add(&debug_ram[0], low, high, 0, false); break;
    case CHIP_OSTIK1ROM: mr_add(&debug_rom[0], low, high, 0, false); break;
    case CHIP_OSTIK2RAM: mr_add(&debug_ram[1], low, high, 0, false); break;
    case CHIP_OSTIK2ROM: mr_add(&debug_rom[1], low, high, 0, false); break;
    default: break;  // CONFIG and IDLOC are taken by layout_finish; MIRROR is only listed
    }
}

// ---- the user's ranges ----

void memory_range_add(OptionEntry *row, uint32_t low, uint32_t high) {
    const ChipInfo *chip = current_chip;
    uint32_t arch = arch_of(chip);
    if (!is_ram_option(row)) {
        uint32_t page = page_size_of(arch);
        if (uint64_t(high) - low + 1 > page) alert_report(1394, low, high, page);
        if (arch == CHIP_ARCH_QEL12) {
            mc_add_range(code_class("ENTRY", arch), MC_RANGES, low, high, 512);
            mc_add_range(code_class("STRING", arch), MC_RANGES, low, high, 512);
        } else if (arch == CHIP_ARCH_QEL14) {
            mc_add_range(code_class("CONST", arch), MC_RANGES, low, high, 256);
            mc_add_range(code_class("STRING", arch), MC_RANGES, low, high, 256);
        } else if (arch == CHIP_ARCH_QEL14E) {
            mc_add_range(code_class("CONST", arch), MC_RANGES, low, high, 256);
        }
        mc_add_range(code_class("CODE", arch), MC_RANGES, low, high, page);
        mc_add_range(code_class("STRCODE", arch), MC_RANGES, low, high, 0);
        return;
    }
    uint32_t bank_size = bank_size_of(arch);
    if (arch == CHIP_ARCH_QEL14E) add_linear(data_class("BIGRAM"), MC_RANGES, low, high);
    mc_add_range(data_class("RAM"), MC_RANGES, low, high, bank_size);
    mc_add_range(data_class("ABS1"), MC_RANGES, low, high, 0);
    if (high - low > bank_size - 1) alert_report(1053, low, high);
    uint32_t banks = banks_of(chip);
    if (banks == 0) return;
    int bank = bank_holding(arch, banks, high);
    if (bank < 0)
        alert_report(1054, low, high);
    else
        mc_add_range(bank_class(static_cast<uint32_t>(bank)), MC_RANGES, low, high, 0);
}

void memory_range_remove(OptionEntry *row, uint32_t low, uint32_t high) {
    if (!is_ram_option(row)) {
        rom_reserve(low, high);
        return;
    }
    reserve_ram(low, high, true);
    add_linear(data_class("BIGRAM"), MC_RESERVED, low, high);
}

void layout_take_ranges(MemSpace *space, MemSpace *other) {
    const MemClass *first = other->classes;
    if (!first) return;
    for (MemClass *c = space->classes; c; c = c->next) copy_lists(c, first);
}

void layout_move_classes(MemSpace *space, MemSpace *other, bool program) {
    const MemClass *first = other->classes;
    MemClass **tail = &other->classes;
    while (*tail) tail = &(*tail)->next;
    while (MemClass *c = space->classes) {
        ms_unlink_class(space, c);
        c->next = nullptr;
        c->space = other;
        if (first) copy_lists(c, first);
        *tail = c;
        tail = &c->next;
    }
    if (program)
        program_space = other;
    else
        data_space = other;
}

void codeoffset_option(OptionEntry *, uint32_t value) {
    if (!current_chip) return;
    current_chip->code_offset = value;
    if (value != 0) rom_reserve(0, value - 1);
}

void rom_reserve(uint32_t low, uint32_t high) {
    if (!program_space) return;
    uint32_t arch = current_arch();
    for (const char *name : {"CODE", "STRCODE", "ENTRY", "STRING"})
        mc_add_range(code_class(name, arch), MC_RESERVED, low, high, 0);
    if (arch != CHIP_ARCH_QEL12) mc_add_range(code_class("CONST", arch), MC_RESERVED, low, high, 0);
}

// ---- completing the layout ----

namespace {

// The lowest offset from `low` on at which `size` bytes up to `high` are RAM
// in every bank of the chip that nothing has reserved, a bank without RAM of
// its own counting when it mirrors one; 0 when there is none.
uint32_t every_bank_offsets(const ChipInfo *chip, uint32_t low, uint32_t high, uint32_t size) {
    const uint32_t s = bank_size_of(arch_of(chip)), banks = banks_of(chip);
    auto is_ram = [&](uint32_t offset) {
        for (uint32_t i = 0; i < banks; ++i) {
            const MemClass *bank = find_bank(i);
            if (has_available(bank)) {
                if (!mc_has_address(bank, offset + i * s)) return false;
                for (const MemRange *r = bank->lists[MC_RESERVED]; r; r = r->next)
                    if (r->lo <= offset + i * s && offset + i * s <= r->hi) return false;
                continue;
            }
            bool mirrored = false;
            for (uint32_t a = 0; a < i && a < CHIP_MIRROR_BANKS; ++a) mirrored |= chip->mirror[a] == i;
            if (!mirrored) return false;
        }
        return true;
    };
    for (uint32_t off = low; off != 0 && off + size - 1 <= high; ++off) {
        bool all = true;
        for (uint32_t k = 0; k < size && all; ++k) all = is_ram(off + k);
        if (all) return off;
    }
    return 0;
}

// Common RAM: the chip's COMMON range is kept out of RAM and BANK0; without
// one, the top bytes of BANK0 become common RAM, and all of them are reserved
// in every bank so that no RAM class hands out a byte of the common area.
void finish_common(const ChipInfo *chip) {
    uint32_t arch = arch_of(chip);
    MemClass *common = find_class(data_space, "COMMON");
    if (has_range(chip->common_range)) {
        if (!has_available(common)) return;
        uint32_t lo = mc_low(common), hi = mc_high(common);
        if (MemClass *ram = find_class(data_space, "RAM")) mc_add_range(ram, MC_RESERVED, lo, hi, 0);
        if (MemClass *bank0 = find_bank(0)) mc_add_range(bank0, MC_RESERVED, lo, hi, 0);
        return;
    }
    MemClass *bank0 = find_bank(0);
    if (!has_available(bank0)) return;  // no bank 0 RAM to take common bytes from
    uint32_t t = mc_high(bank0);
    uint32_t size = arch == CHIP_ARCH_QEL12 ? 4 : 2;
    // On Qel12 the offsets below 0x10 of every bank address bank 0: RAM
    // there is shared by all banks, where the top of bank 0 is not (a chip
    // of several banks would otherwise reach another bank's byte, or none).
    uint32_t s = bank_size_of(arch);
    if (arch == CHIP_ARCH_QEL12 && banks_of(chip) > 1) {
        uint32_t shared = 0x0F;
        while (shared >= 0x0F - (size - 1) && mc_has_address(bank0, shared)) --shared;
        if (shared == 0x0F - size) t = 0x0F;
    }
    // On Qel14 an interrupt saves W at the first of these bytes in whichever
    // bank is selected, and restores it from there once STATUS is back:
    // they go to the lowest offsets that are RAM in every bank (or in the
    // bank a bank mirrors), which are then reserved in each bank.
    layout_common_every_bank = true;
    if (arch == CHIP_ARCH_QEL14 && banks_of(chip) > 1) {
        if (const uint32_t off = every_bank_offsets(chip, mc_low(bank0), t, size); off != 0) t = off + size - 1;
        else layout_common_every_bank = false;
    }
    // The start-up's initialise loop keeps the address after the data in the
    // byte above btemp of bank 0 on Qel14 (the byte below is no RAM when
    // btemp lies at the lowest offset): the bytes go one lower when the top
    // of bank 0 (a chip of one bank) leaves no byte above them.
    const bool initByte = arch == CHIP_ARCH_QEL14 && layout_common_every_bank;
    if (initByte && banks_of(chip) == 1 && !mc_has_address(bank0, t + 1) && t >= mc_low(bank0) + size) --t;
    if (t + 1 < size) return;
    mc_add_range(data_class("COMMON"), MC_RANGES, t - (size - 1), t, 0);
    MemClass *ram = find_class(data_space, "RAM");
    for (uint32_t i = 0; i < banks_of(chip); ++i) {
        MemClass *bank = find_bank(i);
        if (!bank) continue;
        uint32_t lo = t - (size - 1) + i * s, hi = t + i * s;
        mc_add_range(bank, MC_RESERVED, lo, hi, 0);
        if (ram) mc_add_range(ram, MC_RESERVED, lo, hi, 0);
    }
    if (initByte && mc_has_address(bank0, t + 1)) {
        mc_add_range(bank0, MC_RESERVED, t + 1, t + 1, 0);
        if (ram) mc_add_range(ram, MC_RESERVED, t + 1, t + 1, 0);
    }
}

// The debugger's macro and reservations.
void finish_debugger() {
    static const struct {
        uint32_t debugger;
        const char *macro;
        int lists;
    } debuggers[] = {
        {DEBUGGER_OSTIK, "-DDRAXON_OSTIK=1", 0},         {DEBUGGER_OSTIK2, "-D__DRAXON_OSTIK2__=1", 1},
        {DEBUGGER_OSTIK3, "-D__DRAXON_OSTIK3__=1", 1},   {DEBUGGER_VORNIK2, "-D__DRAXON_VORNIK2__=1", 1},
        {DEBUGGER_VORNIK3, "-D__DRAXON_VORNIK3__=1", 1}, {DEBUGGER_VANTREL, "-D__DRAXON_VANTREL__=1", 1},
    };
    uint32_t debugger = static_cast<uint32_t>(driver_options.debugger);
    for (const auto &d : debuggers) {
        if (d.debugger != debugger) continue;
        driver_options.preprocessor_options.push_back(sc_intern(d.macro));
        for (const MemRange *r = debug_ram[d.lists]; r; r = r->next) reserve_ram(r->lo, r->hi, false);
        for (const MemRange *r = debug_rom[d.lists]; r; r = r->next) rom_reserve(r->lo, r->hi);
        return;
    }
}

void finish_config(const ChipInfo *chip) {
    MemSpace *space = ms_new(&memory_spaces, MS_CONFIG, "config", "Configuration bits", UNIT_WORD);
    MemClass *config = ms_class(space, "CONFIG", UNIT_WORD, 0, 0);
    if (has_range(chip->config)) {
        mc_add_range(config, MC_RANGES, chip->config.low, chip->config.high, 0);
        return;
    }
    switch (chip->arch) {
    case CHIP_ARCH_QEL12: mc_add_range(config, MC_RANGES, 0xFFF, 0xFFF, 0); break;
    case CHIP_ARCH_QEL14:
        mc_add_range(config, MC_RANGES, 0x2007, 0x2007, 0);
        config_word_address = 0x2007;
        break;
    case CHIP_ARCH_QEL14E:
        mc_add_range(config, MC_RANGES, 0x8007, 0x8008, 0);
        config_word_address = 0x8007;
        break;
    default: break;
    }
}

void finish_idloc(const ChipInfo *chip) {
    MemSpace *space = ms_new(&memory_spaces, MS_IDLOC, "idloc", "ID Location space", UNIT_BYTE);
    if (has_range(chip->idloc)) {
        mc_add_range(ms_class(space, "IDLOC", UNIT_WORD, 0, 0), MC_RANGES, chip->idloc.low, chip->idloc.high, 0);
        return;
    }
    MemClass *idloc = ms_class(space, "IDLOC", UNIT_BYTE, 0, 0);
    switch (chip->arch) {
    case CHIP_ARCH_QEL12: {
        uint32_t r = (chip->romsize + 0x1FF) & ~0x1FFu;
        mc_add_range(idloc, MC_RANGES, r, r + 3, 0);
        break;
    }
    case CHIP_ARCH_QEL14:
        mc_add_range(idloc, MC_RANGES, 0x2000, 0x2003, 0);
        idloc_address = 0x2000;
        break;
    case CHIP_ARCH_QEL14E:
        mc_add_range(idloc, MC_RANGES, 0x8000, 0x8003, 0);
        idloc_address = 0x8000;
        break;
    default: break;
    }
}

// The lowest general-purpose RAM address from `low` to `high` (the chip's
// RAM before anything is reserved), or past `high` when there is none.
uint32_t first_ram_in(uint32_t low, uint32_t high) {
    uint32_t first = high + 1;
    if (const MemClass *abs1 = find_class(data_space, "ABS1"))
        for (const MemRange *r = abs1->lists[MC_RANGES]; r; r = r->next)
            if (r->hi >= low && r->lo <= high) first = std::min(first, std::max(r->lo, low));
    return first;
}

// The bytes at the foot of each bank that may hold registers: 00-0F on Qel12
// (the registers every bank shares), 00-1F on Qel14 and Qel14E.
uint32_t register_area_of(uint32_t arch) { return arch == CHIP_ARCH_QEL12 ? 0x10 : 0x20; }

// One special-function-register class per bank: from the bank's base up to
// below its first RAM address (else below common RAM, else the whole bank),
// and never past the bank's register area: a chip whose RAM starts higher
// has nothing between the two.
void finish_sfr(const ChipInfo *chip) {
    uint32_t arch = arch_of(chip);
    uint32_t size = bank_size_of(arch);
    MemClass *common = find_class(data_space, "COMMON");
    for (uint32_t i = 0; i < banks_of(chip); ++i) {
        uint32_t base = i * size;
        MemClass *bank = find_bank(i);
        uint32_t end;
        if (has_available(bank) && arch == CHIP_ARCH_QEL14)  // common bytes may lie below the bank's own
            end = std::min(mc_low(bank), first_ram_in(base, base + size - 1)) - 1;
        else if (has_available(bank))
            end = mc_low(bank) - 1;
        else if (has_available(common))
            end = mc_low(common) + base - 1;
        else
            end = bank_top(arch, i);
        if (end != 0xFFFFFFFF) end = std::min(end, base + register_area_of(arch) - 1);
        MemClass *sfr = data_class(sc_printf("SFR%u", i));
        if (end >= base && end != 0xFFFFFFFF) mc_add_range(sfr, MC_RANGES, base, end, 0);
    }
}

}  // namespace

uint32_t config_word_count(uint32_t *first) {
    MemSpace *space = ms_find(memory_spaces, "config");
    const MemClass *mc = space ? ms_find_class(space, "CONFIG") : nullptr;
    const MemRange *r = mc ? mc->lists[MC_RANGES] : nullptr;
    if (!r) return 0;
    if (first) *first = r->lo;
    return r->hi - r->lo + 1;
}

void layout_finish() {
    DriverOptions &o = driver_options;
    if (o.debugger == 0) o.debugger = DEBUGGER_NONE;
    const ChipInfo *chip = current_chip;
    if (!chip || !data_space || !program_space) {
        layout_opt_mask = static_cast<uint32_t>(o.opt);
        return;
    }
    finish_common(chip);
    if (static_cast<uint32_t>(o.debugger) != DEBUGGER_NONE) finish_debugger();
    if (chip->arch == CHIP_ARCH_QEL12)
        mc_add_repeated(find_class(program_space, "STRING"), MC_RESERVED, 256, 511, 512);
    finish_config(chip);
    finish_idloc(chip);
    if (static_cast<uint32_t>(o.runtime) & RUNTIME_RESETBITS) {
        MemClass *bank0 = find_bank(0);
        resetbits_address = has_available(bank0) ? mc_low(bank0) : 0;
    }
    if (MemClass *ram = find_class(data_space, "RAM")) ram->hidden = 1;
    if (MemClass *eedata = find_class(ms_find(memory_spaces, "eedata"), "EEDATA"))
        eedata->offset = chip->eepromaddr;
    finish_sfr(chip);
    layout_opt_mask = static_cast<uint32_t>(o.opt);
}

void layout_drop_sfr_classes() {
    if (!data_space) return;
    for (uint32_t i = 0; i < banks_of(current_chip); ++i)
        if (MemClass *sfr = find_class(data_space, sc_printf("SFR%u", i))) {
            ms_unlink_class(data_space, sfr);
            keep_dropped(sfr);
        }
    if (MemClass *big = find_class(data_space, "BIGRAM")) {
        ms_unlink_class(data_space, big);
        keep_dropped(big);
    }
}

const char *layout_bank0_link_option() {
    if (!data_space) return nullptr;
    const MemClass *bank0 = find_bank(0);
    const MemClass *common = find_class(data_space, "COMMON");
    if (!bank0 || has_available(bank0) || !has_available(common) || mc_low(common) >= bank_size_of(current_arch()))
        return nullptr;
    return mc_ranges_text(common, "-A", "BANK0");
}

const char *fill_word() { return current_arch() == CHIP_ARCH_QEL12 ? "FF0F" : "FF3F"; }
