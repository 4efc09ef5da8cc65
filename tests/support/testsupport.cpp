#include "testsupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <fstream>
#include <random>
#include <sstream>
#include <stdio_ext.h>
#include <stdexcept>

extern char **environ;

namespace qeltest {

namespace {
// Scratch directories still open when the process ends through exit() (a
// program under test that ends the process) are removed then. A forked child
// (a death test) inherits the list but must leave its parent's directories
// alone, so each entry remembers the process that made it.
struct OpenScratchDir {
    fs::path path;
    pid_t owner;
};

std::vector<OpenScratchDir> &open_scratch_dirs() {
    static std::vector<OpenScratchDir> dirs;
    return dirs;
}

void remove_open_scratch_dirs() {
    const pid_t self = ::getpid();
    for (const OpenScratchDir &d : open_scratch_dirs()) {
        if (d.owner != self)
            continue;
        std::error_code ec;
        fs::remove_all(d.path, ec);
    }
    open_scratch_dirs().clear();
}

void track_scratch_dir(const fs::path &p) {
    // The list must exist before the exit handler is registered: statics are
    // destroyed in the reverse order of their construction and atexit
    // registration, so the handler then runs while the list is still alive.
    auto &dirs = open_scratch_dirs();
    static const bool registered = [] { return std::atexit(remove_open_scratch_dirs) == 0; }();
    (void)registered;
    dirs.push_back({p, ::getpid()});
}

void untrack_scratch_dir(const fs::path &p) {
    auto &dirs = open_scratch_dirs();
    dirs.erase(std::remove_if(dirs.begin(), dirs.end(), [&](const OpenScratchDir &d) { return d.path == p; }),
               dirs.end());
}
}  // namespace

ScratchDir::ScratchDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd() ^ static_cast<uint64_t>(::getpid()));
    fs::path base = fs::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        fs::path p = base / ("qeltest-" + std::to_string(gen()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = fs::canonical(p);
            track_scratch_dir(path_);
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::~ScratchDir() {
    untrack_scratch_dir(path_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

namespace {
void set_nonblock(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }
}  // namespace

RunResult run_program(const fs::path &program, const std::vector<std::string> &args,
                      const RunOptions &options) {
    RunResult r;
    // With a standard stream of this process closed, a pipe end would take
    // its number and be closed again in the child.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return r;
    int out_pipe[2], err_pipe[2], in_pipe[2] = {-1, -1};
    if (::pipe(out_pipe) || ::pipe(err_pipe)) return r;
    // Standard input is always a pipe: the text given, or nothing at all. (A
    // machine's /dev/null is not always empty.)
    if (::pipe(in_pipe)) return r;

    // Environment of the child.
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (options.env_set.count(name)) continue;
        if (std::find(options.env_unset.begin(), options.env_unset.end(), name) != options.env_unset.end()) continue;
        env.push_back(entry);
    }
    for (const auto &[k, v] : options.env_set) env.push_back(k + "=" + v);
    std::vector<char *> envp;
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_store;
    argv_store.push_back(program.filename().string());
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string prog = program.string();
    std::string cwd = options.cwd.string();

    // Spawned rather than forked: a test process with a large heap would pay
    // for copying its page tables, and for a fault on each page it writes
    // afterwards, on every run.
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return r;
    if (!cwd.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    ::posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
        ::posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // A program that cannot be started (or a working directory that
        // cannot be entered) reports as a shell does.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
        r.status = 127;
        return r;
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    ::close(in_pipe[0]);
    if (options.stdin_text) {
        const std::string &t = *options.stdin_text;
        size_t off = 0;
        ::signal(SIGPIPE, SIG_IGN);
        while (off < t.size()) {
            ssize_t n = ::write(in_pipe[1], t.data() + off, t.size() - off);
            if (n <= 0) break;
            off += static_cast<size_t>(n);
        }
    }
    ::close(in_pipe[1]);
    set_nonblock(out_pipe[0]);
    set_nonblock(err_pipe[0]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    bool out_open = true, err_open = true;
    char buf[65536];
    while (out_open || err_open) {
        // A pipe at its end leaves the set: poll would report it ready at
        // once, again and again, while the other stays open.
        pollfd fds[2] = {{out_open ? out_pipe[0] : -1, POLLIN, 0}, {err_open ? err_pipe[0] : -1, POLLIN, 0}};
        int n = ::poll(fds, 2, 200);
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (n <= 0) continue;
        for (int k = 0; k < 2; ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = ::read(fds[k].fd, buf, sizeof buf);
            if (got > 0) {
                (k == 0 ? r.out : r.err).append(buf, static_cast<size_t>(got));
            } else if (got == 0 || (got < 0 && errno != EAGAIN)) {
                (k == 0 ? out_open : err_open) = false;
            }
        }
    }
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (WIFEXITED(st)) {
        r.status = WEXITSTATUS(st);
    } else if (WIFSIGNALED(st)) {
        r.signalled = true;
        r.status = 128 + WTERMSIG(st);
    }
    return r;
}

fs::path host_tool(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        fs::path p = fs::path(dir) / name;
        if (!dir.empty() && ::access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

fs::path stage_bin() { return fs::path(QEL_STAGE_BIN); }
fs::path stage_program(const std::string &name) { return stage_bin() / name; }

std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path &p, const std::string &text) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::vector<unsigned char> read_bytes(const fs::path &p) {
    std::string s = read_file(p);
    return std::vector<unsigned char>(s.begin(), s.end());
}

void write_bytes(const fs::path &p, const std::vector<unsigned char> &bytes) {
    write_file(p, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::string> list_files(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
void switch_stdin(int fd) {
    __fpurge(stdin);
    if (fd < 0)
        ::close(0);
    else if (fd != 0)
        ::dup2(fd, 0);
    std::clearerr(stdin);
}
}  // namespace

StdinRedirect::StdinRedirect(int fd) : saved_(::dup(0)) { switch_stdin(fd); }

StdinRedirect::StdinRedirect(const std::string &text) : saved_(::dup(0)) {
    FILE *f = std::tmpfile();
    if (!f) throw std::runtime_error("cannot make a temporary file");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
    ::lseek(::fileno(f), 0, SEEK_SET);
    int fd = ::dup(::fileno(f));  // never 0: the file holds the lowest free one
    std::fclose(f);
    switch_stdin(fd);
    ::close(fd);
}

StdinRedirect::~StdinRedirect() {
    switch_stdin(saved_);
    if (saved_ >= 0) ::close(saved_);
}

CurrentDir::CurrentDir(const fs::path &dir) : saved_(fs::current_path()) { fs::current_path(dir); }
CurrentDir::~CurrentDir() {
    std::error_code ec;
    fs::current_path(saved_, ec);
}

std::vector<unsigned> message_numbers(const std::string &text) {
    std::vector<unsigned> numbers;
    static const std::regex number(R"(\((\d{3,5})\))");
    for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
        numbers.push_back(static_cast<unsigned>(std::stoul((*it)[1].str())));
    return numbers;
}

}  // namespace qeltest
