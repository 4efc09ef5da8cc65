#include "alert.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "check.h"
#include "registry.h"
#include "stringcache.h"

namespace {

constexpr size_t kLineMax = 8191;    // characters of an output line
constexpr size_t kTextMax = 511;     // characters of a report's text
constexpr size_t kFormatMax = 511;   // characters of a caller's text after %m
constexpr unsigned kMaxNumber = 10000;
constexpr size_t kFileLineMax = 255;  // a longer message-file line is read in pieces
constexpr const char *kNoDescription =
    "An error, warning or message was generated, but no description is available";
constexpr const char *kDefaultMsgFile = "../dat/en_msgs.txt";

struct AlertEntry {
    int kind = ALERT_NONE;
    unsigned number = 0;
    std::string text;
    int level = 0;
};

// The entries of a message file, sorted by number once the file is read
// (where a number has two lines, the later one holds). Kept compact: every
// program reads the file as it starts.
struct EntryTable {
    std::vector<AlertEntry> entries;

    void finish() {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const AlertEntry &a, const AlertEntry &b) { return a.number < b.number; });
        size_t out = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i + 1 < entries.size() && entries[i + 1].number == entries[i].number) continue;
            if (out != i) entries[out] = std::move(entries[i]);
            ++out;
        }
        entries.resize(out);
    }
    const AlertEntry *find(unsigned number) const {
        auto it = std::lower_bound(entries.begin(), entries.end(), number,
                                   [](const AlertEntry &e, unsigned n) { return e.number < n; });
        return it != entries.end() && it->number == number ? &*it : nullptr;
    }
};

struct AlertOnceKey {
    unsigned number;
    unsigned line;
    std::string file;
    bool operator==(const AlertOnceKey &o) const {
        return number == o.number && line == o.line && file == o.file;
    }
};

struct AlertOnceHash {
    size_t operator()(const AlertOnceKey &k) const {
        uint32_t h = 0;
        for (unsigned char c : k.file) h = 2 * h + c;
        return h * 1000u + k.line * 100u + k.number;
    }
};

struct AlertSystem {
    int state = 0;  // 0 not initialised, 1 use the language file, 2 a file is named or loaded
    unsigned errors = 0, warnings = 0;
    unsigned limit = 3;
    int threshold = 0;
    bool warnings_are_errors = false;
    bool use_formats = false;
    const char *error_format = "%s", *warning_format = "%s", *message_format = "%s";
    InternedString msgfile = nullptr;
    std::unique_ptr<EntryTable> table;
    std::unique_ptr<EntryTable> en_table;
    std::unique_ptr<std::vector<std::vector<uint8_t>>> stack;
    const char *file = nullptr;
    const unsigned *line_number = nullptr;
    const char *const *line_start = nullptr;
    const char *const *current = nullptr;
    std::string line;
    bool continuing = false;
    int saved_errno = 0;
    AlertOutputHook output_hook = nullptr;
    AlertPreHook pre_hook = nullptr;
    AlertEchoHook echo_hook = nullptr;
    std::unique_ptr<std::unordered_set<AlertOnceKey, AlertOnceHash>> once;
    const char *component = "";
};

AlertSystem g;

struct LanguageEntry {
    int id;
    const char *names;  // separated by ";" or ","
    const char *code;
};

// The French name is also accepted in the one-byte code page, where the
// c cedilla is 0xE7.
constexpr LanguageEntry kLanguages[] = {
    {7, "German;Deutsch", "de"},
    {9, "English", "en"},
    {12, "French;Fran\xE7" "ais;Français", "fr"},
    {255, "English", "en"},
};

bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

const char *env_or(const char *name, const char *fallback) {
    const char *v = std::getenv(name);
    return v && *v ? v : fallback;
}

const char *default_msgfile() { return env_or("QOR_ERR_FILE", kDefaultMsgFile); }

// ---- Output line --------------------------------------------------------

void line_append(std::string_view s) {
    if (g.line.size() >= kLineMax) return;
    g.line.append(s.substr(0, kLineMax - g.line.size()));
}

void line_start_new() {
    g.line.clear();
    g.continuing = false;
}

void line_write() {
    if (g.line.size() < kLineMax) g.line += '\n';
    else g.line[kLineMax - 1] = '\n';
    if (g.output_hook) {
        g.output_hook(g.line.c_str());
    } else {
        std::fputs(g.line.c_str(), stderr);
        std::fflush(stderr);
    }
}

