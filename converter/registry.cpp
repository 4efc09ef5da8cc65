// The table of formats, row selection by key, probing and the -l listing.
#include <cstring>

#include "alert.h"
#include "elf.h"
#include "formats.h"

namespace {

int read_zero(const InputFile &) { return 0; }
int read_one(const InputFile &) { return 1; }
// A format that is read or listed but never written: refused, no file made.
int write_none(std::string &, const std::string &path) {
    alert_report(3603, path);
    return kNoOutput;
}

const FormatEntry kRows[kFormatRows] = {
    {sym_probe, sym_read, sym_write, nullptr, "Zarvo Software", "zarvo", "sym", 0},
    {pe_probe, pe_read, pe_write, nullptr, "P&E", "pe", "pe", 1},
    {eomf51_probe, eomf51_read, eomf51_write, eomf51_list, "Extended OMF-51", "eomf51", "abs", 1},
    {omf51_probe, omf51_read, omf51_write, omf51_list, "OMF-51", "omf51", "omf", 1},
    {ihex_probe, ihex_read, ihex_write, nullptr, "Intel HEX", "ihex", "hex", 0},
    {s19_probe, s19_read, s19_write, nullptr, "Motorola HEX", "s19", "hex", 0},
    {cod_probe, cod_read, cod_write, cod_print, ".COD", "cod", "cod", 1},
    {velcoff_probe, velcoff_read, velcoff_write, velcoff_print, "Velmora COFF", "velcoff", "cof", 1},
    {coff_probe, coff_read, coff_write, coff_print, "COFF", "coff", "cof", 1},
    {icoff_probe, icoff_read, icoff_write, icoff_print, "ICOFF", "icoff", "cof", 1},
    {elf_probe, read_zero, elf_write, elf_list, "ELF/DWARF", "elf", "elf", 1},
    {ubrof_probe, read_one, write_none, ubrof_list, "UBROF", "ubrof", "d43", 1},
    {htk_probe, htk_read, htk_write, htk_list, "Holtek DBG", "htk", "dbg", 1},
    {tsk_probe, tsk_read, write_none, tsk_list, "Holtek TSK", "tsk", "tsk", 1},
    {titxt_probe, titxt_read, titxt_write, titxt_list, "TI-.TXT", "titxt", "txt", 0},
};

}  // namespace

const FormatEntry *format_row(int row) {
    if (row < 1 || row > kFormatRows) return nullptr;
    return &kRows[row - 1];
}

int format_select(std::string_view key) {
    if (key.empty()) alert_report(602);
    int remembered = 0;
    for (int row = 1; row <= kFormatRows; ++row) {
        std::string_view k = kRows[row - 1].key;
        if (k == key) return row;
        if (k.substr(0, key.size()) == key) {
            if (!remembered)
                remembered = row;
            else
                alert_report(603, std::string(key));
        }
    }
    if (!remembered) alert_report(604, std::string(key));
    return remembered;
}

int format_probe(const InputFile &in) {
    for (int row = 1; row <= kFormatRows; ++row) {
        if (kRows[row - 1].probe(in)) {
            log_progress("Confirmed as %s", kRows[row - 1].name);
            return row;
        }
        log_progress("Not %s", kRows[row - 1].name);
    }
    alert_report(605);
    return 0;
}

void format_list_all() {
    std::fprintf(stderr, "Formats available are:\n\nKey        Name\n\n");
    for (const FormatEntry &r : kRows) std::fprintf(stderr, "%-10s %s\n", r.key, r.name);
    std::fprintf(stderr, "\nKeys may be unambiguously abbreviated.\n");
}
