#include "driver.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "alert.h"
#include "byteorder.h"
#include "check.h"
#include "debuginfo.h"
#include "formats.h"
#include "outfile.h"
#include "registry.h"
#include "symdb.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxNames = 128;
constexpr size_t kMaxSections = 62;

const char kUsage[] =
    "DRAVIN: the symbol file reformatter\n"
    "Usage: dravin [options] input_files ... -okey [-okey ... ] output_file\n"
    "Options:\n"
    "\t-v:\tverbose\n"
    "\t-d:\tdump input file\n"
    "\t-c:\tidentify input files only\n"
    "\t-f:\tfake local symbols as globals\n"
    "\t-k:\tfake variable redefinitions with inner blocks\n"
    "\t-okey:\tset output format\n"
    "\t-ikey:\tset input format\n"
    "\t-l:\tlist available formats\n"
    "\t-b:\tspecify big-endian byte ordering\n"
    "\t-m:\tstrip underscore character\n"
    "\t-e:\tstrip file extensions\n"
    "\t-pname:\tset processor name\n"
    "\nThe output file type is required.\n"
    "The input file type(s) will be auto-detected if not specified.\n";


bool iequal_prefix(const std::string &s, const char *prefix) {
    size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

bool iequal(const std::string &s, const char *word) { return s.size() == std::strlen(word) && iequal_prefix(s, word); }

std::vector<std::string> split_commas(const std::string &s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        out.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

void add_output(int row) {
    DravinRun &r = run();
    if (!row) return;
    for (const OutputEntry &o : r.outputs)
        if (o.row == row) return;
    if (r.outputs.size() >= kMaxNames) {
        alert_report(612);
        return;
    }
    r.outputs.push_back({row, std::string(), false});
}

void long_option(const std::string &word) {
    if (iequal_prefix(word, "edf=")) {
        std::string file = word.substr(4);
        if (!alert_load_msgfile(file.c_str())) {
            std::fprintf(stderr, "Could not open error description file %s\n", file.c_str());
            std::fflush(stderr);
        }
    } else if (iequal_prefix(word, "emax=")) {
        alert_set_limit(static_cast<unsigned>(std::strtoul(word.c_str() + 5, nullptr, 10)));
    } else if (iequal_prefix(word, "msgdisable=")) {
        alert_disable_list(word.c_str() + 11);
    } else if (iequal(word, "ver")) {
        version_banner();
        program_exit(0);
    } else {
        size_t eq = word.find('=');
        if (iequal(word.substr(0, eq), "pathspec")) {
            std::string rest = eq == std::string::npos ? std::string() : word.substr(eq + 1);
            size_t comma = rest.find(',');
            if (comma == std::string::npos || comma == 0 || comma + 1 >= rest.size())
                alert_report(608);
            else
                pathspec_set(rest.substr(0, comma), rest.substr(comma + 1));
        }
    }
}

[[noreturn]] void usage_exit(int status) {
    std::fputs(kUsage, stderr);
    std::fflush(stderr);
    program_exit(status);
}

void set_warning_level(const std::string &arg) {
    std::string rest = arg.substr(2);
    if (!rest.empty() && (std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '-')) {
        long level = std::strtol(rest.c_str(), nullptr, 10);
        if (level < -9)
            alert_report(523, static_cast<int>(level));
        else
            alert_set_level(static_cast<int>(level > 9 ? 9 : level));
    } else {
        alert_report(393);
    }
    if (arg.find('!') != std::string::npos) alert_warnings_are_errors(1);
}

// Reads the options; the index of the first argument not taken.
void read_options(const std::vector<std::string> &args) {
    DravinRun &r = run();
    bool output_seen = false;
    // The inputs, known before the options are taken: the names before the
    // first -o ("-o" alone takes the next word as its key).
    std::vector<std::string> input_words;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            input_words.push_back(arg);
        } else if (arg.size() > 1 && std::tolower(static_cast<unsigned char>(arg[1])) == 'o') {
            break;
        }
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            if (!output_seen) {
                if (r.inputs.size() >= kMaxNames)
                    alert_report(611);
                else
                    r.inputs.push_back(arg);
            } else if (!r.outputs.empty()) {
                r.outputs.back().name = arg;
                r.outputs.back().named = true;
            }
            continue;
        }
        if (arg.size() > 1 && arg[1] == '-') {
            long_option(arg.substr(2));
            continue;
        }
        char letter = arg.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1]))) : 0;
        std::string rest = arg.size() > 2 ? arg.substr(2) : std::string();
        switch (letter) {
        case 'v': ++r.verbose; break;
        case 'd': r.list_mode = true; break;
        case 'c': r.identify = true; ++r.verbose; break;
        case 'f': r.fake_globals = true; break;
        case 'k': r.fake_blocks = true; break;
        case 'o': {
            std::string key = rest;
            if (key.empty() && i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') key = args[++i];
            output_seen = true;
            add_output(format_select(key));
            break;
        }
        case 'i': r.forced_row = format_select(rest); break;
        case 'l':
            format_list_all();
            program_exit(0);
        case 'b': bo_set(1); break;
        case 'm': r.strip_underscore = true; break;
        case 'e':
            if (rest.empty()) {
                r.strip_extensions_option = true;
            } else if (rest.size() == 1 && std::isdigit(static_cast<unsigned char>(rest[0]))) {
                alert_use_formats(rest[0] - '0');
            } else {
                // Messages are appended there from now on: never to an input.
                for (const std::string &in : input_words)
                    if (same_file(in.c_str(), rest.c_str())) {
                        alert_report(3606, rest);
                        program_exit(1);
                    }
                std::fflush(stderr);
                // The diagnostics go on to the old stream when the file cannot be opened.
                if (FILE *f = std::fopen(rest.c_str(), "a")) {
                    ::dup2(::fileno(f), 2);
                    std::fclose(f);
                } else {
                    alert_report(141, "error", rest);
                }
                alert_use_formats(1);
            }
            break;
        case 'p': {
            if (rest.empty()) {
                alert_report(609, "-p");
                break;
            }
            std::vector<std::string> names = split_commas(rest);
            if (r.processor.empty() && r.processor_list.empty()) {
                r.processor = names[0].substr(0, 127);
                for (size_t k = 1; k < names.size() && r.processor_list.size() < 127; ++k)
                    r.processor_list.push_back(names[k]);
            } else {
                for (const std::string &n : names)
                    if (r.processor_list.size() < 127) r.processor_list.push_back(n);
            }
            break;
        }
        case 'n': {
            if (rest.empty()) {
                alert_report(610);
                break;
            }
            for (const std::string &n : split_commas(rest)) {
                if (r.sections.size() >= kMaxSections) {
                    alert_report(1300);
                    break;
                }
                r.sections.push_back(n);
            }
            break;
        }
        case 'w': set_warning_level(arg); break;
        case 'h': usage_exit(1);
        default:
            std::fprintf(stderr, "Unrecognized option '%s'\n", arg.c_str());
            usage_exit(1);
        }
    }
}

