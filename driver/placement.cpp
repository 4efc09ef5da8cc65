#include "placement.h"

#include <cstring>
#include <string>

#include "chipconfig.h"
#include "layout.h"
#include "options.h"
#include "registry.h"
#include "symt.h"
#include "util.h"

namespace {

uint32_t arch() { return current_chip ? current_chip->arch : CHIP_ARCH_NONE; }
uint32_t romsize() { return current_chip ? current_chip->romsize : 0; }
uint32_t osccal() { return current_chip ? current_chip->osccal : 0; }
bool has_eeprom() { return current_chip && current_chip->eepromsize != 0; }
bool runtime(uint32_t keyword) { return (static_cast<uint32_t>(driver_options.runtime) & keyword) != 0; }

// The program has an interrupt routine: the prelink's symbol file showed
// a psect intentry of nonzero size (none during the prelink).
bool interrupt_routine() { return symt_psect_size("intentry") != 0; }

// Set once the prelink's linker run has been prepared.
bool g_prelink_seen = false;

uint32_t page_size() { return arch() == CHIP_ARCH_QEL12 ? 512 : 2048; }
uint32_t bank_size() { return arch() == CHIP_ARCH_QEL12 ? 32 : 128; }

// The class options of a space, then the placement of its psect and the
// delta of its class.
void space_options(ArgList *list, const char *space, const char *psect, const char *cls) {
    class_range_options(ms_find(memory_spaces, space), list);
    merge_linker_optionf(list, "-p%s=%s", psect, cls);
    arglist_addf(list, "-D%s=2", cls);
}

// On a chip with several configuration words, psect config holds the first
// and config<n> (qel.h's __CONFIG<n>, declared by the start-up module) word
// n, each at its own address.
void config_word_options(ArgList *list) {
    uint32_t first = 0;
    const uint32_t count = config_word_count(&first);
    for (uint32_t n = 2; n <= count; ++n) merge_linker_optionf(list, "-pconfig%u=0%lXh", n, first + n - 1);
}

// The reset vector and the interrupt entry.
void reset_vector_options(ArgList *list) {
    if (arch() == CHIP_ARCH_QEL12) {
        const uint32_t last = romsize() - 1;
        merge_linker_optionf(list, "-preset_vec=0%lxh,reset_wrap=0h,init,end_init,cinit,clrtext", last);
        rom_reserve(last, last);
        return;
    }
    const uint32_t offset = current_chip ? current_chip->code_offset : 0;
    if (interrupt_routine() || runtime(RUNTIME_DOWNLOAD))
        merge_linker_optionf(list, "-preset_vec=0%lXh,intentry=0%lXh,init,end_init", offset, offset + 4);
    else
        merge_linker_optionf(list, "-preset_vec=0%lXh,intentry,init,end_init", offset);
}

void placement_options(ArgList *list) {
    const DriverOptions &o = driver_options;
    if (o.checksum) merge_linker_optionf(list, "-pchecksum=0%Xh", o.checksum_dest);
    if (o.serial) merge_linker_optionf(list, "-pserial=0%Xh", o.serial_address);
    reset_vector_options(list);
    merge_linker_option(list, "-ppowerup=CODE");
    merge_linker_option(list, arch() == CHIP_ARCH_QEL12 ? "-pfunctab=ENTRY" : "-pfunctab=CODE");
    space_options(list, "config", "config", "CONFIG");
    config_word_options(list);
    space_options(list, "idloc", "idloc", "IDLOC");
    // A Qel12 chip's EEPROM has no place in the HEX image (no EEDATA class).
    if (has_eeprom() && arch() != CHIP_ARCH_QEL12) space_options(list, "eedata", "eeprom_data", "EEDATA");
    if (arch() == CHIP_ARCH_QEL14 && osccal() != 0) {
        const uint32_t word = (romsize() - 1) | 0xFF;
        merge_linker_optionf(list, "-posccal=0%Xh", word);
        rom_reserve(word, word);
    }
    if (arch() == CHIP_ARCH_QEL12) merge_linker_option(list, "-pstrings=-STRING");
    for (const char *cls : {"CODE", "STRCODE", "STRING", "CONST", "ENTRY"}) arglist_addf(list, "-D%s=2", cls);
    if (o.html) {
        const uint32_t banks = current_chip ? current_chip->banks : 0;
        arglist_addf(list, "--ms=%s,%lX,%lX,%lX", "program", 0, romsize(), page_size());
        arglist_addf(list, "--ms=%s,%lX,%lX,%lX", "data", 0, banks * bank_size(), bank_size());
    }
    arglist_add_text(list, "-k");
}

}  // namespace

