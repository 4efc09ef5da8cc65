#include "chipopts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "alert.h"
#include "format.h"
#include "html.h"
#include "layout.h"
#include "registry.h"
#include "stringcache.h"

uint32_t chip_oscillator_value = 0;

namespace {

bool chip_has_common(const ChipInfo *chip) { return chip->common_range.low != 0 || chip->common_range.high != 0; }

int type_size(int bits) { return bits == 32 ? 4 : 3; }

void print(const std::string &text) { std::fputs(text.c_str(), stdout); }

}  // namespace

unsigned bits_for_count(unsigned count) {
    unsigned bits = 0;
    while (count > 1 && (1u << bits) < count) ++bits;
    return bits;
}

void chip_macro_options(ArgList *list, const ChipInfo *chip, const TargetValues &v) {
    arglist_addf(list, "-D_%s", chip->chip_name);
    arglist_add_text(list, "-D_VOK_");
    switch (chip->arch) {
    case CHIP_ARCH_QEL12: arglist_add_text(list, "-D_QEL12"); break;
    case CHIP_ARCH_QEL14: arglist_add_text(list, "-D_QEL14"); break;
    case CHIP_ARCH_QEL14E: arglist_add_text(list, "-D_QEL14E"); break;
    default: break;
    }
    if ((chip->arch == CHIP_ARCH_QEL14 || chip->arch == CHIP_ARCH_QEL14E) && chip->flash_type != CHIP_FLASH_NONE &&
        (v.opt & OPTIM_SPACE))
        arglist_addf(list, "-D_PROGMEM_=%d", chip->flash_type);
    arglist_addf(list, "-S1,2,2,3,4,%d,%d", type_size(v.float_bits), type_size(v.double_bits));
    switch (v.debugger) {
    case DEBUGGER_OSTIK: arglist_add_text(list, "-DDRAXON_OSTIK=1"); break;
    case DEBUGGER_OSTIK2: arglist_add_text(list, "-DDRAXON_OSTIK=2"); break;
    case DEBUGGER_OSTIK3: arglist_add_text(list, "-DDRAXON_OSTIK=3"); break;
    default: break;
    }
    arglist_addf(list, "-D_COMMON_=%d", chip_has_common(chip) ? 1 : 0);
    arglist_addf(list, "-D_BANKCOUNT_=%d", chip->banks);
    arglist_addf(list, "-D_BANKBITS_=%d", bits_for_count(chip->banks));
    arglist_addf(list, "-D_GPRBITS_=%d", bits_for_count(chip->rambank_count));
    if (!(chip->eepromsize == 0 && chip->flash_type == 0)) arglist_addf(list, "-D__DATABANK=%d", chip->databank);
    if (chip->flash_type != CHIP_FLASH_NONE) arglist_addf(list, "-D__FLASHTYPE=%d", chip->flash_type);
    arglist_addf(list, "-D_ROMSIZE=%d", chip->romsize);
    arglist_addf(list, "-D_EEPROMSIZE=%d", chip->eepromsize);
    arglist_addf(list, "-DEEPROM_SIZE=%d", chip->eepromsize);
    arglist_addf(list, "-D_FLASH_ERASE_SIZE=%d", chip->flash_erase);
    arglist_addf(list, "-D_FLASH_WRITE_SIZE=%d", chip->flash_write);
    if (v.runtime & RUNTIME_RESETBITS) arglist_addf(list, "-D__RESETBITS_ADDR=%d", v.resetbits_addr);
}

Vector *qualifier_options(uint32_t arch) {
    Vector *texts = vec_new();
    for (const char *t : {"-QP,bank0", "-QX,bank1", "-QY,bank2", "-QZ,bank3", "-QF,far", "-QN,near", "-QI,interrupt",
                          "-QS,persistent", "-QCu,const"})
        vec_push(texts, const_cast<char *>(t));
    if (arch == CHIP_ARCH_QEL12) {
        vec_push(texts, const_cast<char *>("-QTi,fastcall"));
        vec_push(texts, const_cast<char *>("-QWi,control"));
    }
    return texts;
}

void parser_chip_options(ArgList *list, const ChipInfo *chip, const TargetValues &v) {
    for (const char *t : {"-Gstrings,const", "-M", "-B", "-J", "-Y", "-r"}) arglist_add_text(list, t);
    Vector *texts = qualifier_options(chip->arch);
    for (unsigned i = 0; i < vec_size(texts); ++i) {
        const auto *text = static_cast<const char *>(vec_get(texts, i));
        // With address-space qualifiers rejected, the parser does not learn
        // the bank, far and near keywords; the others stay.
        if (v.addrqual == ADDRQUAL_REJECT &&
            (std::string_view(text).find(",bank") != std::string_view::npos ||
             sc_ends_with(text, ",far") || sc_ends_with(text, ",near")))
            continue;
        arglist_add_text(list, text);
    }
    vec_free(texts);
}

