// The object-file layer of the linker: record framing of the inputs, the
// target byte order of record bodies, and the output side (whole records,
// the packing output record buffer, the pending TEXT record of pass 2 and
// the raw binary image).
//
// A record is a 3-byte header {length low, length high, type} and a body of
// at most 509 bytes. Multi-byte fields inside bodies follow the byte-order
// maps of the link's first IDENT record (little-endian until one is read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Record types.
enum RecType : unsigned {
    REC_TEXT = 1,
    REC_PSECT = 2,
    REC_RELOC = 3,
    REC_SYM = 4,
    REC_START = 5,
    REC_END = 6,
    REC_IDENT = 7,
    REC_XPSECT = 8,
    REC_SEGMENT = 9,
    REC_XSYM = 10,
    REC_SIGNAT = 11,
    REC_FNINFO = 12,
    REC_FNCONF = 13,
    REC_SEGSTART = 14,
    REC_PSECTLIM = 15,
    REC_LISTRELOC = 16,
    REC_LISTTEXT = 17,
    REC_LISTFIX = 18,
    REC_CONDSKIP = 19,
    REC_RESERVE = 20,
    REC_SPACELIM = 21,
    REC_FNGROUP = 22,
    REC_PSECTBOUND = 23,
    REC_LAST = REC_PSECTBOUND,
};

constexpr unsigned REC_HEADER_SIZE = 3;
constexpr unsigned REC_MAX_BODY = 509;   // longest body read or written
constexpr unsigned REC_BUF_SIZE = 512;   // a body buffer holds at least this much
constexpr size_t IO_STREAM_BUFFER = 0x7000;

// The name of a record type ("TEXT", ...); "?" for others.
const char *rec_type_name(unsigned type);

// A body read by rec_read_body. One byte past the body is always NUL, so a
// name that runs to the end of the body is still ended.
struct RecBody {
    unsigned length = 0;
    uint8_t bytes[REC_BUF_SIZE + 1] = {};
};

// Target byte order: entry k of a map is the position, inside the field, of
// the byte of significance k.
struct ByteOrder {
    uint8_t map4[4];
    uint8_t map2[2];
};
extern const ByteOrder kLittleEndian;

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
bool byte_order_valid(const ByteOrder &order);

// Walks a record body field by field without ever reading past it. A field
// that the body does not hold reads as 0 and marks the cursor short.
struct BodyCursor {
    const uint8_t *data;
    unsigned length;
    unsigned pos = 0;
    bool short_read = false;

    explicit BodyCursor(const RecBody &body) : data(body.bytes), length(body.length) {}
    BodyCursor(const uint8_t *d, unsigned len) : data(d), length(len) {}

    unsigned remaining() const { return pos < length ? length - pos : 0; }
    bool at_end() const { return pos >= length; }
    uint32_t byte();
    uint32_t u16();
    uint32_t u24();
    uint32_t u32();
    // A NUL-ended name; a name without its NUL ends at the body's end (the
    // body must be followed by a NUL, as RecBody is).
    const char *name();
    void skip(unsigned n);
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

// Flushes the buffered record and the pending TEXT and closes the output;
// message 413 when the final write fails. Returns the stream state.
void io_close_output();

// Back to the state of a fresh run (tests).
void io_reset();
