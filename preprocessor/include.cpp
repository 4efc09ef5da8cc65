#include "include.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "alert.h"
#include "alloc.h"
#include "check.h"
#include "directives.h"
#include "macrotab.h"
#include "options.h"
#include "osdep.h"
#include "ppalert.h"
#include "prexel.h"
#include "streams.h"
#include "wstr.h"

namespace {

int compare_paths(const void *a, const void *b) {
    return std::strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

bool is_sep(char c) { return c == '/' || c == '\\'; }

// Tries one candidate path.
bool try_candidate(const std::string &candidate) {
    if (candidate.size() > kMaxIncludePath) {
        alert_report(146, candidate);
        return false;
    }
    if (pp.list_only && hash_contains(pp.include_names, candidate.c_str())) return true;
    std::string opened;
    if (!open_include(candidate, &opened)) return false;
    if (!hash_contains(pp.include_names, opened.c_str())) {
        char *copy = alloc_strdup(opened.c_str());
        hash_insert(pp.include_names, copy, copy);
    }
    return true;
}

// Multiple inclusion. A file that held nothing but one conditional group
// on "#ifndef NAME" (or "#if !defined NAME"), with blank lines and comments
// around it, reads as nothing while NAME is defined: including it again
// then is the same as reading it with that group skipped, so it is neither
// opened nor read. Its identity is the file's device and inode, so another
// path to it is recognised once it has been opened.
struct GuardedFile {
    UnitString guard;
    bool if_form = false;
};
using FileId = std::pair<uint64_t, uint64_t>;
std::map<FileId, GuardedFile> g_guarded;

// A path by which a guarded file was opened, and what opening it found.
struct KnownPath {
    FileId id;
    bool lower = false;  // found by its lower-case name
    bool exact = true;   // the letter case matched the name on disk
    std::string opened;  // the name the file was opened by
};
std::unordered_map<std::string, KnownPath> g_known_paths;
unsigned g_opened = 0;

// True when the file is known to be guarded by a macro now defined.
bool guard_holds(const FileId &id) {
    auto it = g_guarded.find(id);
    if (it == g_guarded.end()) return false;
    // As the conditional would find it: a macro being expanded is not there.
    const MacroDef *m = macro_table_find(it->second.guard, MacroFind::Lookup);
    if (!m || m->active > 0) return false;
    return !it->second.if_form || !macro_table_find(u"defined", MacroFind::Lookup);
}

// What reading a guarded file while its macro is defined leaves behind:
// no text, and the line count to be shown again by a marker.
void skip_guarded_file() {
    pp.need_marker = true;
    source_line_changed();
}

void report_case(bool lower, bool exact, const std::string &path) {
    if (lower) alert_report(164, path);
    else if (!exact) alert_report(165, path);
}

}  // namespace

unsigned include_files_opened() { return g_opened; }

void include_text_line() {
    SourceStream *f = nearest_file_stream();
    if (f && (f->watch.state == GuardWatch::Start || f->watch.state == GuardWatch::After))
        f->watch.state = GuardWatch::Failed;
}

void include_file_read(SourceStream *s) {
    GuardWatch &w = s->watch;
    const bool guarded = w.state == GuardWatch::After && !w.odd && w.directives == w.hash_lines &&
                         w.comments == w.comment_opens && w.reports == reports_made() &&
                         w.errors == alert_error_count() && !pp.in_asm;
    w.state = GuardWatch::Off;
    if (!guarded) return;
    const FileId id{w.device, w.inode};
    g_guarded[id] = GuardedFile{w.guard, w.if_form};
    g_known_paths[w.path] = KnownPath{id, w.lower, w.exact, bytes_from_units(s->name)};
}

unsigned include_name_hash(const void *key) {
    const char *path = static_cast<const char *>(key);
    uint32_t h = 0;
    for (const char *p = path; *p && std::strcmp(p, ".h") != 0; ++p)
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p))) + 4 * h;
    return h;
}

