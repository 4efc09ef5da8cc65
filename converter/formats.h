// The format registry: one row per file format that the converter knows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "dravin.h"

struct FormatEntry {
    bool (*probe)(const InputFile &in);
    int (*read)(const InputFile &in);
    // Writes the whole file into `out`; the driver puts it under the output name.
    int (*write)(std::string &out, const std::string &path);
    bool (*list)(const InputFile &in);  // null: the format has no listing
    const char *name;
    const char *key;
    const char *extension;
    uint8_t binary;
};

constexpr int kFormatRows = 15;
// A write result that leaves no output file at all.
constexpr int kNoOutput = -1;
// Row 1 to 15; null for any other number.
const FormatEntry *format_row(int row);
// The row selected by a key (messages 602, 603, 604); 0 when none.
int format_select(std::string_view key);
// The first row whose probe accepts the input (progress lines, message 605); 0 when none.
int format_probe(const InputFile &in);
void format_list_all();

// The operations of the format units.
bool sym_probe(const InputFile &in);
int sym_read(const InputFile &in);
int sym_write(std::string &out, const std::string &path);
bool ihex_probe(const InputFile &in);
int ihex_read(const InputFile &in);
int ihex_write(std::string &out, const std::string &path);
bool s19_probe(const InputFile &in);
int s19_read(const InputFile &in);
int s19_write(std::string &out, const std::string &path);
bool velcoff_probe(const InputFile &in);
int velcoff_read(const InputFile &in);
int velcoff_write(std::string &out, const std::string &path);
bool velcoff_print(const InputFile &in);
bool coff_probe(const InputFile &in);
int coff_read(const InputFile &in);
int coff_write(std::string &out, const std::string &path);
bool coff_print(const InputFile &in);
bool icoff_probe(const InputFile &in);
int icoff_read(const InputFile &in);
int icoff_write(std::string &out, const std::string &path);
bool icoff_print(const InputFile &in);
bool cod_probe(const InputFile &in);
int cod_read(const InputFile &in);
int cod_write(std::string &out, const std::string &path);
bool cod_print(const InputFile &in);
bool pe_probe(const InputFile &in);
int pe_read(const InputFile &in);
int pe_write(std::string &out, const std::string &path);
bool eomf51_probe(const InputFile &in);
int eomf51_read(const InputFile &in);
int eomf51_write(std::string &out, const std::string &path);
bool eomf51_list(const InputFile &in);
bool omf51_probe(const InputFile &in);
int omf51_read(const InputFile &in);
int omf51_write(std::string &out, const std::string &path);
bool omf51_list(const InputFile &in);
bool titxt_probe(const InputFile &in);
int titxt_read(const InputFile &in);
int titxt_write(std::string &out, const std::string &path);
bool titxt_list(const InputFile &in);
bool ubrof_probe(const InputFile &in);
bool ubrof_list(const InputFile &in);
bool htk_probe(const InputFile &in);
int htk_read(const InputFile &in);
int htk_write(std::string &out, const std::string &path);
bool htk_list(const InputFile &in);
bool tsk_probe(const InputFile &in);
int tsk_read(const InputFile &in);
bool tsk_list(const InputFile &in);
