// Pass 2's TEXT, START and SEGSTART records. Each TEXT record of a module is
// moved to its final address and kept pending, so that the RELOC entries
// after it can change its bytes before it is written; START and SEGSTART
// give the linked program its start address.
#pragma once

#include <cstdint>

struct LinkSymbol;
struct RecBody;

// The TEXT record pass 2 is working on.
struct TextState {
    uint32_t link_address = 0;     // link address of its first data byte, in bytes
    uint32_t delta = 1;            // its psect's delta (1 when it has none)
    LinkSymbol *psect = nullptr;
    bool in_module = false;        // the current module has had a TEXT record
    bool start_seen = false;       // a START or SEGSTART record was handled
};
const TextState &text_state();

// A psect's delta, 1 when it has none.
uint32_t psect_delta(const LinkSymbol *psect);
// The address a psect's relocations refer to: its link address plus the
// current module's offset in it (none when overlaid), in delta units.
uint32_t psect_base(const LinkSymbol *psect);

// Record handlers of pass 2.
void text_record();
void start_record();
void segstart_record();
// The body of a TEXT record made pending (text_record without the reading).
void text_begin(const RecBody &body);

// Every module starts without a TEXT record of its own.
void text_module_start();
// Back to the state of a fresh run.
void text_reset();
