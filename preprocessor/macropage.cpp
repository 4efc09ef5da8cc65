#include "macropage.h"

#include <cctype>
#include <string>

#include "format.h"
#include "macrotab.h"
#include "pphtml.h"
#include "wstr.h"

void html_macro_table() {
    pphtml_table_open(3);
    pphtml_table_cell("<b>Macro name</b>");
    pphtml_table_cell("<b>Arguments</b>");
    pphtml_table_cell("<b>Value</b>");
    for (unsigned b = 0; b < kMacroBuckets; ++b)
        for (const MacroDef *m = macro_bucket(b); m; m = m->next) html_macro_row(m);
}

void html_macro_row(const MacroDef *m) {
    if (!pphtml_is_open() || !pphtml_table_is_open()) return;
    pphtml_table_cell("<code>" + html_escape(bytes_from_units(m->name)) + "</code>");
    if (m->params == 0) pphtml_table_cell("empty");
    else if (m->params < 0) pphtml_table_cell("none");
    else pphtml_table_cell(fmt("%d", m->params));
    if (!m->has_text) {
        pphtml_table_cell("<i>dynamic replacement</i>");
        return;
    }
    // The body as text: parameters as <n>, control characters as <^c>,
    // other units in octal; the whole text is escaped for the page.
    std::string body;
    for (Unit u : m->text) {
        if (is_param_code(u)) body += fmt("<%d>", u - kParam0);
        else if (u == kStringise) continue;
        else if (u == '\t' || u == '\n' || (u < 0x80 && std::isprint(u))) body.push_back(static_cast<char>(u));
        else if (u < 32) body += fmt("<^%c>", u + 64);
        else body += fmt("<\\0%o>", static_cast<unsigned>(u));
    }
    pphtml_table_cell("");
    pphtml_write(html_escape(body));
}
