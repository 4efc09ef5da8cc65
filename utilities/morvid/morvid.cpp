// morvid: reading the records, sorting, and the paged listing.
#include "morvid.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "alert.h"
#include "outfile.h"
#include "registry.h"

namespace {

constexpr unsigned kMsgOpen = 141;
constexpr unsigned kMsgTooManyNames = 309;
constexpr unsigned kMsgOutputIsInput = 3704;

constexpr size_t kMaxLine = 287;
constexpr size_t kMaxEntries = 16000;
constexpr size_t kMaxExcludes = 60;
constexpr long kMaxPageWidth = 4096;
constexpr unsigned kDefinition = 8;

struct Reference {
    long line;
    const std::string *file;
    unsigned flags;
};

struct Symbol {
    std::vector<Reference> refs;
    bool stop = false;
};

struct MorvidRun {
    std::string title;
    bool have_title = false;
    long page_length = 66;
    long page_width = 80;
    std::vector<std::string> file_prefixes;
    std::vector<std::string> name_prefixes;
    std::string output;
    std::vector<std::string> inputs;
    std::vector<std::string> stop_lists;  // -S files, read like the inputs

    std::unordered_map<std::string, std::unique_ptr<std::string>> files;
    std::unordered_map<std::string, Symbol> symbols;
    size_t entries = 0;
    size_t longest_name = 0;   // N
    size_t longest_file = 0;   // F

    FILE *out = stdout;
    long line_count = 0;
    int page = 1;
};

void count_entry(MorvidRun &run, size_t length) {
    if (++run.entries > kMaxEntries) alert_report(kMsgTooManyNames);  // fatal
    run.longest_name = std::max(run.longest_name, length);
}

Symbol &symbol_entry(MorvidRun &run, const std::string &name) {
    auto [it, made] = run.symbols.try_emplace(name);
    if (made) count_entry(run, name.size());
    return it->second;
}

const std::string *file_entry(MorvidRun &run, const std::string &name) {
    auto [it, made] = run.files.try_emplace(name);
    if (made) {
        it->second = std::make_unique<std::string>(name);
        count_entry(run, name.size());
    }
    return it->second.get();
}

void read_stop_list(MorvidRun &run, const char *name) {
    FILE *f = std::fopen(name, "r");
    if (!f) {
        std::fprintf(stderr, "Can't open stoplist file %s\n", name);
        return;
    }
    std::string word;
    int c;
    while ((c = std::getc(f)) != EOF) {
        if (std::isspace(c)) {
            if (!word.empty()) symbol_entry(run, word).stop = true;
            word.clear();
        } else {
            word += static_cast<char>(c);
        }
    }
    if (!word.empty()) symbol_entry(run, word).stop = true;
    std::fclose(f);
}

// One line, cut at kMaxLine characters; false at the end of the file.
bool read_line(FILE *f, std::string &line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < kMaxLine) line += static_cast<char>(c);
    }
    return any;
}

void read_records(MorvidRun &run, FILE *f) {
    std::string line;
    const std::string *current = nullptr;
    bool skipping = false;
    while (read_line(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '~') {
            std::string name = line.substr(1);
            skipping = std::any_of(run.file_prefixes.begin(), run.file_prefixes.end(),
                                   [&](const std::string &p) { return name.starts_with(p); });
            if (!skipping) {
                current = file_entry(run, name);
                run.longest_file = std::max(run.longest_file, name.size());
            }
            continue;
        }
        if (skipping) continue;
        unsigned flags = 0;
        std::string_view rest(line);
        if (!rest.empty() && rest[0] == '#') {
            flags = kDefinition;
            rest.remove_prefix(1);
        }
        size_t space = 0;
        while (space < rest.size() && !std::isspace(static_cast<unsigned char>(rest[space]))) ++space;
        if (space == 0) continue;
        std::string name(rest.substr(0, space));
        long number = std::strtol(std::string(rest.substr(space)).c_str(), nullptr, 10);
        if (!current) current = file_entry(run, "");
        Symbol &s = symbol_entry(run, name);
        if (!s.refs.empty() && s.refs.back().file == current && s.refs.back().line == number) {
            s.refs.back().flags |= flags;
        } else {
            s.refs.push_back({number, current, flags});
        }
    }
}

bool excluded(const MorvidRun &run, const std::string &name) {
    for (const std::string &p : run.name_prefixes) {
        if (p.empty() || name.size() < p.size()) continue;
        bool match = true;
        for (size_t i = 0; i < p.size() && match; ++i) {
            unsigned char a = static_cast<unsigned char>(p[i]), b = static_cast<unsigned char>(name[i]);
            match = a == b || (std::isdigit(a) && std::isdigit(b));
        }
        if (match) return true;
    }
    return false;
}

// ---- The paged printer ----

void heading(MorvidRun &run) {
    if (run.line_count != 0) return;
    std::fprintf(run.out, "\n\nCross reference listing: %s", run.title.c_str());
    long pad = run.page_width - static_cast<long>(run.title.size()) - 38;
    pad = std::clamp(pad, -kMaxPageWidth, kMaxPageWidth);
    std::fprintf(run.out, "%*s %3d\n\n\n", static_cast<int>(pad), "Page", run.page++);
    run.line_count = 5;
}

void newline(MorvidRun &run) {
    std::fputc('\n', run.out);
    ++run.line_count;
    if (run.line_count >= run.page_length - 5) {
        std::fputc('\f', run.out);
        run.line_count = 0;
    }
}

