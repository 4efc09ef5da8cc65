// Target memory layout: the memory spaces of the selected chip and their
// classes.
//
// The classes are built while the chip's section of the chip configuration
// file is read (the chip reader's number and range hooks), adjusted by --rom,
// --ram, --codeoffset, --serial and --checksum, and completed by
// layout_finish once every option is applied: common RAM, the in-circuit
// debugger's reservations, the configuration and ID-location spaces and the
// special-function-register classes.
//
// Spaces: 0 "code" (word), 1 "data" (byte), 2 "eedata" (byte), made by
// layout_init; 3 "config" (word) and 4 "idloc" (byte), made by layout_finish.
#pragma once

#include <cstdint>

#include "bravix.h"
#include "chipconfig.h"
#include "lists.h"

// Every space of the driver, in creation order.
extern MemSpace *memory_spaces;
// The program and data spaces; --rom and --ram may name another space to
// take their place.
extern MemSpace *program_space;
extern MemSpace *data_space;

// Set by layout_finish: the configuration word and ID-location addresses
// (0 unless the family's default was used), the address of the reset status
// bits (with the runtime keyword resetbits) and a copy of the --opt mask.
extern uint32_t config_word_address;
extern uint32_t idloc_address;
// The first configuration word's address and the number of words (the first
// range of class CONFIG; 0 words before the layout is finished).
uint32_t config_word_count(uint32_t *first = nullptr);
extern uint32_t resetbits_address;
extern uint32_t layout_opt_mask;
// False when a Qel14 chip without COMMON RAM has a bank with no RAM at the
// offset of the common bytes (no RAM of its own and no mirror there): an
// interrupt cannot save W at that offset in whatever bank is selected.
extern bool layout_common_every_bank;

// Makes the program, data and EEPROM spaces and installs the chip reader's
// hooks; run once by the driver's initialisation.
void layout_init();
void eeprom_space_new();
// Frees every space and clears the layout state (no spaces afterwards).
void layout_reset();
// --chip: frees the classes of every space and the debugger reservations of
// the previous chip.
void layout_free_classes();

// The chip reader's hooks.
void layout_number_key(ChipInfo *chip, unsigned index, uint32_t value);
void layout_range_key(ChipInfo *chip, unsigned index, uint32_t low, uint32_t high);

// A "+" and a "-" range of --rom or --ram (the row says which; a null row
// stands for --rom).
void memory_range_add(OptionEntry *row, uint32_t low, uint32_t high);
void memory_range_remove(OptionEntry *row, uint32_t low, uint32_t high);
// --rom=+name: every class of `space` gets the ranges and reserved ranges of
// the first class of `other`.
void layout_take_ranges(MemSpace *space, MemSpace *other);
// --rom=name: the classes of `space` move to the end of `other`, each taking
// the ranges of other's first class, and `other` becomes the program (or
// data) space.
void layout_move_classes(MemSpace *space, MemSpace *other, bool program);

// --codeoffset.
void codeoffset_option(OptionEntry *row, uint32_t value);
// Reserves program words in every code class.
void rom_reserve(uint32_t low, uint32_t high);

// Completes the layout after every option is applied.
void layout_finish();
// Takes the SFR classes and BIGRAM out of the data space before the map file
// of a link is read for the memory summary.
void layout_drop_sfr_classes();

// On a chip whose bank 0 RAM is all common RAM, so that BANK0 keeps no byte
// of its own, the linker option that gives BANK0 the common range: assembly
// written for bank 0 then lands in RAM that every bank reaches. Null on
// every other chip.
const char *layout_bank0_link_option();

// The fill value of unused program words: "FF0F" on Qel12, "FF3F" otherwise.
const char *fill_word();