void codegen_chip_options(ArgList *list, const ChipInfo *chip, const TargetValues &v) {
    if (v.double_bits == 32) arglist_add_text(list, "-MIEEE_DBL");
    if (v.float_bits == 32) arglist_add_text(list, "-MIEEE_FLT");
    if (v.runtime & RUNTIME_OSCVAL) {
        uint32_t value = 0;
        if (!v.oscval_text || !chip_read_hex(v.oscval_text, &value)) {
            alert_report(930, "--runtime=oscval");
            value = 0;
        }
        chip_oscillator_value = value;
    }
    // The last field tells that btemp can only be reached with bank 0 selected
    // (1), and also that it is in bank 0 alone, so an interrupt cannot save W
    // there in whichever bank is selected (2).
    const int btemp_bank0 = chip_has_common(chip) ? 0 : layout_common_every_bank ? 1 : 2;
    arglist_addf(list, "-PKORRINP%s,%d,%lu,%d,%d,%d,%d,%d", chip->chip_name, chip->arch, chip->romsize, chip->banks,
                 chip->stackdepth, 0, (v.runtime & RUNTIME_STACKCALL) ? 1 : 0, btemp_bank0);
}

void assembler_chip_options(ArgList *list, const ChipInfo *chip, const TargetValues &v, bool first, bool startup) {
    arglist_addf(list, "--chip=%s", chip->chip_name);
    arglist_addf(list, "-R%lX", chip->romsize);
    if (v.debugger != DEBUGGER_NONE) arglist_add_text(list, "-ostik");
    arglist_add_text(list, "-I");
    if ((v.opt_at_layout & 0xFF) == 0) arglist_add_text(list, "-no_split");
    arglist_add_text(list, "-no_bankop");
    if (first && !startup) arglist_add_text(list, "-no_gotobits");
    InternedString ranges = mc_ranges_text(v.code_class, "--prog", "");
    if (ranges && *ranges) arglist_add_text(list, ranges);
}

// ---- --chipinfo ----

namespace {

constexpr unsigned kCellsPerRow = 5;
constexpr const char *kProduct = "Zarvo C Compiler for Qel10/12/16 MCUs ";

}  // namespace

void chip_list_head(ChipListing *listing) {
    if (listing->verbose > 0) {
        print(fmt("\nSupported device information:\n%10s\t%6s\t%6s\tBanks\tROM\tEEPROM\tMirror\n", "Device", "Arch.",
                  "ID"));
        print(std::string(66, '-') + "\n");
    } else {
        print(";name:romsize:numbanks\n");
    }
    if (listing->html_page) {
        listing->cells = 0;
        html_open(listing->html_page, kProduct, "Supported Devices ", "");
        html_raw("<table bgcolor=\"lightgray\" width=\"100%\"><tbody><tr><th colspan=\"5\"><div align=\"center\">"
                 "Zarvo C Compiler for Qel10/12/16 MCUs compiler supported devices</div></th>\n</tr>");
    }
}

int chip_list_row(void *argument, ChipInfo *chip) {
    auto *listing = static_cast<ChipListing *>(argument);
    if (listing->verbose > 0) {
        std::string line = fmt("%10s\t%6s\t%6s\t%d (%d)\t0x%lX\t0x%lX\t", chip->chip_name,
                               chip->arch == CHIP_ARCH_QEL12 ? "12-bit" : "14-bit", chip->procid ? chip->procid : "-",
                               chip->banks, chip->rambank_count, chip->romsize, chip->eepromsize);
        for (unsigned i = 0; i < CHIP_MIRROR_BANKS; ++i)
            if (chip->mirror[i] != 0) line += fmt("%d->%d ", i, chip->mirror[i] & 0xF);
        print(line + "\n");
    } else {
        print(fmt("%s:%lX:%X\n", chip->chip_name, chip->romsize, chip->banks));
    }
    // Emulation headers are listed on the console only.
    if (listing->html_page && std::strncmp(chip->chip_name, "RZT", 3) != 0) {
        if (listing->cells % kCellsPerRow == 0) html_raw("\n<tr bgcolor=\"white\">");
        html_printf("<td><div align=\"center\">%s</div></td>", chip->chip_name);
        if (++listing->cells % kCellsPerRow == 0) html_raw("</tr>");
    }
    return 0;
}

