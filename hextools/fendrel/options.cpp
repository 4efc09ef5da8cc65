// fendrel's command line: the number reader, the option letters, the checks
// after the options and the run of the two passes.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "alert.h"
#include "check.h"
#include "fendrel.h"
#include "registry.h"

FendrelState fs;

namespace {

// The input named on the command line ("l.obj" without one), known before
// the options are read; an error file that names it is refused.
std::string g_input_word;
bool g_refused = false;

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool number_at(const char *text, uint32_t &value) {
    const char *p = text;
    return read_number(p, value);
}

bool power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

int g_last_warning_level = 0;

// "-<digits>[,align]": the record length and the record alignment.
void record_length_option(const char *text) {
    const char *p = text;
    uint32_t n;
    if (!read_number(p, n)) {
        alert_report(404);
    } else {
        fs.opt.record_length_given = true;
        fs.opt.record_length = n;
    }
    if (*p != ',') return;
    ++p;
    uint32_t align;
    if (!read_number(p, align) || (align != 0 && (!power_of_two(align) || align > 16))) {
        alert_report(405);
        return;
    }
    fs.opt.align = align;
}

void warning_option(const char *arg) {
    const char *text = arg + 2;
    if (std::strchr(text, '!')) alert_warnings_are_errors(1);
    if (!(std::isdigit(static_cast<unsigned char>(*text)) || *text == '-')) {
        alert_report(393);
        return;
    }
    char *end;
    long level = std::strtol(text, &end, 10);
    if (end == text) {
        alert_report(393);
        return;
    }
    if (level < -9) {
        alert_report(523, int(level));
        level = g_last_warning_level;
    }
    g_last_warning_level = int(level);
    alert_set_level(int(level));
}

void long_option(const char *arg) {
    const std::string_view w(arg + 2);
    const size_t eq = w.find('=');
    const std::string_view key = w.substr(0, eq);
    const char *value = eq == std::string_view::npos ? nullptr : arg + 2 + eq + 1;
    if (value && iequal(key, "edf")) {
        if (!alert_load_msgfile(value)) alert_print("Could not open error description file %s\n", value);
    } else if (value && (iequal(key, "disl") || iequal(key, "msgdisable"))) {
        alert_disable_list(value);
    } else if (value && iequal(key, "emax")) {
        fs.opt.error_limit = unsigned(std::strtoul(value, nullptr, 10));
    } else if (value && *value && iequal(key, "image")) {
        fs.opt.image_file = value;
    } else if (!value && iequal(key, "ver")) {
        version_banner();
        program_exit(0);
    } else {
        alert_report(168, arg);
        alert_report_once(529);
    }
}

void letter_option(const char *arg) {
    FendrelOptions &o = fs.opt;
    const char *rest = arg + 2;
    uint32_t n;
    if (std::isdigit(static_cast<unsigned char>(arg[1])) && !(arg[1] == '8' && arg[2] == '\0')) {
        record_length_option(arg + 1);
        return;
    }
    // -g and -x are lower case only; every other letter is taken in either case.
    if (arg[1] == 'G' || arg[1] == 'X') {
        alert_report(168, arg);
        alert_report_once(529);
        return;
    }
    switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
    case '8': o.e_two_group = true; return;
    case 'A':
        o.a_format = o.segments_table = true;
        if (*rest && !number_at(rest, o.a_number)) alert_report(406);
        return;
    case 'B': {
        const size_t len = std::strlen(arg);
        if (*rest && digit_value(rest[0]) >= 0 && digit_value(arg[len - 1]) >= 0 && len > 6) return;
        o.binary = true;
        if (*rest) {
            if (number_at(rest, n)) {
                o.base = n;
                o.base_given = true;
            } else {
                alert_report(408);
            }
        }
        return;
    }
    case 'C':
        o.checksums = true;
        o.checksum_file = rest;
        return;
    case 'D': o.d_format = true; return;
    case 'E':
        if (!*rest) {
            o.e_format = true;
        } else if (number_at(rest, n)) {
            o.e_format = true;
            o.e_number = n;
            o.e_number_given = true;
        } else {
            // Messages are appended there from now on: never to the input.
            if (same_file(rest, g_input_word.c_str())) {
                alert_report(3305, rest);
                g_refused = true;
                return;
            }
            FILE *f = std::fopen(rest, "a");
            if (!f) {
                alert_report(403, rest);
                o.e_format = true;
                return;
            }
            std::fflush(stderr);
            ::dup2(::fileno(f), ::fileno(stderr));
            std::fclose(f);
            static char buffer[512];
            std::setvbuf(stderr, buffer, _IOLBF, sizeof buffer);
        }
        return;
    case 'F': {
        o.fill = true;
        if (!*rest) {
            o.fill_value = 0xFF;
            return;
        }
        std::string text(rest);
        const size_t comma = text.find(',');
        const std::string fill = text.substr(0, comma);
        if (!number_at(fill.c_str(), n))
            alert_report(402);
        else
            o.fill_value = n;
        if (comma != std::string::npos && number_at(text.c_str() + comma + 1, n)) {
            o.fill_end = n;
            o.fill_end_given = true;
        }
        return;
    }
    case 'G': o.segments_table = true; return;
    case 'H': o.h_format = true; return;
    case 'I': o.intel_linear = true; return;
    case 'J': alert_use_formats(1); return;
    case 'L':
        o.reloc_l = true;
        [[fallthrough]];
    case 'R':
        o.reloc = true;
        if (*rest) o.reloc_symbol = rest;
        return;
    case 'M':
        o.motorola = true;
        if (*rest == 'A' || *rest == 'a') o.motorola_symbols = true;
        return;
    case 'N':
        o.n_format = true;
        [[fallthrough]];
    case 'P':
        o.p_format = true;
        if (*rest) {
            if (number_at(rest, o.p_number))
                o.p_number_given = true;
            else
                alert_report(409);
        }
        return;
    case 'S':
        if (!*rest) {
            if (o.p_format && !o.n_format) {
                o.symbols_in_p = true;
                return;
            }
            alert_report(673, arg);
            return;
        }
        o.symbol_file_given = true;
        o.symbol_file = rest;
        return;
    case 'T':
        if (*rest == 'E' || *rest == 'e')
            o.tek_ext = true;
        else
            o.tek = true;
        return;
    case 'U':
        if (iequal(rest, "B")) {
            o.tagged = true;
        } else {
            o.u_format = true;
            if (!*rest)
                o.u_value = 336;
            else if (iequal(rest, "T"))
                o.u_value = 408, o.u_tag_t = true;
            else if (!number_at(rest, o.u_value))
                alert_report(407);
        }
        return;
    case 'V': o.reverse_order = true; return;
    case 'W': warning_option(arg); return;
    case 'X':
        o.x_format = o.segments_table = true;
        o.x_text = rest;
        return;
    default:
        alert_report(168, arg);
        alert_report_once(529);
        return;
    }
}