std::string errno_text(int err) { return std::strerror(err); }

// The caller's text with %m replaced by the saved error's text (dropped when
// no error was saved). A "%" in the inserted text is doubled, so the
// formatting that follows prints it as it stands.
std::string expand_errno(const char *text) {
    std::string out;
    std::string err = g.saved_errno ? errno_text(g.saved_errno) : std::string();
    for (const char *c = text; *c && out.size() < kFormatMax; ++c) {
        if (*c != '%') {
            out += *c;
        } else if (c[1] == 'm') {
            for (char e : err) {
                if (e == '%') out += '%';
                out += e;
            }
            ++c;
        } else {
            out += '%';
            if (c[1]) out += *++c;
        }
    }
    if (out.size() > kFormatMax) out.resize(kFormatMax);
    return out;
}

// ---- Message files ------------------------------------------------------

void report_malformed(unsigned line, const char *path) {
    alert_report_as(3, "M", "Malformed error information on line %u, in file %s\n", line, path);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One line (or piece of a long line) of a message file.
void parse_entry(const char *s, unsigned lineno, const char *path, EntryTable &table) {
    if (s[0] == '#') return;
    const char *p = s;
    // Number: a decimal prefix of the first field; none reads as 0.
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    unsigned long long number = 0;
    bool big = false;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        number = number * 10 + static_cast<unsigned>(*p - '0');
        if (number > kMaxNumber) big = true, number = kMaxNumber + 1;
    }
    while (*p && !is_blank(*p)) ++p;
    while (is_blank(*p)) ++p;
    const char *sev = p;
    while (*p && !is_blank(*p)) ++p;
    size_t sev_len = static_cast<size_t>(p - sev);
    bool has_text = *p && p[1];
    if (sev_len == 0 || !has_text || big || (negative && number != 0)) {
        report_malformed(lineno, path);
        return;
    }
    AlertEntry e;
    e.number = static_cast<unsigned>(number);
    e.text = p + 1;
    switch (sev[0]) {
    case 'F': case 'f': e.kind = ALERT_FATAL; break;
    case 'E': case 'e': e.kind = ALERT_ERROR; break;
    case 'M': case 'm': e.kind = ALERT_MESSAGE; break;
    default:
        if (sev[0] == '-' || std::isdigit(static_cast<unsigned char>(sev[0]))) {
            e.kind = ALERT_WARNING;
            long v = std::strtol(std::string(sev, sev_len).c_str(), nullptr, 10);
            e.level = v < -1000000 ? -1000000 : v > 1000000 ? 1000000 : static_cast<int>(v);
        } else {
            report_malformed(lineno, path);
            e.kind = ALERT_NONE;
        }
        break;
    }
    table.entries.push_back(std::move(e));
}

// Reads a message file into `table`; false when it does not open.
bool read_msgfile(const char *path, EntryTable &table) {
    FILE *f = std::fopen(path, "r");
    if (!f) return false;
    char buf[kFileLineMax + 2];
    unsigned lineno = 0;
    bool piece_ended_line = true;
    while (std::fgets(buf, static_cast<int>(kFileLineMax + 1), f)) {
        size_t len = std::strlen(buf);
        bool newline = len > 0 && buf[len - 1] == '\n';
        if (newline) buf[--len] = 0;
        if (len > 0 && buf[len - 1] == '\r') buf[--len] = 0;
        // The newline of a line that filled the last piece exactly is no line of its own.
        if (newline && len == 0 && !piece_ended_line) {
            piece_ended_line = true;
            continue;
        }
        piece_ended_line = newline;
        ++lineno;
        parse_entry(buf, lineno, path, table);
    }
    std::fclose(f);
    table.finish();
    return true;
}

// Loads the message file in use from `path`.
bool load_file(const char *path) {
    auto table = std::make_unique<EntryTable>();
    if (!read_msgfile(path, *table)) return false;
    g.table = std::move(table);
    return true;
}

const AlertEntry *find_entry(const EntryTable *table, unsigned number) {
    return table ? table->find(number) : nullptr;
}