void chip_list_tail(ChipListing *listing) {
    std::fflush(stdout);
    if (listing->html_page) {
        if (listing->cells % kCellsPerRow != 0) html_raw("</tr>");  // a short last row
        html_raw("</tbody></table>");
        html_close();
    }
}

// ---- Psect descriptions ----

namespace {

// Which chips a description row is for.
enum class RowFor { All, Qel12OrNone, OtherArch, NotQel12, WithEeprom };

struct PsectRow {
    RowFor when;
    const char *klass;
    const char *psect;
    int unit;
    const char *text;
};

constexpr const char *kStrings = "Strings and constant data";
constexpr const char *kInit = "Initialization code";

// In entry order; a later row for the same class and psect replaces the text
// (functab), so rows that would repeat a text are left out. The strings psect
// is of class STRING in every family.
constexpr PsectRow kPsectRows[] = {
    {RowFor::All, "COMMON", "cstackCOMMON", UNIT_BYTE, "Stack in common memory"},
    {RowFor::All, "COMMON", "bssCOMMON", UNIT_BYTE, "RAM variables in common memory"},
    {RowFor::All, "COMMON", "dataCOMMON", UNIT_BYTE, "RAM initialized data in common memory"},
    {RowFor::All, "COMMON", "nvCOMMON", UNIT_BYTE, "Persistent RAM variables in common memory"},
    {RowFor::All, "COMMON", "bitbssCOMMON", UNIT_BIT, "Bit variables in common memory"},
    {RowFor::All, "COMMON", "bitnvCOMMON", UNIT_BIT, "Persistent bit variables in common memory"},
    {RowFor::All, "CODE", "maintext", UNIT_WORD, "Program code for main() function"},
    {RowFor::All, "CODE", "text", UNIT_WORD, "Program and library code"},
    {RowFor::All, "CODE", "ctext", UNIT_WORD, "Program and library code"},
    {RowFor::All, "CODE", "intentry", UNIT_WORD, "Interrupt context entry code"},
    {RowFor::All, "CODE", "powerup", UNIT_WORD, "Power on reset code"},
    {RowFor::All, "CODE", "cinit", UNIT_WORD, kInit},
    {RowFor::All, "CODE", "reset_vec", UNIT_WORD, "Reset vector"},
    {RowFor::All, "CODE", "clrtext", UNIT_WORD, "Memory clearing code"},
    {RowFor::All, "CODE", "stringtext", UNIT_WORD, kStrings},
    {RowFor::All, "STRCODE", "stringtext", UNIT_WORD, kStrings},
    {RowFor::All, "CODE", "jmp_tab", UNIT_WORD, "Function return jump table"},
    {RowFor::All, "CODE", "functab", UNIT_WORD, "Jump table for indirect calls"},
    {RowFor::All, "STRING", "strings", UNIT_WORD, kStrings},
    {RowFor::Qel12OrNone, "ENTRY", "init", UNIT_WORD, kInit},
    {RowFor::Qel12OrNone, "ENTRY", "end_init", UNIT_WORD, kInit},
    {RowFor::Qel12OrNone, "CODE", "idata12", UNIT_WORD, "Image for initialized data"},
    {RowFor::OtherArch, "CODE", "idata", UNIT_WORD, "Image for initialized data"},
    {RowFor::NotQel12, "CODE", "init", UNIT_WORD, kInit},
    {RowFor::NotQel12, "CODE", "end_init", UNIT_WORD, kInit},
    {RowFor::All, "CODE", "functab", UNIT_WORD, "Function pointer table"},
    {RowFor::All, "CODE", "stringta", UNIT_WORD, kStrings},
    {RowFor::Qel12OrNone, "ENTRY", "strings12", UNIT_WORD, kStrings},
    {RowFor::OtherArch, "STRING", "strings", UNIT_WORD, kStrings},
    {RowFor::All, "CODE", "cstrings", UNIT_WORD, kStrings},
    {RowFor::All, "CODE", "const", UNIT_WORD, kStrings},
    {RowFor::All, "CODE", "code", UNIT_WORD, "Initialized ROM data"},
    {RowFor::All, "CONFIG", "config", UNIT_WORD, "User-programmed configuration bits"},
    {RowFor::All, "IDLOC", "idloc", UNIT_BYTE, "User-programmed ID locations"},
    {RowFor::All, "ABS1", "abs_s1", UNIT_BYTE, "Absolute RAM variables"},
    {RowFor::WithEeprom, "EEDATA", "eeprom_data", UNIT_BYTE, "User-programmed EEPROM data"},
};

// Rows of each data bank: psect and text formats take the bank number.
constexpr PsectRow kBankRows[] = {
    {RowFor::All, "BANK%u", "cstackBANK%u", UNIT_BYTE, "Stack in bank %u"},
    {RowFor::All, "BANK%u", "bssBANK%u", UNIT_BYTE, "BSS variables in bank %u"},
    {RowFor::All, "BANK%u", "dataBANK%u", UNIT_BYTE, "Data variables in bank %u"},
    {RowFor::All, "BANK%u", "nvBANK%u", UNIT_BYTE, "Persistent variables in bank %u"},
    {RowFor::All, "BANK%u", "bitbssBANK%u", UNIT_BIT, "Bit variables in bank %u"},
    {RowFor::All, "BANK%u", "bitnvBANK%u", UNIT_BIT, "Persistent Bank %u bit variables"},
    {RowFor::All, "CODE", "idataBANK%u", UNIT_WORD, "Bank %u data (ROM image)"},
};

bool row_applies(RowFor when, const ChipInfo *chip) {
    switch (when) {
    case RowFor::Qel12OrNone: return !chip || chip->arch == CHIP_ARCH_QEL12;
    case RowFor::OtherArch: return chip && chip->arch != CHIP_ARCH_QEL12;
    case RowFor::NotQel12: return !chip || chip->arch != CHIP_ARCH_QEL12;
    case RowFor::WithEeprom: return !chip || chip->eepromsize != 0;
    default: return true;
    }
}

// A row whose class does not exist adds nothing.
void describe(MemSpace *spaces, const char *klass, const char *psect, int unit, const char *text) {
    if (MemClass *mc = ms_find_class(spaces, klass)) mc_add_psect(mc, psect, unit, text, 0, 0, 0);
}

}  // namespace

