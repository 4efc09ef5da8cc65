// Table-driven option parser.
//
// A program describes its options in a table of OptionEntry rows, ended by a
// row whose order is 0. option_parse gathers the words of the environment
// variable <PROGRAM>_OPTIONS, of the file .<PROGRAM>_OPTIONS in the current
// directory and of the command line (or of an @file), separates the input
// files from the options, and then applies the table row by row, the rows with
// the larger processing order first, each row taking all of its words in the
// order in which they were written.
//
// A row is written with designated initialisers, for example
//   {.id = 45, .name = "opt", .order = 1000, .flags = OPT_ARG_OPTIONAL,
//    .kind = OPT_KEYWORD_SET, .target = &opt_mask, .choices = opt_choices,
//    .help = &opt_help}
// A negative processing order is written as uint32_t(-5): it is compared as
// an unsigned number, so it comes before every positive one.
#pragma once

#include <cstdint>
#include <string>

struct OptionEntry;

// Kind 0, named row: the row and its argument (null when absent).
using OptionHandler = void (*)(OptionEntry *row, const char *arg);
// Kind 0, hook row (a row without a name): the row alone.
using OptionHook = void (*)(OptionEntry *row);
// Kind 8: the number read.
using OptionNumberHandler = void (*)(OptionEntry *row, uint32_t value);
// Kinds 9 and 10: one range.
using OptionRangeHandler = void (*)(OptionEntry *row, uint32_t lo, uint32_t hi);
// Input-file words, after every option is applied.
using OptionFileFn = void (*)(const char *word);
// Prints the version banner at the head of the help.
using OptionBannerFn = void (*)();

// How the argument of a row is applied.
enum OptionKind : uint32_t {
    OPT_HANDLER = 0,         // call the handler (named row) or hook (hook row)
    OPT_KEYWORD_SET = 1,     // keyword set (option_apply_keywords, set mode)
    OPT_KEYWORD_ONE = 2,     // one keyword (single mode)
    OPT_KEYWORD_LIST = 3,    // keyword set, as 1; only the help differs
    OPT_KEYWORD_VALUE = 4,   // the keyword's value is stored
    OPT_FLAG = 5,            // stores 1
    OPT_COUNTER = 6,         // adds 1
    OPT_DECIMAL = 7,         // stores a decimal number
    OPT_HEX = 8,             // a hexadecimal number to the handler
    OPT_HEX_RANGES = 9,      // hexadecimal ranges lo-hi to the handler
    OPT_SIGNED_RANGES = 10,  // + ranges to the target, - ranges to the choices handler
};

// Row flags.
enum : uint32_t {
    OPT_ARG_REQUIRED = 0x1,
    OPT_ARG_OPTIONAL = 0x2,  // neither: no argument allowed
    OPT_ONCE = 0x4,          // at most once
    OPT_STOP = 0x100,        // parsing stops after this option
};

// Modes of option_apply_keywords.
enum : int { OPT_MODE_SET = 1, OPT_MODE_SINGLE = 2 };

// One keyword of an option's argument.
struct OptionChoice {
    uint32_t value;           // a single bit in keyword sets; any number in kinds 2 and 4
    const char *aliases;      // the keyword and its synonyms, ';'-separated, any case; null ends the list
    const char *description;  // one line of the help
    std::string *value_text;  // receives the text of keyword:text; null: the keyword takes none
    uint32_t is_default;      // bit 0: part of the default value (marked '*' in the help)
};

struct OptionHelp {
    const char *short_help;  // null: the row is listed without a help text
    const char *long_help;
};

// What a row applies its argument to: the option variable (a 32-bit integer)
// or one of the functions above, whichever the row's kind calls for.
struct OptionTarget {
    int32_t *variable = nullptr;
    OptionHandler handler = nullptr;
    OptionHook hook = nullptr;
    OptionNumberHandler number = nullptr;
    OptionRangeHandler range = nullptr;

    constexpr OptionTarget() = default;
    constexpr OptionTarget(std::nullptr_t) {}
    constexpr OptionTarget(int32_t *v) : variable(v) {}
    OptionTarget(uint32_t *v) : variable(reinterpret_cast<int32_t *>(v)) {}
    constexpr OptionTarget(OptionHandler f) : handler(f) {}
    constexpr OptionTarget(OptionHook f) : hook(f) {}
    constexpr OptionTarget(OptionNumberHandler f) : number(f) {}
    constexpr OptionTarget(OptionRangeHandler f) : range(f) {}
};

// The keywords of kinds 1 to 4, or the removing handler of kind 10.
struct OptionChoices {
    OptionChoice *list = nullptr;
    OptionRangeHandler remove = nullptr;

    constexpr OptionChoices() = default;
    constexpr OptionChoices(std::nullptr_t) {}
    constexpr OptionChoices(OptionChoice *c) : list(c) {}
    constexpr OptionChoices(OptionRangeHandler f) : remove(f) {}
};

// One row of an option table.
struct OptionEntry {
    int32_t id = 0;                    // identifier for a shared handler; 0 in hook rows
    const char *name = nullptr;        // without dashes: one letter -X, longer --name; null: a hook row
    uint32_t order = 0;                // processing order, larger first; 0 ends the table
    uint32_t flags = 0;                // OPT_ARG_REQUIRED, OPT_ARG_OPTIONAL, OPT_ONCE, OPT_STOP
    OptionKind kind = OPT_HANDLER;
    OptionTarget target{};
    OptionChoices choices{};
    const OptionHelp *help = nullptr;  // null: a named row is not listed by the help
    int32_t use_count = 0;             // times applied in this run
};

// Parses and applies the options (see above). `program` is the program's name
// in upper case; the input-file words go to `file_fn` (may be null) in the
// order written, after every option is applied. 0 when parsing ran to its end;
// 1 when a stop-after option was applied or a help request --name=help was
// answered. The table is sorted in place by order and stays sorted.
int option_parse(OptionEntry *table, int argc, char **argv, OptionFileFn file_fn, const char *program);

// Applies one row with its argument (null: none); returns the row's OPT_STOP
// flag, nonzero when parsing must stop.
uint32_t option_apply(OptionEntry *row, const char *arg);
void option_apply_keywords(int mode, const char *arg, OptionChoice *choices, OptionEntry *row);

int32_t option_id(const OptionEntry *row);
bool option_is_long(const OptionEntry *row);
// "-X" or "--name", in one buffer that the next call overwrites.
const char *option_display_name(const OptionEntry *row);
OptionEntry *option_find_by_name(OptionEntry *table, const char *name);
OptionEntry *option_find_by_id(OptionEntry *table, int32_t id);
int32_t option_use_count(const OptionEntry *row);
OptionChoice *option_find_choice(const OptionEntry *row, uint32_t value);

// Stores `mask` in the row's variable and marks as default exactly the choices
// whose single-bit value the mask holds.
void option_set_default(OptionEntry *row, uint32_t mask);
// Stores the OR of the values of the choices marked default.
void option_compute_default(OptionEntry *row);

// "--opt<=argument>", "-Dargument", "--errors=number", ...
std::string option_usage(const OptionEntry *row);
// Prints the help of the named option, or the list of every option when
// `name` is null or no option. Usable as the handler of a --help row. The
// table is the one last given to option_parse (or option_set_table).
void option_help(OptionEntry *row, const char *name);
void option_set_table(OptionEntry *table);
void option_set_banner(OptionBannerFn banner);
