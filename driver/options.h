// The driver's options: the option table that the table-driven parser applies
// (bravix.h), the handlers and hook rows behind it, and the option state that
// the rest of the driver reads.
//
// The state is one plain global record, written only while the options are
// applied and read afterwards. options_parse is the entry point: it resets
// the state, sets the defaults of the keyword options and applies a command
// line; the main program then applies the float and optimisation rules
// (options_finish) and builds the target memory layout (layout_finish).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "arglist.h"
#include "bravix.h"

// Identifiers of the option rows (the shared handler switches on them).
enum OptionId : int32_t {
    OPT_ID_SETUP = 2,
    OPT_ID_ERROR_FILE = 3,
    OPT_ID_QUIET = 4,
    OPT_ID_MSGDISABLE = 5,
    OPT_ID_ERRFORMAT = 6,
    OPT_ID_WARNFORMAT = 7,
    OPT_ID_MSGFORMAT = 8,
    OPT_ID_HELP = 9,
    OPT_ID_CHIPINFO = 10,
    OPT_ID_VER = 12,
    OPT_ID_MEMMAP = 13,
    OPT_ID_GETOPTION = 14,
    OPT_ID_SETOPTION = 15,
    OPT_ID_CHIP = 16,
    OPT_ID_CR = 17,
    OPT_ID_COMPILE = 18,
    OPT_ID_SYMBOLS = 19,
    OPT_ID_PRE = 20,
    OPT_ID_PASS1 = 21,
    OPT_ID_DEFINE = 22,
    OPT_ID_INCLUDE = 23,
    OPT_ID_LINKER = 24,
    OPT_ID_ASSEMBLER = 25,
    OPT_ID_MAP = 26,
    OPT_ID_NOEXEC = 27,
    OPT_ID_NODEL = 28,
    OPT_ID_ASMLIST = 29,
    OPT_ID_HTML = 30,
    OPT_ID_SHROUD = 31,
    OPT_ID_TIME = 32,
    OPT_ID_PROTO = 33,
    OPT_ID_SCANDEP = 34,
    OPT_ID_IDENT = 35,
    OPT_ID_OUTPUT_FILE = 36,
    OPT_ID_OUTDIR = 37,
    OPT_ID_PREPROCESS_ASM = 38,
    OPT_ID_STRICT = 39,
    OPT_ID_ASM_ONLY = 40,
    OPT_ID_UNDEFINE = 41,
    OPT_ID_VERBOSE = 42,
    OPT_ID_STRIP = 43,
    OPT_ID_WARN = 44,
    OPT_ID_OPT = 45,
    OPT_ID_RUNTIME = 46,
    OPT_ID_OUTPUT = 47,
    OPT_ID_SUMMARY = 48,
    OPT_ID_CHAR = 49,
    OPT_ID_DOUBLE = 50,
    OPT_ID_FLOAT = 51,
    OPT_ID_IDE = 52,
    OPT_ID_DEBUGGER = 53,
    OPT_ID_ROM = 54,
    OPT_ID_RAM = 55,
    OPT_ID_FILL = 56,
    OPT_ID_SERIAL = 57,
    OPT_ID_CHECKSUM = 58,
    OPT_ID_LANG = 61,
    OPT_ID_ERRORS = 62,
    OPT_ID_OBJDIR = 63,
    OPT_ID_ADDRQUAL = 64,
    OPT_ID_ECHO = 65,
    OPT_ID_CODEOFFSET = 1024,
};

// --ide
enum : int32_t { IDE_TORVIK = 1, IDE_DRAXON = 2 };

// --debugger
enum : uint32_t {
    DEBUGGER_NONE = 0x1,
    DEBUGGER_OSTIK = 0x2,
    DEBUGGER_OSTIK2 = 0x4,
    DEBUGGER_VORNIK2 = 0x8,
    DEBUGGER_VORNIK3 = 0x10,
    DEBUGGER_VANTREL = 0x20,
    DEBUGGER_OSTIK3 = 0x40,
};

