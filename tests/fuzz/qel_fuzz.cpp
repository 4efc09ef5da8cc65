// A mutation fuzzer that runs a staged program on inputs made from seed
// files: bit flips, byte and block changes, insertions, deletions, splices
// of two seeds and values at the edges of their sizes. A run fails when the
// program is killed by a signal, reports a sanitizer error, or does not end
// within the time allowed; the input that did it is kept in the artifact
// directory.
//
//   qel_fuzz --seconds=N --seeds=DIR... --artifacts=DIR [--timeout=S] [--seed=R]
//            [--ext=.c] [--input=PATH] [--with=FILE...] -- program args...
//
// --seeds may be given more than once. --input puts the input at PATH instead
// of the run's directory (for a file a program finds by a fixed name).
// --with copies FILE into the run's directory, under its own name, before
// every run: the fixed companions of the input (an image beside its symbols).
//
// "@@" in the arguments is the input file, "@out" a fresh output path in the
// run's directory. Exit status 0 when no run failed, 1 otherwise.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

struct Options {
    double seconds = 10;
    double timeout = 10;
    uint64_t seed = 1;
    std::string ext;
    std::vector<fs::path> seeds;  // directories; every regular file is a seed
    std::vector<fs::path> with;   // fixed companions of the input
    fs::path input;               // where the input goes, when not the run's directory
    fs::path artifacts;
    std::vector<std::string> command;
};

