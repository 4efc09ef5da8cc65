// HTML report writer: one current page per process, optionally turned into a
// two-frame report (a frameset page, a table-of-contents page "toc_<name>"
// and the main page "main_<name>"), with headings, tables, bar charts, links
// and images.
//
// Markup and text are kept apart. The format of html_printf and
// html_table_cell is the program's own markup and is written as it stands;
// every argument it formats is text and is escaped, and so are headings,
// titles, class names, link texts and the command-line arguments, wherever
// they come from. html_raw writes markup that the program built itself (a
// link from html_link_text, say).
//
//     html_open("report.html", "Linker information for ", "prog.c", "udf_styles.css");
//     html_frames(3);
//     html_heading(2, "Psects");
//     html_table_open(2);
//     html_table_cell("<b>%s</b>", name);
//     html_table_cell("%u", size);
//     html_table_close();
//     html_close();
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "format.h"
#include "stringcache.h"

// One table: its number of columns and the cells written in the current row.
struct HtmlTable {
    unsigned columns;
    unsigned cells;
};

// Label counts beyond this do not fit the marker of the table of contents;
// headings after that many entries get no entry.
constexpr unsigned kHtmlMaxLabels = 999;

// Text made safe for HTML text and attribute values: & < > " ' as entities,
// bytes from 0x80 as character references (Latin-1), control characters
// other than tab, newline and carriage return as U+FFFD.
std::string html_escape(std::string_view text);

// Opens the page (the file name may hold a directory). Prefix, title and style
// sheet may be null. A page that cannot be created is a fatal report.
bool html_open(const char *name, const char *title_prefix, const char *title, const char *style);
// Turns the current page into a two-frame report whose table of contents
// lists headings of level `depth` and below; with a table of contents open
// already, only sets the depth.
void html_frames(int depth);
// Every file a two-frame report opened as `name` writes: the frameset page,
// "toc_<name>" and "main_<name>" beside it (for the test of outputs against
// inputs before anything is opened).
std::vector<std::string> html_report_files(const char *name);
void html_close();
// Opens the main and contents pages of an earlier report, named as it was
// given to html_open, for adding; call html_frames to set the depth.
void html_reopen(const char *name);

// The format is markup; the arguments are escaped.
void html_vprintf(const char *format, FmtArgs args);
template <typename... Args>
void html_printf(const char *format, const Args &...args) {
    if constexpr (sizeof...(Args) == 0) {
        html_vprintf(format, {});
    } else {
        const FmtArg a[] = {FmtArg(args)...};
        html_vprintf(format, FmtArgs(a, sizeof...(Args)));
    }
}
// Markup written as it stands.
void html_raw(const char *markup);
// One character of text: a newline as a line break, a blank as a
// non-breaking space, the rest escaped.
void html_putc(int c);
void html_br();
// A blank, n - 1 non-breaking spaces and a blank.
void html_indent(int n);
std::string html_indent_text(int n);
void html_anchor(const char *name);
// The CSS class of the following tables, headings, links and images.
void html_set_class(const char *css_class);
void html_clear_class();
void html_heading(int level, const char *text);

void html_table_open(unsigned columns);
void html_vtable_cell(const char *format, FmtArgs args);
template <typename... Args>
void html_table_cell(const char *format, const Args &...args) {
    if constexpr (sizeof...(Args) == 0) {
        html_vtable_cell(format, {});
    } else {
        const FmtArg a[] = {FmtArg(args)...};
        html_vtable_cell(format, FmtArgs(a, sizeof...(Args)));
    }
}
void html_table_close();

// A bar chart: one row of coloured cells.
void html_bar_open(int unused, int width_percent, int bar_height);
void html_bar_cell(double width_percent, const char *colour);
void html_bar_close();

// `extra` is markup (further attributes, e.g. target="main").
InternedString html_link_text(const char *target, const char *extra, const char *text);
void html_link(const char *target, const char *extra, const char *text);
InternedString html_link_blank_text(const char *target, const char *text);
void html_link_blank(const char *target, const char *text);
InternedString html_image_text(const char *picture);
void html_image(const char *picture);

// The anchor "CLA", the heading "Command Line Arguments for <name>" and each
// argument in code type.
void html_args(const char *const *argv, int count, const char *name);
