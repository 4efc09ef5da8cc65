#include "ppalert.h"

#include <cstdio>
#include <cstring>

#include "alert.h"
#include "format.h"
#include "streams.h"
#include "wstr.h"

namespace {

std::string g_narrowed;
bool g_line_echoed = false;
bool g_have_echo_name = false;
UnitString g_echo_name;

// What the position hook saw for the report being laid out.
struct EchoPosition {
    bool pending = false;
    UnitString line;        // the current line, up to its newline
    uint32_t current = 0;   // the current character's index in it
    UnitString name;
    int32_t line_number = 0;
};
EchoPosition g_echo;

std::string g_position_name;
unsigned g_position_line = 0;
// %c of the message formats is the distance between these two pointers,
// which point into a buffer at least as long as the line.
std::string g_column_space;
const char *g_line_start = nullptr;
const char *g_current = nullptr;

}  // namespace

const char *alert_narrow(std::u16string_view text) {
    g_narrowed = bytes_from_units(text);
    return g_narrowed.c_str();
}

void source_line_changed() { g_line_echoed = false; }

std::string echo_source_line(std::u16string_view line, std::u16string_view name, int32_t line_number) {
    if (g_line_echoed) return "";
    std::string r;
    if (!g_have_echo_name || name != g_echo_name) {
        r += bytes_from_units(name) + ":\n";
        g_echo_name.assign(name);
        g_have_echo_name = true;
    }
    std::string text = bytes_from_units(line);
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    r += fmt("%6d:\t%s", line_number, text);
    g_line_echoed = true;
    return r;
}

std::string caret_line(std::u16string_view line, uint32_t current, std::string_view text) {
    int column = 0;
    for (uint32_t i = 0; i + 1 < current && i < line.size(); ++i) column = line[i] == '\t' ? (column / 8 + 1) * 8 : column + 1;
    if (static_cast<int>(text.size()) < column) return fmt("\t%*s ^", column - 1, std::string(text));
    return fmt("\t%*c %s", column + 1, '^', std::string(text));
}

namespace {
unsigned g_reports = 0;  // reports laid out so far
}  // namespace

unsigned reports_made() { return g_reports; }

void stream_position_hook() {
    ++g_reports;
    g_echo.pending = false;
    SourceStream *s = current_stream();
    if (!s) {
        // At the end of input: the last file and its last line.
        if (last_file_name().empty()) {
            alert_set_position(nullptr, nullptr, nullptr, nullptr);
            return;
        }
        g_position_name = bytes_from_units(last_file_name());
        g_position_line = static_cast<unsigned>(pp.line);
        alert_set_position(g_position_name.c_str(), &g_position_line, nullptr, nullptr);
        return;
    }
    g_position_name = bytes_from_units(s->name);
    g_position_line = static_cast<unsigned>(pp.line);
    // The current character is known only for a file stream, whose buffer
    // holds the current line.
    const bool in_line = s->is_file && s->pos > 0 && s->pos <= s->len;
    if (in_line) {
        g_echo.pending = true;
        g_echo.line.assign(s->buffer.data(), s->len);
        g_echo.current = s->pos;
        g_echo.name = s->name;
        g_echo.line_number = pp.line;
    }
    const size_t column = in_line ? s->pos : 0;
    if (g_column_space.size() <= column) g_column_space.resize(column + 1);
    g_line_start = g_column_space.data();
    g_current = g_line_start + column;
    alert_set_position(g_position_name.c_str(), &g_position_line, in_line ? &g_line_start : nullptr,
                       in_line ? &g_current : nullptr);
}

bool stream_echo_hook(unsigned, int, const char *text) {
    if (!g_echo.pending) return false;
    g_echo.pending = false;
    std::string echo = echo_source_line(g_echo.line, g_echo.name, g_echo.line_number);
    std::fputs(echo.c_str(), stderr);
    std::fflush(stderr);
    alert_append("%s", caret_line(g_echo.line, g_echo.current, text));
    return true;
}
