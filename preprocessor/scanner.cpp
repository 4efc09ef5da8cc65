#include "scanner.h"

#include <algorithm>

#include <cstdio>
#include <vector>

#include "alert.h"
#include "expand.h"
#include "include.h"
#include "macrotab.h"
#include "output.h"
#include "ppalert.h"
#include "streams.h"
#include "wstr.h"

namespace {

bool g_raw = false;
bool g_param_subst = true;
bool g_comment_copy = false;
bool g_in_comment = false;  // inside a block comment (which may run past the end of a file)
std::vector<Unit> g_token(32);
size_t g_token_len = 0;
std::u16string g_token_whole;  // the identifier as written, past the limit too
uint32_t g_token_end = 0;
int g_token_limit = 31;

bool is_space_byte(Unit u) { return u == ' ' || u == '\t' || u == '\v' || u == '\f' || u == '\r' || u == 0x1F; }

// Counts what an include file being watched holds in the chunk just read.
void watch_chunk(GuardWatch &w, const Unit *buf, uint32_t n) {
    const bool whole = buf[n - 1] == '\n';
    // A line longer than a chunk is not followed.
    if (!whole || !w.line_start) w.odd = true;
    uint32_t i = 0;
    while (i < n && is_space_byte(buf[i])) ++i;
    if (i < n && buf[i] == '#') ++w.hash_lines;
    Unit prev = w.last;
    for (i = 0; i < n; ++i) {
        if (prev == '/' && buf[i] == '*') ++w.comment_opens;
        prev = buf[i];
    }
    w.last = prev;
    w.line_start = whole;
    // A line spliced to the next: at the end of the file, to the line after
    // the #include in the file beneath.
    const bool cr = n >= 2 && buf[n - 2] == '\r';
    const uint32_t k = n - 1 - (cr ? 1 : 0);  // the unit before the line end
    w.splice = whole && k >= 1 && (buf[k - 1] == '\\' || (k >= 3 && buf[k - 1] == '/' && buf[k - 2] == '?' && buf[k - 3] == '?'));
    // A backslash with blanks after it at the end of a line.
    uint32_t j = n - 1;
    while (j > 0 && is_space_byte(buf[j - 1])) --j;
    if (j > 0 && j < n - 1 && buf[j - 1] == '\\') w.odd = true;
}

// Reads the next line of a file stream into its buffer, at most size - 1
// bytes, stopping after a newline. False at the end of the file.
bool read_line(SourceStream *s) {
    FILE *f = s->file;
    if (!f) return false;
    uint32_t max = s->size - 1, n = 0;
    Unit *buf = s->buffer.data();
    bool dropped_nul = false;
    while (n < max) {
        int c = getc_unlocked(f);
        if (c == EOF) break;
        if (c == 0) {
            // A NUL byte would read as the end of all input.
            dropped_nul = true;
            continue;
        }
        buf[n++] = static_cast<Unit>(c);
        if (c == '\n') break;
    }
    if (n == 0) {
        // A read error (a directory named by #include, a device failing)
        // must not read as the end of the file.
        if (std::ferror(f)) alert_report(1441, bytes_from_units(s->name));
        return false;
    }
    if (n < max && buf[n - 1] != '\n') buf[n++] = '\n';
    buf[n] = 0;
    s->len = n;
    s->pos = 0;
    if (s->watch.state != GuardWatch::Off) watch_chunk(s->watch, buf, n);
    source_line_changed();
    if (dropped_nul) alert_report(1422);
    return true;
}

// True when the stream has a unit left to read without leaving it; a file
// stream at the end of its line chunk reads its next chunk.
bool refill_same_stream(SourceStream *s) {
    if (s->pos < s->len) return true;
    return s->is_file && read_line(s);
}

void take_off_depth(int32_t share) {
    pp.depth = pp.depth > share ? pp.depth - share : 0;
}

// Ends the current stream after its last unit.
void end_stream() {
    SourceStream *s = current_stream();
    if (s->is_file && s->watch.state != GuardWatch::Off) {
        // A comment still open at the end goes on in the file beneath.
        if (g_in_comment) s->watch.odd = true;
        include_file_read(s);
    }
    take_off_depth(s->depth_share);
    if (s->file && s->file != stdin) std::fclose(s->file);
    s->file = nullptr;
    if (MacroDef *m = s->macro) {
        if (--m->active < 0) alert_report(158, alert_narrow(m->name));
        s->args.clear();
    }
    if (MacroDef *m = s->reenable) ++m->active;
    pop_stream();
}

void copy_comment(Unit u) {
    if (g_comment_copy) out_unit(u);
}

// Trigraphs: "??" and the third character stand for the one replacing it.
Unit trigraph(Unit third) {
    switch (third) {
    case '!': return '|';
    case '\'': return '^';
    case '(': return '[';
    case ')': return ']';
    case '-': return '~';
    case '/': return '\\';
    case '<': return '{';
    case '=': return '#';
    case '>': return '}';
    default: return 0;
    }
}

// A line comment, after its opening units: returns the newline that ends it.
Unit line_comment() {
    for (;;) {
        Unit u = next_unit();
        if (u == '\n' || u == 0) {
            g_raw = false;
            return '\n';
        }
        copy_comment(u);
        if (u == '\\') {
            u = next_unit();
            if (u == 0) {
                g_raw = false;
                return '\n';
            }
            copy_comment(u);
            if (u == '\n' && !g_comment_copy) pp.need_marker = true;
        }
    }
}

// A block comment, after "/*". True when scanning goes on after it; false
// when it ended the input. `separator` is set when the comment stands for a
// blank.
bool block_comment(bool *separator) {
    SourceStream *stream = current_stream();
    *separator = false;
    Unit prev = 0;
    for (;;) {
        Unit u = next_unit();
        if (u == 0) {
            alert_report(139);
            g_raw = false;
            return false;
        }
        if (current_stream() != stream) {
            stream = current_stream();
            alert_report(180);
        }
        if (u == '\n' && !g_comment_copy) pp.need_marker = true;
        if (prev == '*' && u == '/') {
            copy_comment(u);
            g_raw = false;
            // The unit after the comment may lie in the next chunk of a long line.
            SourceStream *s = current_stream();
            if (s && refill_same_stream(s)) {
                Unit after = s->buffer[s->pos];
                if (after != '\n' && after != kPaste && char_class(after) != kClassBlank) {
                    if (s->pos == 0) {
                        // A fresh chunk: the blank goes in front of it, where
                        // a give-back finds it.
                        if (s->buffer.size() < size_t(s->len) + 2) s->buffer.resize(size_t(s->len) + 2);
                        std::copy_backward(s->buffer.begin(), s->buffer.begin() + s->len + 1,
                                           s->buffer.begin() + s->len + 2);
                        ++s->len;
                        s->pos = 1;
                    }
                    s->buffer[s->pos - 1] = ' ';
                    *separator = true;
                }
            }
            return true;
        }
        if (prev == '/' && u == '*') alert_report(179);
        copy_comment(u);
        prev = u;
    }
}

// Reads the unit after a backslash in raw mode, carriage returns dropped.
Unit raw_after_backslash() {
    g_raw = true;
    Unit u;
    do {
        u = next_unit();
    } while (u == '\r');
    g_raw = false;
    return u;
}

}  // namespace

