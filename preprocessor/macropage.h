// The macro table of the HTML information page (--udf).
#pragma once

struct MacroDef;

// Opens the table on the page and writes a row for every macro.
void html_macro_table();
// One row: the name, the parameters and the body of the macro.
void html_macro_row(const MacroDef *m);