void absolute_function_placement(ArgList *list) {
    if (!g_prelink_seen) {
        g_prelink_seen = true;
        return;
    }
    MemClass *code = program_space ? ms_find_class(program_space, "CODE") : nullptr;
    symt_next_symbol(0);
    while (const char *name = symt_next_symbol(1)) {
        const char *cut = std::strrchr(name, '_');
        if (!cut || std::strcmp(cut + 1, "absaddr") != 0) continue;
        const std::string function(name, cut);
        const uint32_t address = symt_value(name);
        const std::string psect = function + "_text";
        merge_linker_optionf(list, "-p%s=%lXh", psect, address);
        // A psect of unknown size reserves nothing.
        const uint32_t size = symt_psect_size(psect.c_str());
        if (code && size != 0) mc_add_range(code, MC_RESERVED, address, address + size - 1, 0);
    }
}

void absolute_function_placement_reset() { g_prelink_seen = false; }

void link_placement_options(ArgList *list) { placement_options(list); }

void final_link_placement_options(ArgList *list) { placement_options(list); }

void fill_option(ArgList *list, uint32_t output_kind) {
    if (output_kind != OUTPUT_BINARY) return;
    const char *fill = driver_options.fill;
    if (!fill) {
        arglist_add_text(list, arch() == CHIP_ARCH_QEL12 ? "-F00FFFh" : "-F03FFFh");
        return;
    }
    if (sc_lower(fill) == sc_intern("off")) return;
    const std::string text = fill;
    arglist_addf(list, "-F0%sh", text.substr(0, text.find('@')));
}

void hex_fill_and_break_options(ArgList *list) {
    if (!driver_options.fill && runtime(RUNTIME_DOWNLOAD))
        arglist_addf(list, "-FILL=%s@0-%lX,data", fill_word(), romsize() - (osccal() != 0 ? 2 : 1));
    if (idloc_address != 0) arglist_addf(list, "-break=%lX", idloc_address);
    if (config_word_address != 0) arglist_addf(list, "-break=%lX", config_word_address);
}

uint32_t checksum_code_default() {
    switch (arch()) {
    case CHIP_ARCH_QEL12: return 8;
    case CHIP_ARCH_QEL14: return 0x34;
    default: return 0;
    }
}

void debug_velcof_option(ArgList *list, uint32_t output_kind) {
    if (output_kind == OUTPUT_VELCOF) arglist_push_front(list, "-k");
}

InternedString clib_name(const char *name) {
    return sc_printf("%s%s", driver_options.double_size == SIZE_32 ? "zvqel-d" : "zvqel--", name);
}

InternedString plib_name(const char *name) { return clib_name(name); }

Vector *eeprom_plib_names() {
    Vector *names = vec_new();
    if (has_eeprom()) {
        const char *name = arch() == CHIP_ARCH_QEL14E ? "qeleep14e-p.lpp"
                           : arch() == CHIP_ARCH_QEL12 ? "qeleep12-p.lpp"
                                                       : "qeleep-p.lpp";
        const char *lib = install_path(INSTALL_LIB, name);
        if (lib) vec_push(names, const_cast<char *>(lib));
    }
    return names;
}

Vector *extra_link_objects() { return vec_new(); }

Vector *extra_link_libraries() { return vec_new(); }

Vector *extra_codegen_plibs() { return nullptr; }
