// Output files: a temporary file renamed over a regular file, written in place
// into devices, FIFOs and standard output.
#include "outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "alloc.h"

// The temporary files of uncommitted outputs: a list, newest first, whose
// nodes are never freed (a node whose output is done is reused). Nothing here
// has a destructor, so the list is still whole when the exit handler or a
// signal handler walks it, whatever was destroyed before.
struct OutFilePending {
    OutFilePending *next;
    volatile sig_atomic_t live;  // set only while `path` names a temporary file
    char *path;
};

namespace {

OutFilePending *volatile g_pending = nullptr;
bool g_exit_handler_set = false;

extern "C" void remove_pending_at_exit() { outfile_remove_pending_now(); }

// The signals that end a run from outside (an interrupt, a termination, a
// lost terminal).
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A program that left an ending signal at its default action dies of it with
// an output pending: the temporary files go first, then the signal takes its
// default course again (SA_RESETHAND), so the status still tells the signal.
extern "C" void remove_pending_on_signal(int sig) {
    outfile_remove_pending_now();
    ::raise(sig);
}

void catch_ending_signals() {
    for (int sig : kEndingSignals) {
        struct sigaction old {};
        // An ignored signal stays ignored, and a program's own handler
        // (which removes the pending outputs itself) stays.
        if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction sa {};
        sa.sa_handler = remove_pending_on_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &sa, nullptr);
    }
}

// The ending signals held back while a temporary file is made and entered in
// the list, so that none arrives between the two.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kEndingSignals) sigaddset(&set, sig);
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld &) = delete;
    EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

private:
    sigset_t old_;
};

OutFilePending *pending_add(const char *path) {
    if (!g_exit_handler_set) {
        g_exit_handler_set = true;
        std::atexit(remove_pending_at_exit);
    }
    catch_ending_signals();
    OutFilePending *node = g_pending;
    while (node && node->live) node = node->next;
    // A signal handler sees a node's path only once the node is live (and
    // published) after the path is complete.
    if (!node) {
        node = alloc_new<OutFilePending>();
        node->path = alloc_strdup(path);
        node->next = g_pending;
        node->live = 1;
        std::atomic_signal_fence(std::memory_order_release);
        g_pending = node;
        return node;
    }
    std::free(node->path);
    node->path = alloc_strdup(path);
    std::atomic_signal_fence(std::memory_order_release);
    node->live = 1;
    return node;
}

void pending_done(OutFilePending *node) {
    if (node) node->live = 0;
}

std::string directory_of(const std::string &path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a name leads to once every symbolic link of its last component is
// followed (a link may lead to a name that does not exist yet); empty (errno
// ELOOP) for a chain that does not end.
std::string follow_links(const std::string &name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n;
        while ((n = ::readlink(path.c_str(), link.data(), link.size())) >= ssize_t(link.size())) link.resize(link.size() * 2);
        if (n < 0) return path;
        link.resize(size_t(n));
        path = link.front() == '/' ? link : directory_of(path) + link;
    }
    errno = ELOOP;
    return std::string();
}

// True when the file is the one standard output writes to.
bool is_standard_output(const struct stat &st) {
    struct stat out;
    return ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
}

FILE *stream_on(int fd, bool binary) {
    FILE *f = ::fdopen(fd, binary ? "wb" : "w");
    if (!f) {
        int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return f;
}

}  // namespace

OutFile::~OutFile() { discard(); }

bool OutFile::open(const std::string &name, bool binary) {
    discard();
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // Standard output (also as /dev/stdout or through a link) is written
        // through its own descriptor, so that its mode (appending) holds.
        int fd = -1;
        if (is_standard_output(st)) {
            std::fflush(stdout);
            fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
            if (fd < 0) return false;
        } else if (!S_ISREG(st.st_mode)) {
            fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) return false;
        }
        if (fd >= 0) {
            stream_ = stream_on(fd, binary);
            if (!stream_) return false;
            name_ = name;
            target_ = name;
            return true;
        }
    } else if (errno != ENOENT) {
        return false;
    }

    std::string target = follow_links(name);
    if (target.empty()) return false;
    // A file that may not be written is not replaced either.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) return false;
    std::string tmpl = directory_of(target) + ".qeltmpXXXXXX";
    OutFilePending *node = nullptr;
    int fd = -1;
    {
        EndingSignalsHeld held;
        fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0) return false;
        node = pending_add(tmpl.c_str());
    }
    // The final file gets the permissions a newly created file would get.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    FILE *f = stream_on(fd, binary);
    if (!f) {
        int saved = errno;
        ::unlink(tmpl.c_str());
        pending_done(node);
        errno = saved;
        return false;
    }
    stream_ = f;
    name_ = name;
    target_ = target;
    temp_ = tmpl;
    pending_ = node;
    return true;
}

bool OutFile::commit() {
    if (!stream_) return false;
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    ok = (std::fclose(stream_) == 0) && ok;
    stream_ = nullptr;
    if (!temp_.empty()) {
        if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
        int saved = errno;
        if (!ok) ::unlink(temp_.c_str());
        pending_done(pending_);
        errno = saved;
    }
    pending_ = nullptr;
    temp_.clear();
    return ok;
}

void OutFile::discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        pending_done(pending_);
        temp_.clear();
    }
    pending_ = nullptr;
}

bool same_file(const char *a, const char *b) {
    if (!a || !b) return false;
    if (std::strcmp(a, b) == 0) return true;
    struct stat sa, sb;
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void outfile_remove_pending_now() {
    for (OutFilePending *n = g_pending; n; n = n->next)
        if (n->live) ::unlink(n->path);
}
