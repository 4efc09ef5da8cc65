#include "bravix.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "alert.h"
#include "chipconfig.h"
#include "format.h"
#include "getargs.h"
#include "stringcache.h"

namespace {

constexpr size_t kOptionsFileMax = 16383;  // bytes read of the options file

OptionEntry *g_table = nullptr;
OptionBannerFn g_banner = nullptr;

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Whether `word` is one of the ';'-separated aliases, ignoring case.
bool alias_match(const char *aliases, std::string_view word) {
    std::string_view rest(aliases);
    for (;;) {
        size_t cut = rest.find(';');
        if (iequal(rest.substr(0, cut), word)) return true;
        if (cut == std::string_view::npos) return false;
        rest.remove_prefix(cut + 1);
    }
}

size_t table_size(const OptionEntry *table) {
    size_t n = 0;
    while (table[n].order != 0) ++n;
    return n;
}

void store(OptionEntry *row, uint32_t value) {
    if (row->target.variable) *row->target.variable = static_cast<int32_t>(value);
}

uint32_t load(const OptionEntry *row) {
    return row->target.variable ? static_cast<uint32_t>(*row->target.variable) : 0;
}

void print(const std::string &text) { std::fputs(text.c_str(), stdout); }

// ---- numbers and ranges ----
// The digit and range readers are the chip configuration reader's.

constexpr const char *kRangeSeparators = "= \t\n,-";

bool is_token_end(char c, const char *separators) { return c == 0 || std::strchr(separators, c) != nullptr; }

// Reads one range lo-hi of a kind-9 list; `done` when only separators are
// left. Here a blank between the two numbers serves as well as '-'.
bool next_hex_range(const char *&p, uint32_t &lo, uint32_t &hi, bool &done) {
    auto skip = [&p] {
        while (*p && std::strchr(kRangeSeparators, *p)) ++p;
    };
    skip();
    done = *p == 0;
    if (done) return true;
    if (!chip_scan_hex(&p, &lo) || !is_token_end(*p, kRangeSeparators)) return false;
    skip();
    if (!chip_scan_hex(&p, &hi) || !is_token_end(*p, kRangeSeparators)) return false;
    return hi >= lo;
}

void apply_hex_ranges(OptionEntry *row, const char *arg) {
    const char *p = arg ? arg : "";
    for (;;) {
        uint32_t lo = 0, hi = 0;
        bool done = false;
        if (!next_hex_range(p, lo, hi, done)) {
            alert_report(929, option_display_name(row));
            return;
        }
        if (done) return;
        if (row->target.range) row->target.range(row, lo, hi);
    }
}

void add_range(void *row, uint32_t lo, uint32_t hi) {
    auto *r = static_cast<OptionEntry *>(row);
    if (r->target.range) r->target.range(r, lo, hi);
}

void remove_range(void *row, uint32_t lo, uint32_t hi) {
    auto *r = static_cast<OptionEntry *>(row);
    if (r->choices.remove) r->choices.remove(r, lo, hi);
}

// A list of ranges separated by ',', each with an optional sign that carries
// over to the ranges after it ('+' at the start): + ranges go to the target,
// - ranges to the removing handler. The whole text must be such a list.
void apply_signed_ranges(OptionEntry *row, const char *arg) {
    if (!apply_range_list(arg, row, add_range, remove_range)) alert_report(930, option_display_name(row));
}

// An optional sign and the leading decimal digits; 0 when there are none.
int32_t read_decimal(const char *arg) {
    if (!arg) return 0;
    const char *p = arg;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    int64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// ---- keywords ----

void apply_keyword_value(OptionEntry *row, const char *arg) {
    uint32_t value = 0;
    if (arg) {
        bool found = false;
        for (OptionChoice *c = row->choices.list; c && c->aliases; ++c) {
            if (alias_match(c->aliases, arg)) {
                value = c->value;
                found = true;
                break;
            }
        }
        if (!found) alert_report(923, arg);
    }
    store(row, value);
}

uint32_t default_mask(const OptionChoice *choices) {
    uint32_t mask = 0;
    for (const OptionChoice *c = choices; c && c->aliases; ++c)
        if (c->is_default & 1) mask |= c->value;
    return mask;
}

// One piece of a keyword list: [sign]word[:text].
void apply_keyword_piece(int mode, std::string_view piece, OptionChoice *choices, OptionEntry *row) {
    std::string_view word = piece, text;
    bool has_text = false;
    if (size_t colon = piece.find(':'); colon != std::string_view::npos) {
        text = piece.substr(colon + 1);
        word = piece.substr(0, colon);
        has_text = true;
    }
    char sign = 0;
    if (mode == OPT_MODE_SET && !word.empty() && (word[0] == '+' || word[0] == '-')) {
        sign = word[0];
        word.remove_prefix(1);
    }

    // The reserved words are tested after the first choice, before the rest.
    auto reserved = [&](uint32_t &value) {
        if (mode == OPT_MODE_SET && iequal(word, "all")) {
            // Every keyword that needs no value: a keyword that takes one
            // would be set without it.
            value = UINT32_MAX;
            for (const OptionChoice *c = choices; c && c->aliases; ++c)
                if (c->value_text) value &= ~c->value;
        } else if (mode == OPT_MODE_SET && iequal(word, "none")) {
            value = 0;
        } else if (iequal(word, "default")) {
            value = default_mask(choices);
        } else {
            return false;
        }
        return true;
    };
    uint32_t value = 0;
    OptionChoice *hit = nullptr;
    bool found = false;
    if (!choices || !choices->aliases) found = reserved(value);
    for (OptionChoice *c = choices; !found && c && c->aliases; ++c) {
        if (alias_match(c->aliases, word)) {
            hit = c;
            value = c->value;
            found = true;
        } else if (c == choices) {
            found = reserved(value);
        }
    }
    std::string word_text(word), value_text(text);
    if (!found) {
        alert_report(923, word_text);
    } else if (has_text) {
        if (hit && hit->value_text)
            *hit->value_text = value_text;
        else
            alert_report(1313, word_text, value_text);
    }

    uint32_t current = load(row);
    if (sign == '+')
        current |= value;
    else if (sign == '-')
        current &= ~value;
    else if (mode == OPT_MODE_SINGLE)
        current = value;
    else
        current |= value;
    store(row, current);
}

// ---- matching words with rows ----

bool is_lone_dash(const char *w) { return std::strcmp(w, "-") == 0 || std::strcmp(w, "--") == 0; }

// Whether the word is written for the row; `arg` gets its argument (null: none).
bool word_matches(const OptionEntry *row, const char *w, const char *&arg) {
    if (w[0] != '-') return false;
    if (option_is_long(row)) {
        if (w[1] != '-') return false;
        const char *body = w + 2;
        const char *eq = std::strchr(body, '=');
        size_t len = eq ? static_cast<size_t>(eq - body) : std::strlen(body);
        if (!iequal(std::string_view(body, len), row->name)) return false;
        arg = eq && eq[1] ? eq + 1 : nullptr;
        return true;
    }
    if (w[1] == '-' || w[1] == 0) return false;
    if (std::tolower(static_cast<unsigned char>(w[1])) != std::tolower(static_cast<unsigned char>(row->name[0])))
        return false;
    arg = w[2] ? w + 2 : nullptr;
    return true;
}

// The part of a path after its last '\', '/' or ':'.
std::string_view base_name(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Appends the words of an argument array (slot 0 is not a word) and frees it.
void take_words(std::vector<const char *> &words, char **args) {
    for (char **p = args + 1; *p; ++p) words.push_back(sc_intern(*p));
    getargs_free(args);
}

// ---- help ----

void print_row_help(const OptionEntry *row) {
    std::string usage = option_usage(row);
    if (row->help && row->help->short_help)
        print(fmt("%s: %s\n\n", usage, row->help->short_help));
    else
        print(usage + "\n\n");
    if (row->help && row->help->long_help) print(fmt("%s\n", row->help->long_help));
    if (row->kind < OPT_KEYWORD_SET || row->kind > OPT_KEYWORD_VALUE) return;

    const char *heading = row->kind == OPT_KEYWORD_ONE     ? "This option may have one of the following arguments:"
                          : row->kind == OPT_KEYWORD_VALUE ? "The argument to this option must be one of the following:"
                                                           : "This option may have any of the following arguments:";
    print(fmt("%s\n\n", heading));
    for (const OptionChoice *c = row->choices.list; c && c->aliases; ++c) {
        std::string keyword = c->aliases;
        if (c->value_text) keyword += ":argument";
        print(fmt(" %c  %-20s %s\n", (c->is_default & 1) ? '*' : ' ', keyword, c->description ? c->description : ""));
    }
    if (row->kind != OPT_KEYWORD_LIST) print("\n");
    auto reserved_line = [](const char *word, const char *text) { print(fmt("    %-20s %s\n", word, text)); };
    if (row->kind == OPT_KEYWORD_SET) {
        reserved_line("all", "All of the above");
        reserved_line("none", "None of the above");
        reserved_line("default", "Default values (*)");
        print("\n");
    } else if (row->kind == OPT_KEYWORD_ONE || row->kind == OPT_KEYWORD_LIST) {
        reserved_line("default", "Default value (*)");
        print("\n");
    }
}

void print_option_list() {
    std::vector<const OptionEntry *> rows;
    if (g_table)
        for (const OptionEntry *r = g_table; r->order != 0; ++r) rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(), [](const OptionEntry *a, const OptionEntry *b) {
        if (!a->name || !b->name) return !a->name && b->name;
        return std::strcmp(a->name, b->name) < 0;
    });
    print("\nCompiler Options:\n\n\n");
    for (const OptionEntry *r : rows) {
        if (!r->name || !r->help) continue;
        print(fmt(" %-2s  ", (r->flags & OPT_STOP) ? "!" : ""));
        std::string usage = option_usage(r);
        if (r->help->short_help)
            print(fmt(" %-30s %s\n", usage, r->help->short_help));
        else
            print(fmt(" %s\n", usage));
    }
    const OptionEntry *help_row = g_table ? option_find_by_name(g_table, "help") : nullptr;
    std::string help_name = help_row ? option_display_name(help_row) : "--help";
    print(fmt("\n ! Compilation stops after processing this option\n\n"
              "Help for a specific option can be obtained by specifying an argument to %s.\n\n",
              help_name));
}

}  // namespace

// ---- rows ----

int32_t option_id(const OptionEntry *row) { return row->id; }

bool option_is_long(const OptionEntry *row) { return row->name && row->name[0] && row->name[1]; }

const char *option_display_name(const OptionEntry *row) {
    static std::string buffer;
    buffer = row->name ? (option_is_long(row) ? "--" : "-") + std::string(row->name) : std::string();
    return buffer.c_str();
}

OptionEntry *option_find_by_name(OptionEntry *table, const char *name) {
    for (OptionEntry *r = table; r->order != 0; ++r)
        if (r->name && iequal(r->name, name)) return r;
    return nullptr;
}

OptionEntry *option_find_by_id(OptionEntry *table, int32_t id) {
    for (OptionEntry *r = table; r->order != 0; ++r)
        if (r->id == id) return r;
    return nullptr;
}

int32_t option_use_count(const OptionEntry *row) { return row->use_count; }

OptionChoice *option_find_choice(const OptionEntry *row, uint32_t value) {
    for (OptionChoice *c = row->choices.list; c && c->aliases; ++c)
        if (c->value == value) return c;
    return nullptr;
}

void option_set_default(OptionEntry *row, uint32_t mask) {
    store(row, mask);
    for (OptionChoice *c = row->choices.list; c && c->aliases; ++c) {
        if (c->value == 0 || (c->value & (c->value - 1)) != 0) continue;  // not a single bit
        if (mask & c->value)
            c->is_default |= 1;
        else
            c->is_default &= ~1u;
    }
}

void option_compute_default(OptionEntry *row) { store(row, default_mask(row->choices.list)); }

// ---- applying ----

void option_apply_keywords(int mode, const char *arg, OptionChoice *choices, OptionEntry *row) {
    if (row->use_count == 1) {
        // A plain list replaces the default; a list that begins with a sign edits it.
        if (!arg) {
            store(row, 0);
            return;
        }
        if (*arg != '+' && *arg != '-' && *arg != ',') store(row, 0);
    } else if (!arg) {
        return;
    }
    std::string_view rest(arg);
    while (!rest.empty()) {
        size_t cut = rest.find_first_of(",\n");
        std::string_view piece = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (piece.empty()) continue;
        apply_keyword_piece(mode, piece, choices, row);
        if (mode == OPT_MODE_SINGLE) break;
    }
}

uint32_t option_apply(OptionEntry *row, const char *arg) {
    if (!arg && (row->flags & OPT_ARG_REQUIRED)) alert_report(924, option_display_name(row));
    if (arg && !(row->flags & (OPT_ARG_REQUIRED | OPT_ARG_OPTIONAL))) alert_report(925, option_display_name(row));
    if ((row->flags & OPT_ONCE) && row->use_count) alert_report(926, option_display_name(row));
    ++row->use_count;

    switch (row->kind) {
    case OPT_HANDLER:
        if (!row->name && row->target.hook)
            row->target.hook(row);
        else if (row->target.handler)
            row->target.handler(row, arg);
        break;
    case OPT_KEYWORD_SET:
    case OPT_KEYWORD_LIST:
        option_apply_keywords(OPT_MODE_SET, arg, row->choices.list, row);
        break;
    case OPT_KEYWORD_ONE:
        option_apply_keywords(OPT_MODE_SINGLE, arg, row->choices.list, row);
        break;
    case OPT_KEYWORD_VALUE:
        apply_keyword_value(row, arg);
        break;
    case OPT_FLAG:
        store(row, 1);
        break;
    case OPT_COUNTER:
        store(row, load(row) + 1);
        break;
    case OPT_DECIMAL:
        store(row, static_cast<uint32_t>(read_decimal(arg)));
        break;
    case OPT_HEX: {
        uint32_t value = 0;
        if (!chip_read_hex(arg, &value))
            alert_report(928, option_display_name(row));
        else if (row->target.number)
            row->target.number(row, value);
        break;
    }
    case OPT_HEX_RANGES:
        apply_hex_ranges(row, arg);
        break;
    case OPT_SIGNED_RANGES:
        apply_signed_ranges(row, arg);
        break;
    }
    return row->flags & OPT_STOP;
}

// ---- parsing ----

int option_parse(OptionEntry *table, int argc, char **argv, OptionFileFn file_fn, const char *program) {
    g_table = table;
    std::vector<const char *> options, files;

    // The environment variable, then the options file, then the command line.
    std::string var_name = fmt("%s_OPTIONS", program);
    if (const char *value = std::getenv(var_name.c_str())) {
        std::string text = value;
        take_words(options, getargs(text.data(), program));
    }
    std::string file_name = fmt(".%s_OPTIONS", program);
    if (FILE *f = std::fopen(file_name.c_str(), "r")) {
        // One byte more than is read tells a longer file, whose words would
        // be cut at an arbitrary place: such a file is refused as a whole.
        std::string text(kOptionsFileMax + 1, '\0');
        text.resize(std::fread(text.data(), 1, kOptionsFileMax + 1, f));
        std::fclose(f);
        if (text.size() > kOptionsFileMax) {
            alert_report(1510, file_name, static_cast<int>(kOptionsFileMax));
        } else {
            std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
            take_words(options, getargs(text.data(), program));
        }
    }
    if (argc <= 1) {
        take_words(options, getargs(nullptr, program));
    } else {
        int at = 1;
        while (at < argc && argv[at][0] != '@') ++at;
        if (at == argc) {
            for (int i = 1; i < argc; ++i) options.push_back(sc_intern(argv[i]));
        } else {
            // An @file replaces the whole command line.
            const char *path = argv[at] + 1;
            if (!*path)
                alert_report(931);
            else if (!getargs_reopen_stdin(path))
                alert_report(141, "command", path);
            else
                take_words(options, getargs(nullptr, program));
        }
    }

    // Input files: every word that does not begin with '-'. The earlier files
    // are found by their base name in any case, so that a long list of files
    // costs no more than its length.
    std::vector<const char *> words;
    words.swap(options);
    std::unordered_map<std::string, std::vector<const char *>> by_base;
    for (const char *w : words) {
        if (w[0] == '-') {
            options.push_back(w);
            continue;
        }
        std::string key(base_name(w));
        for (char &c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::vector<const char *> &same = by_base[key];
        for (const char *earlier : same) alert_report(1296, w, earlier);
        same.push_back(w);
        files.push_back(w);
    }

    // A first option of the form --name=help asks for the help of that option.
    if (!options.empty()) {
        const char *w = options.front();
        if (const char *eq = std::strchr(w, '='); eq && iequal(eq + 1, "help")) {
            std::string name(w, eq);
            option_help(nullptr, name.c_str());
            return 1;
        }
    }

    size_t rows = table_size(table);
    std::stable_sort(table, table + rows, [](const OptionEntry &a, const OptionEntry &b) { return a.order > b.order; });
    for (size_t i = 0; i < rows; ++i) {
        OptionEntry *row = &table[i];
        if (!row->name) {
            if (option_apply(row, nullptr)) return 1;
            continue;
        }
        // The words this row takes (and lone dashes) leave the list; the
        // others close up behind them in one sweep.
        size_t kept = 0;
        for (size_t k = 0; k < options.size(); ++k) {
            const char *w = options[k];
            const char *arg = nullptr;
            if (is_lone_dash(w)) continue;
            if (word_matches(row, w, arg)) {
                if (option_apply(row, arg)) return 1;
                continue;
            }
            options[kept++] = w;
        }
        options.resize(kept);
    }
    for (const char *w : options)
        if (!is_lone_dash(w)) alert_report(168, w);
    if (file_fn)
        for (const char *f : files) file_fn(f);
    return 0;
}

// ---- help ----

std::string option_usage(const OptionEntry *row) {
    std::string usage = option_display_name(row);
    if (!(row->flags & (OPT_ARG_REQUIRED | OPT_ARG_OPTIONAL))) return usage;
    bool optional = row->flags & OPT_ARG_OPTIONAL;
    if (optional) usage += '<';
    if (option_is_long(row)) usage += '=';
    switch (row->kind) {
    case OPT_DECIMAL: usage += "number"; break;
    case OPT_HEX: usage += "value"; break;
    case OPT_HEX_RANGES: usage += "lo-hi<,lo-hi,...>"; break;
    case OPT_SIGNED_RANGES: usage += "<+|->lo-hi<,...>"; break;
    default: usage += "argument"; break;
    }
    if (optional) usage += '>';
    return usage;
}

void option_help(OptionEntry *, const char *name) {
    if (g_banner) g_banner();
    print("\n");
    if (name) {
        auto is_name_char = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
        const char *p = name;
        while (*p && !is_name_char(*p)) ++p;
        const char *end = p;
        while (*end && (is_name_char(*end) || *end == '1')) ++end;
        std::string wanted(p, end);
        if (const OptionEntry *row = g_table ? option_find_by_name(g_table, wanted.c_str()) : nullptr) {
            print_row_help(row);
            return;
        }
        print(fmt("Bad option: %s\n", p));
    }
    print_option_list();
}

void option_set_table(OptionEntry *table) { g_table = table; }
void option_set_banner(OptionBannerFn banner) { g_banner = banner; }
