// Macro expansion entry points used by the main loop, #include, #if and the
// scanner.
#pragma once

#include "prexel.h"

struct MacroDef;

// Offers the identifier starting at u for expansion and returns the first
// unit that is to be processed. When the result is a letter, the identifier
// is in the token buffer.
Unit expand_at(Unit u);
// Joins the token just read with the one after a paste marker; true when a
// paste was done.
bool paste_tokens();
// Reads the identifier starting with u into the token buffer and looks it
// up. A macro whose expansion is being read counts as absent, except from a
// pushed text right above an expansion of that very macro.
MacroDef *lookup_macro_at(Unit u);
// The scanner met parameter code i in an expansion: pushes its argument.
void push_argument(int i);
