// Character classes and the stack of input streams.
//
// The current stream is the top of the stack. A file stream holds one line
// of its file at a time; a text stream holds a copy of a text (an expansion
// of a macro, an argument, or text pushed back). Stream records and their
// buffers are recycled, so pushing a stream allocates only while the deepest
// nesting so far grows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "prexel.h"

// Character classes.
enum CharClass : int {
    kClassOther = 0,
    kClassDigit = 1,
    kClassLetter = 2,
    // 3 to 29: the operator number of the unit ("+" 3 ... ")" 29)
    kClassQuote = 65,
    kClassPoint = 66,
    kClassBlank = 67,
    kClassBackslash = 68,
    kClassEnd = 69,
};

int char_class(Unit u);
// True after the classes whose tokens may be the left side of "##".
bool may_paste_after(int cls);
inline bool is_blank_unit(Unit u) { return char_class(u) == kClassBlank; }
inline bool is_letter_unit(Unit u) { return char_class(u) == kClassLetter; }
inline bool is_digit_unit(Unit u) { return u >= '0' && u <= '9'; }

struct MacroDef;

// What reading an include file for the first time finds out about it: whether
// it is wholly guarded by a conditional on one macro, so that including it
// again while that macro is defined would read nothing (include.cpp). The
// counts compare the file's bytes with what the scanner and the directives
// made of them: where they differ, skipping the file could read it another
// way than reading it did, and the file is not taken as guarded.
struct GuardWatch {
    enum State : uint8_t { Off, Start, Inside, After, Failed };
    State state = Off;
    bool if_form = false;         // "#if !defined NAME" rather than "#ifndef NAME"
    bool odd = false;             // a line the counts cannot follow (cut, or backslash and blanks)
    bool line_start = true;       // the next chunk read starts a line
    bool splice = false;          // the last line read ends in a backslash
    Unit last = 0;                // last byte of the chunk before
    uint32_t hash_lines = 0;      // lines whose first byte after blanks is "#"
    uint32_t comment_opens = 0;   // "/" "*" pairs in the bytes
    uint32_t directives = 0;      // directives read from the file
    uint32_t comments = 0;        // block comments the scanner opened in it
    size_t depth = 0;             // conditionals open when the file was opened
    unsigned reports = 0;         // reports and errors so far when it was opened
    unsigned errors = 0;
    UnitString guard;
    uint64_t device = 0, inode = 0;
    std::string path;             // the path it was opened by, and how
    bool lower = false;
    bool exact = true;
};

struct SourceStream {
    std::vector<Unit> buffer;     // capacity; `size` units of it are in use
    uint32_t size = 0;            // buffer size of this stream in units
    uint32_t pos = 0;             // next unit to read
    uint32_t len = 0;             // units held (a file stream: the current line)
    int32_t saved_line = 0;       // line number saved while a stream above is read
    FILE *file = nullptr;         // open file of a file stream
    bool is_file = false;
    bool is_main = false;         // the main input stream: never released by the scanner
    SourceStream *next = nullptr; // the stream beneath
    UnitString name;              // path of a file, macro name of an expansion, empty for text
    MacroDef *macro = nullptr;    // the macro of an expansion stream
    std::vector<UnitString> args; // argument copies of an expansion (empty: none)
    bool has_line_name = false;
    UnitString line_name;         // name given by #line
    int32_t depth_share = 0;      // ended streams not yet taken off the expansion depth
    bool end_flag = false;        // the end-of-expansion separator has been returned
    MacroDef *reenable = nullptr; // pushed argument text: macro enabled again while read
    GuardWatch watch;             // an include file being read for the first time

    bool is_expansion() const { return macro != nullptr; }
    // The name markers and __FILE__ show: the #line name, else the stream's name.
    const UnitString &shown_name() const { return has_line_name ? line_name : name; }
};

// The current stream (null: no input left).
SourceStream *current_stream();
bool current_is_file();
// The nearest file stream from the current one down, or null.
SourceStream *nearest_file_stream();

// Pushes a file stream with an empty buffer of `size` units named `name`;
// the caller attaches the file. The current line number is saved in the
// stream beneath.
SourceStream *push_file_stream(uint32_t size, std::u16string_view name);
// Pushes a text stream holding a copy of `text`, with an empty name.
SourceStream *push_text(std::u16string_view text);
// Takes the current stream off the stack: the line number is restored from
// the stream beneath, and the stream is recycled unless it is the main one.
void pop_stream();
// The name of the last file stream taken off the stack once none is left
// (messages at the end of input name it); empty before that.
const UnitString &last_file_name();
// Releases a stream that is off the stack (the main stream at the end).
void release_stream(SourceStream *s);

// Counts every push and end of a stream, so that a reader can tell whether
// two tokens came from different streams (the edge of an expansion).
uint32_t stream_changes();

// The read position of the current stream goes back by one unit.
void unget_unit();

// The work buffer: 32768 units shared by the directives and expansion for
// the text they collect.
constexpr size_t kWorkBufferSize = 32768;
void work_clear();
// Appends u; when the buffer is full the unit is lost and the text so far
// is reported (once until the buffer is emptied).
void save_unit(Unit u);
std::u16string_view work_text();
// Drops the last unit of the work buffer (none when it is empty).
void work_drop_last();
