#include "osdep.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "alert.h"
#include "alloc.h"
#include "check.h"
#include "outfile.h"

extern char **environ;

namespace {
constexpr const char *kModule = "osdep";

bool is_sep(char c) { return c == '/' || c == '\\'; }

char *dup_string(const std::string &s) { return alloc_strdup(s.c_str()); }

// The recorded temporary files: a list, newest first, that only grows. A node
// is complete before it is published through the atomic head, so a signal
// handler may walk the list at any moment.
struct TempNode {
    TempNode *next;
    char *path;
};
std::atomic<TempNode *> g_temps{nullptr};
volatile sig_atomic_t g_keep_temps = 0;
bool g_exit_handler_set = false;

// Exit status of each caught signal (os_catch_signal).
volatile sig_atomic_t g_signal_status[NSIG];

extern "C" void temp_signal_handler(int sig) {
    os_remove_temps_now();
    outfile_remove_pending_now();
    _exit(sig > 0 && sig < NSIG ? g_signal_status[sig] : 1);
}

extern "C" void remove_temps_at_exit() { os_remove_temps(); }

void swap_bytes(unsigned char *a, unsigned char *b, size_t size) {
    for (size_t k = 0; k < size; ++k) {
        unsigned char t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}

// Position of the last separator, else of the last ":", else npos.
size_t last_sep(std::string_view path) {
    size_t p = path.find_last_of("/\\");
    if (p == std::string_view::npos) p = path.rfind(':');
    return p;
}

std::string current_dir() {
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

std::string normalize(std::string_view p) {
    std::string out;
    size_t n = p.size(), i = 0;
    bool drive = n >= 2 && p[1] == ':';
    if (drive) {
        out.append(p.substr(0, 2));
        i = 2;
    }
    bool rooted = false;
    if (i < n && is_sep(p[i])) {
        while (i + 1 < n && is_sep(p[i + 1])) ++i;
        out += p[i++];
        rooted = true;
    }
    // Start offsets in `out` of the components kept so far; each is followed
    // in `out` by the separator that came after it.
    std::vector<size_t> starts;
    bool first = true;
    while (i < n) {
        size_t j = i;
        while (j < n && !is_sep(p[j])) ++j;
        std::string_view comp = p.substr(i, j - i);
        size_t k = j;
        char sep = 0;
        while (k < n && is_sep(p[k])) sep = p[k++];
        // A "." or ".." that begins a relative path is left as it stands.
        bool leading = first && !rooted && !drive;
        first = false;
        i = k;
        if (comp == "." && sep && !leading) continue;
        if (comp == ".." && !leading) {
            bool can_back = false;
            if (!starts.empty()) {
                std::string_view last(out.data() + starts.back(), out.size() - starts.back());
                while (!last.empty() && is_sep(last.back())) last.remove_suffix(1);
                can_back = last != "." && last != "..";
            }
            if (can_back) {
                out.resize(starts.back());
                starts.pop_back();
                if (sep && !out.empty() && is_sep(out.back()) && out.size() > (drive ? 2u : 0u) + (rooted ? 1u : 0u))
                    out.back() = sep;
                continue;
            }
            // Nothing above a root; an unresolved ".." of a relative path stays.
            if (rooted || drive) continue;
        }
        starts.push_back(out.size());
        out.append(comp);
        if (sep) out += sep;
    }
    if (out.size() >= 3 && is_sep(out.back()) && out[out.size() - 2] != ':') out.pop_back();
    return out;
}

std::string abs_path(const char *path) {
    if (os_is_absolute(path)) return normalize(path);
    std::string cwd = current_dir();
    if (cwd.empty()) return normalize(path);
    char *joined = os_path_join(cwd.c_str(), path);
    std::string r = normalize(joined);
    std::free(joined);
    return r;
}
}  // namespace

// ---- Temporary files ----------------------------------------------------

char *os_temp_name() {
    std::vector<std::string> dirs;
    for (const char *var : {"TEMP", "TMP", "TMPDIR"}) {
        const char *v = std::getenv(var);
        if (v && *v) dirs.emplace_back(v);
    }
    dirs.emplace_back("/tmp");
    int err = 0;
    for (const std::string &dir : dirs) {
        std::string name = dir;
        if (!is_sep(name.back())) name += '/';
        name += "qelXXXXXX";
        std::vector<char> tmpl(name.begin(), name.end());
        tmpl.push_back(0);
        int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0) {
            err = errno;
            continue;
        }
        ::close(fd);
        if (!g_exit_handler_set) {
            g_exit_handler_set = true;
            std::atexit(remove_temps_at_exit);
        }
        auto *node = alloc_new<TempNode>();
        node->path = alloc_strdup(tmpl.data());
        node->next = g_temps.load(std::memory_order_relaxed);
        g_temps.store(node, std::memory_order_release);
        return alloc_strdup(tmpl.data());
    }
    errno = err;
    alert_report(1420, dirs.back());  // fatal: no temporary directory takes a file
    program_exit(1);  // only when the message file does not make it fatal
}

void os_keep_temps(unsigned char flag) { g_keep_temps = flag != 0; }

void os_remove_temps() { os_remove_temps_now(); }

void os_remove_temps_now() {
    if (g_keep_temps) return;
    for (TempNode *n = g_temps.load(std::memory_order_acquire); n; n = n->next) ::unlink(n->path);
}

bool os_catch_signal(int sig, int status) {
    if (sig <= 0 || sig >= NSIG) return false;
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return false;
    g_signal_status[sig] = status;
    struct sigaction sa {};
    sa.sa_handler = temp_signal_handler;
    sigemptyset(&sa.sa_mask);
    return ::sigaction(sig, &sa, nullptr) == 0;
}

// ---- Process --------------------------------------------------------------

char *os_program_path() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return nullptr;
        if (static_cast<size_t>(n) < buf.size()) return dup_string(std::string(buf.data(), static_cast<size_t>(n)));
        if (buf.size() > (1u << 20)) return nullptr;
        buf.resize(buf.size() * 2);
    }
}