void include_names_create() { pp.include_names = hash_new(237, include_name_hash, compare_paths); }

bool include_search(const std::string &name, bool quoted) {
    const bool absolute = (!name.empty() && is_sep(name[0]));
    if (quoted) {
        std::string candidate = name;
        const bool drive = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
        if (!absolute && !drive) {
            // The directory of the file being read (an expansion stream, from
            // which a macro may have supplied the name, has none).
            if (SourceStream *s = nearest_file_stream()) {
                std::string from = bytes_from_units(s->name);
                size_t sep = from.rfind('\\');
                if (sep == std::string::npos) sep = from.rfind('/');
                if (sep != std::string::npos) candidate = from.substr(0, sep + 1) + name;
            }
        }
        if (try_candidate(candidate)) return true;
    }
    for (const std::string &dir : include_dirs()) {
        if (dir.size() + name.size() >= 32767) {
            alert_report(146, dir);
            continue;
        }
        std::string candidate;
        if (absolute) candidate = name;
        else if (!dir.empty() && is_sep(dir.back())) candidate = dir + name;
        else candidate = dir + "/" + name;
        if (try_candidate(candidate)) return true;
    }
    return false;
}

std::string host_path(std::string_view path) {
    std::string p(path);
    for (char &c : p)
        if (c == '\\') c = '/';
    return p;
}

bool open_include(const std::string &path, std::string *opened) {
    if (!g_known_paths.empty()) {
        auto known = g_known_paths.find(path);
        if (known != g_known_paths.end() && guard_holds(known->second.id)) {
            report_case(known->second.lower, known->second.exact, path);
            if (opened) *opened = known->second.opened;
            skip_guarded_file();
            return true;
        }
    }
    const std::string host = host_path(path);
    FILE *f = std::fopen(host.c_str(), "rb");
    bool lower = false;
    std::string folded;
    if (!f) {
        folded = host;
        for (char &c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        f = std::fopen(folded.c_str(), "rb");
        lower = f != nullptr;
    }
    if (!f) return false;
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    struct stat out_st;
    if (pp.out != stdout && ::stat(host_path(pp.out_name).c_str(), &out_st) == 0 && out_st.st_dev == st.st_dev &&
        out_st.st_ino == st.st_ino) {
        // The output is written under another name until the end, so the
        // header is still whole; the run stops before replacing it.
        std::fclose(f);
        alert_report(1443, path);
        program_exit(1);
    }
    ++g_opened;
    const bool exact = lower || os_exists_exact(host.c_str());
    report_case(lower, exact, path);
    // Found by its lower-case name: that is the file the make rule and the
    // include list must name.
    const std::string &name = lower ? folded : path;
    if (opened) *opened = name;
    const FileId id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    if (guard_holds(id)) {
        std::fclose(f);
        g_known_paths[path] = KnownPath{id, lower, exact, name};
        skip_guarded_file();
        return true;
    }
    SourceStream *s = push_file_stream(kFileStreamSize, units_from_bytes(name));
    s->file = f;
    pp.line = 1;
    pp.need_marker = true;
    // Comments kept in the output and assembler sources are read another
    // way when skipped, so such files are always read.
    if (!pp.keep_comments && !pp.kavrim && !pp.in_asm) {
        GuardWatch &w = s->watch;
        w.state = GuardWatch::Start;
        w.depth = open_conditionals();
        w.reports = reports_made();
        w.errors = alert_error_count();
        w.device = id.first;
        w.inode = id.second;
        w.path = path;
        w.lower = lower;
        w.exact = exact;
    }
    return true;
}

SourceStream *open_main_stream(FILE *file, const char *name) {
    SourceStream *s = push_file_stream(kFileStreamSize, units_from_bytes(name));
    s->file = file;
    s->is_main = true;
    pp.line = 1;
    pp.need_marker = true;
    return s;
}
