#include "options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "alert.h"
#include "check.h"
#include "format.h"
#include "macrotab.h"
#include "include.h"
#include "registry.h"
#include "html.h"
#include "macropage.h"
#include "outfile.h"
#include "prexel.h"
#include "scanner.h"
#include "stringcache.h"
#include "wstr.h"

SizeEntry size_table[kSizeRows] = {
    {kTypeChar, 1, 4},   {kTypeShort, 2, 4},       {kTypeInt, 4, 4},
    {kTypeShortLong, 4, 4}, {kTypeLong, 4, 4},      {kTypeFloat, 4, 4},
    {kTypeDouble, 8, 4}, {kTypeFuncPointer, 0, 4}, {0, 0, 0},
};

namespace {

constexpr int kShortLongRow = 3;
constexpr int kFuncPointerRow = 7;
constexpr int kEndRow = 8;

std::vector<std::string> g_include_dirs;
int g_ident_limit = 0;      // -N value, 0 when never given
int g_warning_level = 0;    // -W value
int g_bare_n_count = 0;     // -N without digits (counted only)

bool iprefix(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

int leading_decimal(std::string_view s) {
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + static_cast<uint32_t>(c - '0');
        if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    }
    return static_cast<int>(v);
}

// -S values: data sizes, or pointer sizes after "*" or "P".
void set_sizes(const std::string &arg, std::string_view value, bool pointers) {
    size_t commas = 0;
    for (char c : value)
        if (c == ',') ++commas;
    const size_t k = commas + (pointers ? 0 : 1);
    const int stop = pointers ? kEndRow : kFuncPointerRow;
    size_t pos = 0;
    for (int row = 0; row < stop;) {
        while (pos < value.size() && !std::isdigit(static_cast<unsigned char>(value[pos]))) ++pos;
        if (pos == value.size()) {
            alert_report(166, arg);
            return;
        }
        uint32_t n = 0;
        while (pos < value.size() && std::isdigit(static_cast<unsigned char>(value[pos])))
            n = n * 10 + static_cast<uint32_t>(value[pos++] - '0');
        (pointers ? size_table[row].pointer_size : size_table[row].size) = static_cast<int16_t>(n);
        ++row;
        if (row == kShortLongRow && k <= 6) ++row;
    }
    if (pos < value.size()) alert_report(167, std::string(value.substr(pos)));
}

// The input named on the command line (known before the options are read),
// empty for standard input.
std::string g_input_word;

// A file that an option names and that is written at once (the error file,
// the list file) must not be the input: 1440 ends the run before either is
// touched.
void refuse_input(const std::string &name) {
    if (!g_input_word.empty() && same_file(host_path(name).c_str(), host_path(g_input_word).c_str())) {
        alert_report(1440, name);
        program_exit(1);
    }
}

void set_error_file(const std::string &name) {
    refuse_input(name);
    int fd = ::open(host_path(name).c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd < 0) {
        alert_report(141, "error", name);
        return;
    }
    std::fflush(stderr);
    ::dup2(fd, 2);
    ::close(fd);
    static char buffer[512];
    std::setvbuf(stderr, buffer, _IOLBF, sizeof buffer);
}

void set_list_file(const std::string &name, bool rule) {
    refuse_input(name);
    if (pp.list_file && pp.list_file != pp.out) std::fclose(pp.list_file);
    pp.list_only = false;
    pp.rule_mode = rule;
    pp.list_name = sc_intern(name.c_str());
    pp.list_file = std::fopen(host_path(name).c_str(), "w");
    // The list never goes into the preprocessed text in place of a file
    // that could not be made: that would spoil the text for the parser.
    if (!pp.list_file) alert_report(141, "list", name);
}

void define_from_option(std::string_view value) {
    size_t eq = value.find('=');
    std::string_view name = value.substr(0, eq);
    std::string_view body = eq == std::string_view::npos ? std::string_view("1") : value.substr(eq + 1);
    macro_define_object(units_from_bytes(name), units_from_bytes(body));
}

void set_warning_level(std::string_view value) {
    if (!value.empty() && (std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-'))
        g_warning_level = std::atoi(std::string(value).c_str());
    if (value.find('!') != std::string_view::npos) alert_warnings_are_errors(1);
    alert_set_level(g_warning_level);
}

// The options written with two dashes; the names compare without regard to case.
// The arguments as given, for the information page.
std::vector<std::string> g_given_args;

struct LongOption {
    const char *name;
    bool prefix;  // the name ends in "=" and the value follows
    void (*apply)(const std::string &value);
};

const LongOption kLongOptions[] = {
    {"edf=", true,
     [](const std::string &v) {
         if (!alert_load_msgfile(v.c_str())) alert_print("Could not open error description file %s\n", v);
     }},
    {"udf=", true,
     [](const std::string &v) {
         macro_page_request(v.c_str());
     }},
    {"disl=", true, [](const std::string &v) { alert_disable_list(v.c_str()); }},
    {"emax=", true,
     [](const std::string &v) {
         pp.emax = static_cast<unsigned>(leading_decimal(v));
         alert_set_limit(pp.emax);
     }},
    {"msgdisable=", true, [](const std::string &v) { alert_disable_list(v.c_str()); }},
    {"ver", false,
     [](const std::string &) {
         version_banner();
         program_exit(0);
     }},
    {"kavrim", false, [](const std::string &) { pp.kavrim = true; }},
};

bool long_option(const std::string &arg) {
    std::string_view rest = std::string_view(arg).substr(2);
    for (const LongOption &o : kLongOptions) {
        std::string_view name = o.name;
        if (o.prefix ? iprefix(rest, name) : (rest.size() == name.size() && iprefix(rest, name))) {
            o.apply(std::string(rest.substr(name.size())));
            return true;
        }
    }
    return false;
}

// The options of one letter; the value follows the letter.
struct LetterOption {
    char letter;
    void (*apply)(const std::string &arg, const std::string &value);
};

const LetterOption kLetterOptions[] = {
    {'C', [](const std::string &, const std::string &) { pp.keep_comments = true; }},
    {'D', [](const std::string &, const std::string &v) { define_from_option(v); }},
    {'E',
     [](const std::string &, const std::string &v) {
         if (v.size() == 1 && std::isdigit(static_cast<unsigned char>(v[0]))) {
             pp.use_formats = v[0] != '0';
             alert_use_formats(v[0] - '0');
         } else if (!v.empty()) {
             set_error_file(v);
         }
     }},
    {'F', [](const std::string &, const std::string &v) {
         if (!v.empty()) pp.forced_source = sc_intern(v.c_str());
     }},
    {'I',
     [](const std::string &, const std::string &v) {
         if (g_include_dirs.size() >= kMaxIncludeDirs) {
             alert_report(147, static_cast<unsigned>(kMaxIncludeDirs));
             return;
         }
         g_include_dirs.push_back(v);
     }},
    {'L',
     [](const std::string &, const std::string &v) {
         if (v.empty()) {
             pp.list_only = true;
         } else if (v.compare(0, 2, "M-") == 0) {
             set_list_file(v.substr(2), true);
         } else {
             set_list_file(v, false);
         }
     }},
    {'N',
     [](const std::string &, const std::string &v) {
         if (!v.empty() && std::isdigit(static_cast<unsigned char>(v[0]))) g_ident_limit = leading_decimal(v);
         else ++g_bare_n_count;
     }},
    {'S',
     [](const std::string &arg, const std::string &v) {
         if (!v.empty() && (v[0] == '*' || v[0] == 'P')) set_sizes(arg, std::string_view(v).substr(1), true);
         else set_sizes(arg, v, false);
     }},
    {'U',
     [](const std::string &, const std::string &v) {
         if (!macro_table_find(units_from_bytes(v), MacroFind::Delete)) alert_report(177, v);
     }},
    {'W', [](const std::string &, const std::string &v) { set_warning_level(v); }},
};

}  // namespace

const std::vector<std::string> &include_dirs() { return g_include_dirs; }

int parse_options(std::vector<std::string> &args) {
    const std::vector<std::string> given = args;
    std::vector<std::string> files;
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].size() < 2 || args[i][0] != '-') {
            if (args[i] != "-") g_input_word = args[i];
            break;
        }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        char letter = arg[1];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        bool known = false;
        if (letter == '-') {
            known = long_option(arg);
        } else {
            for (const LetterOption &o : kLetterOptions) {
                if (o.letter == letter) {
                    o.apply(arg, arg.substr(2));
                    known = true;
                    break;
                }
            }
        }
        if (!known) alert_report(168, arg);
    }
    for (size_t i = 0; i < files.size(); ++i) args[i + 1] = files[i];
    args.resize(files.size() + 1);

    pp.ident_limit = g_ident_limit <= 30 ? 31 : g_ident_limit > 255 ? 255 : g_ident_limit;
    token_buffer_init(pp.ident_limit);
    g_given_args = given;
    if (files.size() > 2) alert_report(110);
    return static_cast<int>(files.size()) + 1;
}

