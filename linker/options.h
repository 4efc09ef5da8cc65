// The linker's command line: the option table, the values it collects, the
// checks after the options and the banner that -M prints into the map.
//
// Options come first; each argument that begins with "-" holds one or more
// option letters (matched in either case, except B), and the first argument
// that does not begin with "-" starts the inputs. A letter that takes a value
// takes the rest of its argument; a long option (--word) takes the whole
// argument, its word matched in either case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A memory space of --ms=<name>,<low>,<high>,<page> (numbers hexadecimal).
struct MemSpaceOption {
    std::string name;
    uint32_t low = 0, high = 0, page = 0;
};

// Symbol-file forms.
enum SymFileForm : int {
    SYMFILE_NONE = 0,
    SYMFILE_SHORT = 1,  // -D<file>
    SYMFILE_LONG = 2,   // -H
};

struct LinkOptions {
    // Messages and reports.
    std::string udf_file;                 // --udf
    bool output_over_input = false;       // an option named an input as its output (398)
    int debug = 0;                        // -Debug, once per option
    bool warnings_are_errors = false;     // -W...!

    // Outputs.
    std::string out_file;                 // -O (default chosen after the options)
    bool binary = false;                  // -C<address>
    uint32_t binary_base = 0;
    bool relocatable = false;             // -R
    bool loader_reloc = false;            // -L
    bool loader_selectors = false;        // -LM
    bool symbols_only = false;            // -F
    bool norlf = false;                   // --norlf

    // Map.
    bool map = false;                     // -M
    std::string map_file;                 // -M<file>
    unsigned map_width = 80;              // -W<n>, n >= 10
    bool map_selectors = false;           // -8
    char sort = 0;                        // -N: 'v' by value, 's' by space, 'c' by class
    char call_graph = 's';                // -C<n|s|f|c>
    std::vector<MemSpaceOption> spaces;   // --ms
    std::string machine;                  // -Q
    bool machine_given = false;
    std::string ver_first, ver_last;      // -VER=<a>#<b>
    bool ver_given = false;

    // Symbol file and symbol output.
    int sym_form = SYMFILE_NONE;
    bool sym_classes = false;             // -H+
    std::string sym_file;                 // -D<file>, -H<file> (default "l.sym")
    bool no_symbols = false;              // -S
    bool no_locals = false;               // -X
    bool no_generated = false;            // -Z, -X
    bool undef_alt = false;               // -I
    std::string avmap_file;               // -V<file>
    bool selector_expr_given = false;     // -G
    std::string selector_expr;

    // Call graph.
    bool call_roots = false;              // -K

    // Texts kept for the classes, placement and symbol table.
    std::vector<std::string> class_ranges;   // -A<class>=<ranges>
    std::vector<std::string> psect_classes;  // -C<psect>=<class>
    std::vector<std::string> class_deltas;   // -D<class>=<delta>
    std::vector<std::string> class_bounds;   // -S<class>=<values>
    std::vector<std::string> placements;     // -P<spec>
    std::vector<std::string> undefined;      // -U<symbol>

    // The arguments as obtained (slot 0 the program), and the inputs.
    std::vector<std::string> args;
    std::vector<std::string> inputs;
};

// The options of the run.
extern LinkOptions g_opt;

// Reads the options from args[1..] into g_opt (which is reset first) and
// collects the inputs. Messages report options that are wrong; --ver prints
// the banner and ends the program.
void options_parse(const std::vector<std::string> &args);

// The checks after the options: binary output with -R or -L (616), no inputs
// (397, ends the program) and the default output name.
void options_check();

// The banner and the command line at the head of the map.
void options_print_banner();

// True when the name ends in ".lib" or ".LIB" exactly; ".syf"/".SYF" likewise.
bool is_library_name(const std::string &name);
bool is_symbol_module_name(const std::string &name);
