// Macro expansion entry points used by the main loop, #include and #if.
#pragma once

#include "prexel.h"

// Offers the identifier starting at u for expansion and returns the first
// unit that is to be processed. When the result is a letter, the identifier
// is in the token buffer.
Unit expand_at(Unit u);
// Joins the token just read with the one after a paste marker; true when a
// paste was done.
bool paste_tokens();
