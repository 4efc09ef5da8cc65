// The linker's run: start-up, the three passes over the inputs and the table
// that sends each record of each pass to its handler.
//
// Every input is read three times. Pass 0 builds the symbol table, the
// psects and the library selection; pass 1 measures each module's part of
// each psect; the end of pass 1 places everything; pass 2 relocates and
// writes the output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct LinkSymbol;

// One per input, and one per library module taken.
struct InputRecord {
    const char *name = nullptr;               // file or library-module name (interned)
    std::vector<LinkSymbol *> psects;         // the module's own (non-global) psects
    std::vector<LinkSymbol *> locals;         // the module's non-global symbols (version 3.0 on)
    uint16_t version = 0;                     // object-code version of its IDENT (pass 0)
};

// A record handler: reads (or skips) the current record's body.
using RecHandler = void (*)();

constexpr unsigned ROW_MODULE_START = 0;
constexpr unsigned ROW_END_OF_PASS = 24;
constexpr unsigned DISPATCH_ROWS = 25;
constexpr int PASS_COUNT = 3;

struct LinkState {
    int pass = 0;
    std::vector<InputRecord> records;                   // one per input, in input order
    std::vector<std::vector<InputRecord *>> lib_modules; // per input: taken library modules by index
    unsigned input_index = 0;
    unsigned module_index = 0;                          // library module (0 outside libraries)
    const char *current_name = nullptr;                 // input or library module; null between inputs
    const char *current_library = nullptr;              // library being read, or null
    bool skip = false;                                  // CONDSKIP: skip to the module's END
    unsigned library_count = 0;                         // libraries met in this pass
    unsigned libraries = 0;                             // library inputs of the command line
    FILE *sym_out = nullptr;                            // the symbol file, when one is written
};
extern LinkState g_link;

// The record handler of a row (0 module start, 1-23 record types, 24 end of
// pass) in a pass.
RecHandler dispatch_handler(unsigned row, int pass);

// Reads one module of the current input, record by record, up to its END:
// the module-start handler (not for a symbol-only module), then each record
// through its handler of the pass; the skip flag set by CONDSKIP drops the
// records before END. A symbol-only module skips TEXT, RELOC and XPSECT.
void read_module(bool symbol_only);

// The InputRecord of the current input, or of the current library module;
// none past the last input.
InputRecord *current_module();

// The InputRecord of an input (module index 0) or of a library module taken
// from it; none when there is no such record.
InputRecord *module_record(unsigned input_index, unsigned module_index);

// Where a module came from, for messages: "%s: %s" (library, module) for a
// library module, else the input's name; empty for an index past the inputs.
std::string module_origin(unsigned input_index, unsigned module_index);

// The position of the next message only (a source line found by relocation).
void link_set_message_line(const char *file, unsigned line);

// The link of one argument vector (slot 0 the program). Returns the exit
// status.
int link_main(const std::vector<std::string> &argv);

// Gives placement the steps of the end of pass 1 that other parts of the
// link fill in (frame layout, the address-space map). The program does it
// once before its link; tests that want other steps set their own.
void link_install_hooks();

// The exit hook: nothing to clean up (no file is removed).
void link_exit_hook(int status);