void scanner_set_raw(bool on) { g_raw = on; }
void scanner_set_comment_copy(bool on) { g_comment_copy = on; }

Unit next_unit() {
    int32_t ended = 0;
    for (;;) {
        SourceStream *s = current_stream();
        if (!s) return 0;
        Unit u;
        if (s->pos < s->len) {
            u = s->buffer[s->pos++];
            if (!s->is_file && is_param_code(u) && g_param_subst) {
                push_argument(u - kParam0);
                continue;
            }
        } else if (s->is_file) {
            if (read_line(s)) continue;
            end_stream();
            ++ended;
            if (current_stream()) pp.need_marker = true;
            continue;
        } else if (s->is_expansion() && !s->end_flag) {
            s->end_flag = true;
            u = kEndExpansion;
        } else {
            end_stream();
            ++ended;
            continue;
        }

        if (SourceStream *below = s->next) {
            if (ended > 0) {
                below->depth_share += ended;
            } else {
                take_off_depth(below->depth_share);
                below->depth_share = 0;
            }
        }

        if (u == '?' && s->is_file && s->pos + 1 < s->len && s->buffer[s->pos] == '?') {
            if (Unit t = trigraph(s->buffer[s->pos + 1])) {
                s->pos += 2;
                s->buffer[s->pos - 1] = t;
                u = t;
            }
        }
        // The count stops at the largest line number that #line accepts.
        if (u == '\n' && s->is_file && pp.line < INT32_MAX) ++pp.line;
        if (g_raw) return u;

        if (u == '/' || (u == ';' && pp.kavrim)) {
            if (u == '/') {
                // Comments never span two streams: the unit after "/" is
                // looked at only in the stream the "/" came from, so a "/"
                // ending a pushed text is given back in that same text.
                if (!refill_same_stream(s)) return '/';
                const Unit next = s->buffer[s->pos];
                if (next != '*' && next != '/') return '/';
                ++s->pos;
                g_raw = true;
                copy_comment('/');
                copy_comment(next);
                if (next == '/') return line_comment();
                ++s->watch.comments;
                bool separator = false;
                g_in_comment = true;
                const bool more = block_comment(&separator);
                g_in_comment = false;
                if (!more) return 0;
                if (separator) return ' ';
                continue;
            }
            g_raw = true;
            copy_comment(';');
            return line_comment();
        }
        if (u == '\\') {
            Unit next = raw_after_backslash();
            if (next == '\n') {
                pp.need_marker = true;
                continue;
            }
            if (next == kPaste || next == kEndExpansion || char_class(next) == kClassBlank) {
                do {
                    next = raw_after_backslash();
                } while (next == kPaste || next == kEndExpansion || char_class(next) == kClassBlank);
                if (next == '\n') {
                    alert_report(1342);
                    pp.need_marker = true;
                    continue;
                }
            }
            unget_unit();
            return '\\';
        }
        if (u == '\v' || u == '\f') return ' ';
        if (u == '\r') continue;
        return u;
    }
}

