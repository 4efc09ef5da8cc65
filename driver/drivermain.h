// The main program of korrin: it reads the options, checks them, sorts the
// input files by kind, names the outputs, runs the passes of a compilation in
// their fixed order (passes.h), prints the memory summaries, writes the HTML
// index pages when asked, reports the stage times and ends through its exit
// hook, which removes the temporary files.
//
// A pass that fails never ends the run on the spot: the pass runner counts the
// failure, and the sequence tests for a failure so far before each later step.
// An interrupt (SIGINT) only sets a flag; the flag is tested when a pass
// starts, when it ends and between the steps, and the run then ends with
// status 2 after the running pass, with the temporary files removed.
//
// Exit statuses: 0 success, 1 after any failure, 2 interrupted, 8 a failed
// --setup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The driver's state besides its options (options.h). One instance.
struct DriverState {
    // Input lists, interned texts in command-line order.
    std::vector<const char *> c_sources;    // ".c" and ".usb"
    std::vector<const char *> asm_sources;  // ".as" and ".asm"
    std::vector<const char *> tov_files;    // intermediate code: given, or made from the C sources
    std::vector<const char *> plibs;        // p-code libraries ".lpp"
    std::vector<const char *> objects;      // made from assembly sources, or given (".obj", ".lib")
    std::vector<const char *> hex_files;    // ".hex"
    std::vector<const char *> input_words;  // as the option parser delivers them, until classified
    uint32_t input_count = 0;               // input words classified (unknown kinds included)

    // Every word of the command line, the program's name first.
    std::vector<const char *> command_line;

    const char *map_file = nullptr;     // the linker's map file
    bool map_is_temp = false;           // a temporary name, removed at exit
    const char *symbol_file = nullptr;  // the linker's symbol file
    const char *html_dir = nullptr;     // "html" with --html

    // Temporary names of the host layer, made by driver_init: the code
    // generator's scratch output and printf feature list, the C source made
    // from a USB descriptor file, and the parser's scratch file.
    const char *temp0 = nullptr;
    const char *temp1 = nullptr;
    const char *temp2 = nullptr;
    std::vector<const char *> delete_at_exit;  // further files removed at exit
    const char *private_dir = nullptr;         // this build's own directory, removed at exit

    const char *system_include = nullptr;  // "-I" and the installation's include directory
    std::string version;                   // "%d.%02d" of the version numbers
    bool chip_rewritten = false;           // a "-<digit>..." word became --chip=
    bool initialised = false;              // driver_init ran
};

extern DriverState driver_state;

// The main program; never returns.
[[noreturn]] void driver_main(int argc, char **argv);

// The driver's own initialisation, run by the first hook row of the option
// table: temporary names, the system include option.
void driver_init();

// Sorts one input word into the lists by its extension (any letter case).
void classify_input(const char *word);
// The file callback of the option parser: keeps the word for classification.
void add_input_word(const char *word);

// Listing, preprocessing and parsing of one C source (or USB descriptor
// file), its files named after `stem` (null: the source's stem in the object
// directory). False when a step failed or the compilation stops after it.
bool compile_source(const char *path, const char *stem = nullptr);

// Stage timing (--time): the named stage becomes the running one (null: none
// runs); stage_report prints the table of stage times.
void stage_start(const char *name);
void stage_report();

// The version banner, once per run (not under -Q); then standard error
// becomes the -E file, or standard output.
void print_banner();

// The exit hook of the message system, the end of every run: a status of 0
// becomes 1 after a failure; the temporary files are removed (unless
// --nodel); the process ends with the status.
[[noreturn]] void exitHook(int status);

// The message system's output hook: each finished line to standard error.
void message_line_out(const char *line);

// The printf feature list of the code generator's scan run: every function's
// name as a "-D" option, and the OR of the feature masks. False after message
// 141 when the file cannot be opened.
bool read_printf_features(const char *path, uint32_t &mask);
// The "-D" options of the printf features in the mask, appended to the
// preprocessor options.
void add_printf_macros(uint32_t mask);
