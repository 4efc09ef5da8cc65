// qel_chiphdr: the build-time generator of the chip headers.
//   qel_chiphdr [--edf=<message file>] <korrin.ini> <register table> <output directory>
// Writes one header per chip of the chip file, named after the chip in lower
// case, with the registers and bits of its family from the register table,
// and qelchip.h, which includes the header of the chip the compiler defines a
// macro for. Each header is written under a temporary name and renamed.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "chipconfig.h"
#include "outfile.h"

namespace {

enum : unsigned { kMsgUsage = 3910, kMsgRead = 3911, kMsgLine = 3912, kMsgWrite = 3913 };

struct Register {
    std::string family, name;
    uint32_t address = 0;
    bool in_databank = false;
    bool eeprom_only = false;
};

struct Bit {
    std::string family, name, reg;
    uint32_t number = 0;
};

// A configuration setting: a macro holding the whole word with the setting's
// bits as it wants them and every other bit 1, so settings of one word
// combine with "&".
struct Setting {
    std::string family, name;
    uint32_t word = 0;  // 1 for the first configuration word
    uint32_t value = 0;
};

struct Table {
    std::vector<Register> regs;
    std::vector<Bit> bits;
    std::vector<Setting> settings;
};

struct Run {
    Table table;
    std::string outdir;
    std::vector<std::string> chips;  // names in file order
    bool failed = false;
};

bool read_number(const std::string &text, uint32_t *out) {
    if (text.empty()) return false;
    char *end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFul) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool family_known(const std::string &f) { return f == "QEL12" || f == "QEL14" || f == "QEL14E"; }

// Reads the register table; false after a message.
bool read_table(const char *path, Table *table) {
    std::ifstream in(path);
    if (!in) {
        alert_report(kMsgRead, path);
        return false;
    }
    std::string line;
    unsigned number = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty() || w[0][0] == '#') continue;
        bool good = false;
        if (w[0] == "reg" && (w.size() == 4 || (w.size() == 5 && w[4] == "eeprom")) && family_known(w[1])) {
            Register r;
            r.family = w[1];
            r.name = w[2];
            std::string address = w[3];
            if (address.rfind("D+", 0) == 0) {
                r.in_databank = true;
                address = address.substr(2);
            }
            r.eeprom_only = w.size() == 5;
            good = read_number(address, &r.address);
            if (good) table->regs.push_back(r);
        } else if (w[0] == "bit" && w.size() == 5 && family_known(w[1])) {
            Bit b;
            b.family = w[1];
            b.name = w[2];
            b.reg = w[3];
            good = read_number(w[4], &b.number) && b.number < 8;
            if (good) table->bits.push_back(b);
        } else if (w[0] == "cfg" && w.size() == 5 && family_known(w[1])) {
            Setting c;
            c.family = w[1];
            c.name = w[3];
            const uint32_t width = c.family == "QEL12" ? 0xFFF : 0x3FFF;
            good = read_number(w[2], &c.word) && c.word >= 1 && read_number(w[4], &c.value) && c.value <= width;
            if (good) table->settings.push_back(c);
        }
        if (!good) {
            alert_report(kMsgLine, path, number);
            ok = false;
        }
    }
    return ok;
}

