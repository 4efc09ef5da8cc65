#include "html.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "alert.h"
#include "check.h"
#include "outfile.h"

namespace {
constexpr const char *kModule = "html";
constexpr long kLabelOffset = 14;  // the count's place in the marker line
constexpr const char *kLabelMarker = "<!-- labelCnt:000: -->\n";

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A page being written: a new page through an OutFile, so that it appears
// under its name only when complete; a page reopened for adding, straight
// into its file.
class PageFile {
public:
    std::FILE *get() const { return added_ ? added_.get() : made_.stream(); }
    explicit operator bool() const { return get() != nullptr; }
    // A new page; false when it cannot be made.
    bool create(const std::string &path) {
        close();
        return made_.open(path, true);
    }
    void adopt(FilePtr f) {
        close();
        added_ = std::move(f);
    }
    // Ends the page; message 413 when it could not be written whole.
    void close() {
        if (added_) {
            const bool ok = std::fflush(added_.get()) == 0 && !std::ferror(added_.get());
            added_.reset();
            if (!ok) alert_report(413, added_name_.c_str());
        } else if (made_.is_open() && !made_.commit()) {
            alert_report(413, made_.name().c_str());
        }
    }
    void set_added_name(const std::string &name) { added_name_ = name; }

private:
    OutFile made_;
    FilePtr added_;
    std::string added_name_;
};

struct Writer {
    PageFile page;
    std::string dir;        // directory of the page, empty for none
    std::string main_name;  // file-name part; "main_..." once framed
    std::string style;
    bool has_style = false;
    PageFile toc;
    std::string toc_name;
    int depth = 0;
    unsigned labels = 0;
    std::string css_class;
    HtmlTable *current = nullptr;
    std::vector<HtmlTable> tables;  // the current one last
    int bar_height = 0;
};

Writer g;

std::string path_in_dir(const std::string &name) { return g.dir.empty() ? name : g.dir + "/" + name; }

void split_path(const char *path, std::string &dir, std::string &base) {
    std::string p = path;
    size_t cut = p.find_last_of("/\\");
    if (cut == std::string::npos) {
        dir.clear();
        base = p;
    } else {
        dir = p.substr(0, cut == 0 ? 1 : cut);
        base = p.substr(cut + 1);
    }
}

void put(std::FILE *f, std::string_view s) {
    if (f && !s.empty()) std::fwrite(s.data(), 1, s.size(), f);
}
void put_page(std::string_view s) { put(g.page.get(), s); }

std::string attr(const char *s) { return html_escape(s ? s : ""); }

// A file name as a relative address: bytes other than letters, digits and
// - . _ ~ / written as %XX.
std::string url_path(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || std::strchr("-._~/", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The markup of a format with its arguments formatted and escaped one
// conversion at a time.
std::string render(const char *format, FmtArgs args) {
    std::string out;
    size_t next = 0;
    const char *p = format ? format : "";
    while (*p) {
        if (*p != '%') {
            const char *q = std::strchr(p, '%');
            size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        const char *spec = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        size_t takes = 1;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        if (*p == '*') ++takes, ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            if (*p == '*') ++takes, ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        while (*p && std::strchr("hljztLq", *p)) ++p;
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') p += 3;
        if (!*p) break;  // a format cut short writes nothing more
        ++p;
        std::string_view one(spec, static_cast<size_t>(p - spec));
        size_t have = next < args.size() ? args.size() - next : 0;
        FmtArgs mine = args.subspan(next < args.size() ? next : args.size(), takes < have ? takes : have);
        next += takes;
        out += html_escape(fmt_format(one, mine));
    }
    return out;
}

std::string indent(int n) {
    std::string s = " ";
    for (int i = 1; i < n; ++i) s += "&nbsp;";
    return s + " ";
}

std::string link(const std::string &href, std::string_view extra, const char *text) {
    std::string s = "<a class=\"" + attr(g.css_class.c_str()) + "\" HREF=\"" + href + "\"";
    if (!extra.empty()) {
        if (extra.front() != ' ') s += ' ';
        s += extra;
    }
    return s + ">" + attr(text) + "</A>";
}

void style_line() {
    if (g.has_style) put_page("<LINK rel=stylesheet href=\"" + attr(g.style.c_str()) + "\" type=\"text/css\">\n");
}

void create_or_warn(PageFile &page, const std::string &path) {
    if (!page.create(path)) alert_report_text("0", "Could not open file %s", path.c_str());
}

void reopen_or_warn(PageFile &page, const std::string &path, const char *mode) {
    FilePtr f(std::fopen(path.c_str(), mode));
    if (!f) alert_report_text("0", "Could not open file %s", path.c_str());
    page.set_added_name(path);
    page.adopt(std::move(f));
}

void reset_tables() {
    g.tables.clear();
    g.current = nullptr;
}
}  // namespace

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            if (c >= 0x80) out += "&#" + std::to_string(c) + ";";
            else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) out += "&#xFFFD;";
            else out += static_cast<char>(c);
        }
    }
    return out;
}

