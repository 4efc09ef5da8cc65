#include "options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "alert.h"
#include "check.h"
#include "lkhost.h"
#include "outfile.h"
#include "rangetext.h"
#include "registry.h"
#include "registry.h"

LinkOptions g_opt;

namespace {

// Parsing state that lives for one command line.
struct ParseState {
    bool map_given = false;
};
ParseState g_parse;

bool contains(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool istarts(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

bool ends_with(const std::string &s, const char *suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// A letter's handler gets the rest of the argument after the letter and
// returns how many of its characters it took; the characters it leaves are
// read as further letters. A rejected value is reported and left.
using LetterFn = size_t (*)(std::string_view rest);

size_t all(std::string_view rest) { return rest.size(); }

size_t opt_selectors(std::string_view) {
    g_opt.map_selectors = true;
    return 0;
}

size_t opt_class_ranges(std::string_view rest) {
    g_opt.class_ranges.emplace_back(rest);
    return all(rest);
}

size_t opt_ignored(std::string_view rest) { return all(rest); }

size_t opt_c(std::string_view rest) {
    if (contains(rest, '=')) {
        g_opt.psect_classes.emplace_back(rest);
        return all(rest);
    }
    if (rest.size() == 1 && std::strchr("nsfc", std::tolower(static_cast<unsigned char>(rest[0])))) {
        g_opt.call_graph = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
        return 1;
    }
    std::string text(rest);
    const char *p = text.c_str();
    uint32_t base = 0;
    if (mc_parse_number(&p, &base) != 0 || *p != '\0') {
        alert_report(168, "C" + text);
        return 0;
    }
    g_opt.binary = true;
    g_opt.binary_base = base;
    return all(rest);
}

// A symbol-file name of -D or -H: a different name than one given before is
// refused (394). True when taken.
bool take_sym_file(std::string_view name) {
    if (name.empty()) return true;
    if (!g_opt.sym_file.empty() && g_opt.sym_file != name) {
        alert_report(394, std::string(name), g_opt.sym_file);
        return false;
    }
    g_opt.sym_file = name;
    return true;
}

size_t opt_d(std::string_view rest) {
    if (contains(rest, '=')) {
        g_opt.class_deltas.emplace_back(rest);
        return all(rest);
    }
    if (iequals(rest, "ebug")) {
        ++g_opt.debug;
        return all(rest);
    }
    if (!take_sym_file(rest)) return 0;
    if (g_opt.sym_form == SYMFILE_NONE) g_opt.sym_form = SYMFILE_SHORT;
    return all(rest);
}

char g_stderr_buffer[512];

size_t opt_e(std::string_view rest) {
    if (rest.empty()) {
        alert_use_formats(1);
        return 0;
    }
    if (rest.size() == 1 && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        alert_use_formats(rest[0] - '0');
        return 1;
    }
    std::string name(rest);
    // Messages are appended there from now on: never to an input (398).
    bool refused = false;
    for (const std::string &in : g_opt.inputs)
        if (same_file(in.c_str(), name.c_str())) {
            alert_report(398, in);
            refused = true;
        }
    if (refused) {
        g_opt.output_over_input = true;
        return all(rest);
    }
    if (!lk_redirect(stderr, name.c_str(), "a")) {
        alert_report(141, "error", name);
        return all(rest);
    }
    std::setvbuf(stderr, g_stderr_buffer, _IOLBF, sizeof g_stderr_buffer);
    alert_use_formats(1);
    return all(rest);
}

size_t opt_symbols_only(std::string_view) {
    g_opt.symbols_only = true;
    return 0;
}

size_t opt_g(std::string_view rest) {
    if (g_opt.selector_expr_given || rest.empty()) {
        alert_report(387);
        return 0;
    }
    g_opt.selector_expr_given = true;
    g_opt.selector_expr = rest;
    return all(rest);
}

size_t opt_h(std::string_view rest) {
    size_t used = 0;
    g_opt.sym_form = SYMFILE_LONG;
    if (!rest.empty() && rest[0] == '+') {
        g_opt.sym_classes = true;
        used = 1;
    }
    if (!take_sym_file(rest.substr(used))) return used;
    return all(rest);
}

size_t opt_i(std::string_view) {
    g_opt.undef_alt = true;
    return 0;
}

size_t opt_j(std::string_view rest) {
    if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0]))) {
        alert_report(395);
        return 0;
    }
    alert_set_limit(static_cast<unsigned>(std::strtoul(std::string(rest).c_str(), nullptr, 10)));
    return all(rest);
}

