#include "pphost.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#ifndef QEL_VERSION_NUMBER
#define QEL_VERSION_NUMBER "1.00"
#endif
#ifndef QEL_VERSION_SUFFIX
#define QEL_VERSION_SUFFIX " "
#endif
#ifndef QEL_RELEASE_TEXT
#define QEL_RELEASE_TEXT ""
#endif
#ifndef QEL_BUILD_NUMBER
#define QEL_BUILD_NUMBER "1"
#endif

bool pp_exists_exact(const char *given) {
    const std::string host = host_path(given);
    const char *path = host.c_str();
    struct stat st;
    if (::stat(path, &st) != 0) return false;
    const char *last = path;
    for (const char *p = path; *p; ++p)
        if (*p == '/' || *p == '\\') last = p + 1;
    std::string dir(path, static_cast<size_t>(last - path));
    if (dir.empty()) dir = ".";
    if (*last == 0) return true;  // the path names a directory by its separator
    DIR *d = ::opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (struct dirent *e = ::readdir(d)) {
        if (std::strcmp(e->d_name, last) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::vector<std::string> pp_read_arguments(const char *prompt_name) {
    std::vector<std::string> args{""};
    const bool terminal = ::isatty(::fileno(stdin));
    std::string arg;
    bool in_arg = false;
    char quote = 0;
    for (;;) {
        if (terminal) std::fprintf(stderr, "%s> ", prompt_name), std::fflush(stderr);
        std::string line;
        int c;
        while ((c = std::getc(stdin)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        const bool at_end = c == EOF;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        bool continued = !line.empty() && line.back() == '\\';
        if (continued) line.pop_back();
        else if (!at_end) line.push_back('\n');
        for (char ch : line) {
            if (quote) {
                if (ch == quote) quote = 0;
                else arg.push_back(ch);
            } else if (ch == '"' || ch == '\'') {
                quote = ch;
                in_arg = true;
            } else if (ch == ' ' || ch == '\t' || ch == '\n') {
                if (in_arg) args.push_back(arg);
                arg.clear();
                in_arg = false;
            } else {
                arg.push_back(ch);
                in_arg = true;
            }
        }
        if (at_end || (terminal && !continued)) break;
    }
    if (in_arg) args.push_back(arg);
    return args;
}

std::string host_path(std::string_view path) {
    std::string p(path);
    for (char &c : p)
        if (c == '\\') c = '/';
    return p;
}

void pp_version_banner(const char *component) {
    std::printf("\nProduct:\tKORRIN\n");
    std::printf("Component:\t%s\n", component);
    std::printf("Version:\t%s%s\n", QEL_VERSION_NUMBER, QEL_VERSION_SUFFIX);
    std::printf("Build date:\t%s\n", __DATE__);
    std::printf("Release:\t%s\n", QEL_RELEASE_TEXT);
    std::printf("Build number:\t%s\n", QEL_BUILD_NUMBER);
    std::fflush(stdout);
}