void write_page_arguments() {
    if (!macro_page_is_open()) return;
    html_anchor("PREXEL");
    std::vector<const char *> argv;
    for (const std::string &a : g_given_args) argv.push_back(a.c_str());
    html_args(argv.data(), static_cast<int>(argv.size()), "PREXEL");
}

std::time_t prexel_clock() {
    if (const char *fixed = std::getenv("PREXEL_CLOCK"); fixed && *fixed) {
        char *end = nullptr;
        long long v = std::strtoll(fixed, &end, 10);
        if (end && *end == 0) return static_cast<std::time_t>(v);
    }
    return std::time(nullptr);
}

void predefine_macros() {
    macro_define_object(u"__STDC__", u"1");
    macro_table_find(u"__LINE__", MacroFind::Define)->params = kDynamicLine;
    macro_table_find(u"__FILE__", MacroFind::Define)->params = kDynamicFile;
    std::time_t now = prexel_clock();
    std::tm local{};
    char text[64] = {};
    // The C library's ctime form: "Www Mmm dd hh:mm:ss yyyy\n".
    if (!localtime_r(&now, &local) || !asctime_r(&local, text) || std::strlen(text) < 24)
        std::strcpy(text, "??? ??? ?? ??:??:?? ????\n");
    std::string date = "\"" + std::string(text + 4, 7) + std::string(text + 20, 4) + "\"";
    std::string time = "\"" + std::string(text + 11, 8) + "\"";
    macro_define_object(u"__DATE__", units_from_bytes(date));
    macro_define_object(u"__TIME__", units_from_bytes(time));
}
