// Reader of the intermediate code: bytes (files, library modules stored
// scrambled, texts in memory), tokens with line markers, the version line,
// raw lines, prefix expressions and whole records.
//
//   IcSource src;
//   ic_source_file(src, fp);                 // or ic_source_text(src, "...")
//   int major, minor;
//   if (!ic_read_version(src, major, minor)) ... message 718
//   IcToken tok;
//   while (ic_read_token(src, tok) >= 0) { tok.view() ... src.line ... }
//
// Whole records (tools, tests, the librarian):
//   IcReader r(src);
//   IcRecord rec;
//   while (ic_read_record(r, rec)) ic_write_record(w, rec);
//   if (r.failed) ...                        // a numbered message was reported
//
// Messages reported by the record reader: 714 (bad or unterminated record),
// 730 (unknown operator), 1097 (bad type string), 1121 (record inside an
// expression), 3500 (number out of range), 3501 (bad number), 3502 (line
// too long for a raw line).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "icode.h"

struct IcSource {
    FILE *file = nullptr;           // byte source; none: text mode
    std::string_view text;          // text mode: the characters
    size_t pos = 0;                 // text mode: next character
    int32_t remaining = -1;         // bytes that may still be read; -1 whole file
    bool descramble = false;        // library module
    uint8_t counter = 0;            // descrambling counter
    const uint8_t *scramble = nullptr;  // 32-byte table of the library format
    // Source position, kept up to date by line markers.
    int line = 0;
    std::string file_name;
    unsigned markers = 0;           // line markers read so far
    bool marker_had_file = false;   // the last marker named a file
    // Called with the file name of a marker (after file_name was set).
    void (*on_file)(void *ctx, const char *name) = nullptr;
    void *ctx = nullptr;
};

void ic_source_file(IcSource &s, FILE *file, int32_t remaining = -1);
void ic_source_text(IcSource &s, std::string_view text);
// A library module: `length` bytes, descrambled with the 32-byte table.
void ic_source_module(IcSource &s, FILE *file, int32_t length, const uint8_t *table32);

// The next byte (descrambled, carriage returns dropped), -1 at the end.
int ic_getc(IcSource &s);

// Reads the first line (at most 79 characters, never descrambled) and scans
// "Version %d.%d". False unless both numbers are there, the major is 3 and
// the minor at least 2. major and minor are -1 when not read.
bool ic_read_version(IcSource &s, int &major, int &minor);

struct IcToken {
    char text[IC_MAX_TOKEN + 2] = {};
    int length = 0;
    int stop = -1;  // the white-space character that ended it, -1 at the end
    std::string_view view() const { return {text, static_cast<size_t>(length)}; }
};

// The next token (line markers applied and skipped): its length, or -1 at
// the end of input.
int ic_read_token(IcSource &s, IcToken &t);

// The rest of the current line into buf (at most size - 1 bytes, newline
// included when it fits, NUL-terminated): the count, 0 for size 0, -1 when
// the input ends before a newline or the limit is reached.
int ic_read_raw_line(IcSource &s, char *buf, int size);

// Classes of a token of an expression.
enum IcTokenClass : int {
    IC_TOK_NUMBER,      // [-]digits, then qualifier letters
    IC_TOK_NAME,        // letter or '_'
    IC_TOK_TYPE,        // back-quote or apostrophe
    IC_TOK_FLOAT,       // '.' and a character other than '.'
    IC_TOK_OPERATOR,    // anything else (looked up in the operator table)
};
IcTokenClass ic_token_class(std::string_view token);

// Parses an integer token: [-]digits[qualifier letters], as a signed 64-bit
// value; false when it is no such token. The letters go to *letters.
bool ic_parse_number(std::string_view token, int64_t &value, std::string_view *letters = nullptr);

// ---- whole records ----

struct IcMarker {
    bool present = false;
    int line = 0;
    std::string file;  // empty when the marker named no file
};

// One prefix expression: its tokens in order. An inline assembly leaf "[;"
// carries its raw line (newline included) in the token after "[; ".
using IcTokens = std::vector<std::string>;

struct IcElement {
    IcMarker marker;  // a line marker that stood before the element
    IcTokens expr;
};

// Kind of a line-marker record (not an operator code).
inline constexpr int IC_REC_MARKER = -2;

struct IcRecord {
    int kind = OP_NONE;           // the operator code of the record, or IC_REC_MARKER
    IcMarker marker;              // IC_REC_MARKER: the marker
    std::string name;             // [v [i: the name; [c [n [s [u: the tag; [a: number and letters
    std::string type;             // [v: type string
    IcTokens count;               // [v: count expression
    std::string cls;              // [v: class, extras and parameter types
    std::string source_name;      // [v: source name, may be empty
    std::vector<long> values;     // [c
    std::vector<std::string> words;  // [n: names; [p: the tokens
    struct Member {
        int width = -1;
        std::string type;
        IcTokens count;
    };
    std::vector<Member> members;  // [s [u
    std::vector<IcElement> elements;  // [e: one; [i: one per line
    std::vector<uint8_t> bytes;   // [a
    std::string text;             // [;: the raw rest of the line, newline included
};

struct IcReader {
    explicit IcReader(IcSource &source) : src(source) {}
    IcSource &src;
    IcToken tok;
    bool failed = false;
    bool header_read = false;
    unsigned seen_markers = 0;
    bool held = false;  // tok holds the first token of the next record
};

// Reads the header line (message 718 when it is not 3.2 or later of 3;
// reading goes on) and then records; false at the end of input or after a
// reported error (failed is set then).
bool ic_read_record(IcReader &r, IcRecord &rec);
// Reads one prefix expression whose first token is `first`; false after a
// reported error.
bool ic_read_expr(IcReader &r, std::string_view first, IcTokens &out);
// Writes a record in the writer's form.
struct IcWriter;
void ic_write_record(IcWriter &w, const IcRecord &rec);
// Joins the tokens of an expression with single blanks.
std::string ic_join(const IcTokens &tokens);
