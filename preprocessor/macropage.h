// The HTML information page (--udf) and its macro table.
#pragma once

struct MacroDef;

// Opens the page as a two-frame report. A page that cannot be created is a
// fatal report.
void macro_page_open(const char *file);
// Records the --udf name; the page is opened by the main program once the
// input is open and known not to be the page.
void macro_page_request(const char *file);
// The recorded name, or null when no page was asked for.
const char *macro_page_name();
bool macro_page_is_open();
// Closes the macro table when it is open, then the page.
void macro_page_close();

// Opens the table on the page and writes a row for every macro.
void html_macro_table();
// One row: the name, the parameters and the body of the macro. Nothing
// while no macro table is open.
void html_macro_row(const MacroDef *m);
