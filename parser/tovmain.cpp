// tov's main program: options, files, the exit hook and signals, and the
// assembly of the output from the head stream, the code temporary and the
// string constants.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "getargs.h"
#include "html.h"
#include "icwriter.h"
#include "osdep.h"
#include "outfile.h"
#include "registry.h"
#include "tov.h"

TovState tv;
void pragma_define_fastcall();

namespace {

// The intermediate code goes to standard output, made the output file's own
// descriptor: the file appears under its name only after a run without error.
OutFile g_output;
// The input named on the command line, known before the options are read
// (empty for standard input), and the information page (--udf), opened once
// the outputs are checked.
std::string g_input_word, g_udf_name;

// The cross-reference records' file when -c names none: the input's name
// with the extension "crf".
std::string default_xref_name(std::string name) {
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name + ".crf";
}

// An output that names the input (3406).
bool refused(const char *output, const char *input) {
    if (!same_file(output, input)) return false;
    alert_report(3406, output);
    return true;
}

void close_temporaries() {
    if (tv.code) std::fclose(tv.code), tv.code = nullptr;
    if (tv.strings) std::fclose(tv.strings), tv.strings = nullptr;
    if (!tv.code_name.empty()) std::remove(tv.code_name.c_str());
    if (!tv.strings_name.empty()) std::remove(tv.strings_name.c_str());
    if (tv.xref) std::fclose(tv.xref), tv.xref = nullptr;
    if (tv.proto) std::fclose(tv.proto), tv.proto = nullptr;
}

void exit_hook(int) {
    std::fflush(stdout);
    close_temporaries();
}

[[noreturn]] void bad_option(const char *arg) {
    alert_report(168, arg);
    std::fflush(stderr);
    std::exit(-1 & 0xFF);
}

uint32_t qual_list(const char *list, unsigned unknown_msg, unsigned none_msg) {
    if (!*list) {
        alert_report(none_msg);
        return 0;
    }
    uint32_t mask = 0;
    std::string s = list;
    size_t p = 0;
    while (p <= s.size()) {
        size_t c = s.find(',', p);
        if (c == std::string::npos) c = s.size();
        std::string name = s.substr(p, c - p);
        if (!name.empty()) {
            uint32_t m = qual_lookup(name.c_str());
            if (!m) alert_report(unknown_msg, name.c_str());
            mask |= m;
        }
        p = c + 1;
    }
    return mask;
}

bool ieq_prefix(const char *arg, const char *word, const char **rest) {
    size_t n = std::strlen(word);
    for (size_t i = 0; i < n; ++i)
        if (!arg[i] || std::tolower(static_cast<unsigned char>(arg[i])) != word[i]) return false;
    *rest = arg + n;
    return true;
}

void long_option(const char *arg) {
    const char *o = arg + 2;
    const char *rest = nullptr;
    if (ieq_prefix(o, "shroud", &rest) && !*rest) {
        tv.opt.shroud = true;
    } else if (ieq_prefix(o, "edf=", &rest)) {
        if (!alert_load_msgfile(rest)) alert_print("Could not open error description file %s\n", rest);
    } else if (ieq_prefix(o, "udf=", &rest)) {
        g_udf_name = rest;
    } else if (ieq_prefix(o, "disl=", &rest)) {
        std::string s = rest;
        size_t p = 0;
        while (p <= s.size()) {
            size_t c = s.find(',', p);
            if (c == std::string::npos) c = s.size();
            unsigned long n = std::strtoul(s.substr(p, c - p).c_str(), nullptr, 10);
            if (n && n < 10001) alert_control(static_cast<unsigned>(n), ALERT_DISABLED);
            p = c + 1;
        }
    } else if (ieq_prefix(o, "emax=", &rest)) {
        alert_set_limit(static_cast<unsigned>(std::strtoul(rest, nullptr, 10)));
    } else if (ieq_prefix(o, "msgdisable=", &rest)) {
        alert_disable_list(rest);
    } else if (ieq_prefix(o, "ver", &rest) && !*rest) {
        version_banner();
        std::exit(0);
    } else if (ieq_prefix(o, "fipath=", &rest)) {
        tv.opt.fipath = rest;
    } else {
        bad_option(arg);
    }
}

void short_option(const char *arg) {
    const char c = arg[1];
    const char *v = arg + 2;
    switch (c) {
    case 'P': tv.opt.proto_name = v; tv.opt.proto_empty = true; return;
    case 'p': tv.opt.proto_name = v; return;
    case 'S': tv.opt.source_lines = true; return;
    case 's':
        if (!std::strcmp(arg, "-strict")) {
            tv.opt.strict = true;
            tv.opt.bit_types = false;
        } else {
            tv.opt.source_lines = true;
        }
        return;
    default: break;
    }
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'A': tv.opt.auto_quals |= qual_list(v, 229, 230); return;
    case 'B': tv.opt.bit_types = true; return;
    case 'C': tv.opt.xref = true; tv.opt.xref_name = v; return;
    case 'D': return;
    case 'E':
        if (!*v) {
            tv.opt.format_number = 1;
            alert_use_formats(1);
        } else if (v[0] >= '0' && v[0] <= '9' && !v[1]) {
            tv.opt.format_number = v[0] - '0';
            alert_use_formats(tv.opt.format_number);
        } else {
            // Messages are appended there from now on: never to the input.
            if (!g_input_word.empty() && refused(v, g_input_word.c_str())) program_exit(1);
            if (FILE *f = std::freopen(v, "a", stderr)) {
                static char buf[512];
                std::setvbuf(f, buf, _IOLBF, sizeof buf);
            }
            alert_use_formats(tv.opt.format_number);
        }
        return;
    case 'F':
        if ((v[0] == 'p' || v[0] == 'P') && !v[1]) tv.opt.printf_records = true;
        else tv.opt.persistent_far = true;
        return;
    case 'G': pragma_line(v); return;
    case 'I':
        if (*v == '=') {
            tv.opt.init_block_copy = true;
            ++v;
        }
        tv.opt.init_quals |= qual_list(v, 231, 232);
        return;
    case 'J': tv.opt.short_long = true; return;
    case 'L': tv.opt.list_lines = true; return;
    case 'M': tv.opt.main_exit = true; return;
    case 'N': {
        long n = std::strtol(v, nullptr, 10);
        tv.opt.name_limit = n < 0 ? 255 : n < 31 ? 31 : n > 255 ? 255 : static_cast<int>(n);
        return;
    }
    case 'O': tv.opt.long_long = true; return;
    case 'Q': {
        const char *comma = std::strchr(v, ',');
        if (!*v) {
            alert_report(233, arg);
            return;
        }
        if (!comma || !comma[1]) alert_report(233, arg);
        const char *name = comma ? comma + 1 : "";
        if (!std::strcmp(name, "__fastcall16")) pragma_define_fastcall();
        qual_define(name, v);
        return;
    }
    case 'R':
        if ((v[0] == 'i' || v[0] == 'I') && !v[1]) tv.opt.builtins = true;
        else tv.opt.const_static = true;
        return;
    case 'T': typemod_define(v); return;
    case 'U': tv.opt.unsigned_char = true; return;
    case 'V': tv.opt.whole_strings = true; return;
    case 'W': {
        tv.opt.warn_level = static_cast<int16_t>(std::strtol(v, nullptr, 10));
        alert_set_level(tv.opt.warn_level);
        if (std::strchr(arg, '!')) alert_warnings_are_errors(1);
        return;
    }
    case 'Y': ++tv.opt.bitfield_mode; return;
    case 'Z': set_type_sizes(v); return;
    default: bad_option(arg);
    }
}