bool read_input(const std::string &path, InputFile &in) {
    // Only regular files: a directory or a device is no input (a device could be endless).
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    in.path = path;
    in.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    run().files_read.push_back(path);
    return !f.bad();
}

// Puts a finished output under its name (through a temporary file beside a
// regular file; a device or standard output is written in place).
void put_output(const std::string &name, const std::string &bytes, bool binary) {
    OutFile out;
    if (!out.open(name, binary)) {
        alert_report(378, "output", name);
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), out.stream());
    if (!out.commit()) alert_report(413, name);
}

}  // namespace

int dravin_main(const std::vector<std::string> &args) {
    DravinRun &r = run();
    db();
    bo_set(0);
    read_options(args);
    db().strip_extensions = r.strip_extensions_option;
    db().verbose = r.verbose;
    static std::string position_file;
    position_file = r.inputs.empty() ? std::string() : r.inputs[0];
    alert_set_position(position_file.c_str(), nullptr, nullptr, nullptr);
    if (r.outputs.empty() && !r.list_mode && !r.identify) alert_report(613);
    if (r.inputs.empty()) alert_report(614);

    int read_count = 0;
    for (const std::string &path : r.inputs) {
        InputFile in;
        if (!read_input(path, in)) {
            alert_report(141, "input", path);
            continue;
        }
        log_progress("Checking '%s' file type ...", path);
        int row = r.forced_row;
        if (row)
            log_progress("Defaulting to %s", format_row(row)->name);
        else
            row = format_probe(in);
        ++read_count;
        const FormatEntry *f = format_row(row);
        if (!f) continue;
        if (r.list_mode) {
            std::fflush(stderr);
            // A listing that fails has said why; a format without one says so here.
            const unsigned errors = alert_error_count();
            if (!f->list || (!f->list(in) && alert_error_count() == errors)) alert_report(634, path);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        } else if (!r.identify) {
            log_progress("Reading '%s' as %s", path, f->name);
            std::fflush(stderr);
            f->read(in);
            std::fflush(stdout);
        }
    }
    log_progress("Read %d input files", read_count);
    if (r.verbose) scope_list();
    // Identify mode ends here; an error reported on the way still fails the run.
    if (r.identify) return alert_failed() ? 1 : 0;
    db_finish();

    std::string previous;
    int written = 0;
    for (size_t k = 0; k < r.outputs.size(); ++k) {
        const OutputEntry &o = r.outputs[k];
        const FormatEntry *f = format_row(o.row);
        std::string base;
        bool cut = false;
        if (o.named) {
            base = o.name;
        } else {
            base = k == 0 ? (r.inputs.empty() ? std::string() : r.inputs[0]) : previous;
            size_t dot = base.rfind('.');
            if (dot != std::string::npos) {
                base.erase(dot);
                cut = true;
            }
        }
        size_t slash = base.rfind('/');
        if (slash == std::string::npos) slash = base.rfind('\\');
        std::string last = slash == std::string::npos ? base : base.substr(slash + 1);
        std::string name = cut || last.find('.') == std::string::npos ? base + "." + f->extension : base;
        previous = name;
        bool clash = false;
        for (const std::string &in : r.files_read)
            if (same_file(in.c_str(), name.c_str())) clash = true;
        for (const std::string &in : r.inputs)
            if (same_file(in.c_str(), name.c_str())) clash = true;
        if (clash) {
            alert_report(3606, name);
            continue;
        }
        log_progress("Writing '%s' as %s", name, f->name);
        std::fflush(stderr);
        std::string bytes;
        int result = f->write(bytes, name);
        std::fflush(stdout);
        // After an error no output is put under its name: a file of that
        // name keeps what it held.
        if (result != kNoOutput && !alert_failed()) put_output(name, bytes, f->binary);
        ++written;
    }
    if (r.outputs.size() > 1) log_progress("Wrote %d output files", written);
    return alert_failed() ? 1 : 0;
}