bool html_open(const char *name, const char *title_prefix, const char *title, const char *style) {
    if (g.page || g.toc) html_close();
    if (!g.page.create(name)) {
        alert_report_text("F", "Could not open file %s", name);
        return false;
    }
    split_path(name, g.dir, g.main_name);
    g.has_style = style != nullptr;
    g.style = style ? style : "";
    g.labels = 0;
    g.depth = 0;
    reset_tables();
    put_page("<HTML>\n<HEAD>\n");
    if (title_prefix) put_page("<TITLE>" + attr(title_prefix) + attr(title) + "</TITLE>\n");
    style_line();
    put_page("</HEAD>\n");
    return true;
}

void html_frames(int depth) {
    if (g.main_name.empty()) check_failed("main_filename", kModule, 70);
    g.depth = depth;
    if (g.toc) return;
    g.toc_name = "toc_" + g.main_name;
    create_or_warn(g.toc, path_in_dir(g.toc_name));
    put(g.toc.get(), kLabelMarker);
    put(g.toc.get(), "<i>Table of Contents</i><br>\n");
    g.main_name = "main_" + g.main_name;
    put_page("<frameset rows=\"15%,85%\"><frame name =\"toc\" src=\"" + url_path(g.toc_name) +
             "\" /><frame name =\"main\" src=\"" + url_path(g.main_name) + "\" /></frameset></HTML>\n");
    // Without its main page the report's content is lost; the writes that
    // follow go nowhere.
    create_or_warn(g.page, path_in_dir(g.main_name));
    put_page("<HTML>\n<HEAD>\n");
    style_line();
    put_page("</HEAD>\n");
}

std::vector<std::string> html_report_files(const char *name) {
    std::string dir, base;
    split_path(name, dir, base);
    auto in_dir = [&](const std::string &file) { return dir.empty() ? file : dir + "/" + file; };
    return {name, in_dir("toc_" + base), in_dir("main_" + base)};
}

void html_close() {
    if (g.page) {
        put_page("</HTML>\n");
        g.page.close();
    }
    if (g.toc) {
        std::fseek(g.toc.get(), kLabelOffset, SEEK_SET);
        put(g.toc.get(), fmt("%3d", g.labels));
        g.toc.close();
    }
    g.main_name.clear();
    reset_tables();
}

void html_reopen(const char *name) {
    if (g.page || g.toc) html_close();
    std::string base;
    split_path(name, g.dir, base);
    g.main_name = "main_" + base;
    g.toc_name = "toc_" + base;
    g.labels = 0;
    reset_tables();

    // The page was closed with its end tag; what is added goes before it.
    std::string main_path = path_in_dir(g.main_name);
    if (FilePtr f{std::fopen(main_path.c_str(), "rb")}) {
        static const char end_tag[] = "</HTML>\n";
        const long n = sizeof end_tag - 1;
        char tail[sizeof end_tag] = {};
        std::error_code ec;
        auto size = std::filesystem::file_size(main_path, ec);
        if (!ec && size >= static_cast<uintmax_t>(n) && std::fseek(f.get(), -n, SEEK_END) == 0 &&
            std::fread(tail, 1, n, f.get()) == static_cast<size_t>(n) && std::memcmp(tail, end_tag, n) == 0) {
            f.reset();
            std::filesystem::resize_file(main_path, size - n, ec);
        }
    }
    reopen_or_warn(g.page, main_path, "ab");
    reopen_or_warn(g.toc, path_in_dir(g.toc_name), "r+b");
    if (!g.toc) return;
    char line[50] = {};
    if (std::fgets(line, sizeof line, g.toc.get())) {
        const char *first = std::strchr(line, ':');
        if (first) g.labels = static_cast<unsigned>(std::strtoul(first + 1, nullptr, 10));
    }
    if (g.labels > kHtmlMaxLabels) g.labels = kHtmlMaxLabels;
    std::fseek(g.toc.get(), 0, SEEK_END);
}

