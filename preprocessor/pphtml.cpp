#include "pphtml.h"

#include <cstdio>
#include <string>

#include "alert.h"
#include "format.h"
#include "pphost.h"

namespace {

struct Table {
    int columns = 0;
    int cells = 0;
};

FILE *g_page = nullptr;
FILE *g_toc = nullptr;
std::string g_dir;          // directory of the page, with its separator
std::string g_main_name;    // file-name part of the page (main_... after framing)
std::string g_style;
std::string g_toc_name;
int g_depth = 0;
int g_labels = 0;
std::vector<Table> g_tables;

void put(FILE *f, std::string_view s) {
    if (f) std::fwrite(s.data(), 1, s.size(), f);
}

std::string style_line() {
    return fmt("<LINK rel=stylesheet href=\"%s\" type=\"text/css\">\n", g_style);
}

}  // namespace

std::string html_escape(std::string_view text) {
    std::string r;
    r.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r.push_back(c);
        }
    }
    return r;
}

bool pphtml_open(const char *file, const char *title_prefix, const char *title, const char *style_sheet) {
    g_page = std::fopen(host_path(file).c_str(), "w");
    if (!g_page) {
        alert_report_text("F", "Could not open file %s", file);
        return false;
    }
    std::string path = file;
    size_t sep = path.find_last_of("/\\");
    g_dir = sep == std::string::npos ? "" : path.substr(0, sep + 1);
    g_main_name = sep == std::string::npos ? path : path.substr(sep + 1);
    g_style = style_sheet ? style_sheet : "";
    g_labels = 0;
    put(g_page, "<HTML>\n<HEAD>\n");
    if (title_prefix)
        put(g_page, fmt("<TITLE>%s%s</TITLE>\n", html_escape(title_prefix), html_escape(title ? title : "")));
    if (style_sheet) put(g_page, style_line());
    put(g_page, "</HEAD>\n");
    return true;
}

void pphtml_frames(int depth) {
    if (!g_page) return;
    g_depth = depth;
    if (g_toc) return;
    g_toc_name = "toc_" + g_main_name;
    g_toc = std::fopen(host_path(g_dir + g_toc_name).c_str(), "w");
    if (g_toc) {
        put(g_toc, "<!-- labelCnt:000: -->\n<i>Table of Contents</i><br>\n");
    } else {
        alert_report_text("0", "Could not open file %s", g_toc_name);
    }
    g_main_name = "main_" + g_main_name;
    put(g_page, fmt("<frameset rows=\"15%%,85%%\"><frame name =\"toc\" src=\"%s\" /><frame name =\"main\" src=\"%s\" /></frameset></HTML>\n",
                    g_toc_name, g_main_name));
    std::fclose(g_page);
    g_page = std::fopen(host_path(g_dir + g_main_name).c_str(), "w");
    if (!g_page) {
        alert_report_text("0", "Could not open file %s", g_main_name);
        return;
    }
    put(g_page, "<HTML>\n<HEAD>\n");
    if (!g_style.empty()) put(g_page, style_line());
    put(g_page, "</HEAD>\n");
}

bool pphtml_is_open() { return g_page != nullptr; }

void pphtml_write(std::string_view text) { put(g_page, text); }

void pphtml_anchor(const char *name) { put(g_page, fmt("<a name=\"%s\">", html_escape(name))); }

void pphtml_heading(int level, const char *text) {
    bool entry = g_toc && level <= g_depth;
    if (entry) put(g_page, fmt("<a name=\"%d\">", g_labels));
    put(g_page, fmt("<h%d class=\"\">%s</h%d>\n", level, text, level));
    if (entry) {
        std::string indent = " ";
        for (int i = 1; i < level; ++i) indent += "&nbsp";
        indent += " ";
        put(g_toc, indent);
        put(g_toc, fmt("<a class=\"\" HREF=\"%s#%d\"target=\"main\">%s</A><br>\n", g_main_name, g_labels, text));
        ++g_labels;
    }
}

void pphtml_table_open(int columns) {
    g_tables.push_back({columns, 0});
    put(g_page, "<table class=\"\">\n");
}

void pphtml_table_cell(std::string_view content) {
    if (g_tables.empty()) return;
    Table &t = g_tables.back();
    if (t.cells == t.columns) {
        put(g_page, "</td></tr>\n");
        t.cells = 0;
    }
    put(g_page, t.cells ? "</td>" : "<tr>");
    put(g_page, "<td>");
    put(g_page, content);
    ++t.cells;
}

void pphtml_table_close() {
    if (g_tables.empty()) return;
    put(g_page, "</td></table>\n");
    g_tables.pop_back();
}

bool pphtml_table_is_open() { return !g_tables.empty(); }

void pphtml_args(const std::vector<std::string> &args, const char *program) {
    pphtml_anchor("CLA");
    pphtml_heading(2, ("Command Line Arguments for " + html_escape(program)).c_str());
    for (const std::string &a : args) put(g_page, fmt("<code>%s</code><br>\n", html_escape(a)));
}

void pphtml_close() {
    if (g_page) {
        put(g_page, "</HTML>\n");
        std::fclose(g_page);
        g_page = nullptr;
    }
    if (g_toc) {
        std::fseek(g_toc, 14, SEEK_SET);
        put(g_toc, fmt("%3d", g_labels));
        std::fclose(g_toc);
        g_toc = nullptr;
    }
}