// --runtime
enum : uint32_t {
    RUNTIME_INIT = 0x1,
    RUNTIME_CLEAR = 0x2,
    RUNTIME_CLIB = 0x4,
    RUNTIME_KEEP = 0x10,
    RUNTIME_NO_STARTUP = 0x20,  // no keyword: set only through "all"
    RUNTIME_OSCCAL = 0x10000,
    RUNTIME_RESETBITS = 0x20000,
    RUNTIME_DOWNLOAD = 0x40000,
    RUNTIME_STACKCALL = 0x200000,
    RUNTIME_OSCVAL = 0x400000,
};

// --opt (levels 1 to 9 are the bits 0x100 to 0x10000)
enum : uint32_t {
    OPTIM_ASM = 0x1,
    OPTIM_ASMFILE = 0x2,
    OPTIM_LEVEL1 = 0x100,
    OPTIM_LEVEL9 = 0x10000,
    OPTIM_SPEED = 0x20000,
    OPTIM_SPACE = 0x40000,
    OPTIM_DEBUG = 0x80000,
};

// --output
enum : uint32_t {
    OUTPUT_INTEL = 0x1,
    OUTPUT_TEK = 0x2,
    OUTPUT_AAHEX = 0x4,
    OUTPUT_MOTOROLA = 0x8,
    OUTPUT_UBROF = 0x10,
    OUTPUT_BINARY = 0x20,
    OUTPUT_TASK = 0x40,      // no keyword: the image kind of -h
    OUTPUT_COD = 0x400,
    OUTPUT_COFF = 0x800,
    OUTPUT_VELCOF = 0x1000,
    OUTPUT_ELF = 0x4000,
    OUTPUT_OMF = 0x8000,     // no keyword
    OUTPUT_EOMF = 0x10000,   // no keyword
    OUTPUT_HTK = 0x20000,    // no keyword
    OUTPUT_LIB = 0x200000,
    OUTPUT_LPP = 0x400000,
    OUTPUT_INHX032 = 0x800000,
};

// --summary
enum : uint32_t {
    SUMMARY_PSECT = 0x1,
    SUMMARY_MEM = 0x2,
    SUMMARY_HEX = 0x4,
    SUMMARY_FILE = 0x8,
    SUMMARY_CLASS = 0x10,
};

// --addrqual
enum : uint32_t { ADDRQUAL_IGNORE = 0x1, ADDRQUAL_REQUEST = 0x2, ADDRQUAL_REQUIRE = 0x4, ADDRQUAL_REJECT = 0x8 };

// --char, --double and --float
enum : uint32_t { CHAR_UNSIGNED = 0x1, CHAR_SIGNED = 0x2 };
enum : uint32_t { SIZE_24 = 0x1, SIZE_32 = 0x2, FLOAT_AS_DOUBLE = 0x400 };

// The option state.
struct DriverOptions {
    // Variables of the table's rows.
    int32_t ide = 0;
    int32_t debugger = 0;
    int32_t quiet = 0;             // -Q
    int32_t html = 0;              // --html
    int32_t verbose = 0;           // -V, a count
    int32_t warn = 0;              // --warn, -9 to 9
    int32_t summary = 0;
    int32_t errors = 0;            // --errors
    int32_t compile_only = 0;      // -C
    int32_t pass1 = 0;             // --pass1
    int32_t asm_only = 0;          // -S
    int32_t preprocess_only = 0;   // --pre
    int32_t noexec = 0;
    int32_t echo = 0;
    int32_t nodel = 0;
    int32_t asmlist = 0;
    int32_t shroud = 0;
    int32_t time = 0;
    int32_t proto = 0;
    int32_t scandep = 0;
    int32_t ident_length = 0;      // -N
    int32_t preprocess_asm = 0;    // -P
    int32_t strip_locals = 0;      // -X
    int32_t addrqual = 0;
    int32_t opt = 0;
    int32_t output = 0;
    int32_t char_type = 0;         // accepted and ignored
    int32_t double_size = 0;
    int32_t float_size = 0;
    int32_t runtime = 0;
    std::string oscval;            // the text of the runtime keyword oscval:text

