// tavlin: reads the input character by character and writes each line with
// its number, tabs expanded to the tab width, as text or as an HTML table.
#include "tavlin.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alert.h"
#include "check.h"
#include "html.h"
#include "outfile.h"
#include "registry.h"

namespace {

constexpr unsigned kMsgOpen = 141;
constexpr unsigned kMsgOption = 168;
constexpr unsigned kMsgCreate = 378;
constexpr unsigned kMsgWrite = 413;
constexpr unsigned kMsgNoTabWidth = 670;
constexpr unsigned kMsgTabRange = 671;
constexpr unsigned kMsgOutputIsInput = 3700;
constexpr unsigned kMsgHtmlNeedsOutput = 3701;

struct TavlinRun {
    bool html = false;
    long tab = 8;
    std::string input;
    std::string output;
    bool have_input = false;
    bool have_output = false;
};

// The text and HTML forms of the four steps of a listing.
struct Sink {
    virtual ~Sink() = default;
    virtual void number(int64_t line) = 0;
    virtual void spaces(long n) = 0;
    virtual void end_line() = 0;
    virtual void put(int c) = 0;
    virtual void finish() = 0;
};

struct TextSink : Sink {
    FILE *out;
    explicit TextSink(FILE *f) : out(f) {}
    void number(int64_t line) override { std::fprintf(out, "%6lld: ", static_cast<long long>(line)); }
    void spaces(long n) override {
        for (long i = 0; i < n; ++i) std::fputc(' ', out);
    }
    void end_line() override { std::fputc('\n', out); }
    void put(int c) override { std::fputc(c, out); }
    void finish() override {}
};

// One table row per line: the number in the first cell, the text (in code
// type, every blank a non-breaking space) in the second.
struct HtmlSink : Sink {
    void number(int64_t line) override {
        html_table_cell("<code><i>%6ld</i> </code>", static_cast<long>(line));
        html_table_cell("<code>");
    }
    void spaces(long n) override {
        for (long i = 0; i < n; ++i) html_putc(' ');
    }
    void end_line() override { html_raw("</code>\n"); }
    void put(int c) override { html_putc(c); }
    void finish() override {}
};

// Reads a whole number after an option letter; false when none is there.
bool read_number(const char *text, long &value) {
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    errno = 0;
    char *end = nullptr;
    value = std::strtol(text, &end, 10);
    if (errno == ERANGE) value = 65;  // out of range either way
    return true;
}

// 0 to go on, else the status to end with.
int read_options(TavlinRun &run, const std::vector<std::string> &args, size_t &at) {
    for (; at < args.size() && args[at].size() > 0 && args[at][0] == '-'; ++at) {
        const std::string &a = args[at];
        if (a.starts_with("--")) {
            if (a.starts_with("--edf=")) {
                if (!alert_load_msgfile(a.c_str() + 6)) {
                    std::fprintf(stderr, "Could not open error description file %s\n", a.c_str() + 6);
                    std::fflush(stderr);
                }
            } else if (a.starts_with("--disl=")) {
                alert_disable_list(a.c_str() + 7);
            } else if (a.starts_with("--msgdisable=")) {
                alert_disable_list(a.c_str() + 13);
            } else if (a.starts_with("--emax=")) {
                alert_set_limit(static_cast<unsigned>(std::strtoul(a.c_str() + 7, nullptr, 10)));
            } else if (a == "--ver") {
                version_banner();
                return 256;
            } else {
                alert_report(kMsgOption, a.c_str());
                return -1;
            }
            continue;
        }
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(a.size() > 1 ? a[1] : 0)));
        if (letter == 'H' && a.size() == 2) {
            run.html = true;
        } else if (letter == 'T') {
            long width = 0;
            if (!read_number(a.c_str() + 2, width)) {
                alert_report(kMsgNoTabWidth, a.c_str());
                return -1;
            }
            if (width < 1 || width > 64) {
                alert_report(kMsgTabRange, width);
                return -1;
            }
            run.tab = width;
        } else if (letter == 'W') {
            long level = std::strtol(a.c_str() + 2, nullptr, 10);
            alert_set_level(static_cast<int>(level));
            if (a.find('!') != std::string::npos) alert_warnings_are_errors(1);
        } else {
            alert_report(kMsgOption, a.c_str());
            return -1;
        }
    }
    return 0;
}

void list(FILE *in, Sink &sink, long tab, int64_t &line) {
    long column = 0;
    bool open = false;
    line = 1;
    int c;
    while (in && (c = std::getc(in)) != EOF) {
        if (!open) {
            sink.number(line);
            open = true;
        }
        if (c == '\t') {
            long n = tab - column % tab;
            sink.spaces(n);
            column += n;
        } else if (c == '\n') {
            sink.end_line();
            ++line;
            column = 0;
            open = false;
        } else {
            sink.put(c);
            ++column;
        }
    }
    if (open) sink.finish();
}

}  // namespace

int tavlin_main(const std::vector<std::string> &args) {
    TavlinRun run;
    size_t at = 0;
    if (int status = read_options(run, args, at)) return status == 256 ? 0 : status;
    if (at < args.size()) {
        run.input = args[at++];
        run.have_input = true;
    }
    if (at < args.size()) {
        run.output = args[at++];
        run.have_output = true;
    }
    static int64_t line = 0;   // 64 bits: a listing past 4G lines keeps counting
    const char *file_name = run.have_input ? run.input.c_str() : nullptr;
    alert_set_position(file_name, nullptr, nullptr, nullptr);

    if (run.have_input && run.have_output && same_file(run.input.c_str(), run.output.c_str())) {
        alert_report(kMsgOutputIsInput, run.output.c_str());
        return -1;
    }
    if (run.html && !run.have_output) {
        alert_report(kMsgHtmlNeedsOutput);
        return -1;
    }

    FILE *in = stdin;
    FILE *opened = nullptr;
    if (run.have_input) {
        opened = std::fopen(run.input.c_str(), "r");
        if (!opened) alert_report(kMsgOpen, "input", run.input.c_str());
        in = opened;
    }

    int status = 0;
    if (run.html) {
        // The page appears under its name when html_close completes it (a
        // page that cannot be made ends the run with a fatal message).
        html_open(run.output.c_str(), "Listing of ", run.have_input ? run.input.c_str() : "", "udf_styles.css");
        html_table_open(2);
        HtmlSink sink;
        list(in, sink, run.tab, line);
        html_table_close();
        html_close();
    } else if (run.have_output) {
        OutFile out;
        if (!out.open(run.output, false)) {
            alert_report(kMsgCreate, "output", run.output.c_str());
            if (opened) std::fclose(opened);
            return 1;
        }
        TextSink sink(out.stream());
        list(in, sink, run.tab, line);
        if (!out.commit()) {
            alert_report(kMsgWrite, run.output.c_str());
            status = 1;
        }
    } else {
        TextSink sink(stdout);
        list(in, sink, run.tab, line);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            alert_report(kMsgWrite, "standard output");
            status = 1;
        }
    }
    if (opened) std::fclose(opened);
    if (status) return status;
    return alert_failed() ? 1 : 0;
}
