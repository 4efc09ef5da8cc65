#include "arglist.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alert.h"
#include "alloc.h"
#include "osdep.h"
#include "registry.h"
#include "stringcache.h"

PassRunSettings pass_settings;
uint32_t pass_failure_count = 0;

namespace {

constexpr const char *kToolNames[TOOL_COUNT] = {
    "tavlin", "prexel", "tov", "genmar", "vessik", "brolk",
    "fendrel", "moskel", "dravin", "zemlor", "morvid", "kasvel",
};

// Option-set file lines are taken in pieces of at most this many characters.
constexpr size_t kOptionLinePiece = 255;

const char *g_bin_dir_override = nullptr;
PassCheckFn g_check = nullptr;

void run_check() {
    if (g_check) g_check();
}

const char *bin_dir() { return g_bin_dir_override ? g_bin_dir_override : install_dir(INSTALL_BIN); }

ArgItem *new_item(uint32_t flags, const char *text) {
    ArgItem *item = alloc_new<ArgItem>();
    item->text = text;
    item->flags = flags;
    return item;
}

ArgItem *item_of(const LListNode *node) { return static_cast<ArgItem *>(llist_data(node)); }

bool has_white_space(const char *s) {
    for (; *s; ++s)
        if (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') return true;
    return false;
}

// One word of the -V echo: its double quotes escaped, and the whole wrapped in
// double quotes when it holds white space, so that it reads as one argument.
std::string echo_word(const char *word) {
    std::string s;
    for (const char *c = word; *c; ++c) {
        if (*c == '"') s += '\\';
        s += *c;
    }
    return has_white_space(word) ? "\"" + s + "\"" : s;
}

// --getoption: the configurable arguments, one a line. False (message 899)
// when the file cannot be created or written.
bool write_option_set(const ArgList *list, const char *file) {
    FILE *f = std::fopen(file, "w");
    bool ok = f != nullptr;
    if (f) {
        for (LListNode *n = llist_first(list->items); n; n = llist_next(n)) {
            const ArgItem *item = item_of(n);
            if (item->flags & ARG_CONFIGURABLE) std::fprintf(f, "%s\n", item->text);
        }
        ok = !std::ferror(f);
        ok = std::fclose(f) == 0 && ok;
    }
    if (!ok) alert_report(899, file, tool_name(list->tool));
    return ok;
}

// The lines of an option-set file, each cut into pieces of at most 255
// characters (an empty line is one empty piece). A carriage return before a
// newline is dropped, so files with either line end read alike. False when the
// file cannot be read or is not text (holds a zero byte).
bool read_option_set(const char *file, std::vector<std::string> &lines) {
    FILE *f = std::fopen(file, "rb");
    if (!f) return false;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool ok = !std::ferror(f) && text.find('\0') == std::string::npos;
    std::fclose(f);
    if (!ok) return false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (end < text.size() && !line.empty() && line.back() == '\r') line.pop_back();
        size_t at = 0;
        do {
            lines.push_back(line.substr(at, kOptionLinePiece));
            at += kOptionLinePiece;
        } while (at < line.size());
        pos = end + 1;
    }
    return true;
}

// --setoption: each configurable item takes the next line, or goes when the
// lines are used up; lines left over follow the last replaced item, or lead
// the list when no item was configurable.
void apply_option_set(ArgList *list, const std::vector<std::string> &lines) {
    size_t next = 0;
    LListNode *last_replaced = nullptr;
    for (LListNode *n = llist_first(list->items); n;) {
        LListNode *following = llist_next(n);
        ArgItem *item = item_of(n);
        if (item->flags & ARG_CONFIGURABLE) {
            if (next < lines.size()) {
                item->text = sc_intern(lines[next++].c_str());
                item->flags = 0;
                last_replaced = n;
            } else {
                std::free(llist_remove(list->items, n));
            }
        }
        n = following;
    }
    if (last_replaced) {
        LListNode *at = last_replaced;
        for (; next < lines.size(); ++next) {
            llist_insert_after(list->items, at, new_item(0, sc_intern(lines[next].c_str())));
            at = llist_next(at);
        }
    } else {
        for (size_t i = lines.size(); i-- > 0;)
            llist_push_front(list->items, new_item(0, sc_intern(lines[i].c_str())));
    }
}

// The arguments every pass gets first, put in front of its own.
void add_fixed_head(ArgList *list) {
    const PassRunSettings &s = pass_settings;
    if (s.error_limit != 0) arglist_push_frontf(list, "--emax=%d", s.error_limit);
    if (s.msgdisable && *s.msgdisable) arglist_push_frontf(list, "--msgdisable=%s", s.msgdisable);
    const char *msgfile = s.msgfile ? s.msgfile : alert_msgfile();
    if (msgfile) arglist_push_frontf(list, "--edf=%s", msgfile);
    // The cross-reference lister takes no warning level.
    if (s.warn_level != 0 && list->tool != TOOL_MORVID) arglist_push_frontf(list, "-W%d", s.warn_level);
    // Argument 0 reads "<name>.exe" on every host; the file started is
    // bin/<name>, as programs have no ".exe" on disk here. The passes find
    // their installation from their own path, never from argument 0.
    arglist_push_frontf(list, "%s.exe", tool_name(list->tool));
}

bool count_failure() {
    ++pass_failure_count;
    return false;
}

}  // namespace