char *os_quote_arg(const char *arg) {
    for (const char *c = arg; *c; ++c)
        if (std::isspace(static_cast<unsigned char>(*c))) return alloc_sprintf("\"%s\"", arg);
    return alloc_strdup(arg);
}

int os_setenv(const char *name, const char *value) {
    if (!name) return 0;
    return ::setenv(name, value ? value : "", 1);
}

int os_spawn(const char *path, const char *const *argv) {
    std::fflush(nullptr);  // what was written so far comes before the child's output
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, path, nullptr, nullptr, const_cast<char *const *>(argv), environ);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// ---- Paths ----------------------------------------------------------------

char *os_path_join(const char *dir, const char *name) {
    if (!dir || !*dir) return nullptr;
    std::string r = dir;
    if (is_sep(r.back())) r.pop_back();
    if (is_sep(*name)) ++name;
    r += '/';
    r += name;
    return dup_string(r);
}

char *os_path_normalize(const char *path) { return dup_string(normalize(path)); }

bool os_is_absolute(const char *path) {
    if (!path || !*path) return false;
    return path[0] == '/' || path[1] == ':' || (path[0] == '\\' && path[1] == '\\');
}

char *os_abs_path(const char *path) { return dup_string(abs_path(path)); }

char *os_rel_path(const char *path) {
    std::string abs = abs_path(path);
    std::string cwd = current_dir();
    if (!cwd.empty() && abs.compare(0, cwd.size(), cwd) == 0 &&
        (is_sep(cwd.back()) || abs.size() == cwd.size() || is_sep(abs[cwd.size()]))) {
        size_t k = cwd.size();
        while (k < abs.size() && is_sep(abs[k])) ++k;
        return dup_string(k < abs.size() ? abs.substr(k) : std::string("."));
    }
    return dup_string(abs);
}

const char *os_basename(const char *path) {
    if (!path) return nullptr;
    size_t p = last_sep(path);
    return p == std::string_view::npos ? path : path + p + 1;
}

char *os_dirname(const char *path) {
    if (!path) return nullptr;
    size_t p = last_sep(path);
    if (p == std::string_view::npos) return nullptr;
    return dup_string(std::string(path, p));
}