Bytes read_all(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_all(const fs::path &p, const Bytes &b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string read_text(const fs::path &p) {
    Bytes b = read_all(p);
    return std::string(b.begin(), b.end());
}

// The tokens that make mutations of text inputs reach deeper.
const char *const kTokens[] = {"#define ", "#if ",  "#include ", "##",   "#",     "/*",  "*/",    "//",    "\\\n",
                               "(",        ")",     ",",         "\"",   "'",     "{",   "}",     "[",     "]",
                               "0x",       "-1",    "65535",     "2147483648", "\n", ":", ";",    "...",   "@",
                               "psect ",   "global ", "movlw ",  "[v ", "[e ",  "]",   ":10000000", "\r\n"};

class Mutator {
public:
    explicit Mutator(uint64_t seed) : rng_(seed) {}
    size_t below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }

    Bytes mutate(const Bytes &base, const Bytes &other) {
        Bytes b = base;
        const int rounds = 1 + static_cast<int>(below(4));
        for (int i = 0; i < rounds; ++i) step(b, other);
        if (b.size() > (1u << 20)) b.resize(1u << 20);
        return b;
    }

private:
    void step(Bytes &b, const Bytes &other) {
        switch (below(9)) {
        case 0:  // flip a bit
            if (!b.empty()) b[below(b.size())] ^= static_cast<uint8_t>(1u << below(8));
            break;
        case 1:  // an interesting byte
            if (!b.empty()) {
                static const uint8_t v[] = {0, 1, 0x7F, 0x80, 0xFF, '\n', ' ', '0', '9', 'F'};
                b[below(b.size())] = v[below(sizeof v)];
            }
            break;
        case 2:  // delete a block
            if (!b.empty()) {
                size_t at = below(b.size()), n = 1 + below(std::min<size_t>(b.size() - at, 64));
                b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
            }
            break;
        case 3: {  // duplicate a block
            if (b.empty()) break;
            size_t at = below(b.size()), n = 1 + below(std::min<size_t>(b.size() - at, 256));
            Bytes block(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
            size_t to = below(b.size() + 1);
            b.insert(b.begin() + static_cast<long>(to), block.begin(), block.end());
            break;
        }
        case 4: {  // insert a token
            const char *t = kTokens[below(std::size(kTokens))];
            size_t to = below(b.size() + 1);
            b.insert(b.begin() + static_cast<long>(to), t, t + std::strlen(t));
            break;
        }
        case 5: {  // splice with another seed
            if (other.empty()) break;
            size_t cut = below(b.size() + 1), from = below(other.size());
            b.resize(cut);
            b.insert(b.end(), other.begin() + static_cast<long>(from), other.end());
            break;
        }
        case 6:  // cut the end
            if (!b.empty()) b.resize(below(b.size()));
            break;
        case 7:  // a 16- or 32-bit edge value
            if (b.size() >= 4) {
                static const uint32_t v[] = {0, 1, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
                uint32_t x = v[below(std::size(v))];
                size_t at = below(b.size() - 3);
                for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(x >> (8 * k));
            }
            break;
        default:  // repeat a byte many times
            if (!b.empty()) {
                size_t at = below(b.size());
                b.insert(b.begin() + static_cast<long>(at), 1 + below(4096), b[at]);
            }
            break;
        }
    }
    std::mt19937_64 rng_;
};

enum class Outcome { Fine, Crash, Hang };

// Runs the command once; stderr goes to `err`.
Outcome run_once(const std::vector<std::string> &argv, const fs::path &dir, const fs::path &err, double timeout) {
    // Standard input is a pipe with nothing in it.
    int in_pipe[2];
    if (pipe(in_pipe) != 0) return Outcome::Fine;
    pid_t pid = fork();
    if (pid < 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return Outcome::Fine;
    }
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(dir.c_str()) != 0) _exit(127);
        int null_fd = open("/dev/null", O_WRONLY);
        int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null_fd < 0 || err_fd < 0) _exit(127);
        close(in_pipe[1]);
        dup2(in_pipe[0], STDIN_FILENO);
        close(in_pipe[0]);
        dup2(null_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(in_pipe[1]);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return Outcome::Hang;
        }
        usleep(1000);
    }
    const std::string text = read_text(err);
    if (text.find("ERROR: AddressSanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos ||
        text.find("ERROR: LeakSanitizer") != std::string::npos)
        return Outcome::Crash;
    if (WIFSIGNALED(status)) return Outcome::Crash;
    return Outcome::Fine;
}

bool parse(int argc, char **argv, Options &o) {
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char *name) -> const char * {
            size_t n = std::strlen(name);
            return a.compare(0, n, name) == 0 ? argv[i] + n : nullptr;
        };
        if (a == "--") {
            ++i;
            break;
        }
        if (const char *v = value("--seconds=")) o.seconds = std::atof(v);
        else if (const char *v = value("--timeout=")) o.timeout = std::atof(v);
        else if (const char *v = value("--seed=")) o.seed = std::strtoull(v, nullptr, 10);
        else if (const char *v = value("--ext=")) o.ext = v;
        else if (const char *v = value("--seeds=")) o.seeds.emplace_back(v);
        else if (const char *v = value("--artifacts=")) o.artifacts = v;
        else if (const char *v = value("--input=")) o.input = v;
        else if (const char *v = value("--with=")) o.with.emplace_back(v);
        else return false;
    }
    for (; i < argc; ++i) o.command.emplace_back(argv[i]);
    return !o.command.empty() && !o.seeds.empty() && !o.artifacts.empty();
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: qel_fuzz --seconds=N --seeds=DIR --artifacts=DIR [--timeout=S] [--seed=R] "
                             "[--ext=.x] [--input=PATH] [--with=FILE] -- program args (@@ input, @out output)\n");
        return 2;
    }
    std::vector<Bytes> seeds;
    std::error_code ec;
    for (const fs::path &d : o.seeds)
        for (const auto &e : fs::directory_iterator(d, ec))
            if (e.is_regular_file()) seeds.push_back(read_all(e.path()));
    if (seeds.empty()) {
        std::fprintf(stderr, "qel_fuzz: no seed files in the seed directories\n");
        return 2;
    }
    const char *tmp_env = std::getenv("TMPDIR");
    std::string base = std::string(tmp_env && *tmp_env ? tmp_env : "/tmp") + "/qelfuzzXXXXXX";
    std::vector<char> dir_name(base.begin(), base.end());
    dir_name.push_back('\0');
    if (!mkdtemp(dir_name.data())) {
        std::perror("qel_fuzz: temporary directory");
        return 2;
    }
    const fs::path dir = dir_name.data();
    // A relative --input is taken in the run's directory.
    const fs::path input = o.input.empty() ? dir / ("input" + o.ext) : dir / o.input, err = dir / "stderr.txt";
    std::vector<std::pair<fs::path, Bytes>> companions;
    for (const fs::path &w : o.with) {
        if (!fs::is_regular_file(w, ec)) {
            std::fprintf(stderr, "qel_fuzz: no file %s\n", w.c_str());
            return 2;
        }
        companions.emplace_back(dir / w.filename(), read_all(w));
    }

    Mutator m(o.seed);
    const auto start = std::chrono::steady_clock::now();
    unsigned long runs = 0, failures = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < o.seconds) {
        const Bytes &a = seeds[m.below(seeds.size())];
        const Bytes &b = seeds[m.below(seeds.size())];
        const Bytes data = runs < seeds.size() ? seeds[runs] : m.mutate(a, b);
        write_all(input, data);
        for (const auto &[path, bytes] : companions) write_all(path, bytes);
        std::vector<std::string> argv2;
        for (const std::string &w : o.command) {
            std::string x = w;
            for (size_t p; (p = x.find("@@")) != std::string::npos;) x.replace(p, 2, input.string());
            for (size_t p; (p = x.find("@out")) != std::string::npos;) x.replace(p, 4, (dir / "out").string());
            argv2.push_back(x);
        }
        const Outcome r = run_once(argv2, dir, err, o.timeout);
        ++runs;
        if (r != Outcome::Fine) {
            ++failures;
            fs::create_directories(o.artifacts, ec);
            const fs::path keep = o.artifacts / ((r == Outcome::Hang ? "hang-" : "crash-") + std::to_string(runs) + o.ext);
            write_all(keep, data);
            std::fprintf(stderr, "qel_fuzz: %s on run %lu, input kept as %s\n%s\n", r == Outcome::Hang ? "hang" : "crash",
                         runs, keep.c_str(), read_text(err).substr(0, 2000).c_str());
            if (failures >= 3) break;
        }
        // Files a run left behind go before the next one.
        for (const auto &e : fs::directory_iterator(dir, ec))
            if (e.path() != input && e.path() != err) fs::remove_all(e.path(), ec);
    }
    fs::remove_all(dir, ec);
    if (!o.input.empty()) fs::remove(input, ec);
    std::printf("qel_fuzz: %s: %lu runs, %lu failures\n", o.command[0].c_str(), runs, failures);
    return failures ? 1 : 0;
}