void html_vprintf(const char *format, FmtArgs args) { put_page(render(format, args)); }

void html_raw(const char *markup) { put_page(markup ? markup : ""); }

void html_putc(int c) {
    switch (c) {
    case '\n': put_page("<BR>\n"); break;
    case ' ': put_page("&nbsp;"); break;
    default: {
        char ch = static_cast<char>(c);
        put_page(html_escape(std::string_view(&ch, 1)));
    }
    }
}

void html_br() { put_page("<br>\n"); }

void html_indent(int n) { put_page(indent(n)); }

std::string html_indent_text(int n) { return indent(n); }

void html_anchor(const char *name) { put_page("<a name=\"" + attr(name) + "\"></a>"); }

void html_set_class(const char *css_class) { g.css_class = css_class ? css_class : ""; }

void html_clear_class() { g.css_class.clear(); }

void html_heading(int level, const char *text) {
    bool entry = g.toc && level <= g.depth && g.labels < kHtmlMaxLabels;
    if (entry) put_page(fmt("<a name=\"%d\"></a>", g.labels));
    int tag = level < 1 ? 1 : level > 6 ? 6 : level;
    put_page(fmt("<h%d class=\"%s\">%s</h%d>\n", tag, attr(g.css_class.c_str()), attr(text), tag));
    if (!entry) return;
    std::string href = url_path(g.main_name) + fmt("#%d", g.labels);
    put(g.toc.get(), indent(level) + link(href, "target=\"main\"", text) + "<br>\n");
    ++g.labels;
}

void html_table_open(unsigned columns) {
    g.tables.push_back({columns ? columns : 1, 0});
    g.current = &g.tables.back();
    put_page("<table class=\"" + attr(g.css_class.c_str()) + "\">\n");
}

void html_vtable_cell(const char *format, FmtArgs args) {
    QEL_CHECK(g.current, kModule);
    HtmlTable &t = *g.current;
    if (t.cells == t.columns) {
        put_page("</td></tr>\n");
        t.cells = 0;
    }
    put_page(t.cells ? "</td>" : "<tr>");
    put_page("<td>" + render(format, args));
    ++t.cells;
}

void html_table_close() {
    if (!g.current) check_failed("curTable", kModule, 226);
    // An empty table has no cell to close.
    put_page(g.current->cells ? "</td></table>\n" : "</table>\n");
    g.tables.pop_back();
    g.current = g.tables.empty() ? nullptr : &g.tables.back();
}

void html_bar_open(int, int width_percent, int bar_height) {
    g.bar_height = bar_height;
    put_page(fmt("<table border=\"0\" cellspacing=\"0\" width=\"%d%%\">\n<tr>\n", width_percent));
}

void html_bar_cell(double width_percent, const char *colour) {
    put_page(fmt("<td bgcolor=\"%s\" width=\"%f%%\" height=\"%d\"></td>\n", attr(colour), width_percent,
                 g.bar_height));
}

void html_bar_close() { put_page("</tr>\n</table>\n"); }

InternedString html_link_text(const char *target, const char *extra, const char *text) {
    return sc_intern(link(attr(target), extra ? extra : "", text).c_str());
}

void html_link(const char *target, const char *extra, const char *text) {
    put_page(std::string(html_link_text(target, extra, text)) + "\n");
}

InternedString html_link_blank_text(const char *target, const char *text) {
    return html_link_text(target, "target=\"_blank\"", text);
}

void html_link_blank(const char *target, const char *text) {
    put_page(std::string(html_link_blank_text(target, text)) + "\n");
}

InternedString html_image_text(const char *picture) {
    return sc_intern(("<img class=\"" + attr(g.css_class.c_str()) + "\" src=\"" + attr(picture) +
                      "\" border = \"0\">")
                         .c_str());
}

void html_image(const char *picture) { put_page(html_image_text(picture)); }

void html_args(const char *const *argv, int count, const char *name) {
    html_anchor("CLA");
    html_heading(2, (std::string("Command Line Arguments for ") + (name ? name : "")).c_str());
    for (int i = 0; i < count; ++i) put_page("<code>" + attr(argv[i]) + "</code><br>\n");
}