// The description of a number: the message file in use, else the English
// file of the installation, else an error without description.
AlertEntry lookup(unsigned number) {
    if (const AlertEntry *e = find_entry(g.table.get(), number)) return *e;
    if (!g.en_table) {
        if (const char *path = install_path(INSTALL_DAT, "en_msgs.txt")) {
            auto table = std::make_unique<EntryTable>();
            if (read_msgfile(path, *table)) g.en_table = std::move(table);
        }
    }
    if (const AlertEntry *e = find_entry(g.en_table.get(), number)) return *e;
    AlertEntry e;
    e.kind = ALERT_ERROR;
    e.number = number;
    e.text = kNoDescription;
    return e;
}

// ---- Initialisation and settings ----------------------------------------

void set_formats(const char *error_format, const char *warning_format, const char *message_format) {
    g.error_format = sc_intern(env_or("QOR_ERR_FORMAT", error_format ? error_format : "%f: %l: (%n) %s (error)"));
    g.warning_format =
        sc_intern(env_or("QOR_WARN_FORMAT", warning_format ? warning_format : "%f: %l: (%n) %s (warning)"));
    g.message_format = sc_intern(env_or("QOR_MSG_FORMAT", message_format ? message_format : "%f: %l: %s"));
}

void initialise() {
    if (g.state == 0) {
        g.state = g.msgfile ? 2 : 1;
        g.limit = 20;
        set_formats(nullptr, nullptr, nullptr);
    }
    if (g.state == 1) alert_load_lang(255);
}

// Ends the program after an error past the limit; the stop message is shown
// whatever the warning threshold.
[[noreturn]] void too_many_errors() {
    const FmtArg arg(g.errors);
    line_start_new();
    alert_format(1, 'M', "too many errors (%u)", FmtArgs(&arg, 1));
    program_exit(1);
}

int type_report(unsigned number, const char *type, const char *text, FmtArgs args, bool text_form) {
    if (!text_form) g.saved_errno = errno;
    if (!type) type = "";
    if (!text) text = "";
    int level = 10;
    if (std::isdigit(static_cast<unsigned char>(type[0])) ||
        (type[0] == '-' && std::isdigit(static_cast<unsigned char>(type[1]))))
        level = std::atoi(type);
    char t = type[0];
    if (t == 'E' || t == 'e') {
        if (g.errors >= g.limit) {
            ++g.errors;
            too_many_errors();
        }
        ++g.errors;
    }
    bool fatal = t == 'F' || t == 'f';
    // A fatal report always ends the program, so it is never dropped.
    if (level < g.threshold && !fatal) return 0;
    if (text_form && g.pre_hook) g.pre_hook();
    line_start_new();
    alert_format(number, static_cast<unsigned char>(t), text, args);
    if (fatal) program_exit(1);
    return 1;
}

}  // namespace

void alert_set_component(const char *name) { g.component = name ? name : ""; }
const char *alert_component() { return g.component; }

// ---- Reports --------------------------------------------------------------

int alert_vreport(unsigned number, FmtArgs args) {
    g.saved_errno = errno;
    initialise();
    AlertEntry e = lookup(number);
    int kind = e.kind;
    int level = e.level;
    bool made_error = false;
    switch (alert_state(number)) {
    case ALERT_DISABLED:
        if (kind == ALERT_WARNING || kind == ALERT_MESSAGE) return 0;
        break;
    case ALERT_AS_WARNING:
        if (kind == ALERT_ERROR) {
            kind = ALERT_WARNING;
            level = g.threshold;
        }
        break;
    case ALERT_AS_ERROR:
        if (kind == ALERT_WARNING) {
            kind = ALERT_ERROR;
            made_error = true;
        }
        break;
    case ALERT_OFF:
        if (kind != ALERT_FATAL) return 0;
        break;
    default:
        break;
    }
    if (kind == ALERT_WARNING && !made_error && level < g.threshold) return 0;
    if (g.pre_hook) g.pre_hook();
    line_start_new();
    alert_format(number, kind, e.text.c_str(), args);
    switch (kind) {
    case ALERT_ERROR:
        if (g.errors++ >= g.limit) too_many_errors();
        break;
    case ALERT_WARNING:
        ++g.warnings;
        break;
    case ALERT_FATAL:
        program_exit(1);
    default:
        break;
    }
    return 1;
}

int alert_vreport_once(unsigned number, FmtArgs args) {
    if (!g.once) g.once = std::make_unique<std::unordered_set<AlertOnceKey, AlertOnceHash>>(100);
    // The position the report will carry: a program that keeps its own
    // position makes it current in its pre-report hook.
    if (g.pre_hook) g.pre_hook();
    AlertOnceKey key{number, g.line_number ? *g.line_number : 0u, g.file ? g.file : ""};
    if (!g.once->insert(std::move(key)).second) return 0;
    return alert_vreport(number, args);
}

