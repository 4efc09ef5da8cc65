#include "getargs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "alert.h"
#include "alloc.h"

int getargs_argc = 0;

namespace {

constexpr size_t kArgMax = 255;    // characters kept of one argument
constexpr size_t kLineMax = 8191;  // characters of one read from a stream
constexpr int kEnd = -1;           // the arguments end here

bool is_separator(int c) { return c == ' ' || c == '\t' || c == '\n'; }

// The line buffer is made at the first read and kept for later calls.
char *line_buffer() {
    static std::unique_ptr<char[]> buffer;
    if (!buffer) buffer = std::make_unique<char[]>(kLineMax + 1);
    return buffer.get();
}

// Characters of a given text, up to its end.
class TextSource {
public:
    explicit TextSource(const char *text) : p_(text) {}
    int next() { return *p_ ? static_cast<unsigned char>(*p_++) : kEnd; }

private:
    const char *p_;
};

// Characters of a stream, a line at a time. Each line is handed on without
// its line end (a newline, with a carriage return before it); a line that
// ends with a backslash is joined to the next one, else its line end follows
// it as a newline character. On a terminal a line that is not joined to the
// next ends the arguments; a file or pipe is read to its end.
class StreamSource {
public:
    StreamSource(FILE *in, bool terminal, const char *name)
        : in_(in), terminal_(terminal), name_(name ? name : ""), buf_(line_buffer()) {}

    int next() {
        for (;;) {
            if (pos_ < len_) return static_cast<unsigned char>(buf_[pos_++]);
            if (newline_) {
                newline_ = false;
                return '\n';
            }
            if (!more_) return kEnd;
            read_line();
        }
    }

private:
    void read_line() {
        if (terminal_ && !partial_) {
            std::fprintf(stderr, "%s> ", name_);
            std::fflush(stderr);
        }
        len_ = pos_ = 0;
        partial_ = false;
        bool eol = false, eof = false;
        while (len_ < kLineMax) {
            int c = std::getc(in_);
            if (c == EOF) {
                eof = true;
                break;
            }
            if (c == '\n') {
                eol = true;
                break;
            }
            buf_[len_++] = static_cast<char>(c);
        }
        if (!eol && !eof) {
            // The buffer is full: the rest of the line comes as the next read.
            alert_report(337);
            partial_ = true;
            return;
        }
        if (len_ && buf_[len_ - 1] == '\r') --len_;
        bool joined = len_ && buf_[len_ - 1] == '\\';
        if (joined) --len_;
        if (eof) {
            more_ = false;
        } else if (joined) {
            more_ = true;
        } else {
            newline_ = true;
            more_ = !terminal_;
        }
    }

    FILE *in_;
    bool terminal_;
    const char *name_;
    char *buf_;
    size_t len_ = 0, pos_ = 0;
    bool newline_ = false;  // a newline follows the characters of the line
    bool more_ = true;      // the first line is read as if the input went on
    bool partial_ = false;  // the last read stopped in the middle of a line
};

char *heap_copy(const std::string &s) {
    char *p = static_cast<char *>(alloc_mem(s.size() + 1));
    std::memcpy(p, s.data(), s.size());
    return p;
}

template <typename Source>
char **split(Source &src) {
    std::vector<char *> slots;
    slots.push_back(heap_copy(""));
    std::string arg;
    int c = src.next();
    for (;;) {
        while (is_separator(c)) c = src.next();
        if (c == kEnd) break;
        arg.clear();
        bool too_long = false;
        int quote = 0;
        for (; c != kEnd; c = src.next()) {
            if (quote) {
                if (c == quote) {
                    quote = 0;
                    continue;
                }
            } else if (is_separator(c)) {
                break;
            } else if (c == '"' || c == '\'') {
                quote = c;
                continue;
            }
            if (arg.size() < kArgMax) {
                arg += static_cast<char>(c);
            } else if (!too_long) {
                too_long = true;
                alert_report(917, static_cast<int>(kArgMax));
            }
        }
        slots.push_back(heap_copy(arg));
    }
    getargs_argc = static_cast<int>(slots.size());
    slots.push_back(nullptr);
    char **array = alloc_new<char *>(slots.size());
    std::memcpy(array, slots.data(), slots.size() * sizeof(char *));
    return array;
}

}  // namespace

char **getargs(char *text, const char *name) {
    if (!text) return getargs_stream(stdin, ::isatty(STDIN_FILENO) != 0, name);
    size_t n = std::strlen(text);
    while (n && (text[n - 1] == ' ' || text[n - 1] == '\r')) text[--n] = 0;
    TextSource src(text);
    return split(src);
}

char **getargs_stream(FILE *in, bool terminal, const char *name) {
    StreamSource src(in, terminal, name);
    return split(src);
}

void getargs_free(char **args) {
    if (!args) return;
    for (char **p = args; *p; ++p) std::free(*p);
    std::free(args);
}

bool getargs_reopen_stdin(const char *path) {
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    if (fd != STDIN_FILENO) {
        if (::dup2(fd, STDIN_FILENO) < 0) {
            ::close(fd);
            return false;
        }
        ::close(fd);
    }
    std::clearerr(stdin);
    return true;
}

void getargs_main(int &argc, char **&argv, const char *name) {
    // A program started with a standard stream closed would hand that number
    // to the first file it opens, and read or write that file in its place.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) continue;
        int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            ::dup2(null_fd, fd);
            ::close(null_fd);
        }
    }
    if (argc == 2 && argv[1][0] == '@') {
        const char *path = argv[1] + 1;
        if (!getargs_reopen_stdin(path)) alert_report(141, "command", path);
    } else if (argc > 1) {
        return;
    }
    argv = getargs(nullptr, name);
    argc = getargs_argc;
}
