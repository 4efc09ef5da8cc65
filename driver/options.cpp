#include "options.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <strings.h>

#include "alert.h"
#include "alloc.h"
#include "check.h"
#include "chipconfig.h"
#include "layout.h"
#include "osdep.h"
#include "registry.h"
#include "stringcache.h"

DriverOptions driver_options;

namespace {

DriverProgramHooks g_hooks{};

// The highest address that --rom and --ram take.
constexpr uint32_t kMaxUserAddress = 0xFFFFF;


// ---- keyword lists ----

OptionChoice runtime_choices[] = {
    {RUNTIME_INIT, "init", "Initialization of data psects", nullptr, 1},
    {RUNTIME_CLEAR, "clear", "Clearing of bss psects", nullptr, 1},
    {RUNTIME_CLIB, "clib", "Link in C Libraries", nullptr, 1},
    {RUNTIME_KEEP, "keep", "Keep generated assembly runtime startup and program code", nullptr, 1},
    {RUNTIME_OSCCAL, "osccal", "Initialize the oscillator with the oscillator constant", nullptr, 1},
    {RUNTIME_RESETBITS, "resetbits", "Preserve Power-down & Time-out status bits at start up", nullptr, 0},
    {RUNTIME_DOWNLOAD, "download", "Compile a program that will be installed via a bootloader", nullptr, 0},
    {RUNTIME_STACKCALL, "stackcall", "use non-stack calls where call depth exceeds hardware limitation", nullptr, 0},
    {RUNTIME_OSCVAL, "oscval", "Set the internal clock oscillator calibration value.", &driver_options.oscval, 0},
    {0, nullptr, nullptr, nullptr, 0},
};

OptionChoice opt_choices[] = {
    {0x100, "1", "level 1", nullptr, 0},
    {0x200, "2", "level 2", nullptr, 0},
    {0x400, "3", "level 3", nullptr, 0},
    {0x800, "4", "level 4", nullptr, 0},
    {0x1000, "5", "level 5", nullptr, 0},
    {0x2000, "6", "level 6", nullptr, 0},
    {0x4000, "7", "level 7", nullptr, 0},
    {0x8000, "8", "level 8", nullptr, 0},
    {0x10000, "9", "level 9", nullptr, 1},
    {OPTIM_ASM, "asm", "Optimize asm code generated from C", nullptr, 1},
    {OPTIM_ASMFILE, "asmfile", "Optimize assembler files", nullptr, 0},
    {OPTIM_SPEED, "speed", "Favor code generation for speed over space", nullptr, 0},
    {OPTIM_SPACE, "space", "Favor code generation for space over speed", nullptr, 1},
    {OPTIM_DEBUG, "debug", "Favor accurate debug over optimization\n", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};

OptionChoice output_choices[] = {
    {OUTPUT_INTEL, "intel;inhx32", "Intel Hex", nullptr, 0},
    {OUTPUT_TEK, "tek;tektronic", "Tektronic Hex", nullptr, 0},
    {OUTPUT_AAHEX, "aahex", "American Automation Hex", nullptr, 0},
    {OUTPUT_MOTOROLA, "mot;motorola;s19", "Motorola Hex", nullptr, 0},
    {OUTPUT_UBROF, "ubrof", "UBROF", nullptr, 0},
    {OUTPUT_BINARY, "bin;binary", "Binary", nullptr, 0},
    {OUTPUT_ELF, "elf", "ELF/DWARF", nullptr, 0},
    {OUTPUT_COD, "cod", ".COD", nullptr, 0},
    {OUTPUT_VELCOF, "velcof;velcoff;velqcoff", "Velmora Qel COFF", nullptr, 1},
    {OUTPUT_COFF, "cof;coff", "Common Object File Format", nullptr, 0},
    {OUTPUT_LIB, "lib", "library file", nullptr, 0},
    {OUTPUT_LPP, "lpp", "p-code library file", nullptr, 0},
    {OUTPUT_INHX032, "inhx032", "Intel Hex, extend address zero", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};

OptionChoice summary_choices[] = {
    {SUMMARY_PSECT, "psect", "Displays memory psect usage", nullptr, 0},
    {SUMMARY_CLASS, "class", "Displays memory class usage", nullptr, 0},
    {SUMMARY_MEM, "mem", "Displays overall memory usage", nullptr, 1},
    {SUMMARY_HEX, "hex", "Displays HEX file usage", nullptr, 0},
    {SUMMARY_FILE, "file", "Summary information is put into a file as well as on screen", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};

OptionChoice debugger_choices[] = {
    {DEBUGGER_NONE, "none", "no debugger", nullptr, 1},
    {DEBUGGER_OSTIK, "ostik;ostik1", "Draxon Ostik", nullptr, 0},
    {DEBUGGER_OSTIK2, "ostik2", "Draxon Ostik2", nullptr, 0},
    {DEBUGGER_OSTIK3, "ostik3", "Draxon Ostik3", nullptr, 0},
    {DEBUGGER_VORNIK2, "vornik2", "Draxon Vornik 2", nullptr, 0},
    {DEBUGGER_VORNIK3, "vornik3", "Draxon Vornik 3", nullptr, 0},
    {DEBUGGER_VANTREL, "vantrel", "Draxon Vantrel", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};

OptionChoice ide_choices[] = {
    {IDE_TORVIK, "torvik", "Zarvo Software Torvik", nullptr, 0},
    {IDE_DRAXON, "draxon", "Velmora Draxon", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};

OptionChoice addrqual_choices[] = {
    {ADDRQUAL_IGNORE, "ignore", "address space qualifiers are ignored", nullptr, 1},
    {ADDRQUAL_REQUEST, "request", "address space qualifiers treated as hints", nullptr, 0},
    {ADDRQUAL_REQUIRE, "require", "address space qualifiers treated as requirement", nullptr, 0},
    {ADDRQUAL_REJECT, "reject", "address space qualifiers are not permitted", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};

OptionChoice warn_choices[] = {
    {uint32_t(-9), "-9", "Level -9", nullptr, 0}, {uint32_t(-8), "-8", "Level -8", nullptr, 0},
    {uint32_t(-7), "-7", "Level -7", nullptr, 0}, {uint32_t(-6), "-6", "Level -6", nullptr, 0},
    {uint32_t(-5), "-5", "Level -5", nullptr, 0}, {uint32_t(-4), "-4", "Level -4", nullptr, 0},
    {uint32_t(-3), "-3", "Level -3", nullptr, 0}, {uint32_t(-2), "-2", "Level -2", nullptr, 0},
    {uint32_t(-1), "-1", "Level -1", nullptr, 0}, {0, "0", "Level 0", nullptr, 1},
    {1, "1", "Level 1", nullptr, 0},              {2, "2", "Level 2", nullptr, 0},
    {3, "3", "Level 3", nullptr, 0},              {4, "4", "Level 4", nullptr, 0},
    {5, "5", "Level 5", nullptr, 0},              {6, "6", "Level 6", nullptr, 0},
    {7, "7", "Level 7", nullptr, 0},              {8, "8", "Level 8", nullptr, 0},
    {9, "9", "Level 9", nullptr, 0},              {0, nullptr, nullptr, nullptr, 0},
};

OptionChoice char_choices[] = {
    {CHAR_UNSIGNED, "unsigned", "char type is unsigned", nullptr, 0},
    {CHAR_SIGNED, "signed", "char type is signed", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};

OptionChoice double_choices[] = {
    {SIZE_24, "24", "Double type is 24-bits", nullptr, 1},
    {SIZE_32, "32", "Double type is 32-bits", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};

OptionChoice float_choices[] = {
    {FLOAT_AS_DOUBLE, "double", "Float type the same as double", nullptr, 0},
    {SIZE_24, "24", "Float type is 24-bits", nullptr, 0},
    {SIZE_32, "32", "Float type is 32-bits", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};

// The keyword lists as written above, so that a run can start again from them
// (option_set_default changes their default marks).
struct ChoiceList {
    OptionChoice *list;
    std::vector<OptionChoice> pristine;
};
std::vector<ChoiceList> &choice_lists() {
    static std::vector<ChoiceList> lists = [] {
        std::vector<ChoiceList> out;
        for (OptionChoice *list : {runtime_choices, opt_choices, output_choices, summary_choices, debugger_choices,
                                   ide_choices, addrqual_choices, warn_choices, char_choices, double_choices,
                                   float_choices}) {
            ChoiceList c{list, {}};
            for (OptionChoice *p = list; p->aliases; ++p) c.pristine.push_back(*p);
            out.push_back(std::move(c));
        }
        return out;
    }();
    return lists;
}

// ---- help texts ----

#define HELP(name, short_text, long_text) const OptionHelp name{short_text, long_text}

HELP(h_lang, "Specify Language",
     "This option selects the language of the compiler's messages. The argument is a\n"
     "language name or its two-letter code, for example en, de or fr.\n");
HELP(h_setup, "Setup the product",
     "This option records the installation directory given as its argument, so that\n"
     "the compiler can find its programs, libraries and data files. Without an\n"
     "argument it shows the directory recorded now.\n");
HELP(h_ide, "Set development environment",
     "This option adapts the compiler's messages and summaries to the development\n"
     "environment that runs it.\n");
HELP(h_debugger, "Set debugger environment",
     "This option names the in-circuit debugger in use, so that the memory and\n"
     "resources it needs are reserved and its macro is defined.\n");
HELP(h_error_file, "Redirect compile errors",
     "This option redirects compile errors to the specified file. If the first\n"
     "character of the argument is +, the errors are appended to the file rather\n"
     "than overwriting it.\n");
HELP(h_quiet, "Quiet mode",
     "This option suppresses the banner and the names of the files being compiled.\n");
HELP(h_help, "Help",
     "This option lists the compiler's options. With the name of an option as its\n"
     "argument it describes that option in detail.\n");
HELP(h_msgdisable, "Disable warning messages",
     "This option disables the messages whose numbers are listed, separated by\n"
     "commas. A number followed by :off switches the message off entirely; a list\n"
     "beginning with 0 disables every warning.\n");
HELP(h_errformat, "Error format",
     "This option allows the custom formatting of compile errors.\n"
     "It takes the form of a printf-style format string in which you can use the\n"
     "following specifiers:\n\n"
     "\t%f  Filename\n\t%l  Line number\n\t%n  Message number\n\t%c  Column number\n\t%s  Error string\n");
HELP(h_warnformat, "Warning format",
     "This option allows the custom formatting of compile warnings.\n"
     "It takes the form of a printf-style format string in which you can use the\n"
     "following specifiers:\n\n"
     "\t%f  Filename\n\t%l  Line number\n\t%n  Message number\n\t%c  Column number\n\t%s  Warning string\n");
HELP(h_msgformat, "Message format",
     "This option allows the custom formatting of compiler messages which\n"
     "are not errors or warnings.\n"
     "It takes the form of a printf-style format string in which you can use the\n"
     "following specifiers:\n\n"
     "\t%f  Filename\n\t%l  Line number\n\t%n  Message number\n\t%c  Column number\n\t%s  Message string\n");
HELP(h_html, "Generate HTML resource files",
     "This option writes HTML pages that show every stage of the compilation and\n"
     "the files it reads and writes, in the directory html.\n");
HELP(h_verbose, "Verbose mode",
     "This option shows the command line of every program that the compiler runs.\n"
     "Given twice, it shows the full path of each program.\n");
HELP(h_warn, "Warning level",
     "This option sets the warning level, from -9 to 9. Warnings below the level\n"
     "are not shown; the default level is 0.\n");
HELP(h_summary, "Summary options",
     "This option selects the memory summaries shown after a successful link.\n");
HELP(h_chipinfo, "Chip information",
     "This option lists the processors that the compiler supports.\n");
HELP(h_ver, "Version information",
     "This option shows the compiler's version.\n");
HELP(h_memmap, "Display memory map",
     "This option shows the memory summaries of the map file given as its argument,\n"
     "without compiling anything.\n");
HELP(h_getoption, "Get advanced options",
     "This option is used to retrieve the configurable option set for a compiler pass\n"
     "according to the current command line options. It takes the form:\n\n"
     "\t--getoption=APP,filename\n\n"
     "where APP is the application (eg. \"brolk\"), and filename is the file to\n"
     "which the options will be written.\n");
HELP(h_setoption, "Set advanced options",
     "This option is used to override the configurable option set for a compiler pass\n"
     "according to the current command line options. It takes the form:\n\n"
     "\t--setoption=APP,filename\n\n"
     "where APP is the application (eg. \"brolk\"), and filename is the file from\n"
     "which the options will be read.\n");
HELP(h_chip, "Select processor",
     "This option selects the processor to compile for. Its name is looked up in\n"
     "the chip configuration file; a unique ending of a name is enough.\n");
HELP(h_errors, "Maximum number of errors",
     "This option sets the number of errors after which the compiler stops.\n");
HELP(h_rom, "Specify ROM ranges",
     "The compiler initially knows about on-chip ROM only. If external ROM is available\n"
     "then this can be specified via this option. Areas of on-chip ROM that must be\n"
     "reserved can also be listed. Examples:\n"
     "--rom=0-7FF,1000-1FFF    ignore on-chip ROM, use only specified ranges;\n"
     "--rom=default,3000-3FFF  use default on-chip ROM, plus an additional range;\n"
     "--rom=default,-7F0-7FF   use default ROM, but reserve 16 bytes at 7F0.\n");
HELP(h_ram, "Specify RAM ranges",
     "The compiler initially knows about on-chip RAM only. If external RAM is available\n"
     "then this can be specified via this option. Areas of on-chip RAM that must be\n"
     "reserved can also be listed. Examples:\n"
     "--ram=0-FF,1000-1FFF     ignore on-chip RAM, use only specified ranges;\n"
     "--ram=default,1000-10FF  use default on-chip RAM, plus an additional range;\n"
     "--ram=default,-F0-FF     use default RAM, but reserve 16 bytes at F0.\n");
HELP(h_compile, "Compile to object file",
     "This option stops the compilation after the object file is made; nothing is\n"
     "linked.\n");
HELP(h_symbols, "Generate symbolic debug information",
     "This option makes the symbol file for debuggers. An argument names the file.\n");
HELP(h_pass1, "Produce Zarvo intermediate P-code",
     "This option stops the compilation after the intermediate code files are made.\n");
HELP(h_asm_only, "Compile to assembler",
     "This option stops the compilation after the assembly file is made.\n");
HELP(h_pre, "Preprocess only",
     "This option stops the compilation after the preprocessed files are made.\n");
HELP(h_cr, "Generate cross reference file",
     "This option makes cross-reference information for every source. With a file\n"
     "name as its argument, the cross-reference listing is written to that file.\n");
HELP(h_noexec, "Do not execute",
     "This option runs none of the compiler's programs; each is taken to succeed.\n");
HELP(h_echo, "Echo command line",
     "This option shows the words of the command line, one per line.\n");
HELP(h_nodel, "Do not remove temporary files",
     "This option keeps the temporary and intermediate files of the compilation.\n");
HELP(h_asmlist, "Generate assembler listing",
     "This option makes the assembler write the listing of every source.\n");
HELP(h_shroud, "Shroud (obfuscate) generated tov files",
     "This option obscures the intermediate code files, so that they can be given\n"
     "out without their source.\n");
HELP(h_time, "Report compilation times",
     "This option shows the time taken by every stage of the compilation.\n");
HELP(h_proto, "Generate function prototypes",
     "This option writes the prototypes of the functions of every C source.\n");
HELP(h_scandep, "Scan for dependencies",
     "This option lists the files that each source includes and stops the\n"
     "compilation after the preprocessor.\n");
HELP(h_ident, "Identifier length",
     "This option allows the C identifier length to be increased from the default\n"
     "value of 31. Valid sizes are from 32 to 255.\n");
HELP(h_output_file, "Output file",
     "This option names the output file. Its directory becomes the output directory.\n");
HELP(h_outdir, "Output directory",
     "This option names the directory that receives the output files.\n");
HELP(h_objdir, "Object files directory",
     "This option names the directory that receives the files made from each source.\n");
HELP(h_preprocess_asm, "Preprocess assembler",
     "This option runs assembly sources through the C preprocessor first.\n");
HELP(h_strict, "Strict ANSI keywords",
     "This option makes the parser accept only the keywords of ANSI C; the compiler's\n"
     "own keywords then need two leading underscores.\n");
HELP(h_strip, "Strip local symbols",
     "This option leaves local symbols out of the object files.\n");
HELP(h_addrqual, "Specify address space qualifier handling",
     "This option tells the compiler how to treat address space qualifiers.\n");
HELP(h_opt, "Optimization options",
     "This option selects the optimizations that the compiler performs.\n");
HELP(h_output, "Output formats",
     "This option selects the formats of the output files. An Intel HEX file is always\n"
     "made when the program is linked.\n");
HELP(h_char, "Default character type (defunct)",
     "This option is accepted for compatibility and has no effect.\n");
HELP(h_double, "Size of double type",
     "This option sets the size of the double type.\n");
HELP(h_float, "Size of float type",
     "This option sets the size of the float type. A 32-bit float makes double\n"
     "32-bit too.\n");
HELP(h_linker, "Set linker option",
     "This option passes an option to the linker when its argument begins with -,\n"
     "and otherwise names a library to search.\n");
HELP(h_runtime, "Run-time options",
     "This option selects what the run-time start-up code does and which libraries\n"
     "are linked.\n");
HELP(h_define, "Define preprocessor symbol",
     "This option defines a preprocessor macro, written as name or name=value.\n");
HELP(h_include, "Specify include path",
     "This option adds a directory to the list searched for include files.\n");
HELP(h_map, "Generate map file",
     "This option keeps the linker's map file. An argument names the file.\n");
HELP(h_undefine, "Undefine preprocessor symbol",
     "This option removes a predefined preprocessor macro.\n");
HELP(h_fill, "Specify a ROM-fill value for unused memory",
     "This option fills unused program memory with the given value. The value may\n"
     "be followed by @ and the ranges to fill.\n");
HELP(h_serial, "Insert a hexadecimal code or serial number",
     "This option stores a hexadecimal code at a program address, written as\n"
     "code@address.\n");
HELP(h_codeoffset, "Specify ROM address", "");
HELP(h_checksum, "Calculate a checksum and store the result in program memory",
     "This option calculates a checksum over a range of program memory and stores\n"
     "it, written as start-end@destination, optionally followed by ,width=,\n"
     ",algorithm=, ,offset= and ,code= items.\n");

#undef HELP

// ---- helpers ----

// A heap string from the host layer as an interned text.
const char *take(char *s) {
    if (!s) return nullptr;
    const char *out = sc_intern(s);
    std::free(s);
    return out;
}

// A run of hexadecimal digits at p, within 32 bits; false when there is none
// or the number is too large.
bool read_hex(const char *&p, uint32_t &out) { return chip_scan_hex(&p, &out); }

void set_env(const char *name, const std::string &value) { os_setenv(name, value.c_str()); }

// The driver's message system takes the three formats from the environment.
void reload_formats() {
    alert_use_formats(1);
    alert_set_formats(std::getenv("QOR_ERR_FORMAT"), std::getenv("QOR_WARN_FORMAT"), std::getenv("QOR_MSG_FORMAT"));
}

void set_format(const char *variable, std::string &kept, const char *arg) {
    driver_options.formatted = true;
    if (!arg) return;
    kept = arg;
    set_env(variable, kept);
    reload_formats();
}

// -E: the error file, created, or appended to when its name begins with '+'.
void error_file_option(const char *arg) {
    driver_options.formatted = true;
    if (!arg) return;
    bool append = arg[0] == '+';
    const char *name = append ? arg + 1 : arg;
    if (append && !*name) return;
    std::FILE *f = nullptr;
    if (append) {
        f = std::fopen(name, "r+");
        if (f)
            std::fseek(f, 0, SEEK_END);
        else
            f = std::fopen(name, "w+");
    } else {
        f = std::fopen(name, "w");
    }
    if (!f) {
        alert_report(141, "error", name);
        return;
    }
    if (driver_options.error_file) std::fclose(driver_options.error_file);
    driver_options.error_file = f;
}

// --getoption=APP,FILE and --setoption=APP,FILE.
void option_set_option(OptionEntry *row, const char *arg, bool get) {
    const char *comma = arg ? std::strchr(arg, ',') : nullptr;
    if (!comma) {
        alert_report(904, option_display_name(row));
        return;
    }
    std::string app(arg, comma);
    // Any part of a pass's name selects it, but an empty one selects nothing.
    int tool = app.empty() ? -1 : tool_find(app.c_str(), get ? TOOL_COUNT : TOOL_MORVID);
    if (tool < 0) {
        alert_report(905, option_display_name(row));
        return;
    }
    pass_settings.optset_file[tool] = sc_intern(comma + 1);
    pass_settings.optset_mode = get ? OPTSET_GET : OPTSET_SET;
    if (get) {
        driver_options.getoption = true;
        driver_options.quiet = 1;
    } else {
        driver_options.setoption = true;
    }
}

// --memmap=FILE: the summaries of a map file.
void memmap_option(const char *arg) {
    std::FILE *f = arg && !os_is_dir(arg) ? std::fopen(arg, "r") : nullptr;
    if (!f) {
        alert_report(141, "map", arg ? arg : "");
        return;
    }
    if (g_hooks.memory_map) g_hooks.memory_map(f, arg);
    std::fclose(f);
}

// --chip=NAME: the chip's section of the chip configuration file, with the
// memory classes built afresh while it is read.
void chip_option(const char *arg) {
    layout_free_classes();
    if (current_chip) {
        chip_free(current_chip);
        current_chip = nullptr;
    }
    if (!arg) return;
    const char *path = driver_options.chip_file ? driver_options.chip_file : "korrin.ini";
    current_chip = chip_select(path, arg);
}

// --outdir=DIR.
void outdir_option(const char *arg) {
    if (!arg) return;
    set_output_dir(arg);
    if (!driver_options.object_dir) driver_options.object_dir = driver_options.output_dir;
}

// --objdir=DIR.
void objdir_option(const char *arg) {
    if (!arg) return;
    if (!os_is_dir(arg)) {
        alert_report(1180, arg);
        return;
    }
    driver_options.object_dir = sc_intern(arg);
}

// -L: a linker option, or a library name.
void linker_option(const char *arg) {
    const char *text = sc_intern(arg ? arg : "");
    if (text[0] == '-') {
        driver_options.linker_options.push_back(text);
    } else {
        driver_options.linker_libraries.push_back(text);
        driver_options.codegen_libraries.push_back(text);
    }
}

// --serial=CODE@ADDRESS: the program words that the code takes are reserved.
void serial_option(const char *arg) {
    if (!arg) return;
    driver_options.serial = sc_intern(arg);
    const char *p = arg;
    while (std::isxdigit(static_cast<unsigned char>(*p))) ++p;
    uint32_t words = static_cast<uint32_t>((p - arg) + 3) / 4;
    uint32_t address = 0;
    if (*p == '@' && read_hex(++p, address) && words != 0) {
        driver_options.serial_address = address;
        if (address <= UINT32_MAX - (words - 1)) memory_range_remove(nullptr, address, address + words - 1);
    }
}

// The value of one --checksum item "name=value", read by `read`.
template <typename Read>
bool checksum_item(std::string_view item, std::string_view name, Read read) {
    if (item.size() <= name.size() || strncasecmp(item.data(), name.data(), name.size()) != 0) return false;
    std::string value(item.substr(name.size()));
    return read(value.c_str());
}

// --checksum=START-END@DEST[,width=W][,algorithm=A][,offset=O][,code=C].
void checksum_option(const char *arg) {
    if (!arg) return;
    DriverOptions &o = driver_options;
    o.checksum = sc_intern(arg);
    const char *p = arg;
    if (!read_hex(p, o.checksum_start)) {
        alert_report(1241, "--checksum");
        return;
    }
    if (*p != '-' || !read_hex(++p, o.checksum_end)) {
        alert_report(1242, "--checksum");
        return;
    }
    if (*p != '@' || !read_hex(++p, o.checksum_dest)) {
        alert_report(1243, "--checksum");
        return;
    }
    std::string_view rest(p);
    while (!rest.empty()) {
        size_t cut = rest.find(',');
        std::string_view item = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (item.empty()) continue;
        auto whole_number = [](const char *text, int base, auto &out) {
            char *end = nullptr;
            long long v = std::strtoll(text, &end, base);
            if (end == text || *end) return false;
            out = static_cast<std::remove_reference_t<decltype(out)>>(v);
            return true;
        };
        auto hex = [](const char *text, uint32_t &out) {
            const char *q = text;
            return read_hex(q, out) && *q == 0;
        };
        bool ok = checksum_item(item, "width=", [&](const char *v) { return whole_number(v, 10, o.checksum_width); }) ||
                  checksum_item(item, "algorithm=",
                                [&](const char *v) { return whole_number(v, 0, o.checksum_algorithm); }) ||
                  checksum_item(item, "offset=", [&](const char *v) { return hex(v, o.checksum_offset); }) ||
                  checksum_item(item, "code=", [&](const char *v) {
                      return (o.checksum_code_given = hex(v, o.checksum_code));
                  });
        if (!ok) alert_report(1236, "--checksum", std::string(item));
    }
    if (!o.fill) o.fill = sc_printf("%s@%lX-%lX", fill_word(), o.checksum_start, o.checksum_end);
    if (o.checksum_width != 0) {
        uint64_t width = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(o.checksum_width)));
        uint64_t last = o.checksum_code != 0 ? o.checksum_dest + width - 1
                        : width / 3 == 3     ? o.checksum_dest + uint64_t(1)
                                             : o.checksum_dest;
        if (last <= UINT32_MAX) memory_range_remove(nullptr, o.checksum_dest, static_cast<uint32_t>(last));
    }
}

// --setup: stores the installation directory (and the --lang language).
void setup_end(int status) { program_exit(status); }

}  // namespace

// ---- the table ----

#define HANDLER static_cast<OptionHandler>(shared_option_handler)
constexpr uint32_t R = OPT_ARG_REQUIRED, O = OPT_ARG_OPTIONAL, STOP = OPT_STOP;

OptionEntry option_table[] = {
    {.id = OPT_ID_LANG, .name = "lang", .order = uint32_t(-2), .flags = O, .target = HANDLER, .help = &h_lang},
    {.id = OPT_ID_SETUP, .name = "setup", .order = uint32_t(-5), .flags = O | STOP,
     .target = static_cast<OptionHandler>(setup_option), .help = &h_setup},
    {.order = uint32_t(-11), .target = static_cast<OptionHook>(init_hook)},
    {.id = OPT_ID_IDE, .name = "ide", .order = 9995, .flags = R, .kind = OPT_KEYWORD_VALUE,
     .target = &driver_options.ide, .choices = ide_choices, .help = &h_ide},
    {.id = OPT_ID_DEBUGGER, .name = "debugger", .order = 9995, .flags = O, .kind = OPT_KEYWORD_ONE,
     .target = &driver_options.debugger, .choices = debugger_choices, .help = &h_debugger},
    {.order = 9993, .target = static_cast<OptionHook>(ide_format_hook)},
    {.id = OPT_ID_ERROR_FILE, .name = "E", .order = 9990, .flags = R, .target = HANDLER, .help = &h_error_file},
    {.id = OPT_ID_QUIET, .name = "Q", .order = 9980, .kind = OPT_FLAG, .target = &driver_options.quiet,
     .help = &h_quiet},
    {.order = 9974, .target = static_cast<OptionHook>(banner_hook)},
    {.id = OPT_ID_HELP, .name = "help", .order = 9973, .flags = O | STOP,
     .target = static_cast<OptionHandler>(option_help), .help = &h_help},
    {.id = OPT_ID_MSGDISABLE, .name = "msgdisable", .order = 9970, .flags = O,
     .target = static_cast<OptionHandler>(msgdisable_option), .help = &h_msgdisable},
    {.id = OPT_ID_ERRFORMAT, .name = "errformat", .order = 9970, .flags = O, .target = HANDLER, .help = &h_errformat},
    {.id = OPT_ID_WARNFORMAT, .name = "warnformat", .order = 9960, .flags = O, .target = HANDLER,
     .help = &h_warnformat},
    {.id = OPT_ID_MSGFORMAT, .name = "msgformat", .order = 9960, .flags = O, .target = HANDLER, .help = &h_msgformat},
    {.id = OPT_ID_HTML, .name = "html", .order = 9955, .kind = OPT_FLAG, .target = &driver_options.html,
     .help = &h_html},
    {.id = OPT_ID_VERBOSE, .name = "V", .order = 9955, .target = HANDLER, .help = &h_verbose},
    {.id = OPT_ID_WARN, .name = "warn", .order = 2010, .flags = O, .kind = OPT_KEYWORD_ONE,
     .target = &driver_options.warn, .choices = warn_choices, .help = &h_warn},
    {.order = 2009, .target = static_cast<OptionHook>(warn_level_hook)},
    {.id = OPT_ID_SUMMARY, .name = "summary", .order = 2005, .flags = O, .kind = OPT_KEYWORD_SET,
     .target = &driver_options.summary, .choices = summary_choices, .help = &h_summary},
    {.id = OPT_ID_CHIPINFO, .name = "chipinfo", .order = 2000, .flags = STOP, .target = HANDLER, .help = &h_chipinfo},
    {.id = OPT_ID_VER, .name = "ver", .order = 2000, .flags = STOP, .target = HANDLER, .help = &h_ver},
    {.id = OPT_ID_MEMMAP, .name = "memmap", .order = 1985, .flags = R | STOP, .target = HANDLER, .help = &h_memmap},
    {.id = OPT_ID_GETOPTION, .name = "getoption", .order = 2000, .flags = R, .target = HANDLER, .help = &h_getoption},
    {.id = OPT_ID_SETOPTION, .name = "setoption", .order = 2000, .flags = R, .target = HANDLER, .help = &h_setoption},
    {.id = OPT_ID_CHIP, .name = "chip", .order = 1990, .flags = R, .target = HANDLER, .help = &h_chip},
    {.order = 1985, .target = static_cast<OptionHook>(chip_required_hook)},
    {.id = OPT_ID_ERRORS, .name = "errors", .order = 1980, .flags = R, .kind = OPT_DECIMAL,
     .target = &driver_options.errors, .help = &h_errors},
    {.id = OPT_ID_ROM, .name = "rom", .order = 1980, .flags = R,
     .target = static_cast<OptionHandler>(memory_range_option), .help = &h_rom},
    {.id = OPT_ID_RAM, .name = "ram", .order = 1980, .flags = R,
     .target = static_cast<OptionHandler>(memory_range_option), .help = &h_ram},
    {.order = 1975, .target = static_cast<OptionHook>(error_limit_hook)},
    {.id = OPT_ID_COMPILE, .name = "C", .order = 1010, .kind = OPT_FLAG, .target = &driver_options.compile_only,
     .help = &h_compile},
    {.id = OPT_ID_SYMBOLS, .name = "G", .order = 1010, .flags = O, .target = HANDLER, .help = &h_symbols},
    {.id = OPT_ID_PASS1, .name = "pass1", .order = 1010, .target = HANDLER, .help = &h_pass1},
    {.id = OPT_ID_ASM_ONLY, .name = "S", .order = 1010, .kind = OPT_FLAG, .target = &driver_options.asm_only,
     .help = &h_asm_only},
    {.id = OPT_ID_PRE, .name = "pre", .order = 1010, .target = HANDLER, .help = &h_pre},
    {.id = OPT_ID_CR, .name = "cr", .order = 1000, .flags = O, .target = HANDLER, .help = &h_cr},
    {.id = OPT_ID_NOEXEC, .name = "noexec", .order = 1000, .kind = OPT_FLAG, .target = &driver_options.noexec,
     .help = &h_noexec},
    {.id = OPT_ID_ECHO, .name = "echo", .order = 1000, .kind = OPT_FLAG, .target = &driver_options.echo,
     .help = &h_echo},
    {.id = OPT_ID_NODEL, .name = "nodel", .order = 1000, .kind = OPT_FLAG, .target = &driver_options.nodel,
     .help = &h_nodel},
    {.id = OPT_ID_ASMLIST, .name = "asmlist", .order = 1000, .kind = OPT_FLAG, .target = &driver_options.asmlist,
     .help = &h_asmlist},
    {.id = OPT_ID_SHROUD, .name = "shroud", .order = 1000, .kind = OPT_FLAG, .target = &driver_options.shroud,
     .help = &h_shroud},
    {.id = OPT_ID_TIME, .name = "time", .order = 1000, .kind = OPT_FLAG, .target = &driver_options.time,
     .help = &h_time},
    {.id = OPT_ID_PROTO, .name = "proto", .order = 1000, .kind = OPT_FLAG, .target = &driver_options.proto,
     .help = &h_proto},
    {.id = OPT_ID_SCANDEP, .name = "scandep", .order = 1000, .kind = OPT_FLAG, .target = &driver_options.scandep,
     .help = &h_scandep},
    {.id = OPT_ID_IDENT, .name = "N", .order = 1000, .flags = R, .kind = OPT_DECIMAL,
     .target = &driver_options.ident_length, .help = &h_ident},
    {.id = OPT_ID_OUTPUT_FILE, .name = "O", .order = 1000, .flags = R, .target = HANDLER, .help = &h_output_file},
    {.id = OPT_ID_OUTDIR, .name = "outdir", .order = 1000, .flags = R, .target = HANDLER, .help = &h_outdir},
    {.id = OPT_ID_OBJDIR, .name = "objdir", .order = 1000, .flags = R, .target = HANDLER, .help = &h_objdir},
    {.id = OPT_ID_PREPROCESS_ASM, .name = "P", .order = 1000, .kind = OPT_FLAG,
     .target = &driver_options.preprocess_asm, .help = &h_preprocess_asm},
    {.id = OPT_ID_STRICT, .name = "strict", .order = 1000, .target = HANDLER, .help = &h_strict},
    {.id = OPT_ID_STRIP, .name = "X", .order = 1000, .kind = OPT_FLAG, .target = &driver_options.strip_locals,
     .help = &h_strip},
    {.id = OPT_ID_ADDRQUAL, .name = "addrqual", .order = 1000, .flags = O, .kind = OPT_KEYWORD_ONE,
     .target = &driver_options.addrqual, .choices = addrqual_choices, .help = &h_addrqual},
    {.id = OPT_ID_OPT, .name = "opt", .order = 1000, .flags = O, .kind = OPT_KEYWORD_SET, .target = &driver_options.opt,
     .choices = opt_choices, .help = &h_opt},
    {.id = OPT_ID_OUTPUT, .name = "output", .order = 1000, .flags = O, .kind = OPT_KEYWORD_SET,
     .target = &driver_options.output, .choices = output_choices, .help = &h_output},
    {.id = OPT_ID_CHAR, .name = "char", .order = 1000, .flags = O, .kind = OPT_KEYWORD_ONE,
     .target = &driver_options.char_type, .choices = char_choices, .help = &h_char},
    {.id = OPT_ID_DOUBLE, .name = "double", .order = 1000, .flags = O, .kind = OPT_KEYWORD_ONE,
     .target = &driver_options.double_size, .choices = double_choices, .help = &h_double},
    {.id = OPT_ID_FLOAT, .name = "float", .order = 1000, .flags = O, .kind = OPT_KEYWORD_ONE,
     .target = &driver_options.float_size, .choices = float_choices, .help = &h_float},
    {.id = OPT_ID_ASSEMBLER, .name = "a", .order = 1000, .flags = O, .target = HANDLER},
    {.id = OPT_ID_LINKER, .name = "L", .order = 1000, .flags = O, .target = HANDLER, .help = &h_linker},
    {.id = OPT_ID_RUNTIME, .name = "runtime", .order = 1000, .flags = O, .kind = OPT_KEYWORD_SET,
     .target = &driver_options.runtime, .choices = runtime_choices, .help = &h_runtime},
    {.id = OPT_ID_DEFINE, .name = "D", .order = 1000, .flags = R, .target = HANDLER, .help = &h_define},
    {.id = OPT_ID_INCLUDE, .name = "I", .order = 1000, .flags = R, .target = HANDLER, .help = &h_include},
    {.id = OPT_ID_MAP, .name = "M", .order = 1000, .flags = O, .target = HANDLER, .help = &h_map},
    {.id = OPT_ID_UNDEFINE, .name = "U", .order = 1000, .flags = R, .target = HANDLER, .help = &h_undefine},
    {.id = OPT_ID_FILL, .name = "fill", .order = 1000, .flags = R, .target = HANDLER, .help = &h_fill},
    {.id = OPT_ID_SERIAL, .name = "serial", .order = 1000, .flags = R, .target = HANDLER, .help = &h_serial},
    {.id = OPT_ID_CODEOFFSET, .name = "codeoffset", .order = 1000, .flags = R, .kind = OPT_HEX,
     .target = static_cast<OptionNumberHandler>(codeoffset_option), .help = &h_codeoffset},
    {.id = OPT_ID_CHECKSUM, .name = "checksum", .order = 999, .flags = R, .target = HANDLER, .help = &h_checksum},
    {.order = 0},
};

#undef HANDLER

// ---- handlers ----

void shared_option_handler(OptionEntry *row, const char *arg) {
    DriverOptions &o = driver_options;
    switch (option_id(row)) {
    case OPT_ID_ERROR_FILE: error_file_option(arg); break;
    case OPT_ID_ERRFORMAT: set_format("QOR_ERR_FORMAT", o.err_format, arg); break;
    case OPT_ID_WARNFORMAT: set_format("QOR_WARN_FORMAT", o.warn_format, arg); break;
    case OPT_ID_MSGFORMAT: set_format("QOR_MSG_FORMAT", o.msg_format, arg); break;
    case OPT_ID_CHIPINFO:
        if (g_hooks.chip_listing) g_hooks.chip_listing();
        break;
    case OPT_ID_VER: break;  // the banner hook has printed the banner
    case OPT_ID_MEMMAP: memmap_option(arg); break;
    case OPT_ID_GETOPTION: option_set_option(row, arg, true); break;
    case OPT_ID_SETOPTION: option_set_option(row, arg, false); break;
    case OPT_ID_CHIP: chip_option(arg); break;
    case OPT_ID_CR:
        o.cross_ref = true;
        if (arg) o.cr_listing = sc_intern(arg);
        break;
    case OPT_ID_SYMBOLS:
        if (arg && strcasecmp(arg, "off") != 0) o.symbol_file = sc_intern(arg);
        break;
    case OPT_ID_PRE:
        o.preprocess_only = 1;
        o.compile_only = 1;
        break;
    case OPT_ID_PASS1:
        o.pass1 = 1;
        o.compile_only = 1;
        break;
    case OPT_ID_DEFINE:
        if (!arg) break;
        o.preprocessor_options.push_back(sc_printf("-D%s", arg));
        if (std::strncmp(arg, "__DEBUG", 7) == 0) o.debug_build = true;
        break;
    case OPT_ID_INCLUDE:
        if (arg) o.preprocessor_options.push_back(sc_printf("-I%s", arg));
        break;
    case OPT_ID_UNDEFINE:
        if (arg) o.preprocessor_options.push_back(sc_printf("-U%s", arg));
        break;
    case OPT_ID_LINKER: linker_option(arg); break;
    case OPT_ID_ASSEMBLER: o.assembler_words.push_back(sc_intern(arg ? arg : "")); break;
    case OPT_ID_MAP:
        o.map_given = true;
        if (arg) o.map_file = sc_intern(arg);
        break;
    case OPT_ID_OUTPUT_FILE:
        if (arg) set_output_name(arg);
        break;
    case OPT_ID_OUTDIR: outdir_option(arg); break;
    case OPT_ID_OBJDIR: objdir_option(arg); break;
    case OPT_ID_STRICT:
        alert_report(913, option_display_name(row));
        o.strict = true;
        break;
    case OPT_ID_VERBOSE: ++o.verbose; break;
    case OPT_ID_FILL:
        if (arg) o.fill = sc_intern(arg);
        break;
    case OPT_ID_SERIAL: serial_option(arg); break;
    case OPT_ID_CHECKSUM: checksum_option(arg); break;
    case OPT_ID_LANG:
        if (arg) {
            o.language = lang_id(arg);
            alert_load_lang(o.language);
        }
        break;
    default: break;
    }
}

void setup_option(OptionEntry *, const char *arg) {
    if (g_hooks.banner) g_hooks.banner();
    if (!arg) {
        if (const char *dir = install_dir(INSTALL_ROOT)) {
            std::printf("%s\n", dir);
            std::fflush(stdout);
            setup_end(0);
        }
        arg = "";
    }
    if (!os_is_dir(arg)) {
        alert_report(1180, arg);
        alert_report(883);
        setup_end(8);
    }
    const char *dir = take(os_abs_path(arg));
    int failed = registry_set_instdir(dir);
    alert_load_lang(lang_id("en"));
    if (driver_options.language >= 0) registry_set_product_dword("language", driver_options.language);
    if (failed) {
        alert_report(883);
        setup_end(8);
    }
    alert_report(881, dir);
    setup_end(0);
}

void msgdisable_option(OptionEntry *row, const char *arg) {
    if (!arg) {
        alert_report(906, option_display_name(row));
        return;
    }
    driver_options.msgdisable = sc_intern(arg);
    alert_disable_list(arg);
}

void memory_range_option(OptionEntry *row, const char *arg) {
    if (!arg) return;
    bool rom = option_id(row) == OPT_ID_ROM;
    MemSpace *space = rom ? program_space : data_space;
    const char *rest = arg;
    if (sc_istarts_with(arg, "default")) {
        if (arg[7] == 0) return;
        if (arg[7] != ',') alert_report(906, option_display_name(row));
        rest = arg + 8;
    } else if (arg[0] == '+') {
        rest = arg + 1;
    } else {
        ms_clear_ranges(space);
    }
    if (!*rest || strcasecmp(rest, "none") == 0) return;

    if (std::strchr(rest, '-')) {
        // Ranges beyond any address of the family are left out (a range of
        // the whole 32-bit space would be cut into millions of pieces).
        static bool too_high;
        too_high = false;
        auto add = [](void *context, uint32_t lo, uint32_t hi) {
            if (hi > kMaxUserAddress)
                too_high = true;
            else
                memory_range_add(static_cast<OptionEntry *>(context), lo, hi);
        };
        auto remove = [](void *context, uint32_t lo, uint32_t hi) {
            if (hi > kMaxUserAddress)
                too_high = true;
            else
                memory_range_remove(static_cast<OptionEntry *>(context), lo, hi);
        };
        if (!apply_range_list(rest, row, add, remove) || too_high) alert_report(906, option_display_name(row));
        return;
    }
    bool add = rest[0] == '+';
    const char *name = add ? rest + 1 : rest;
    MemSpace *other = ms_find(memory_spaces, name);
    if (!other) {
        alert_report(907, name, option_display_name(row));
        return;
    }
    if (other == space) {
        alert_report(906, option_display_name(row));
        return;
    }
    if (add)
        layout_take_ranges(space, other);
    else
        layout_move_classes(space, other, rom);
}

void init_hook(OptionEntry *) {
    if (g_hooks.interrupt) {
        // A termination or hang-up stops the build as an interrupt does.
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            auto previous = std::signal(sig, g_hooks.interrupt);
            if (previous == SIG_IGN) std::signal(sig, SIG_IGN);
        }
    }
    DriverOptions &o = driver_options;
    if (!install_dir(INSTALL_ROOT)) alert_report(1228);
    if (!o.chip_file) o.chip_file = install_path(INSTALL_DAT, "korrin.ini");
    for (const char *word : {"-DZARVO_C", "-D__KORRIN__", "-D__KORRINZENTH__", "-SP1,1,1,1,1,1,1,1"})
        o.preprocessor_options.push_back(sc_intern(word));
    layout_init();
    if (g_hooks.init) g_hooks.init();
}

void ide_format_hook(OptionEntry *) {
    static const char *const formats[2][3] = {
        {"Error #%n: %f; %l: %s", "Warning #%n: %f; %l: %s", "Advisory #%n: %f; %l: %s"},
        {"Error[%n] %f %l : %s", "Warning[%n] %f %l : %s", "Advisory[%n] %f %l : %s"},
    };
    int ide = driver_options.ide;
    if (ide != IDE_TORVIK && ide != IDE_DRAXON) return;
    const char *const *f = formats[ide - 1];
    driver_options.formatted = true;
    set_env("QOR_ERR_FORMAT", f[0]);
    set_env("QOR_WARN_FORMAT", f[1]);
    set_env("QOR_MSG_FORMAT", f[2]);
    reload_formats();
}

void banner_hook(OptionEntry *) {
    if (g_hooks.banner) g_hooks.banner();
}

void warn_level_hook(OptionEntry *) { alert_set_level(driver_options.warn); }

void chip_required_hook(OptionEntry *) {
    if (!current_chip) alert_report(902, "KORRIN");
}

void error_limit_hook(OptionEntry *) {
    if (driver_options.errors != 0) alert_set_limit(static_cast<unsigned>(driver_options.errors));
}

// ---- output naming ----

void set_output_dir(const char *path) {
    if (!os_is_dir(path)) alert_report(1180, path);
    const char *dir = take(os_abs_path(path));
    DriverOptions &o = driver_options;
    if (!o.output_dir)
        o.output_dir = dir;
    else if (std::strcmp(o.output_dir, dir) != 0)
        alert_report(1255, dir, o.output_dir);
}

void set_output_name(const char *path) {
    if (char *dir = os_dirname(path)) {
        set_output_dir(*dir ? dir : "/");
        std::free(dir);
    }
    std::string name = os_basename(path);
    // A directory ("out/", ".", "..") names no file to write.
    if (name.empty() || name == "." || name == "..") {
        alert_report(1509, path);
        return;
    }
    if (name.back() != '.') {
        size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
        name += driver_options.compile_only ? ".obj" : ".hex";
    }
    driver_options.output_name = sc_intern(name.c_str());
}

// ---- entry points ----

void options_set_program_hooks(const DriverProgramHooks &hooks) {
    g_hooks = hooks;
    option_set_banner(hooks.banner);
}

void options_reset() {
    if (DriverOptions &o = driver_options; o.error_file) std::fclose(o.error_file);
    const char *chip_file = driver_options.chip_file;
    driver_options = DriverOptions{};
    driver_options.chip_file = chip_file;
    pass_settings = PassRunSettings{};
    for (ChoiceList &c : choice_lists()) std::copy(c.pristine.begin(), c.pristine.end(), c.list);
    for (OptionEntry *r = option_table; r->order != 0; ++r) r->use_count = 0;
    if (current_chip) {
        chip_free(current_chip);
        current_chip = nullptr;
    }
    layout_reset();
}

int options_parse(int argc, char **argv, OptionFileFn file_fn) {
    options_reset();
    option_set_table(option_table);
    for (OptionEntry *r = option_table; r->order != 0; ++r)
        if (r->kind == OPT_KEYWORD_SET || r->kind == OPT_KEYWORD_ONE) option_compute_default(r);
    static const struct {
        const char *name;
        uint32_t mask;
    } target_defaults[] = {
        {"runtime", 0xFF99FFDF}, {"summary", 0x2}, {"opt", 0x50001},
        {"double", 0x1},         {"output", 0x1000}, {"debugger", 0x1},
    };
    for (const auto &d : target_defaults) option_set_default(option_find_by_name(option_table, d.name), d.mask);
    return option_parse(option_table, argc, argv, file_fn, "KORRIN");
}

void options_finish() {
    DriverOptions &o = driver_options;
    if (o.float_size == static_cast<int32_t>(FLOAT_AS_DOUBLE)) {
        o.float_size = o.double_size;
    } else if (o.float_size == static_cast<int32_t>(SIZE_32) && o.double_size == static_cast<int32_t>(SIZE_24)) {
        o.double_size = SIZE_32;
        alert_report(1371, 32);
    }
    if (o.ident_length <= 30) o.ident_length = 31;
    uint32_t opt = static_cast<uint32_t>(o.opt);
    if ((opt & OPTIM_SPEED) && (opt & OPTIM_SPACE))
        o.opt = static_cast<int32_t>(opt == UINT32_MAX ? opt & ~OPTIM_SPEED : opt & ~OPTIM_SPACE);

    PassRunSettings &p = pass_settings;
    p.warn_level = o.warn;
    p.msgdisable = o.msgdisable;
    p.error_limit = o.errors;
    p.verbose = o.verbose;
    p.noexec = o.noexec != 0;
    p.formatted_messages = o.formatted;
}
