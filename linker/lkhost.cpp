#include "lkhost.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

FILE *g_page = nullptr;

void html_text(const char *s) {
    for (; *s; ++s) {
        switch (*s) {
        case '<': std::fputs("&lt;", g_page); break;
        case '>': std::fputs("&gt;", g_page); break;
        case '&': std::fputs("&amp;", g_page); break;
        case '"': std::fputs("&quot;", g_page); break;
        default: std::fputc(*s, g_page); break;
        }
    }
}

}  // namespace

bool lk_redirect(FILE *stream, const char *name, const char *mode) {
    FILE *f = std::fopen(name, mode);
    if (!f) return false;
    std::fflush(stream);
    bool ok = ::dup2(::fileno(f), ::fileno(stream)) >= 0;
    std::fclose(f);
    return ok;
}

bool lk_same_file(const char *a, const char *b) {
    struct stat sa, sb;
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool lk_html_open(const char *file, const char *title) {
    g_page = std::fopen(file, "w");
    if (!g_page) return false;
    std::fputs("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>", g_page);
    html_text(title);
    std::fputs("</title>\n<link rel=\"stylesheet\" href=\"udf_styles.css\">\n</head>\n<body>\n", g_page);
    return true;
}

void lk_html_anchor(const char *name) {
    if (!g_page) return;
    std::fputs("<a name=\"", g_page);
    html_text(name);
    std::fputs("\"></a>\n", g_page);
}

void lk_html_args(int argc, const char *const *argv, const char *heading) {
    if (!g_page) return;
    std::fputs("<h2>", g_page);
    html_text(heading);
    std::fputs("</h2>\n<p>", g_page);
    for (int i = 1; i < argc; ++i) {
        html_text(argv[i]);
        std::fputs(i + 1 < argc ? " " : "", g_page);
    }
    std::fputs("</p>\n", g_page);
}

void lk_html_close() {
    if (!g_page) return;
    std::fputs("</body>\n</html>\n", g_page);
    std::fclose(g_page);
    g_page = nullptr;
}