const char *tool_name(ToolIndex tool) {
    return tool >= 0 && tool < TOOL_COUNT ? kToolNames[tool] : "";
}

int tool_find(const char *app, int count) {
    if (!app) return -1;
    for (int i = 0; i < count && i < TOOL_COUNT; ++i)
        if (std::strstr(kToolNames[i], app)) return i;
    return -1;
}

void run_pass_set_check(PassCheckFn check) { g_check = check; }

void run_pass_set_bin_dir(const char *dir) { g_bin_dir_override = dir ? sc_intern(dir) : nullptr; }

ArgList *arglist_new(ToolIndex tool) {
    ArgList *list = alloc_new<ArgList>();
    list->tool = tool;
    list->items = llist_new();
    return list;
}

void arglist_free(ArgList *list) {
    if (!list) return;
    for (LListNode *n = llist_first(list->items); n; n = llist_next(n)) std::free(llist_data(n));
    llist_free(list->items);
    std::free(list);
}

ArgList *arglist_copy(const ArgList *list) {
    ArgList *copy = arglist_new(list->tool);
    for (LListNode *n = llist_first(list->items); n; n = llist_next(n))
        arglist_add(copy, item_of(n)->flags, sc_intern(item_of(n)->text));
    return copy;
}

uint32_t arglist_count(const ArgList *list) { return llist_size(list->items); }

void arglist_add(ArgList *list, uint32_t flags, const char *text) {
    if (text) llist_push_back(list->items, new_item(flags, text));
}
void arglist_add_text(ArgList *list, const char *text) { arglist_add(list, 0, text); }
void arglist_add_interned(ArgList *list, const char *text) {
    if (text) arglist_add(list, 0, sc_intern(text));
}

void arglist_push_front_flags(ArgList *list, uint32_t flags, const char *text) {
    if (text) llist_push_front(list->items, new_item(flags, text));
}
void arglist_push_front(ArgList *list, const char *text) { arglist_push_front_flags(list, 0, text); }
void arglist_push_front_interned(ArgList *list, const char *text) {
    if (text) arglist_push_front_flags(list, 0, sc_intern(text));
}

void arglist_vaddf_flags(ArgList *list, uint32_t flags, const char *format, FmtArgs args) {
    arglist_add(list, flags, sc_vprintf(format, args));
}
void arglist_vpush_frontf_flags(ArgList *list, uint32_t flags, const char *format, FmtArgs args) {
    arglist_push_front_flags(list, flags, sc_vprintf(format, args));
}

bool run_pass(ArgList *list) {
    run_check();
    const PassRunSettings &s = pass_settings;
    const char *file = list->tool >= 0 && list->tool < TOOL_COUNT ? s.optset_file[list->tool] : nullptr;

    // --getoption: no pass runs; a pass with a file writes its configurable set.
    if (s.optset_mode == OPTSET_GET) {
        bool ok = !file || write_option_set(list, file);
        arglist_free(list);
        return ok || count_failure();
    }

    bool skipped = false;
    if (s.optset_mode == OPTSET_SET && file) {
        if (std::strcmp(sc_lower(file), "off") == 0) {
            skipped = true;
        } else {
            std::vector<std::string> lines;
            if (!read_option_set(file, lines)) {
                // The user's replacement cannot be applied: the pass does not
                // run with arguments the user meant to override.
                alert_report(899, file, tool_name(list->tool));
                arglist_free(list);
                return count_failure();
            }
            apply_option_set(list, lines);
        }
    }

    add_fixed_head(list);
    const char *dir = bin_dir();
    const char *program = sc_path_join(dir, tool_name(list->tool));

    // The words go to the program exactly as they are: it is started with an
    // argument vector, so no quoting is needed to keep "a b" one argument.
    std::vector<const char *> argv;
    for (LListNode *n = llist_first(list->items); n; n = llist_next(n)) argv.push_back(item_of(n)->text);
    argv.push_back(nullptr);
    arglist_free(list);

    if (s.verbose > 0 && !skipped) {
        // The program's file name, or with -V given twice or more its full path.
        std::string line = s.verbose == 1 ? sc_basename(program) : program;
        for (size_t i = 1; argv[i]; ++i) {
            line += ' ';
            line += echo_word(argv[i]);
        }
        alert_print("%s", line.c_str());
    }
    if (s.noexec || skipped) return true;

    int status;
    if (dir) {
        status = os_spawn(program, argv.data());
    } else {
        errno = ENOENT;  // no installation directory: never start a program found elsewhere
        status = -1;
    }
    run_check();
    if (status == 0) return true;
    if (status == -1)
        alert_report(900, program, std::strerror(errno));
    else if (!s.formatted_messages)
        alert_report(908, status);
    return count_failure();
}
