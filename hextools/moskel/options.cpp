// moskel's command line: the address-unit pre-scan, the option dispatch by
// the second character of a word, help and banner, and the run in its fixed
// order.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alert.h"
#include "check.h"
#include "moskel.h"
#include "outfile.h"
#include "registry.h"
#include "set.h"

#include "qel_version.h"

namespace {

constexpr const char *kNotice = "Intel HEX image merger and editor of the Qel toolchain";

struct HelpRow {
    const char *name, *syntax, *description, *example;
};

const HelpRow kHelp[] = {
    {"file.hex", "[r[start]-[end]][sOffset],",
     "Specify a hex input file. Optionally restrict input to r[start]-[end] range. Optionally address-shift code by "
     "[Offset]",
     "r0-1FFs1F00,"},
    {"-ADDRESSING", "=addrFormat",
     "Specify the native input format for all address components in moskel options. (1 = byte address, 2 = word "
     "address)",
     "=1"},
    {"-BREAK", "=addr1[,addr2,...,addr10]",
     "Continuous data will break and recommence with a new record at these addresses.", "=4000,8000"},
    {"-CK", "=start-end@dest[+offset][wWidth][tCode][gAlgorithm]",
     "Calculate a checksum between start and end addresses, store result at destination address."
     "\n\tOptional controls are '+' add initial offset,"
     "\n\t'w' set byte-width of result (use negative width for little-endian result),"
     "\n\t't' specify trailing hexcode for each byte in result,"
     "\n\t'g' select which algorithm to use when calculating checksum.\n",
     "=0-1FFF@5FFC+1234w-2t34w2"},
    {",DELETE", "",
     "Only used as a suffix of -FIND, never alone or after another option. If the find code is found, delete it"
     "\n\tSee also -FIND",
     "=5200FFFFMFF00FFFF"},
    {"-FILL", "=hexcode@start-end[,data]",
     "Specify a hexadecimal code for filling unused memory locations within an address range."
     "\n\tOptionally adding \",data\" will only fill records within range that contain data."
     "\n\tOmitting \",data\" will fill all records within the address range.",
     "=FFFF@0-1FFF,data"},
    {"-FIND", "=findcode[Mbitmask]@start-end[/align][w][tTitle]([,REPLACE=...]|[,DELETE])",
     "Find occurances of an opcode within an address range, optionally masked with Mbitmask."
     "\n\tThe numeral following the '/' specifies the X byte boundary that matching op-codes must align with."
     "\n\tBy adding 'w' moskel will issue a warning each time the opcode is found."
     "\n\tText trailing the optional 't' is an explanitory title for this search. (Titles make warnings/logs more "
     "descriptive)"
     "\n\t-FIND can be followed by a ,REPLACE or ,DELETE suffix.",
     "=C000FFE8MF000F000@0-FFFF/2wt\"ADD Instruction\",REPLACE..."},
    {"-FORMAT", "=INHXtype[,reclength]",
     "Specify what type of Intel HEX file to generate [INHX8M/INHX32/INHX032] and maximum number of bytes per "
     "record",
     "=INHX8M,16"},
    {"-HELP", "=option", "Display all command line options, or show usage of one specific option.", "=CK"},
    {"-LOGFILE", "=filename", "Save a descriptive report to this file", "=logfile.txt"},
    {"-MASK", "=hexcode@start-end",
     "This hexadecimal mask will be logically ANDed with data in the address range given", "=3FFF@0-1FFF"},
    {"-O", "filename", "Save the output to the file specified", "output.hex"},
    {"-SERIAL", "=value[+/-incr]@address[+/-interval][r<repetitions>]",
     "Store a hex code (or series of codes) at a fixed address. Eg. serial number", "=1234@3000"},
    {"-SIZE", "", "Calculate the total data size of the HEX file", ""},
    {"-STRING", "@address[tCode]=\"Some string\"",
     "Embed an ASCII string at a fixed address Eg. time stamp. Optional 't' control = trail each byte in string with "
     "this hexcode",
     "@3000=\"My favourite string\\n\""},
    {"-STRPACK", "@address=\"Some string\"", "Embed and string-pack an ASCII string at a fixed address",
     "@3000=\"My favourite packed string\\n\""},
    {",REPLACE", "=replacecode[Mbitmask]",
     "Only used as a suffix of -FIND, never alone or after another option. If the find code is found, replace "
     "it with this code"
     "\n\tSee also -FIND",
     "=5200FFFFMFF00FFFF"},
    {"-W", "level[!]", "Adjust the sensitivity of warnings, add '!' to stop on warnings", "9!"},
    {"+", "<argument>",
     "Prepend an argument with '+' to use forced storage ie. Any overlapping data will be overwritten",
     "input.hex +-SERIAL=1234@1000"},
};

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void full_help() {
    alert_report(1030, QEL_VERSION_NUMBER);
    alert_print("%s", kNotice);
    alert_report(1031, ms.program_path);
    alert_report(1032);
    alert_report(1033);
    for (const HelpRow &row : kHelp) alert_print("  %-*s : %s\n", 9, row.name, row.description);
}

[[noreturn]] void help(const char *arg) {
    const char *name = arg[5] == '=' ? arg + 6 : "";
    if (*name) {
        for (size_t i = 0; i < std::size(kHelp); ++i) {
            const HelpRow &row = kHelp[i];
            if (!(name[0] == '+' ? i == 0 : iequal(name, row.name) || iequal(name, row.name + 1))) continue;
            std::string text;
            if (i == 0)
                text = fmt(" %s : %s\n  USAGE: %s%s\n", row.name, row.description, row.syntax, row.name) +
                       fmt("  Example: %s%s\n", row.example, row.name);
            else
                text = fmt(" %s : %s\n  USAGE: %s%s\n", row.name, row.description, row.name, row.syntax) +
                       fmt("  Example: %s%s\n", row.name, row.example);
            std::fputs(text.c_str(), stdout);
            program_exit(0);
        }
        alert_report(953, name);
    }
    full_help();
    program_exit(0);
}

void prescan_addressing(int argc, char **argv) {
    bool given = false;
    for (int i = 1; i < argc; ++i) {
        if (!word_is(argv[i], "-addressing=", 12)) continue;
        if (given) {
            alert_report(1198, "-ADDRESSING", 1);
            continue;
        }
        given = true;
        uint32_t unit;
        if (!scan_hex(argv[i] + 12, unit)) {
            alert_report(941, "-ADDRESSING", "-ADDRESSING", "=addrFormat");
        } else if (unit < 1 || unit > 4) {
            alert_report(928, "-ADDRESSING");
        } else {
            ms.unit = unit;
        }
    }
}

void option_warning(const char *arg) {
    const char *p = arg + 2;
    char *end;
    long level = std::strtol(p, &end, 10);
    if (end == p || (level == 0 && *p != '0')) {
        alert_report(168, arg);
        return;
    }
    if (level > 9) level = 9;
    if (level < -9) level = -9;
    alert_set_level(int(level));
    if (std::strchr(arg, '!')) alert_warnings_are_errors(1);
}

void option_logfile(const char *arg) {
    if (arg[8] != '=' || arg[9] == '\0') {
        alert_report(941, "-LOGFILE", "-LOGFILE", "=filename");
        return;
    }
    ms.logfile = arg + 9;
}

void common_option(const char *arg) {
    const std::string_view w(arg);
    if (word_is(w, "--edf=", 6)) {
        if (!alert_load_msgfile(arg + 6)) alert_print("Could not open error description file %s\n", arg + 6);
    } else if (word_is(w, "--disl=", 7)) {
        alert_disable_list(arg + 7);
    } else if (word_is(w, "--emax=", 7)) {
        alert_set_limit(unsigned(std::strtoul(arg + 7, nullptr, 10)));
    } else if (word_is(w, "--msgdisable=", 13)) {
        alert_disable_list(arg + 13);
    } else if (iequal(w, "--ver")) {
        version_banner();
        program_exit(0);
    } else {
        alert_report(168, arg);
    }
}

void option(const char *arg, MemoryKind forced) {
    const std::string_view w(arg);
    switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
    case '-': return common_option(arg);
    case 'A':
    case 'B':
        if (word_is(w, "-break=", 7)) option_break(arg);
        return;  // other words of these groups are ignored
    case 'C':
        if (word_is(w, "-CK", 3)) return option_checksum(arg, forced);
        break;
    case 'E': alert_use_formats(1); return;
    case 'F':
        if (word_is(w, "-FILL", 5)) return option_fill(arg);
        if (word_is(w, "-FIND", 5)) return option_find(arg);
        if (word_is(w, "-FORMAT=", 8)) return option_format(arg);
        break;
    case 'H':
        if (word_is(w, "-HELP", 5)) help(arg);
        break;
    case 'L':
        if (word_is(w, "-LOGFILE", 8)) return option_logfile(arg);
        break;
    case 'M':
        if (word_is(w, "-MASK", 5)) return option_mask(arg);
        break;
    case 'O':
        if (arg[2] == '\0') {
            ms.dest = MoskelState::Dest::NONE;
        } else {
            ms.dest = MoskelState::Dest::FILE;
            ms.output = arg + 2;
        }
        return;
    case 'S':
        if (word_is(w, "-SERIAL", 6)) return option_serial(arg, forced);
        if (word_is(w, "-STRING", 6)) return option_string(arg, false, forced);
        if (word_is(w, "-STRPACK", 8)) return option_string(arg, true, forced);
        if (word_is(w, "-SIZE", 5)) {
            ms.size_flag = true;
            return;
        }
        break;
    case 'W': return option_warning(arg);
    default: break;
    }
    alert_report(168, arg);
}