void token_buffer_init(int limit) {
    g_token_limit = limit;
    g_token.assign(static_cast<size_t>(limit) + 1, 0);
    g_token_len = 0;
}

std::u16string_view token_text() { return {g_token.data(), g_token_len}; }

std::u16string_view token_whole_text() { return g_token_whole; }

uint32_t token_end_changes() { return g_token_end; }

void read_identifier(Unit u) {
    g_token_len = 0;
    g_token_whole.clear();
    for (;;) {
        if (g_token_len < static_cast<size_t>(g_token_limit)) g_token[g_token_len++] = u;
        g_token_whole.push_back(static_cast<char16_t>(u));
        g_token_end = stream_changes();
        u = next_unit();
        int cls = char_class(u);
        if (cls != kClassLetter && cls != kClassDigit) break;
    }
    g_token[g_token_len] = 0;
    unget_unit();
}

Unit skip_blanks() {
    for (;;) {
        Unit u = next_unit();
        if (u == kEndExpansion || char_class(u) == kClassBlank) continue;
        return u;
    }
}

void skip_line() {
    for (;;) {
        Unit u = next_unit();
        if (u == '\n' || u == 0) return;
    }
}

Unit skip_separators() {
    for (;;) {
        Unit u = next_unit();
        if (u != kPaste && u != kEndExpansion) return u;
    }
}

void scan_number(Unit u, UnitSink sink) {
    int radix = 10;
    bool point = false, exponent = false;
    if (u == '.') {
        sink(u);
        u = next_unit();
        if (!is_digit_unit(u)) {
            unget_unit();
            return;
        }
        point = true;
    } else if (u == '0') {
        sink(u);
        radix = 8;
        u = next_unit();
        if (u == 'x' || u == 'X') {
            sink(u);
            radix = 16;
            u = next_unit();
        } else if (u == 'b' || u == 'B') {
            sink(u);
            radix = 2;
            u = next_unit();
        }
    }
    for (;; u = next_unit()) {
        if (is_digit_unit(u) || u == kEndExpansion) {
            sink(u);
        } else if (radix == 16 && ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) {
            sink(u);
        } else if (radix != 16 && u == '.' && !point) {
            point = true;
            radix = 10;
            sink(u);
        } else if (radix != 16 && (u == 'e' || u == 'E') && !exponent) {
            exponent = true;
            radix = 10;
            sink(u);
        } else if (pp.in_asm && char_class(u) == kClassLetter) {
            sink(u);  // assembler forms such as 0FFh
        } else {
            break;
        }
    }
    if (point || exponent) {
        if (u == 'l' || u == 'L') {
            sink(u);
            u = next_unit();
        }
    } else {
        bool seen_u = false, seen_l = false;
        for (;;) {
            if (!seen_u && (u == 'u' || u == 'U')) {
                seen_u = true;
            } else if (!seen_l && (u == 'l' || u == 'L')) {
                seen_l = true;
            } else {
                break;
            }
            sink(u);
            u = next_unit();
        }
    }
    unget_unit();
}

bool scan_string(Unit delimiter, UnitSink sink) {
    g_raw = true;
    sink(delimiter);
    bool closed = false;
    for (;;) {
        Unit u = next_unit();
        if (u == delimiter) {
            sink(u);
            closed = true;
            break;
        }
        if (u == '\n' || u == 0) {
            unget_unit();
            break;
        }
        sink(u);
        if (u == '\\') {
            u = next_unit();
            if (u == 0) break;
            sink(u);
        }
    }
    g_raw = false;
    return closed;
}