namespace {

// The names of a directory.
std::unordered_set<std::string> read_names(const std::string &dir, bool *readable = nullptr) {
    std::unordered_set<std::string> names;
    DIR *d = ::opendir(dir.c_str());
    if (readable) *readable = d != nullptr;
    if (d) {
        while (struct dirent *e = ::readdir(d)) names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// The listing of a directory, read once: a program that looks for many
// names in one directory (the preprocessor's include search) reads it once,
// not once per name.
struct Listing {
    bool readable = false;
    std::unordered_set<std::string> names;
};
std::unordered_map<std::string, Listing> &listings() {
    static std::unordered_map<std::string, Listing> cache;
    return cache;
}
Listing &listing_of(const std::string &dir) {
    auto it = listings().find(dir);
    if (it == listings().end()) {
        Listing l;
        l.names = read_names(dir, &l.readable);
        it = listings().emplace(dir, std::move(l)).first;
    }
    return it->second;
}

// The directory and the last component of a path ("." for a path without
// a directory).
std::pair<std::string, std::string> split_last(std::string_view whole) {
    const size_t p = whole.find_last_of("/\\");
    std::string name(p == std::string_view::npos ? whole : whole.substr(p + 1));
    std::string dir = p == std::string_view::npos ? "." : p == 0 ? "/" : std::string(whole.substr(0, p));
    return {std::move(dir), std::move(name)};
}

}  // namespace

bool os_exists_exact(const char *path) {
    struct stat st {};
    return path && ::stat(path, &st) == 0 && os_listed_exact(path);
}

bool os_listed_exact(const char *path) {
    auto [dir, name] = split_last(path);
    if (name.empty() || name == "." || name == "..") return true;
    Listing &l = listing_of(dir);
    if (l.names.count(name)) return true;
    // The file exists under some spelling: the directory may have changed
    // since it was read.
    l.names = read_names(dir, &l.readable);
    return l.names.count(name) != 0;
}

bool os_may_exist(const char *path) {
    if (!path) return false;
    auto [dir, name] = split_last(path);
    if (name.empty() || name == "." || name == "..") return true;
    const Listing &l = listing_of(dir);
    return !l.readable || l.names.count(name) != 0;
}

bool os_exists(const char *path) {
    struct stat st {};
    return path && ::stat(path, &st) == 0;
}

bool os_is_dir(const char *path) {
    struct stat st {};
    return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int os_mkdirs(const char *path) {
    if (!path || !*path) return 1;
    struct stat st {};
    if (::stat(path, &st) == 0) return S_ISDIR(st.st_mode) ? 0 : 1;
    std::string_view whole(path);
    size_t p = whole.find_last_of("/\\");
    if (p != std::string_view::npos && p > 0) {
        std::string parent(whole.substr(0, p));
        if (!os_is_dir(parent.c_str()) && os_mkdirs(parent.c_str()) != 0) return 1;
    }
    if (::mkdir(path, 0777) == 0) return 0;
    // A trailing separator, or another process, may have made it meanwhile.
    return os_is_dir(path) ? 0 : 1;
}

// ---- Other ----------------------------------------------------------------

char *os_lower(char *s) {
    if (s)
        for (char *c = s; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return s;
}

char *os_upper(char *s) {
    if (s)
        for (char *c = s; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return s;
}

char16_t *os_wcopy(char16_t *target, const char16_t *source) {
    size_t k = 0;
    do {
        target[k] = source[k];
    } while (source[k++]);
    return target;
}

size_t os_wlen(const char16_t *s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

char16_t *os_wdup(const char16_t *s) {
    auto *p = alloc_new<char16_t>(os_wlen(s) + 1);
    return os_wcopy(p, s);
}

int os_wcmp(const char16_t *a, const char16_t *b) {
    for (;; ++a, ++b) {
        if (*a != *b) return static_cast<uint16_t>(*a) > static_cast<uint16_t>(*b) ? 1 : -1;
        if (!*a) return 0;
    }
}

void os_release_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void os_qsort(void *vbase, size_t count, size_t size, QsortCompareFn compare) {
    if (count < 2) return;
    QEL_CHECK(vbase, kModule);
    auto *base = static_cast<unsigned char *>(vbase);
    unsigned char stack_pivot[800];
    unsigned char *pivot = size <= 799 ? stack_pivot : static_cast<unsigned char *>(alloc_mem(size));
    struct Range {
        ptrdiff_t lo, hi;
    };
    Range pending[64];
    int top = 0;
    pending[top++] = {0, static_cast<ptrdiff_t>(count) - 1};
    while (top > 0) {
        Range r = pending[--top];
        ptrdiff_t lo = r.lo, hi = r.hi;
        while (lo < hi) {
            std::memcpy(pivot, base + static_cast<size_t>((lo + hi) / 2) * size, size);
            ptrdiff_t i = lo, j = hi;
            do {
                while (compare(base + static_cast<size_t>(i) * size, pivot) < 0) ++i;
                while (compare(pivot, base + static_cast<size_t>(j) * size) < 0) --j;
                if (i <= j) {
                    swap_bytes(base + static_cast<size_t>(i) * size, base + static_cast<size_t>(j) * size, size);
                    ++i;
                    --j;
                }
            } while (i <= j);
            ptrdiff_t left = j - lo + 1, right = hi - i + 1;
            if (left >= right) {
                if (left > 1) pending[top++] = {lo, j};
                lo = i;
            } else {
                if (right > 1) pending[top++] = {i, hi};
                hi = j;
            }
        }
    }
    if (pivot != stack_pivot) std::free(pivot);
}
