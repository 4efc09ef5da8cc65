#include "include.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "alert.h"
#include "alloc.h"
#include "check.h"
#include "options.h"
#include "osdep.h"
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

}  // namespace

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
    if (lower) alert_report(164, path);
    else if (!os_exists_exact(host.c_str())) alert_report(165, path);
    // Found by its lower-case name: that is the file the make rule and the
    // include list must name.
    if (opened) *opened = lower ? folded : path;
    SourceStream *s = push_file_stream(kFileStreamSize, units_from_bytes(lower ? folded : path));
    s->file = f;
    pp.line = 1;
    pp.need_marker = true;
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