// An output or log file that names an input would destroy it; the HEX
// output may, since every input is read and closed before it is written.
bool log_names_input() {
    if (ms.logfile.empty()) return false;
    for (const InputSpec &in : ms.inputs)
        if (in.name == ms.logfile || same_file(in.name.c_str(), ms.logfile.c_str())) {
            alert_report(3305, ms.logfile);
            return true;
        }
    if (ms.dest == MoskelState::Dest::FILE &&
        (ms.output == ms.logfile || same_file(ms.output.c_str(), ms.logfile.c_str()))) {
        alert_report(3305, ms.logfile);
        return true;
    }
    return false;
}

}  // namespace

void moskel_exit_hook(int status) {
    ms.image.clear();
    for (InputSpec &in : ms.inputs)
        if (in.stream) {
            std::fclose(in.stream);
            in.stream = nullptr;
        }
    (void)status;
}

int moskel_main(int argc, char **argv) {
    if (argc > 0 && argv[0]) ms.program_path = argv[0];
    kinds_init();
    alert_set_limit(10);
    ms.breaks = set_new(nullptr);
    prescan_addressing(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        MemoryKind forced = 0;
        if (arg[0] == '+') {
            forced = KIND_FORCED;
            ++arg;
        }
        if (arg[0] != '-')
            input_register(arg, forced);
        else if (!word_is(arg, "-addressing=", 12) || forced)
            option(arg, forced);
    }
    if (argc <= 1) {
        alert_report(1030, QEL_VERSION_NUMBER);
        alert_print("%s", kNotice);
        alert_report(1031, ms.program_path);
        alert_report(1034, ms.program_path);
        return 0;
    }
    inputs_read();
    // A log over an input ends the run before anything is written.
    if (log_names_input()) return 1;
    if (!ms.logfile.empty()) log_header();
    if (!ms.finds.empty()) finds_apply(log_stream());
    serials_apply();
    strings_apply();
    checksums_reserve();
    fills_apply();
    checksums_compute();
    // An image made from bad input, or by an edit that failed, is no image:
    // nothing is written, and files of the output's and the log's names keep
    // what they held.
    if (!alert_failed()) output_write();
    if (ms.size_flag) {
        std::fputs(fmt("Total data: %u (%Xh) bytes\n", ms.total, ms.total).c_str(), stdout);
        std::fflush(stdout);
    }
    if (alert_failed())
        log_discard();
    else
        log_usage();
    ms.image.clear();
    return alert_failed() ? 1 : 0;
}
