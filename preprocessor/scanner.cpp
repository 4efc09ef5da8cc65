#include "scanner.h"

#include <vector>

#include "alert.h"
#include "streams.h"

namespace {

bool g_raw = false;
bool g_comment_copy = false;
std::vector<Unit> g_token(32);
size_t g_token_len = 0;
int g_token_limit = 31;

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
    if (dropped_nul) alert_report(1422);
    if (n == 0) return false;
    if (n < max && buf[n - 1] != '\n') buf[n++] = '\n';
    buf[n] = 0;
    s->len = n;
    s->pos = 0;
    return true;
}

// Ends the current stream after its last unit.
void end_stream() {
    SourceStream *s = current_stream();
    if (s->file && s->file != stdin) std::fclose(s->file);
    s->file = nullptr;
    pop_stream();
}

}  // namespace

void scanner_set_raw(bool on) { g_raw = on; }
void scanner_set_comment_copy(bool on) { g_comment_copy = on; }

Unit next_unit() {
    for (;;) {
        SourceStream *s = current_stream();
        if (!s) return 0;
        if (s->pos >= s->len) {
            if (s->is_file) {
                if (read_line(s)) continue;
                end_stream();
                if (current_stream()) pp.need_marker = true;
                continue;
            }
            if (s->is_expansion() && !s->end_flag) {
                s->end_flag = true;
                return kEndExpansion;
            }
            end_stream();
            continue;
        }
        Unit u = s->buffer[s->pos++];
        if (u == '\n') {
            if (s->is_file) ++pp.line;
            return u;
        }
        if (g_raw) return u;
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

void read_identifier(Unit u) {
    g_token_len = 0;
    for (;;) {
        if (g_token_len < static_cast<size_t>(g_token_limit)) g_token[g_token_len++] = u;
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