struct StringRec {
    uint32_t id, length, mask;
    std::string bytes;
};

// Order of the string records: larger mask first, then by bytes from the
// end backwards (larger byte first; a proper suffix after the longer one),
// then smaller id first.
bool string_before(const StringRec &a, const StringRec &b) {
    if (a.mask != b.mask) return static_cast<int32_t>(b.mask - a.mask) < 0;
    size_t i = a.bytes.size(), j = b.bytes.size();
    while (i > 0 && j > 0) {
        --i;
        --j;
        signed char x = static_cast<signed char>(a.bytes[i]), y = static_cast<signed char>(b.bytes[j]);
        if (x != y) return x > y;
    }
    if (a.bytes.size() != b.bytes.size()) return a.bytes.size() > b.bytes.size();
    return a.id < b.id;
}

void write_string_record(const StringRec &r, size_t count) {
    std::string letters;
    write_qualifier_letters(r.mask, letters);
    IcWriter w;
    icw_open_file(w, stdout);
    icw_string_data(w, r.id, letters,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(r.bytes.data()), count));
}

void write_strings() {
    FILE *f = std::fopen(tv.strings_name.c_str(), "rb");
    if (!f) {
        alert_report(302, tv.strings_name.c_str());
        return;
    }
    std::vector<StringRec> recs;
    for (;;) {
        uint32_t words[3];
        if (std::fread(words, sizeof words[0], 3, f) != 3) break;
        StringRec r{words[0], words[1], words[2], {}};
        if (r.length > (1u << 24)) {
            alert_report(301);
            break;
        }
        r.bytes.resize(r.length);
        size_t got = std::fread(r.bytes.data(), 1, r.length, f);
        if (got != r.length) {
            alert_report(301);
            r.bytes.resize(got);
        }
        recs.push_back(std::move(r));
    }
    std::fclose(f);
    if (recs.size() == 1) {
        write_string_record(recs[0], recs[0].bytes.size());
        std::fputs("\n", stdout);
        return;
    }
    std::vector<StringRec> kept;
    for (StringRec &r : recs)
        if (r.id < tv.used_strings.size() && tv.used_strings[r.id]) kept.push_back(std::move(r));
    std::stable_sort(kept.begin(), kept.end(), string_before);
    for (size_t i = 0; i < kept.size(); ++i) {
        size_t n = kept[i].bytes.size();
        if (!tv.opt.whole_strings && i + 1 < kept.size()) {
            const std::string &a = kept[i].bytes, &b = kept[i + 1].bytes;
            if (b.size() <= a.size() && a.compare(a.size() - b.size(), b.size(), b) == 0) n = a.size() - b.size();
        }
        write_string_record(kept[i], n);
    }
}

