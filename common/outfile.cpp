// Output files written under a temporary name and renamed when complete.
#include "outfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Temporary names not yet committed or discarded, removed at process exit.
std::vector<std::string> &pending() {
    static std::vector<std::string> names;
    return names;
}

void remove_pending_at_exit() {
    for (const std::string &n : pending()) ::unlink(n.c_str());
    pending().clear();
}

void forget(const std::string &temp) {
    auto &p = pending();
    for (auto it = p.begin(); it != p.end(); ++it)
        if (*it == temp) {
            p.erase(it);
            return;
        }
}

}  // namespace

OutFile::~OutFile() { discard(); }

bool OutFile::open(const std::string &name, bool binary) {
    discard();
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(remove_pending_at_exit); });
    std::string dir;
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) dir = name.substr(0, slash + 1);
    std::string tmpl = dir + ".qeltmpXXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    FILE *f = ::fdopen(fd, binary ? "wb" : "w");
    if (!f) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        errno = saved;
        return false;
    }
    // The final file gets the permissions a newly created file would get.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    stream_ = f;
    name_ = name;
    temp_ = tmpl;
    pending().push_back(temp_);
    return true;
}

bool OutFile::commit() {
    if (!stream_) return false;
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    ok = (std::fclose(stream_) == 0) && ok;
    stream_ = nullptr;
    if (ok) ok = ::rename(temp_.c_str(), name_.c_str()) == 0;
    int saved = errno;
    if (!ok) ::unlink(temp_.c_str());
    forget(temp_);
    temp_.clear();
    errno = saved;
    return ok;
}

void OutFile::discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        forget(temp_);
        temp_.clear();
    }
}

bool same_file(const char *a, const char *b) {
    if (!a || !b) return false;
    if (std::strcmp(a, b) == 0) return true;
    struct stat sa, sb;
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