bool option_conflict() {
    const FendrelOptions &o = fs.opt;
    const bool symbols = o.symbol_file_given;
    const bool p_with_symbols = o.p_format && !o.n_format;
    const bool e = o.e_format || o.e_two_group;
    return (symbols && (o.motorola_symbols || o.a_format || o.u_format || p_with_symbols)) ||
           ((o.a_format || o.p_format || o.u_format) && (o.intel_linear || e)) || (o.a_format && o.p_format);
}

std::string g_input_position;

bool read_file(const std::string &name, std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

bool read_number(const char *&cursor, uint32_t &value) {
    const char *p = cursor;
    bool hex_prefix = false;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        hex_prefix = true;
        p += 2;
    }
    if (digit_value(*p) < 0) return false;
    const char *first = p;
    while (digit_value(*p) >= 0) ++p;
    const char *last = p;  // one past the digits
    unsigned radix = 10;
    if (*p == 'H' || *p == 'h') {
        radix = 16;
        ++p;
    } else if (*p == 'O' || *p == 'o' || *p == 'Q' || *p == 'q') {
        radix = 8;
        ++p;
    } else if (hex_prefix) {
        radix = 16;
    } else if (last[-1] == 'D' || last[-1] == 'd') {
        --last;  // a decimal suffix, not a digit
    }
    cursor = p;
    if (last == first) return false;
    uint32_t v = 0;
    for (const char *d = first; d < last; ++d) {
        const int digit = digit_value(*d);
        if (unsigned(digit) >= radix) return false;
        v = v * radix + unsigned(digit);
    }
    value = v;
    return true;
}

