#include "output.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "directives.h"
#include "expand.h"
#include "format.h"
#include "getargs.h"
#include "include.h"
#include "macropage.h"
#include "options.h"
#include "outfile.h"
#include "ppalert.h"
#include "include.h"
#include "html.h"
#include "scanner.h"
#include "stringcache.h"
#include "streams.h"
#include "wstr.h"

PrexelState pp;

namespace {

bool g_output_closed = false;

void out_sink(Unit u) { out_unit(u); }

// The last unit written to the output.
Unit g_last_out = '\n';

UnitString g_number;
uint32_t g_number_end = 0;  // stream changes when its last unit was read
void number_sink(Unit u) {
    g_number.push_back(u);
    g_number_end = stream_changes();
}

bool is_word_byte(Unit u) {
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '$';
}

// True when the output units a and b, written next to each other, would
// read as one token.
bool would_join(Unit a, Unit b) {
    if (is_word_byte(a) && (is_word_byte(b) || b == '"' || b == '\'')) return true;
    if ((is_digit_unit(a) && b == '.') || (a == '.' && (is_digit_unit(b) || b == '.'))) return true;
    static constexpr const char *kPairs[] = {"++", "--", "+=", "-=", "->", "*=", "/=", "%=", "&&", "&=", "||",
                                             "|=", "^=", "<<", "<=", ">>", ">=", "==", "!=", "##", "/*", "//"};
    for (const char *p : kPairs)
        if (a == static_cast<unsigned char>(p[0]) && b == static_cast<unsigned char>(p[1])) return true;
    return false;
}

// Writes one path of the include list or the dependency rule.
int write_dependency(void *, void *key, void *) {
    const char *path = static_cast<const char *>(key);
    FILE *f = pp.list_file;
    if (pp.rule_mode && !pp.rule_head_done) {
        const char *rule = pp.list_name ? pp.list_name : "";
        const char *source = pp.source_name;
        const char *rule_dot = std::strrchr(rule, '.');
        const char *source_dot = std::strrchr(source, '.');
        if (rule_dot && source_dot) {
            std::fputs(fmt("%s %s.%s: %s.%s", rule, std::string(rule, rule_dot), "tov",
                           std::string(source, source_dot), source_dot + 1).c_str(), f);
            pp.rule_head_done = true;
        } else {
            pp.rule_mode = false;
        }
    }
    if (pp.rule_mode) {
        std::fputc(' ', f);
        for (const char *p = path; *p; ++p) {
            if (*p == '\\') std::fputc('/', f);
            else if (*p == ' ') std::fputs("\\ ", f);
            else std::fputc(*p, f);
        }
    } else {
        std::fprintf(f, "%s\n", path);
    }
    return 0;
}

// Flushes and closes a file written by this run; a failure to write it is
// reported and ends the run with status 1.
void close_written(FILE *f, const char *what, const char *name) {
    bool failed = std::fflush(f) != 0 || std::ferror(f);
    if (f != stdout) failed = std::fclose(f) != 0 || failed;
    if (failed) {
        alert_report(1421, what, name);
        program_exit(1);
    }
}

void write_list() {
    if (!pp.list_file || !pp.include_names) return;
    hash_foreach(pp.include_names, nullptr, write_dependency);
    if (pp.list_file != pp.out) {
        FILE *f = pp.list_file;
        pp.list_file = nullptr;
        close_written(f, "list", pp.list_name ? pp.list_name : "");
    }
    pp.list_file = nullptr;
}

// The output file is written under a temporary name and appears under its
// own name only at the end, so that a file this run still reads (an included
// header named as the output) is intact while it is read.
OutFile g_outfile;

void close_output(int status) {
    if (g_output_closed || !pp.out) return;
    g_output_closed = true;
    if (pp.out != g_outfile.stream()) {
        close_written(pp.out, "output", pp.out_name);
        return;
    }
    if (status != 0) {
        g_outfile.discard();
        return;
    }
    if (!g_outfile.commit()) {
        alert_report(1421, "output", pp.out_name);
        program_exit(1);
    }
}

// Opens the input file; null (after a message) when it cannot be opened
// or is a directory.
FILE *open_input(const std::string &name) {
    if (name == "-") return stdin;
    FILE *f = std::fopen(host_path(name).c_str(), "rb");
    struct stat st;
    if (f && (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
        std::fclose(f);
        f = nullptr;
    }
    if (!f) alert_report(141, "input", name);
    return f;
}

// True when the path names the file already open as `input`: writing it
// would destroy the text before it is read.
bool is_open_file(const std::string &name, FILE *input) {
    struct stat out_st, in_st;
    return ::stat(host_path(name).c_str(), &out_st) == 0 && ::fstat(::fileno(input), &in_st) == 0 &&
           out_st.st_dev == in_st.st_dev && out_st.st_ino == in_st.st_ino;
}

// One output line per iteration; returns at the end of all input.
void main_loop() {
    for (;;) {
        int indent = 0, pending = 0;
        bool indented = false;  // blanks before the first unit of this line
        Unit u;
        for (;;) {
            u = next_unit();
            // The end of an expansion (a directive may have read the macro
            // that supplied its operand) starts no text line.
            if (u == kEndExpansion) continue;
            if (is_blank_unit(u)) {
                if (pp.in_asm) ++indent;
                indented = true;
                continue;
            }
            if (u == '\n') {
                indented = false;
                ++pending;
                continue;
            }
            if (u == '#') {
                scanner_set_comment_copy(false);
                pending = do_directive(pending);
                indented = false;
                scanner_set_comment_copy(pp.keep_comments && compiling());
                continue;
            }
            if (u == 0) {
                if (pending > 0) out_text("\n");
                return;
            }
            if (!compiling()) {
                skip_line();
                indented = false;
                ++pending;
                continue;
            }
            include_text_line();
            break;
        }
        // A text line.
        flush_blank_lines(pending);
        unget_unit();
        if (pp.kavrim && !indented) kavrim_line();
        for (int i = 0; i < indent; ++i) out_unit(' ');
        // Tokens: one blank where the input had blanks between two tokens,
        // and one where two tokens meet at the edge of an expansion and
        // would otherwise read as one.
        g_last_out = '\n';
        uint32_t prev_end = 0;  // stream changes when the last token written ended
        bool written = false, blank = false;
        for (;;) {
            for (;;) {
                u = next_unit();
                if (u == kEndExpansion) continue;
                if (!is_blank_unit(u)) break;
                blank = true;
            }
            if (u == '\n' || u == 0) break;
            uint32_t start = stream_changes();
            const uint32_t made = expansions_made();
            u = expand_at(u);
            if (expansions_made() != made) start = stream_changes();
            int cls = char_class(u);
            if (cls != kClassDigit && may_paste_after(cls) && paste_tokens(u)) continue;
            if (u == '\n' || u == 0) break;
            Unit first = u;
            if (cls == kClassDigit || cls == kClassPoint) {
                g_number.clear();
                scan_number(u, number_sink);
                if (cls == kClassDigit && paste_text(g_number)) continue;
            } else if (cls == kClassLetter) {
                first = 0;
                for (Unit t : token_text())
                    if (t != kNoExpand) {
                        first = t;
                        break;
                    }
            }
            if (!is_output_unit(first) || first == 0) continue;
            if (written && (blank || (start != prev_end && would_join(g_last_out, first)))) out_unit(' ');
            uint32_t end = start;
            if (cls == kClassDigit || cls == kClassPoint) {
                for (Unit t : g_number) out_unit(t);
                end = g_number_end;
            } else if (cls == kClassLetter) {
                for (Unit t : token_whole_text())
                    if (t != kNoExpand) out_unit(t);
                end = token_end_changes();
            } else if (cls == kClassQuote) {
                scan_string(u, out_sink);
                end = stream_changes();
            } else {
                out_unit(u);
            }
            written = true;
            blank = false;
            prev_end = end;
        }
        if (u == '\n') {
            out_text("\n");
            if (!current_is_file()) pp.need_marker = true;
        }
    }
}

}  // namespace

void out_unit(Unit u) {
    if (pp.list_only || !is_output_unit(u)) return;
    g_last_out = u;
    putc_unlocked(static_cast<int>(u), pp.out);
}

void out_text(std::string_view text) {
    if (pp.list_only) return;
    std::fwrite(text.data(), 1, text.size(), pp.out);
}

void write_marker() {
    pp.need_marker = false;
    if (pp.list_only) return;
    int32_t line = pp.line;
    if (pp.in_asm) {
        out_text("\n#endasm");
        --line;
    }
    out_text(fmt("\n# %d", line));
    SourceStream *s = current_stream();
    if (s && s->is_file) {
        const UnitString &name = s->shown_name();
        if (!pp.have_marker_name || name != pp.marker_name) {
            out_text(" \"");
            out_text(bytes_from_units(name));
            out_text("\"");
            pp.marker_name = name;
            pp.have_marker_name = true;
        }
    }
    // Inside an #asm block the "#asm" line takes the place of the line the
    // marker names, so the text that follows is the current line.
    out_text(pp.in_asm ? "\n#asm\n" : "\n");
}

int flush_blank_lines(int n) {
    if ((pp.need_marker && current_is_file()) || n > 4) {
        write_marker();
    } else if (!pp.list_only) {
        for (int i = 0; i < n; ++i) out_text("\n");
    }
    pp.need_marker = false;
    return 0;
}

void prexel_exit_hook(int status) {
    // The information page is completed on every exit, not only after a
    // run without errors, so that it never ends in the middle of a table.
    macro_page_close();
    write_list();
    close_output(status);
}

void prexel_main(int argc, char **argv) {
    alert_set_component("preprocessor");
    set_exit_hook(prexel_exit_hook);
    pp.out = stdout;
    alert_set_formats("%f: %l: (%n) %s (error)", "%f: %l: (%n) %s (warning)", "%f: %l: %s");
    alert_set_pre_hook(stream_position_hook);
    alert_set_echo_hook(stream_echo_hook);

    if (argc == 2 && argv[1][0] == '@') {
        const char *name = argv[1] + 1;
        if (!getargs_reopen_stdin(host_path(name).c_str())) alert_report(141, "command", name);
    }
    char **read = nullptr;
    if (argc == 1 || (argc == 2 && argv[1][0] == '@')) {
        read = getargs(nullptr, "prexel");
        argc = getargs_argc;
        argv = read;
    }
    std::vector<std::string> args(argv, argv + argc);
    if (read) getargs_free(read);
    if (args.empty()) args.emplace_back("");

    predefine_macros();
    const int names = parse_options(args);
    std::string input_name;
    FILE *input = stdin;
    if (names > 3) program_exit(1);
    // The input is opened first, so that no output file is made for an
    // input that cannot be read.
    if (names >= 2) {
        input = open_input(args[1]);
        if (!input) program_exit(1);
        if (args[1] != "-") input_name = args[1];
    }
    if (names == 3 && args[2] != "-") {
        if (is_open_file(args[2], input)) {
            alert_report(1440, args[2]);
            program_exit(1);
        }
        FILE *f = g_outfile.open(host_path(args[2]), false) ? g_outfile.stream() : nullptr;
        if (!f) {
            alert_report(141, "output", args[2]);
            program_exit(1);
        }
        pp.out = f;
        pp.out_name = sc_intern(args[2].c_str());
    }
    const char *page = macro_page_name();
    if (page) {
        const bool is_output = names == 3 && args[2] != "-" &&
                               (host_path(args[2]) == page || same_file(host_path(args[2]).c_str(), page));
        if ((input != stdin && is_open_file(page, input)) || is_output) {
            alert_report(1444, page);
            program_exit(1);
        }
        macro_page_open(page);
        write_page_arguments();
    }
    std::setvbuf(pp.out, nullptr, _IOFBF, 1 << 16);

    alert_set_limit(pp.list_only ? 1 : pp.emax);
    if (!pp.list_file && pp.list_only) pp.list_file = pp.out;
    include_names_create();
    pp.source_name = (pp.forced_source && *pp.forced_source) ? pp.forced_source : sc_intern(input_name.c_str());
    SourceStream *main_stream = open_main_stream(input, pp.source_name);
    scanner_set_comment_copy(pp.keep_comments);

    if (macro_page_is_open()) {
        html_anchor("symbol_table");
        html_heading(2, "PREXEL symbol table");
        html_macro_table();
    }
    write_marker();

    main_loop();

    int32_t open_line = 0;
    if (open_conditional_line(&open_line)) alert_report(100, open_line);
    if (alert_failed()) program_exit(1);
    while (current_stream()) pop_stream();
    release_stream(main_stream);
    program_exit(0);
}