std::string lower(const char *s) {
    std::string r(s);
    for (char &c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool in_ram(const ChipInfo *chip, uint32_t address) {
    for (unsigned i = 0; i < chip->rambank_count && i < CHIP_MAX_RAMBANKS; ++i)
        if (address >= chip->rambank[i].low && address <= chip->rambank[i].high) return true;
    return false;
}

bool write_file(Run *run, const std::string &name, const std::string &text) {
    OutFile out;
    const std::string path = run->outdir + "/" + name;
    if (!out.open(path, false) || std::fputs(text.c_str(), out.stream()) < 0 || !out.commit()) {
        alert_report(kMsgWrite, path.c_str());
        run->failed = true;
        return false;
    }
    return true;
}

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%03X", static_cast<unsigned>(v));
    return buf;
}

// Where the chip keeps its configuration words and ID locations: the chip
// file's CONFIG and IDLOC ranges, else the family's (as the driver lays the
// chip out).
struct Words {
    uint32_t address = 0, count = 0;
};

Words config_words(const ChipInfo *chip) {
    if (chip->config.low || chip->config.high) return {chip->config.low, chip->config.high - chip->config.low + 1};
    switch (chip->arch) {
    case CHIP_ARCH_QEL12: return {0xFFF, 1};
    case CHIP_ARCH_QEL14: return {0x2007, 1};
    case CHIP_ARCH_QEL14E: return {0x8007, 2};
    default: return {};
    }
}

Words id_words(const ChipInfo *chip) {
    if (chip->idloc.low || chip->idloc.high) return {chip->idloc.low, chip->idloc.high - chip->idloc.low + 1};
    switch (chip->arch) {
    case CHIP_ARCH_QEL12: return {(chip->romsize + 0x1FF) & ~0x1FFu, 4};
    case CHIP_ARCH_QEL14: return {0x2000, 4};
    case CHIP_ARCH_QEL14E: return {0x8000, 4};
    default: return {};
    }
}

// The configuration part of a chip header: where the words are, how wide
// they are, and the named settings of the words the chip has.
std::string config_part(const Run &run, const ChipInfo *chip, const std::string &family) {
    const Words config = config_words(chip), id = id_words(chip);
    std::string t = "/* Configuration words and ID locations (see __CONFIG and __IDLOC in qel.h). */\n";
    t += "#define _CONFIG_ADDR " + hex(config.address) + "\n";
    t += "#define _CONFIG_WORDS " + std::to_string(config.count) + "\n";
    t += "#define _IDLOC_ADDR " + hex(id.address) + "\n";
    t += "#define _IDLOC_WORDS " + std::to_string(id.count) + "\n";
    t += std::string("#define _CONFIG_MASK ") + (family == "QEL12" ? "0xFFF" : "0x3FFF") + "\n";
    uint32_t word = 0;
    for (const Setting &c : run.table.settings) {
        if (c.family != family || c.word > config.count) continue;
        if (c.word != word) {
            word = c.word;
            t += "/* Word " + std::to_string(word) + ": combine its settings with &. */\n";
        }
        t += "#define " + c.name + " " + hex(c.value) + "\n";
    }
    return t;
}

// One chip's header.
int chip_header(void *argument, ChipInfo *chip) {
    Run *run = static_cast<Run *>(argument);
    const char *family = chip_arch_name(chip->arch);
    if (!family || !chip->chip_name) return 0;
    const std::string name = lower(chip->chip_name);
    run->chips.push_back(chip->chip_name);
    std::string guard = "_" + std::string(chip->chip_name) + "_H_";
    std::string t;
    t += "/* Special function registers of the " + std::string(chip->chip_name) + " (" + family +
         "). Made when the compiler is built; do not edit. */\n";
    t += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    std::vector<std::pair<std::string, uint32_t>> placed;
    for (const Register &r : run->table.regs) {
        if (r.family != family) continue;
        if (r.eeprom_only && chip->eepromsize == 0) continue;
        const uint32_t address = r.address + (r.in_databank ? chip->databank * chip->bank_size : 0);
        if (in_ram(chip, address)) continue;
        placed.emplace_back(r.name, address);
        t += "volatile unsigned char " + r.name + " @ " + hex(address) + ";\n";
    }
    // The oscillator calibration register is where the chip file says.
    if (chip->osccal != 0 && !in_ram(chip, chip->osccal)) {
        placed.emplace_back("OSCCAL", chip->osccal);
        t += "volatile unsigned char OSCCAL @ " + hex(chip->osccal) + ";\n";
    }
    t += "\n";
    for (const Bit &b : run->table.bits) {
        if (b.family != family) continue;
        for (const auto &p : placed) {
            if (p.first != b.reg) continue;
            t += "volatile bit " + b.name + " @ " + hex(p.second * 8 + b.number) + ";\n";
            break;
        }
    }
    t += "\n" + config_part(*run, chip, family);
    t += "\n#endif\n";
    write_file(run, name + ".h", t);
    return run->failed ? 1 : 0;
}

std::string selector(const Run &run) {
    std::string t = "/* Includes the header of the chip the program is compiled for. Made when\n"
                    "   the compiler is built; do not edit. */\n#ifndef _QELCHIP_H_\n#define _QELCHIP_H_\n\n";
    const char *word = "#if";
    for (const std::string &chip : run.chips) {
        t += std::string(word) + " defined(_" + chip + ")\n#include <" + lower(chip.c_str()) + ".h>\n";
        word = "#elif";
    }
    t += "#else\n#error \"no chip selected: compile with --chip\"\n#endif\n\n#endif\n";
    return t;
}

}  // namespace

int main(int argc, char **argv) {
    alert_set_component("chip header generator");
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--edf=", 6) == 0; ++i) alert_load_msgfile(argv[i] + 6);
    if (argc - i != 3) {
        alert_report(kMsgUsage);
        program_exit(1);
    }
    Run run;
    run.outdir = argv[i + 2];
    if (!read_table(argv[i + 1], &run.table)) program_exit(1);
    if (!chip_list_all(argv[i], &run, chip_header) || run.failed || run.chips.empty()) {
        if (!run.failed && run.chips.empty()) alert_report(kMsgRead, argv[i]);
        program_exit(1);
    }
    write_file(&run, "qelchip.h", selector(run));
    program_exit(run.failed ? 1 : 0);
}