void copy_code() {
    FILE *f = std::fopen(tv.code_name.c_str(), "r");
    if (!f) {
        alert_report(302, tv.code_name.c_str());
        return;
    }
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stdout);
    std::fclose(f);
}

}  // namespace

int tov_main(int argc, char **argv) {
    alert_set_component("parser");
    set_exit_hook(exit_hook);
    alert_set_formats("%f: %l: (%n) %s (error)", "%f: %l: (%n) %s (warning)", "%f: %l: %s");
    qual_init();
    getargs_main(argc, argv, "tov");
    int i = 1;
    while (i < argc && argv[i][0] == '-') ++i;
    if (i < argc) g_input_word = argv[i];
    i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char *a = argv[i];
        if (a[1] == '-') long_option(a);
        else if (!a[1]) bad_option(a);
        else short_option(a);
    }
    {
        // Every output named on the command line is checked against the
        // input before anything is opened: one that names it would destroy it.
        const int files = argc - i;
        std::string xref = tv.opt.xref_name;
        if (tv.opt.xref && xref.empty() && files >= 1) xref = default_xref_name(argv[i]);
        bool clash = false;
        for (int k = 1; k < files && k < 3; ++k) clash = refused(argv[i + k], argv[i]) || clash;
        for (const std::string &out : {tv.opt.proto_name, xref, g_udf_name})
            if (files >= 1 && !out.empty()) clash = refused(out.c_str(), argv[i]) || clash;
        if (clash) program_exit(1);
    }
    if (!g_udf_name.empty() && html_open(g_udf_name.c_str(), "Parser information for", g_udf_name.c_str(), "udf_styles.css")) {
        html_frames(3);
        html_anchor("TOV");
        html_args(argv, argc, "TOV");
        html_close();
    }
    lex_init();
    // A report made before the input is read (a bad option, a file that
    // can't be opened) has no position in it.
    alert_set_position(nullptr, nullptr, nullptr, nullptr);
    if (tv.opt.strict) tv.opt.bit_types = false;
    sym_reset();
    const int files = argc - i;
    if (files > 3) bad_option(argv[i + 3]);
    if (files >= 1) {
        tv.input_name = argv[i];
        if (!std::freopen(argv[i], "r", stdin)) {
            alert_report(141, "input", argv[i]);
            program_exit(1);
        }
        static char inbuf[4096];
        std::setvbuf(stdin, inbuf, _IOFBF, sizeof inbuf);
    }
    if (files >= 2) {
        std::fflush(stdout);
        if (!g_output.open(argv[i + 1], false) || ::dup2(::fileno(g_output.stream()), STDOUT_FILENO) < 0) {
            alert_report(141, "output", argv[i + 1]);
            program_exit(1);
        }
    }
    src_file = strdup(tv.input_name.c_str());
    if (tv.opt.xref) {
        std::string name = tv.opt.xref_name;
        if (name.empty()) name = default_xref_name(tv.input_name);
        tv.xref = std::fopen(name.c_str(), "a");
        if (tv.xref) std::fprintf(tv.xref, "~%s\n", src_file);
        else alert_report(338, "xref", name.c_str());
    }
    if (!tv.opt.proto_name.empty()) {
        tv.proto = std::fopen(tv.opt.proto_name.c_str(), "w");
        if (!tv.proto) std::perror(tv.opt.proto_name.c_str());
    }
    os_catch_signal(SIGINT, 4);
    os_catch_signal(SIGTERM, 4);
    os_catch_signal(SIGHUP, 4);
    if (files == 3) {
        tv.strings_name = argv[i + 2];
        tv.strings = std::fopen(tv.strings_name.c_str(), "wb");
    } else {
        tv.strings_name = os_temp_name();
        tv.strings = std::fopen(tv.strings_name.c_str(), "wb");
    }
    if (!tv.strings) {
        alert_report(141, "temporary", tv.strings_name.c_str());
        program_exit(1);
    }
    tv.code_name = os_temp_name();
    tv.code = std::fopen(tv.code_name.c_str(), "wb");
    if (!tv.code) {
        alert_report(141, "temporary", tv.code_name.c_str());
        program_exit(1);
    }
    emit_open_streams();
    emit_header(stdout);
    alert_set_position(src_file, &src_line, lex_line_start_ref(), lex_cursor_ref());
    alert_set_pre_hook([] { alert_set_position(src_file, &src_line, lex_line_start_ref(), lex_cursor_ref()); });
    if (tv.opt.format_number == 0) alert_set_echo_hook(tov_echo_hook);
    top_level();
    std::fclose(tv.code);
    tv.code = nullptr;
    std::fclose(tv.strings);
    tv.strings = nullptr;
    copy_code();
    if (tv.string_count && !tv.used_strings.empty()) write_strings();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::clearerr(stdout);
        alert_report(234);
    }
    if (g_output.is_open()) {
        if (alert_failed())
            g_output.discard();
        else if (!g_output.commit())
            alert_report(234);
    }
    close_temporaries();
    program_exit(alert_failed() ? 1 : 0);
}
