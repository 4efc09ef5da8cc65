// Test helpers: scratch directories, running programs as a user would, files.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qeltest {

namespace fs = std::filesystem;

// A fresh directory under the system temporary directory, removed with its
// contents when the object goes out of scope.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const fs::path &path() const { return path_; }
    fs::path operator/(const std::string &name) const { return path_ / name; }

private:
    fs::path path_;
};

struct RunResult {
    int status = -1;        // exit status; 128 + signal number when killed
    bool signalled = false;
    std::string out;        // standard output
    std::string err;        // standard error
};

struct RunOptions {
    fs::path cwd;                                     // empty: the current directory
    std::optional<std::string> stdin_text;            // none: standard input is empty
    std::map<std::string, std::string> env_set;       // added to (or replacing in) the environment
    std::vector<std::string> env_unset;               // removed from the environment
    int timeout_seconds = 120;                        // killed after this long
};

// Runs a program with an argument vector (argv[0] is the program's file name).
RunResult run_program(const fs::path &program, const std::vector<std::string> &args,
                      const RunOptions &options = {});

// A program of the host, found through PATH; empty when there is none.
fs::path host_tool(const std::string &name);

// The staged bin directory and a program in it.
fs::path stage_bin();
fs::path stage_program(const std::string &name);

std::string read_file(const fs::path &p);
void write_file(const fs::path &p, const std::string &text);
std::vector<unsigned char> read_bytes(const fs::path &p);
void write_bytes(const fs::path &p, const std::vector<unsigned char> &bytes);

// The files below a directory, relative, sorted.
std::vector<std::string> list_files(const fs::path &dir);

// In-process tests of code that reads standard input: for the lifetime of the
// object, standard input is a file holding `text`, or the descriptor `fd`
// (a negative one leaves standard input closed). What the stream had buffered
// is dropped on both changes.
class StdinRedirect {
public:
    explicit StdinRedirect(const std::string &text);
    explicit StdinRedirect(int fd);
    ~StdinRedirect();
    StdinRedirect(const StdinRedirect &) = delete;
    StdinRedirect &operator=(const StdinRedirect &) = delete;

private:
    int saved_ = -1;
};

// Changes the current directory for the lifetime of the object.
class CurrentDir {
public:
    explicit CurrentDir(const fs::path &dir);
    ~CurrentDir();
    CurrentDir(const CurrentDir &) = delete;
    CurrentDir &operator=(const CurrentDir &) = delete;

private:
    fs::path saved_;
};

// The message numbers in a program's message output, in order: every
// "(NNN)" of three to five digits.
std::vector<unsigned> message_numbers(const std::string &text);

}  // namespace qeltest
