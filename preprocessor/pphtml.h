// The part of the HTML information report that the preprocessor writes for
// --udf: a two-frame page with a table of contents, headings, tables and the
// command line. Texts from the input or the command line are escaped here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Opens the page. False (after a fatal report) when it cannot be created.
bool pphtml_open(const char *file, const char *title_prefix, const char *title, const char *style_sheet);
// Turns the page into a frameset with a table of contents of headings up to `depth`.
void pphtml_frames(int depth);
bool pphtml_is_open();
void pphtml_write(std::string_view text);
void pphtml_anchor(const char *name);
void pphtml_heading(int level, const char *text);
void pphtml_table_open(int columns);
// One cell; `content` is written as given (escape it first where needed).
void pphtml_table_cell(std::string_view content);
void pphtml_table_close();
bool pphtml_table_is_open();
// The command-line section: every argument in order, program name first.
void pphtml_args(const std::vector<std::string> &args, const char *program);
void pphtml_close();

// The text with "&", "<", ">" and double quotes written as entities.
std::string html_escape(std::string_view text);