size_t opt_k(std::string_view) {
    g_opt.call_roots = true;
    return 0;
}

size_t opt_l(std::string_view rest) {
    if (!rest.empty() && (rest[0] == 'M' || rest[0] == 'm')) {
        g_opt.loader_selectors = true;
        return 1;
    }
    g_opt.loader_reloc = true;
    return 0;
}

size_t opt_m(std::string_view rest) {
    bool again = g_parse.map_given;
    g_parse.map_given = true;
    g_opt.map = true;
    if (rest.empty()) return 0;
    if (again) {
        alert_report(388);
        return 0;
    }
    g_opt.map_file = rest;
    return all(rest);
}

size_t opt_n(std::string_view rest) {
    char c = rest.empty() ? 0 : static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    g_opt.sort = c == 's' || c == 'c' ? c : 'v';
    return all(rest);
}

size_t opt_o(std::string_view rest) {
    if (!g_opt.out_file.empty() || rest.empty()) {
        alert_report(389);
        return 0;
    }
    g_opt.out_file = rest;
    return all(rest);
}

size_t opt_p(std::string_view rest) {
    if (rest.empty()) {
        alert_report(390);
        return 0;
    }
    g_opt.placements.emplace_back(rest);
    return all(rest);
}

size_t opt_q(std::string_view rest) {
    if (rest.empty()) {
        alert_report(391);
        return 0;
    }
    g_opt.machine = rest;
    g_opt.machine_given = true;
    return all(rest);
}

size_t opt_r(std::string_view) {
    g_opt.relocatable = true;
    return 0;
}

size_t opt_s(std::string_view rest) {
    if (contains(rest, '=')) {
        g_opt.class_bounds.emplace_back(rest);
        return all(rest);
    }
    g_opt.no_symbols = true;
    return 0;
}

size_t opt_u(std::string_view rest) {
    if (rest.empty()) {
        alert_report(392);
        return 0;
    }
    g_opt.undefined.emplace_back(rest);
    return all(rest);
}

size_t opt_v(std::string_view rest) {
    if (istarts(rest, "ER=")) {
        std::string_view text = rest.substr(3);
        size_t first = text.find('#'), last = text.rfind('#');
        if (first != std::string_view::npos) {
            g_opt.ver_first = text.substr(0, first);
            g_opt.ver_last = text.substr(last + 1);
            g_opt.ver_given = true;
        }
        return all(rest);
    }
    g_opt.avmap_file = rest;
    return all(rest);
}

size_t opt_w(std::string_view rest) {
    if (contains(rest, '!')) {
        g_opt.warnings_are_errors = true;
        alert_warnings_are_errors(1);
    }
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '-')) {
        alert_report(393);
        return 0;
    }
    long n = std::strtol(std::string(rest).c_str(), nullptr, 10);
    if (n >= 10) {
        g_opt.map_width = n > 0xFFFF ? 0xFFFF : static_cast<unsigned>(n);
    } else if (n <= -10) {
        alert_report(523, static_cast<int>(n < -0x7FFF ? -0x7FFF : n));
    } else {
        alert_set_level(static_cast<int>(n));
    }
    return all(rest);
}

size_t opt_x(std::string_view) {
    g_opt.no_locals = true;
    g_opt.no_generated = true;
    return 0;
}

size_t opt_z(std::string_view) {
    g_opt.no_generated = true;
    return 0;
}

struct LetterOption {
    char letter;  // upper case; matched in either case except B
    LetterFn fn;
};

const LetterOption kLetters[] = {
    {'8', opt_selectors}, {'A', opt_class_ranges}, {'B', opt_ignored}, {'C', opt_c},
    {'D', opt_d},         {'E', opt_e},            {'F', opt_symbols_only}, {'G', opt_g},
    {'H', opt_h},         {'I', opt_i},            {'J', opt_j},          {'K', opt_k},
    {'L', opt_l},         {'M', opt_m},            {'N', opt_n},          {'O', opt_o},
    {'P', opt_p},         {'Q', opt_q},            {'R', opt_r},          {'S', opt_s},
    {'U', opt_u},         {'V', opt_v},            {'W', opt_w},          {'X', opt_x},
    {'Z', opt_z},
};

const LetterOption *find_letter(char c) {
    if (c == 'b') return nullptr;
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const LetterOption &o : kLetters)
        if (o.letter == upper) return &o;
    return nullptr;
}

// ---- Long options ------------------------------------------------------------

using LongFn = void (*)(const std::string &value);

