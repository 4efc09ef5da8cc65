// The object-file layer of the linker: record framing of the inputs, the
// target byte order of record bodies, and the output side (whole records,
// the packing output record buffer, the pending TEXT record of pass 2 and
// the raw binary image).
//
// Records, bodies, byte orders and the bounded reader come from the object
// format library (objfmt.h); bodies are at most 509 bytes. Multi-byte fields
// inside bodies follow the byte-order maps of the link's first IDENT record
// (little-endian until one is read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "objfmt.h"

constexpr size_t IO_STREAM_BUFFER = 0x7000;

uint32_t get16(const uint8_t *p);
uint32_t get24(const uint8_t *p);
uint32_t get32(const uint8_t *p);
void put16(uint8_t *p, uint32_t v);
void put24(uint8_t *p, uint32_t v);
void put32(uint8_t *p, uint32_t v);
// The byte order in force (the link's); set by the first IDENT.
const ByteOrder &io_byte_order();
void io_set_byte_order(const ByteOrder &order);
// True when both maps hold each position of their field once.
inline bool byte_order_valid(const ByteOrder &order) { return order.valid(); }

// A body cursor in the link's byte order.
struct LinkCursor : BodyCursor {
    explicit LinkCursor(const RecBody &body) : BodyCursor(body, io_byte_order()) {}
    LinkCursor(const uint8_t *d, unsigned len) : BodyCursor(d, len, io_byte_order()) {}
};

// Options of the link that the layer needs; set once after the options.
struct IoConfig {
    bool symbols_only = false;   // -F
    bool binary = false;         // -C<address>
    uint32_t binary_base = 0;
};

// ---- Reading ---------------------------------------------------------------

// The current input (owned by the caller) and the record just read.
struct IoInput {
    FILE *stream = nullptr;
    unsigned length = 0;   // body length of the current record
    unsigned type = 0;     // type of the current record
    unsigned count = 0;    // records read from the current module (the message line)
    bool eof = false;      // the input ended inside a record
};
extern IoInput g_in;

enum class HeaderResult { Ok, EndOfFile, Bad };
// Reads the next 3-byte header and counts the record. EndOfFile: the input
// ended (message 505). Bad: an unknown type (380) or a body above 509 bytes
// (506); the caller skips the body and does not dispatch the record.
HeaderResult rec_read_header();
// Reads the current body (at most 509 bytes; message 1044 when the input
// ends first, the body then holds what was read). False when short: the
// handlers do not use a record that the end of its input cut.
bool rec_read_body(RecBody &body);
// Reads and drops the current body (any length).
void rec_skip_body();

// The IDENT handler of pass 0.
void ident_record();
// The object-code version of the current module (major << 8 | minor).
uint16_t io_version();
void io_set_version(uint16_t version);
// The link's machine name (the last IDENT's); empty before one is read.
const char *io_machine();

// Hooks the IDENT handler uses for the map lines.
struct IdentHooks {
    bool print_map_lines = false;     // -M
    const char *machine_override;     // -Q name, or null
};
void io_set_ident_hooks(const IdentHooks &hooks);

// ---- Writing ---------------------------------------------------------------

void io_configure(const IoConfig &config);
const IoConfig &io_config();
// The output stream (null: nothing is written) and its name for messages.
void io_set_output(FILE *out, const char *name);
FILE *io_output();
// Output suppression (placement failed beyond repair): records are dropped.
void io_suppress_output();
bool io_output_suppressed();

// Writes one whole record at once.
void rec_write(unsigned type, unsigned length, const uint8_t *body);

// The output record buffer: room for n more bytes of an entry of the given
// type. Returns where the entry goes (the caller writes it and calls
// rec_advance), or null when the entry can never fit a record.
uint8_t *rec_begin(unsigned type, unsigned n);
void rec_advance(unsigned n);
// rec_begin, copy and rec_advance in one.
void rec_add(unsigned type, const uint8_t *entry, unsigned n);
// Writes the buffered record and empties the buffer.
void rec_flush();

// The pending TEXT record of pass 2: {u32 address, psect name, data}.
struct PendingText {
    uint8_t bytes[REC_BUF_SIZE + 1] = {};
    unsigned data_start = 0;   // offset of the first data byte in bytes[]
    unsigned data_length = 0;
    unsigned written_mark = 0; // data offsets
    unsigned end_mark = 0;
    uint32_t written_count = 0; // data bytes of this record already written
    bool valid = false;
};
PendingText &text_pending();

// A TEXT body taken apart: {u32 offset, psect name, data}.
struct TextView {
    uint32_t offset = 0;
    const char *psect = "";
    const uint8_t *data = nullptr;
    unsigned data_length = 0;
};
// False (message 516) when the body is shorter than its header.
bool text_parse(const RecBody &body, TextView &view);
// Makes the body the pending TEXT (both marks at the first data byte, the
// written count 0). False when the body is shorter than its header.
bool text_load(const RecBody &body);
// The pending address field (target order).
uint32_t text_address();
void text_set_address(uint32_t address);
// Writes the pending bytes between the marks; text_flush_all first moves the
// end mark to the end of the data.
void text_flush();
void text_flush_all();

// Ends the writing of the output: flushes its stream (which the caller
// owns and closes) and lets go of it; message 413 when the final write
// fails. False when any write of the output failed.
bool io_finish_output();

// Back to the state of a fresh run (tests).
void io_reset();