    // Set by the handlers.
    int32_t language = -1;         // --lang: language id, -1 when not given
    bool formatted = false;        // formatted message mode (-E, a format option, --ide)
    std::FILE *error_file = nullptr;  // -E: becomes standard error after parsing
    std::string err_format, warn_format, msg_format;
    const char *msgdisable = nullptr;  // the --msgdisable list for the passes
    bool strict = false;           // --strict: the parser gets -strict
    bool cross_ref = false;        // --cr
    const char *cr_listing = nullptr;  // --cr=FILE: the cross-reference listing
    const char *symbol_file = nullptr; // -G FILE
    bool map_given = false;        // -M
    const char *map_file = nullptr;    // -MFILE
    const char *output_name = nullptr; // base name with extension, no directory
    const char *output_dir = nullptr;  // absolute
    const char *object_dir = nullptr;
    bool debug_build = false;      // a -D__DEBUG... definition
    bool getoption = false, setoption = false;  // the option-set files go to pass_settings
    const char *fill = nullptr;    // --fill text
    const char *serial = nullptr;  // --serial text
    uint32_t serial_address = 0;
    const char *checksum = nullptr;  // --checksum text, and its parts
    uint32_t checksum_start = 0, checksum_end = 0, checksum_dest = 0;
    int32_t checksum_width = -2, checksum_algorithm = 2;
    uint32_t checksum_offset = 0, checksum_code = 0;
    bool checksum_code_given = false;
    const char *chip_file = nullptr;  // the chip configuration file

    // Lists for the passes, interned texts in the order given.
    std::vector<const char *> preprocessor_options;  // -D, -I, -U and the driver's own
    std::vector<const char *> linker_options;        // -L-...
    std::vector<const char *> linker_libraries;      // -Lname, for the linker
    std::vector<const char *> codegen_libraries;     // -Lname, for the code generator
    std::vector<const char *> assembler_words;       // -a
};

extern DriverOptions driver_options;

// The table, ended by a row whose order is 0.
extern OptionEntry option_table[];

// What the main program contributes to rows that belong to its own sequence.
// Any of them may be null.
struct DriverProgramHooks {
    void (*init)() = nullptr;                 // the rest of the driver's initialisation (first hook row)
    void (*banner)() = nullptr;               // prints the banner (banner hook, --setup, help)
    void (*interrupt)(int signal) = nullptr;  // SIGINT handler: the exit hook with the signal number
    void (*chip_listing)() = nullptr;         // --chipinfo
    void (*memory_map)(std::FILE *map, const char *path) = nullptr;  // --memmap, with the opened file
};
void options_set_program_hooks(const DriverProgramHooks &hooks);

// Resets the state and the table, sets the defaults of the keyword options
// and applies the command line (argv[0] is the program). The input words go to
// `file_fn`. 0 when parsing ran to its end; 1 when a stop-after option or a
// help request ended it (the run then ends with status 0).
int options_parse(int argc, char **argv, OptionFileFn file_fn);

// The option state and the table as before any option: no chip, no memory
// classes, counts and lists empty.
void options_reset();

// Rules applied after parsing: the float rule (message 1371), the
// optimisation rule and the least identifier length (31); then the settings
// that the pass runner reads (pass_settings) are taken from the options.
void options_finish();

// Output naming, shared with the main program: -O, --outdir and the default
// output name.
void set_output_name(const char *path);
void set_output_dir(const char *path);

// Handlers named by the table.
void shared_option_handler(OptionEntry *row, const char *arg);
void setup_option(OptionEntry *row, const char *arg);
void msgdisable_option(OptionEntry *row, const char *arg);
void memory_range_option(OptionEntry *row, const char *arg);
void init_hook(OptionEntry *row);
void ide_format_hook(OptionEntry *row);
void banner_hook(OptionEntry *row);
void warn_level_hook(OptionEntry *row);
void chip_required_hook(OptionEntry *row);
void error_limit_hook(OptionEntry *row);