void fendrel_exit_hook(int status) {
    fs.output.discard();
    fs.symbols.discard();
    fs.image.close_swap();
    (void)status;
}

int fendrel_main(int argc, char **argv) {
    int i = 1;
    while (i < argc && argv[i][0] == '-') ++i;
    g_input_word = i < argc ? argv[i] : "l.obj";
    i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (argv[i][1] == '-')
            long_option(argv[i]);
        else
            letter_option(argv[i]);
    }
    if (g_refused) return 1;
    alert_set_limit(fs.opt.error_limit);
    FendrelOptions &o = fs.opt;
    if (i < argc) o.input = argv[i++];
    if (i < argc) o.output = argv[i++];
    if (i < argc) alert_report_once(529);
    const OutFormat format = chosen_format();
    if (o.output.empty()) o.output = format == OutFormat::BINARY ? "l.com" : "l.hex";
    g_input_position = o.input;
    alert_set_position(g_input_position.c_str(), nullptr, nullptr, nullptr);
    if (o.p_format && o.reloc) o.reloc_l = true;
    if (option_conflict()) alert_report(410);

    // The header formats that carry symbols keep them in their own tables:
    // no symbol file is written beside them.
    if (o.x_format || o.a_format || o.u_format || (o.p_format && !o.n_format)) {
        o.symbol_file_given = false;
        o.symbol_file.clear();
    }
    for (const std::string *out : {&o.output, &o.symbol_file}) {
        if (out->empty()) continue;
        for (const std::string *in : {&o.input, &o.checksum_file, &o.image_file}) {
            if (in->empty()) continue;
            if (*out == *in || same_file(out->c_str(), in->c_str())) {
                alert_report(3305, *out);
                return 1;
            }
        }
    }
    if (o.symbol_file_given && (o.symbol_file == o.output || same_file(o.symbol_file.c_str(), o.output.c_str()))) {
        alert_report(3305, o.symbol_file);
        return 1;
    }

    if (o.checksums && !read_checksum_specs()) return 1;
    std::vector<uint8_t> object;
    if (!read_file(o.input, object)) {
        alert_report(141, "input", o.input);
        return 1;
    }
    if (o.symbol_file_given && !fs.symbols.open(o.symbol_file, false)) {
        alert_report(141, "symbol", o.symbol_file);
        return 1;
    }
    if (!fs.output.open(o.output, format_is_binary(format))) {
        alert_report(141, "output", o.output);
        return 1;
    }
    fs.image.set_fill(o.fill_value, fs.order);
    // An object that can't be read to its END gives no image at all, and
    // nothing is written after an error: a file of the output's name keeps
    // what it held.
    bool read = read_object(object) && !fs.stopped;
    if (read && !o.image_file.empty()) read = read_image_file(o.image_file) && !fs.stopped;
    if (read) write_image();
    if (!read || fs.stopped || alert_failed()) {
        fs.output.discard();
        fs.symbols.discard();
        fs.image.close_swap();
        return 1;
    }
    if (!fs.output.commit()) alert_report(739, o.output);
    if (fs.symbols.is_open() && !fs.symbols.commit()) alert_report(3304, "symbol", o.symbol_file);
    fs.image.close_swap();
    return alert_failed() ? 1 : 0;
}