int alert_vreport_as(unsigned number, const char *type, const char *text, FmtArgs args) {
    return type_report(number, type, text, args, false);
}

int alert_vreport_text(const char *type, const char *text, FmtArgs args) {
    return type_report(0, type, text, args, true);
}

void alert_vprint(const char *format, FmtArgs args) {
    g.saved_errno = errno;
    line_start_new();
    line_append(fmt_format(format ? format : "", args, kLineMax));
    line_write();
}

void alert_vcontinue(int finish, const char *format, FmtArgs args) {
    if (!g.continuing) {
        g.line.assign(1, '\t');
        g.continuing = true;
    }
    line_append(fmt_format(format ? format : "", args, kLineMax));
    if (finish) {
        line_write();
        line_start_new();
    }
}

void alert_vappend(const char *format, FmtArgs args) {
    line_append(fmt_format(format ? format : "", args, kLineMax));
}

void alert_format(unsigned number, int kind, const char *text, FmtArgs args) {
    bool is_error = kind == ALERT_FATAL || kind == ALERT_ERROR || kind == 'E' || kind == 'e' || kind == 'F' ||
                    kind == 'f';
    bool is_message = kind == ALERT_MESSAGE || kind == 'M' || kind == 'm';
    bool is_warning = !is_error && !is_message;

    std::string tb;
    if (!g.use_formats && !is_message) tb = fmt("(%u) ", number);
    tb += fmt_format(expand_errno(text ? text : ""), args, kTextMax > tb.size() ? kTextMax - tb.size() : 0);

    if (!g.use_formats) {
        bool echoed = !is_message && g.echo_hook && g.echo_hook(number, kind, tb.c_str());
        if (!echoed) {
            if (g.file && *g.file) {
                line_append(g.file);
                line_append(": ");
            }
            if (g.line_number) {
                line_append(std::to_string(*g.line_number));
                line_append(": ");
            }
            line_append(tb);
        }
        if (is_warning) line_append(" (warning)");
    } else {
        std::string_view f = is_error ? g.error_format : is_message ? g.message_format : g.warning_format;
        for (size_t i = 0; i < f.size(); ++i) {
            if (f[i] != '%') {
                line_append(f.substr(i, 1));
                continue;
            }
            if (++i >= f.size()) break;  // a "%" that ends the format ends the line
            switch (f[i]) {
            case 'a': line_append(g.component); break;
            case 'c':
                if (g.line_start && g.current && *g.line_start && *g.current && *g.current >= *g.line_start)
                    line_append(std::to_string(static_cast<size_t>(*g.current - *g.line_start)));
                break;
            case 'f':
                if (g.file) line_append(g.file);
                break;
            case 'l':
                if (g.line_number) line_append(std::to_string(*g.line_number));
                break;
            case 'm': line_append(errno_text(g.saved_errno)); break;
            case 'n': line_append(std::to_string(number)); break;
            case 's': line_append(tb); break;
            default: line_append(f.substr(i, 1)); break;
            }
        }
    }
    line_write();
}

// ---- Settings and queries -------------------------------------------------

void alert_use_formats(int flag) { g.use_formats = flag != 0; }

void alert_set_formats(const char *error_format, const char *warning_format, const char *message_format) {
    initialise();
    set_formats(error_format, warning_format, message_format);
}

unsigned alert_set_limit(unsigned limit) {
    initialise();
    unsigned old = g.limit;
    g.limit = limit;
    return old;
}

int alert_set_level(int threshold) {
    int old = g.threshold;
    g.threshold = threshold;
    return old;
}

void alert_warnings_are_errors(int flag) { g.warnings_are_errors = flag != 0; }

void alert_forget_reports() {
    g.errors = 0;
    g.warnings = 0;
    if (g.once) g.once->clear();
}

bool alert_failed() { return g.errors != 0 || (g.warnings_are_errors && g.warnings != 0); }
unsigned alert_error_count() { return g.errors; }
unsigned alert_warning_count() { return g.warnings; }

void alert_set_position(const char *file, const unsigned *line, const char *const *line_start,
                        const char *const *current) {
    g.file = file;
    g.line_number = line;
    g.line_start = line_start;
    g.current = current;
}