void long_edf(const std::string &value) {
    if (!alert_load_msgfile(value.c_str())) {
        std::fprintf(stderr, "Could not open error description file %s\n", value.c_str());
        std::fflush(stderr);
    }
}

void long_udf(const std::string &value) { g_opt.udf_file = value; }
void long_disl(const std::string &value) { alert_disable_list(value.c_str()); }
void long_emax(const std::string &value) {
    alert_set_limit(static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10)));
}
void long_ver(const std::string &) {
    version_banner();
    program_exit(0);
}
void long_norlf(const std::string &) { g_opt.norlf = true; }

// A hexadecimal field of --ms; false when it holds anything else.
bool hex_field(const std::string &s, uint32_t &v) {
    if (s.empty() || s.size() > 8) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    v = static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 16));
    return true;
}

void long_ms(const std::string &value) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        f.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    MemSpaceOption space;
    if (f.size() != 4 || f[0].empty() || !hex_field(f[1], space.low) || !hex_field(f[2], space.high) ||
        !hex_field(f[3], space.page)) {
        alert_report(168, "-ms=" + value);
        return;
    }
    space.name = f[0];
    g_opt.spaces.push_back(space);
}

struct LongOption {
    const char *word;
    bool takes_value;
    LongFn fn;
};

const LongOption kLongOptions[] = {
    {"edf", true, long_edf},         {"udf", true, long_udf}, {"disl", true, long_disl},
    {"msgdisable", true, long_disl}, {"emax", true, long_emax}, {"ver", false, long_ver},
    {"norlf", false, long_norlf},    {"ms", true, long_ms},
};

void long_option(const std::string &word) {
    size_t eq = word.find('=');
    std::string_view key = std::string_view(word).substr(0, eq);
    for (const LongOption &o : kLongOptions) {
        if (!iequals(key, o.word) || o.takes_value != (eq != std::string::npos)) continue;
        o.fn(o.takes_value ? word.substr(eq + 1) : std::string());
        return;
    }
    alert_report(168, "-" + word);
}

void letter_options(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const LetterOption *o = find_letter(text[i]);
        if (!o) {
            alert_report(168, std::string(text.substr(i)));
            ++i;
            continue;
        }
        std::string_view rest = text.substr(i + 1);
        i += 1 + o->fn(rest);
    }
}

}  // namespace

void options_parse(const std::vector<std::string> &args) {
    g_opt = LinkOptions();
    g_parse = ParseState();
    g_opt.args = args;
    // The inputs first: an option that writes a file at once checks them.
    size_t first_input = 1;
    while (first_input < args.size() && !args[first_input].empty() && args[first_input][0] == '-') ++first_input;
    g_opt.inputs.assign(args.begin() + static_cast<long>(std::min(first_input, args.size())), args.end());
    for (size_t k = 1; k < first_input; ++k) {
        const std::string &a = args[k];
        if (a.size() > 1 && a[1] == '-') long_option(a.substr(2));
        else letter_options(std::string_view(a).substr(1));
    }
}

void options_check() {
    if (g_opt.binary && (g_opt.relocatable || g_opt.loader_reloc || g_opt.loader_selectors)) alert_report(616);
    if (g_opt.inputs.empty()) {
        alert_report(397);
        program_exit(1);
    }
    if (g_opt.out_file.empty()) g_opt.out_file = g_opt.binary ? "l.bin" : "l.obj";
    if (g_opt.sym_form != SYMFILE_NONE && g_opt.sym_file.empty()) g_opt.sym_file = "l.sym";
}

void options_print_banner() {
    std::printf("Zarvo Software %sCompiler %s\n\n", g_opt.ver_given ? (g_opt.ver_first + " ").c_str() : "C ",
                g_opt.ver_last.c_str());
    std::printf("Linker command line:\n\n");
    unsigned column = 0;
    for (size_t k = 1; k < g_opt.args.size(); ++k) {
        const std::string &a = g_opt.args[k];
        if (a.compare(0, 2, "-B") == 0) continue;
        if (column + a.size() + 4 >= g_opt.map_width) {
            std::printf("\\\n  ");
            column = 2;
        }
        std::printf("%s ", a.c_str());
        column += static_cast<unsigned>(a.size()) + 1;
    }
    std::printf("\n\n");
}

bool is_library_name(const std::string &name) { return ends_with(name, ".lib") || ends_with(name, ".LIB"); }

bool is_symbol_module_name(const std::string &name) { return ends_with(name, ".syf") || ends_with(name, ".SYF"); }
