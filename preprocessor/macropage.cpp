#include "macropage.h"

#include <string>

#include "format.h"
#include "html.h"
#include "macrotab.h"
#include "wstr.h"

namespace {
bool g_page_open = false;
std::string g_page_name;  // the --udf name, opened once the input is known
bool g_table_open = false;
}  // namespace

void macro_page_open(const char *file) {
    if (!html_open(file, "PREXEL information for ", file, "udf_styles.css")) return;
    g_page_open = true;
    html_frames(3);
}

void macro_page_request(const char *file) { g_page_name = file; }

const char *macro_page_name() { return g_page_name.empty() ? nullptr : g_page_name.c_str(); }

bool macro_page_is_open() { return g_page_open; }

void macro_page_close() {
    if (!g_page_open) return;
    if (g_table_open) html_table_close();
    g_table_open = false;
    html_close();
    g_page_open = false;
}

void html_macro_table() {
    if (!g_page_open) return;
    html_table_open(3);
    g_table_open = true;
    html_table_cell("<b>Macro name</b>");
    html_table_cell("<b>Arguments</b>");
    html_table_cell("<b>Value</b>");
    for (unsigned b = 0; b < kMacroBuckets; ++b)
        for (const MacroDef *m = macro_bucket(b); m; m = m->next) html_macro_row(m);
}

void html_macro_row(const MacroDef *m) {
    if (!g_table_open) return;
    html_table_cell("<code>%s</code>", bytes_from_units(m->name));
    if (m->params == 0) html_table_cell("empty");
    else if (m->params < 0) html_table_cell("none");
    else html_table_cell("%d", m->params);
    if (!m->has_text) {
        html_table_cell("<i>dynamic replacement</i>");
        return;
    }
    // The body as text: parameters as <n>, control characters as <^c>,
    // other units in octal; the writer escapes the text for the page.
    std::string body;
    for (Unit u : m->text) {
        if (is_param_code(u)) body += fmt("<%d>", u - kParam0);
        else if (u == kStringise) continue;
        else if (u == '\t' || u == '\n' || (u >= 0x20 && u < 0x7F)) body.push_back(static_cast<char>(u));
        else if (u < 32) body += fmt("<^%c>", u + 64);
        else body += fmt("<\\0%o>", static_cast<unsigned>(u));
    }
    html_table_cell("%s", body);
}
