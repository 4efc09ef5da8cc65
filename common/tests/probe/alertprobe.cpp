// A small program for the tests of the message system, the host layer and the
// installation directory. Each argument is one step, its fields separated by
// "|"; report arguments are typed: "s:text", "i:-5", "u:7", "f:1.5".
//
//   component|NAME   hook   prehook   edf|PATH   lang|ID   setlang|ID   msgfile
//   limit|N   level|N   werr   formats|0/1   setformats|E|W|M ("-" for none)
//   pos|FILE|LINE|COLUMN ("-" for none)   errno|N
//   report|N|args...   once|N|args...   as|N|TYPE|TEXT|args...
//   text|TYPE|TEXT|args...   print|TEXT|args...   cont|FINISH|TEXT|args...
//   control|N|COMMAND   disable|LIST   state|N   counts
//   temp   keep   catch|SIGNAL|STATUS   raise|SIGNAL   banner   install   exit|N
//
// Output hook lines and query results go to standard output; reports go to
// standard error unless the hook is on.
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "osdep.h"
#include "registry.h"

namespace {
std::string g_file;
unsigned g_line = 0;
const char *g_line_start = nullptr;
const char *g_current = nullptr;
const char g_source_line[] = "int x = 1 +* 2;\n";
int g_errno = 0;

void exit_hook(int status) {
    std::printf("exit hook %d\n", status);
    std::fflush(stdout);
}

void output_hook(const char *line) { std::printf("HOOK:%s", line); }
void pre_hook() { std::printf("PRE\n"); }
// A pre-report hook that makes a position current, as a program does that
// keeps its own source position.
std::string g_hook_file;
unsigned g_hook_line = 0;
void position_hook() { alert_set_position(g_hook_file.c_str(), &g_hook_line, nullptr, nullptr); }

std::vector<std::string> split(const std::string &s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t bar = s.find('|', start);
        out.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

const char *opt(const std::string &s) { return s == "-" ? nullptr : s.c_str(); }

// The typed report arguments from field `first` on.
struct Args {
    std::vector<std::string> texts;
    std::vector<FmtArg> args;
    Args(const std::vector<std::string> &f, size_t first) {
        texts.reserve(f.size());
        for (size_t k = first; k < f.size(); ++k) texts.push_back(f[k].size() >= 2 ? f[k].substr(2) : "");
        for (size_t k = first; k < f.size(); ++k) {
            const std::string &v = texts[k - first];
            switch (f[k].empty() ? 's' : f[k][0]) {
            case 'i': args.emplace_back(std::strtoll(v.c_str(), nullptr, 10)); break;
            case 'u': args.emplace_back(std::strtoull(v.c_str(), nullptr, 10)); break;
            case 'f': args.emplace_back(std::strtod(v.c_str(), nullptr)); break;
            default: args.emplace_back(v.c_str()); break;
            }
        }
    }
    FmtArgs span() const { return FmtArgs(args.data(), args.size()); }
};

int num(const std::string &s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }
}  // namespace

int main(int argc, char **argv) {
    set_exit_hook(exit_hook);
    alert_set_component("probe");
    int status = 0;
    for (int k = 1; k < argc; ++k) {
        std::vector<std::string> f = split(argv[k]);
        const std::string &op = f[0];
        auto field = [&](size_t n) -> const std::string & {
            static const std::string empty;
            return n < f.size() ? f[n] : empty;
        };
        if (op == "component") {
            alert_set_component(strdup(field(1).c_str()));
        } else if (op == "hook") {
            alert_set_output_hook(output_hook);
        } else if (op == "prehook") {
            alert_set_pre_hook(pre_hook);
        } else if (op == "poshook") {
            g_hook_file = field(1);
            g_hook_line = num(field(2));
            alert_set_pre_hook(position_hook);
        } else if (op == "edf") {
            std::printf("edf %d\n", alert_load_msgfile(opt(field(1))) ? 1 : 0);
        } else if (op == "lang") {
            std::printf("lang %d\n", alert_load_lang(num(field(1))));
        } else if (op == "setlang") {
            std::printf("setlang %d\n", lang_set(num(field(1))));
        } else if (op == "msgfile") {
            std::printf("msgfile %s\n", alert_msgfile() ? alert_msgfile() : "(none)");
        } else if (op == "limit") {
            alert_set_limit(static_cast<unsigned>(num(field(1))));
        } else if (op == "level") {
            alert_set_level(num(field(1)));
        } else if (op == "werr") {
            alert_warnings_are_errors(1);
        } else if (op == "formats") {
            alert_use_formats(num(field(1)));
        } else if (op == "setformats") {
            alert_set_formats(opt(field(1)), opt(field(2)), opt(field(3)));
        } else if (op == "pos") {
            g_file = field(1);
            g_line = static_cast<unsigned>(num(field(2)));
            g_line_start = g_source_line;
            g_current = g_source_line + num(field(3));
            alert_set_position(field(1) == "-" ? nullptr : g_file.c_str(), field(2) == "-" ? nullptr : &g_line,
                               field(3) == "-" ? nullptr : &g_line_start, field(3) == "-" ? nullptr : &g_current);
        } else if (op == "errno") {
            g_errno = num(field(1));
        } else if (op == "report" || op == "once") {
            Args a(f, 2);
            unsigned n = static_cast<unsigned>(num(field(1)));
            errno = g_errno;
            int r = op == "report" ? alert_vreport(n, a.span()) : alert_vreport_once(n, a.span());
            std::printf("result %d\n", r);
        } else if (op == "as") {
            Args a(f, 4);
            errno = g_errno;
            std::printf("result %d\n", alert_vreport_as(static_cast<unsigned>(num(field(1))), field(2).c_str(),
                                                        field(3).c_str(), a.span()));
        } else if (op == "text") {
            Args a(f, 3);
            errno = g_errno;
            std::printf("result %d\n", alert_vreport_text(field(1).c_str(), field(2).c_str(), a.span()));
        } else if (op == "print") {
            Args a(f, 2);
            alert_vprint(field(1).c_str(), a.span());
        } else if (op == "cont") {
            Args a(f, 3);
            alert_vcontinue(num(field(1)), field(2).c_str(), a.span());
        } else if (op == "control") {
            alert_control(static_cast<unsigned>(num(field(1))), num(field(2)));
        } else if (op == "disable") {
            alert_disable_list(field(1).c_str());
        } else if (op == "state") {
            std::printf("state %d\n", alert_state(static_cast<unsigned>(num(field(1)))));
        } else if (op == "counts") {
            std::printf("errors %u warnings %u failed %d\n", alert_error_count(), alert_warning_count(),
                        alert_failed() ? 1 : 0);
        } else if (op == "temp") {
            char *name = os_temp_name();
            std::printf("temp %s\n", name);
            std::free(name);
        } else if (op == "keep") {
            os_keep_temps(1);
        } else if (op == "catch") {
            std::printf("catch %d\n", os_catch_signal(num(field(1)), num(field(2))) ? 1 : 0);
        } else if (op == "raise") {
            std::fflush(stdout);
            std::raise(num(field(1)));
        } else if (op == "banner") {
            version_banner();
        } else if (op == "install") {
            const char *dir = install_dir(INSTALL_ROOT);
            const char *dat = install_path(INSTALL_DAT, "en_msgs.txt");
            std::printf("install %s\ndat %s\n", dir ? dir : "(none)", dat ? dat : "(none)");
        } else if (op == "exit") {
            status = num(field(1));
        } else {
            std::fprintf(stderr, "alertprobe: unknown step %s\n", op.c_str());
            return 99;
        }
        std::fflush(stdout);
    }
    return status;
}
