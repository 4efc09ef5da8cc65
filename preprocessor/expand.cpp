#include "expand.h"

#include "scanner.h"
#include "streams.h"

// No macro is expanded yet: an identifier is read into the token buffer and
// passed on as it stands.
Unit expand_at(Unit u) {
    if (is_letter_unit(u)) read_identifier(u);
    return u;
}

bool paste_tokens() { return false; }
