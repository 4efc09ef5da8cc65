// The address-space map file (-V<file>): for each machine, the address
// space that each psect or class lives in, so that the symbol file can tag
// symbols and segments with a space name.
//
// A line that does not begin (after its blanks) with a tab starts a section
// and names its machine; the rest of it and the tab-led lines after it are
// the section's entries: a psect name, a class name or "-" (the default),
// then the space name. "#" starts a comment line.
#pragma once

struct LinkSymbol;

// Reads the section of the machine (compared in either case) from the file;
// the first section line after it ends the reading. Messages 141 (cannot
// open), 463 (entry without space name), 464 (no section for the machine).
void avmap_read(const char *machine, const char *file);

// The hook of the end of pass 1: the -V file for the link's machine.
void avmap_load();

// The space of a psect or class name: its entry, else the default entry's
// (the first entry's when no "-" was read); empty when nothing was read.
const char *avmap_lookup(const char *name);

// The space of a psect: its own entry, else its class's, else the default.
// Without a psect: the default psect's.
const char *avmap_space_of(const LinkSymbol *psect);

// The space of a psect given by its name and its class's name: the psect's
// entry, else the class's, else the default.
const char *avmap_space(const char *psect, const char *cls);

// Back to an empty table.
void avmap_reset();