void psect_describe(MemSpace *spaces, const ChipInfo *chip) {
    const unsigned banks = chip ? chip->banks : 0;
    for (const PsectRow &row : kBankRows)
        for (unsigned i = 0; i < banks; ++i)
            describe(spaces, sc_printf(row.klass, i), sc_printf(row.psect, i), row.unit, sc_printf(row.text, i));
    for (const PsectRow &row : kPsectRows)
        if (row_applies(row.when, chip)) describe(spaces, row.klass, row.psect, row.unit, row.text);
}

// ---- From the driver's state ----

TargetValues target_values() {
    const DriverOptions &o = driver_options;
    TargetValues v;
    v.runtime = static_cast<uint32_t>(o.runtime);
    v.opt = static_cast<uint32_t>(o.opt);
    v.opt_at_layout = layout_opt_mask;
    v.debugger = o.debugger ? static_cast<uint32_t>(o.debugger) : DEBUGGER_NONE;
    v.addrqual = static_cast<uint32_t>(o.addrqual);
    v.float_bits = o.float_size == static_cast<int32_t>(SIZE_32) ? 32 : 24;
    v.double_bits = o.double_size == static_cast<int32_t>(SIZE_32) ? 32 : 24;
    v.oscval_text = o.oscval.empty() ? nullptr : o.oscval.c_str();
    v.resetbits_addr = resetbits_address;
    v.code_class = ms_find_class(program_space, "CODE");
    return v;
}

void chip_macro_options(ArgList *list) {
    if (current_chip) chip_macro_options(list, current_chip, target_values());
}

void parser_chip_options(ArgList *list) {
    if (current_chip) parser_chip_options(list, current_chip, target_values());
}

void codegen_chip_options(ArgList *list) {
    if (current_chip) codegen_chip_options(list, current_chip, target_values());
}

void assembler_chip_options(ArgList *list, bool first, bool startup) {
    if (current_chip) assembler_chip_options(list, current_chip, target_values(), first, startup);
}

void psect_descriptions() { psect_describe(memory_spaces, current_chip); }

void chip_info_listing() {
    const DriverOptions &o = driver_options;
    ChipListing listing{o.verbose, o.html ? "chipinfo.html" : nullptr, 0};
    const char *path = o.chip_file ? o.chip_file : install_path(INSTALL_DAT, "korrin.ini");
    chip_list_head(&listing);
    // The listing only reads the chips' records: the layout hooks would build
    // the memory classes of every chip listed into the driver's spaces.
    const ChipNumberHook number_hook = chip_number_hook;
    const ChipRangeHook range_hook = chip_range_hook;
    chip_number_hook = nullptr;
    chip_range_hook = nullptr;
    if (path) chip_list_all(path, &listing, chip_list_row);
    chip_number_hook = number_hook;
    chip_range_hook = range_hook;
    chip_list_tail(&listing);
}
