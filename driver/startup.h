// The start-up module: an assembly source written before each of the two
// links, holding the reset vector, the jump to the C run-time start-up code,
// the oscillator constant, the saving of the reset status bits and the psect
// declarations the linker needs. Whether the program has a powerup routine or
// an interrupt routine comes from the symbol-file tables (symt), which are
// empty at the prelink.
#pragma once

#include <cstdint>
#include <string>

#include "chipconfig.h"
#include "chipopts.h"
#include "lists.h"

// What the module is made from besides the chip: the driver's option values.
struct StartupSettings {
    const ChipInfo *chip;
    const char *version;             // the compiler's version text
    int argc;                        // the driver's command line, without the program name
    const char *const *argv;
    uint32_t runtime;                // the --runtime mask
    uint32_t oscval;                 // the oscillator value of the oscval keyword
    bool debugger;                   // a debugger other than "none" is selected
    bool checksum;                   // --checksum given
    bool serial;                     // --serial given
    uint32_t resetbits_addr;         // where the reset status bits are saved
    const MemSpace *data_space;      // null: no data space
    uint32_t config_words;           // configuration words of the chip (psects config, config2, ...)
};

// The driver's command line (without the program name) for the module's
// comment; the main program gives it once.
void startup_command_line(int argc, const char *const *argv);
// The settings from the current chip, the driver's option state and layout.
StartupSettings startup_settings();
// Writes the module for the current chip and options to `path`. False after
// message 141 when it cannot be created.
bool startup_write(bool prelink, const char *path);

// The whole module for the prelink or the final link.
std::string startup_text(bool prelink, const StartupSettings &settings);
// The middle of the module: the chip's reset code and psect declarations.
std::string startup_body(const StartupSettings &settings);
// Writes the module to `path`. False after message 141 when it cannot be created.
bool startup_write(bool prelink, const char *path, const StartupSettings &settings);
