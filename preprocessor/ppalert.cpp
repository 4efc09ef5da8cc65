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
// %c of the message formats is the distance between these two pointers.
char g_column_base[1];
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

std::string caret_line(std::u16string_view line, uint32_t current, std::string_view text, bool warning) {
    int column = 0;
    for (uint32_t i = 0; i + 1 < current && i < line.size(); ++i) column = line[i] == '\t' ? (column / 8 + 1) * 8 : column + 1;
    std::string r;
    if (static_cast<int>(text.size()) < column) r = fmt("\t%*s ^", column - 1, std::string(text));
    else r = fmt("\t%*c %s", column + 1, '^', std::string(text));
    if (warning) r += " (warning)";
    return r + "\n";
}

void stream_position_hook() {
    g_echo.pending = false;
    SourceStream *s = current_stream();
    if (!s) {
        alert_set_position(nullptr, nullptr, nullptr, nullptr);
        return;
    }
    g_position_name = bytes_from_units(s->name);
    g_position_line = static_cast<unsigned>(pp.line);
    // The current character is known only for a file stream, whose buffer
    // holds the current line.
    const bool in_line = s->is_file && s->pos > 0 && s->pos <= s->len;
    if (in_line && !pp.use_formats) {
        g_echo.pending = true;
        g_echo.line.assign(s->buffer.data(), s->len);
        g_echo.current = s->pos;
        g_echo.name = s->name;
        g_echo.line_number = pp.line;
        alert_set_position(nullptr, nullptr, nullptr, nullptr);
        return;
    }
    g_line_start = g_column_base;
    g_current = g_column_base + (in_line ? s->pos : 0);
    alert_set_position(g_position_name.c_str(), &g_position_line, in_line ? &g_line_start : nullptr,
                       in_line ? &g_current : nullptr);
}

void stream_output_hook(const char *line) {
    if (g_echo.pending) {
        g_echo.pending = false;
        std::string_view text(line);
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        if (!text.empty() && text.front() == '(') {
            constexpr std::string_view kWarning = " (warning)";
            bool warning = text.size() >= kWarning.size() && text.substr(text.size() - kWarning.size()) == kWarning;
            if (warning) text.remove_suffix(kWarning.size());
            std::string out = echo_source_line(g_echo.line, g_echo.name, g_echo.line_number);
            std::fputs(out.c_str(), stderr);
            std::fputs(caret_line(g_echo.line, g_echo.current, text, warning).c_str(), stderr);
            std::fflush(stderr);
            return;
        }
        // A plain message: the base layout with the position.
        std::fprintf(stderr, "%s: %d: %s", bytes_from_units(g_echo.name).c_str(), g_echo.line_number, line);
        std::fflush(stderr);
        return;
    }
    std::fputs(line, stderr);
    std::fflush(stderr);
}
