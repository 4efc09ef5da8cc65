// Relocation: the RELOC entries of pass 2 change the fields of the pending
// TEXT record by the addresses of psects and symbols or by the value of a
// relocation expression, a small stack machine that CONDSKIP records and
// listing fix-ups also use.
//
// Offsets of fields are offsets inside the whole data of the pending TEXT
// record, as its RELOC entries give them. When part of the record has
// already been written (a RELOC output record had to go out before it), the
// field must lie in the part still pending; entries that go to the output
// are counted from the start of that part.
#pragma once

#include <cstdint>
#include <optional>

#include "objfmt.h"


struct LinkSymbol;
struct RecBody;

// The relocation type byte: kind (high nibble) and field size.
constexpr unsigned RELOC_KIND = 0xF0;
constexpr unsigned RELOC_BITS = 0xC0;   // both bits set: the size counts bits
constexpr unsigned RELOC_STACK_LIMIT = 42;

// The geometry of a field: bytes it covers and the mask of its value.
struct RelocField {
    unsigned bytes;
    uint32_t mask;
};
RelocField reloc_field(unsigned type);

// Record handlers: RELOC in pass 2, CONDSKIP in every pass.
void reloc_record();
void condskip_record();
// The entries of a RELOC body (reloc_record without the reading).
void reloc_entries(const RecBody &body);

// Adds `value` into the field at `offset` of the pending data, with the
// range check; `flags` are the target psect's flags. False when the field
// could not be changed (reported).
bool reloc_apply(uint32_t offset, unsigned type, uint32_t value, uint32_t flags);

// Evaluates the expression at the cursor for a field at `offset` of the
// given type. No value after a range check or an error (reported). The
// cursor ends past the closing opcode 0; `broken` is set when the body ends
// first.
std::optional<uint32_t> reloc_eval(BodyCursor &cur, uint32_t offset, unsigned type, bool *broken = nullptr);

// The list-file flag: range checks of reloc_apply are off while it is set.
void reloc_set_list_mode(bool on);
// The expression operand kept for messages.
void reloc_clear_expr_symbol();

// Looks up the source line of the byte at `offset` of the pending TEXT
// record; the next message shows it.
void reloc_line_lookup(uint32_t offset);

// Back to the state of a fresh run.
void reloc_reset();