void alert_set_output_hook(AlertOutputHook hook) { g.output_hook = hook; }
void alert_set_pre_hook(AlertPreHook hook) { g.pre_hook = hook; }
void alert_set_echo_hook(AlertEchoHook hook) { g.echo_hook = hook; }

void alert_control(unsigned number, int command) {
    if (!g.stack) g.stack = std::make_unique<std::vector<std::vector<uint8_t>>>(1);
    std::vector<uint8_t> &top = g.stack->back();
    switch (command) {
    case ALERT_ENABLED: case ALERT_DISABLED: case ALERT_AS_WARNING: case ALERT_AS_ERROR: case ALERT_OFF:
        if (number > kMaxNumber) return;  // no message has such a number
        if (top.size() <= number) top.resize(number + 1, 0);
        top[number] = static_cast<uint8_t>(command);
        break;
    case ALERT_PUSH: {
        std::vector<uint8_t> copy = top;
        g.stack->push_back(std::move(copy));
        break;
    }
    case ALERT_POP:
        if (g.stack->size() > 1) g.stack->pop_back();
        break;
    case ALERT_DISABLE_WARNINGS:
        if (!g.table) break;
        for (const AlertEntry &e : g.table->entries) {
            if (e.kind != ALERT_WARNING) continue;
            if (top.size() <= e.number) top.resize(e.number + 1, 0);
            top[e.number] = ALERT_DISABLED;
        }
        break;
    case ALERT_RESET:
        top.clear();
        break;
    default:
        break;
    }
}

int alert_state(unsigned number) {
    if (!g.stack) return 0;
    const std::vector<uint8_t> &top = g.stack->back();
    return number < top.size() ? top[number] : 0;
}

void alert_disable_list(const char *list) {
    if (!list || !*list) return;
    if (list[0] == '0') {
        alert_control(0, ALERT_DISABLE_WARNINGS);
        return;
    }
    std::string_view rest(list);
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        size_t k = 0;
        while (k < item.size() && is_blank(item[k])) ++k;
        unsigned long long number = 0;
        for (; k < item.size() && std::isdigit(static_cast<unsigned char>(item[k])); ++k)
            number = std::min<unsigned long long>(number * 10 + static_cast<unsigned>(item[k] - '0'), kMaxNumber + 1);
        bool off = same_text(item.substr(k), ":off");
        alert_control(static_cast<unsigned>(number), off ? ALERT_OFF : ALERT_DISABLED);
    }
}

// ---- Message files ----------------------------------------------------------

const char *alert_msgfile() { return g.msgfile; }

bool alert_load_msgfile(const char *path) {
    const char *p = path ? path : default_msgfile();
    g.msgfile = sc_intern(p);
    return load_file(p);
}

int alert_load_lang(int language_id) {
    auto language_file = [](int id) -> const char * {
        const char *p = install_path(INSTALL_DAT, sc_printf("%s_msgs.txt", lang_code(id)));
        return p ? p : default_msgfile();
    };
    std::vector<const char *> tries;
    if (language_id != 255) {
        tries.push_back(language_file(language_id));
        tries.push_back(default_msgfile());
    }
    tries.push_back(language_file(lang_get()));
    tries.push_back(default_msgfile());
    for (const char *path : tries) {
        g.msgfile = sc_intern(path);
        if (load_file(path)) {
            g.state = 2;
            return 2;
        }
    }
    if (g.state == 2) {
        alert_print("Could not open message file %s\n", g.msgfile);
        program_exit(1);
    }
    return 0;
}

// ---- Language table -----------------------------------------------------------

int lang_id(const char *name) {
    if (!name) return 255;
    std::string_view n(name);
    for (const LanguageEntry &row : kLanguages) {
        if (n.size() == 2 && same_text(n, row.code)) return row.id;
        std::string_view names(row.names);
        while (!names.empty()) {
            size_t cut = names.find_first_of(",;");
            if (same_text(n, names.substr(0, cut))) return row.id;
            names = cut == std::string_view::npos ? std::string_view() : names.substr(cut + 1);
        }
    }
    return 255;
}

const char *lang_code(int id) {
    for (const LanguageEntry &row : kLanguages)
        if (row.id == id) return row.code;
    return "en";
}

int lang_get() {
    int value = 0;
    return registry_get_product_dword("language", &value) == REGISTRY_OK ? value : 9;
}

int lang_set(int id) { return registry_set_product_dword("language", id); }