void blanks(MorvidRun &run, size_t n) {
    for (size_t i = 0; i < n; ++i) std::fputc(' ', run.out);
}

void print_symbol(MorvidRun &run, const std::string &name, std::vector<Reference> refs, bool first) {
    std::stable_sort(refs.begin(), refs.end(), [](const Reference &a, const Reference &b) {
        if (*a.file != *b.file) return *a.file < *b.file;
        return a.line < b.line;
    });
    const int n = static_cast<int>(run.longest_name), f = static_cast<int>(run.longest_file);
    if (!first && run.line_count != 0) newline(run);
    size_t i = 0;
    bool first_run = true;
    while (i < refs.size()) {
        const std::string *file = refs[i].file;
        heading(run);
        if (first_run) {
            std::fprintf(run.out, "%-*s", n + 2, name.c_str());
        } else {
            newline(run);
            heading(run);
            blanks(run, static_cast<size_t>(n + 2));
        }
        first_run = false;
        std::fprintf(run.out, "%-*s", f + 2, file->c_str());
        long width = n + 2 + f + 2;
        for (; i < refs.size() && *refs[i].file == *file; ++i) {
            unsigned flags = refs[i].flags;
            while (i + 1 < refs.size() && *refs[i + 1].file == *file && refs[i + 1].line == refs[i].line)
                flags |= refs[++i].flags;
            if (width + 8 > run.page_width) {
                newline(run);
                heading(run);
                blanks(run, static_cast<size_t>(n + f + 4));
                width = n + f + 4;
            }
            std::fprintf(run.out, "%5ld%c", refs[i].line, (flags & kDefinition) ? '#' : ' ');
            width += 6;
        }
    }
    newline(run);
}

void print_listing(MorvidRun &run) {
    std::vector<const std::string *> names;
    for (const auto &[name, s] : run.symbols)
        if (!s.stop && !s.refs.empty() && !excluded(run, name)) names.push_back(&name);
    std::sort(names.begin(), names.end(), [](const std::string *a, const std::string *b) { return *a < *b; });
    bool first = true;
    for (const std::string *name : names) {
        print_symbol(run, *name, run.symbols[*name].refs, first);
        first = false;
    }
    if (run.line_count != 0) std::fputc('\f', run.out);
}

long number_of(const std::string &a) { return std::strtol(a.c_str() + 2, nullptr, 10); }

void usage() { std::fputs("Usage: morvid [-Ooutfile] [-Sstoplist] input_file ...\n", stderr); }

}  // namespace

int morvid_main(const std::vector<std::string> &args) {
    MorvidRun run;
    size_t at = 0;
    for (; at < args.size() && args[at].size() > 1 && args[at][0] == '-'; ++at) {
        const std::string &a = args[at];
        if (a.starts_with("--edf=")) {
            if (!alert_load_msgfile(a.c_str() + 6)) {
                std::fprintf(stderr, "Could not open error description file %s\n", a.c_str() + 6);
                std::fflush(stderr);
            }
            continue;
        }
        if (a.starts_with("--disl=") || a.starts_with("--msgdisable=")) {
            alert_disable_list(a.c_str() + a.find('=') + 1);
            continue;
        }
        if (a.starts_with("--emax=")) {
            alert_set_limit(static_cast<unsigned>(std::strtoul(a.c_str() + 7, nullptr, 10)));
            continue;
        }
        if (a == "--ver") {
            version_banner();
            return 0;
        }
        std::string value = a.substr(2);
        switch (std::toupper(static_cast<unsigned char>(a[1]))) {
        case 'F': run.file_prefixes.push_back(value); break;
        case 'H':
            run.title = value;
            run.have_title = true;
            break;
        case 'L': run.page_length = std::clamp(number_of(a), 0L, 1000000L); break;
        case 'P': run.page_width = std::clamp(number_of(a), 0L, kMaxPageWidth); break;
        case 'O': run.output = value; break;
        case 'S':
            run.stop_lists.push_back(value);
            read_stop_list(run, value.c_str());
            break;
        case 'X':
            if (run.name_prefixes.size() < kMaxExcludes) run.name_prefixes.push_back(value);
            break;
        default: std::fprintf(stderr, "Unrecognized switch %s\n", a.c_str()); break;
        }
    }
    run.inputs.assign(args.begin() + static_cast<long>(at), args.end());
    if (run.inputs.empty()) {
        usage();
        return 1;
    }
    if (!run.have_title) run.title = run.inputs.front();

    OutFile out;
    if (!run.output.empty()) {
        std::vector<std::string> read = run.inputs;
        read.insert(read.end(), run.stop_lists.begin(), run.stop_lists.end());
        for (const std::string &in : read) {
            if (same_file(in.c_str(), run.output.c_str())) {
                alert_report(kMsgOutputIsInput, run.output.c_str());
                return 1;
            }
        }
        if (!out.open(run.output, false)) {
            alert_report(kMsgOpen, "output", run.output.c_str());
            return 1;
        }
        run.out = out.stream();
    }
    for (const std::string &in : run.inputs) {
        FILE *f = std::fopen(in.c_str(), "r");
        if (!f) {
            alert_report(kMsgOpen, "input", in.c_str());
            continue;
        }
        read_records(run, f);
        std::fclose(f);
    }
    print_listing(run);
    if (out.is_open()) {
        if (!out.commit()) alert_report(kMsgOpen, "output", run.output.c_str());
    } else {
        std::fflush(stdout);
    }
    return alert_failed() ? 1 : 0;
}
