// Test stand-in for every pass program. Installed under the pass names in a
// scratch installation tree (<root>/bin/<name>, see standin_tree.h), it
//   - appends a record of its run to <root>/standin.log:
//       run <name>          the name it was started under
//       arg <text>          one line per argument, argument 0 first
//       env <NAME=value>    every QOR_* variable of its environment
//       end
//     with "\" written "\\", newline "\n", carriage return "\r", tab "\t";
//   - writes the output files its arguments name (table below), unless told
//     not to;
//   - ends as <root>/standin.ctl tells it. Each line of that file is the
//     program name followed by words: a number (the exit status, 0 without
//     one), "kill" (ends through SIGKILL), "nowrite" (no output files),
//     "text=<text>" (what the output files hold, with the escapes above and
//     "\s" for a blank; "<name> output\n" without it) or "wait" (before
//     ending: creates <root>/standin.waiting, then waits until
//     <root>/standin.go exists, at most a minute).
#include <sys/auxv.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "standin_escape.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

// Where a program's output file name is found among its arguments.
enum class Where { Last, SecondLast, Prefix, After };

struct OutputRule {
    const char *program;
    Where where;
    const char *word;  // the prefix (Prefix) or the word before the name (After)
};

constexpr OutputRule kOutputs[] = {
    {"tavlin", Where::Last, nullptr},    {"prexel", Where::Last, nullptr},
    {"tov", Where::SecondLast, nullptr}, {"genmar", Where::Prefix, "-A"},
    {"vessik", Where::Prefix, "-o"},     {"brolk", Where::Prefix, "-o"},
    {"brolk", Where::Prefix, "-M"},      {"brolk", Where::Prefix, "-h+"},
    {"fendrel", Where::Last, nullptr},   {"moskel", Where::Prefix, "-O"},
    {"zemlor", Where::After, "r"},       {"morvid", Where::Prefix, "-o"},
    {"kasvel", Where::Prefix, "-O"},
};

std::vector<std::string> output_names(const std::string &name, int argc, char **argv) {
    std::vector<std::string> names;
    for (const OutputRule &rule : kOutputs) {
        if (name != rule.program) continue;
        switch (rule.where) {
        case Where::Last:
            if (argc > 1) names.push_back(argv[argc - 1]);
            break;
        case Where::SecondLast:
            if (argc > 2) names.push_back(argv[argc - 2]);
            break;
        case Where::Prefix: {
            size_t n = std::strlen(rule.word);
            for (int i = 1; i < argc; ++i)
                if (std::strncmp(argv[i], rule.word, n) == 0 && argv[i][n]) names.push_back(argv[i] + n);
            break;
        }
        case Where::After:
            for (int i = 1; i + 1 < argc; ++i)
                if (std::strcmp(argv[i], rule.word) == 0) names.push_back(argv[i + 1]);
            break;
        }
    }
    return names;
}

}  // namespace

int main(int argc, char **argv) {
    // The path this program was started under (a symbolic link in the tree),
    // independent of what the caller put in argument 0.
    const char *exec = reinterpret_cast<const char *>(::getauxval(AT_EXECFN));
    fs::path self = fs::absolute(exec ? exec : argv[0]);
    std::string name = self.filename().string();
    fs::path root = self.parent_path().parent_path();

    {
        std::ofstream log(root / "standin.log", std::ios::app | std::ios::binary);
        log << "run " << name << "\n";
        for (int i = 0; i < argc; ++i) log << "arg " << qeltest::standin_escape(argv[i]) << "\n";
        for (char **e = environ; *e; ++e)
            if (std::strncmp(*e, "QOR_", 4) == 0) log << "env " << qeltest::standin_escape(*e) << "\n";
        log << "end\n";
    }

    int status = 0;
    bool kill = false, write = true, wait = false;
    std::string text = name + " output\n";
    std::ifstream ctl(root / "standin.ctl");
    for (std::string line; std::getline(ctl, line);) {
        std::istringstream words(line);
        std::string program, word;
        if (!(words >> program) || program != name) continue;
        while (words >> word) {
            if (word == "kill")
                kill = true;
            else if (word == "nowrite")
                write = false;
            else if (word == "wait")
                wait = true;
            else if (word.rfind("text=", 0) == 0)
                text = qeltest::standin_unescape(word.substr(5));
            else
                status = std::atoi(word.c_str());
        }
    }

    if (wait) {
        std::ofstream(root / "standin.waiting") << name << "\n";
        for (int i = 0; i < 6000 && !fs::exists(root / "standin.go"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (write)
        for (const std::string &out : output_names(name, argc, argv)) std::ofstream(out) << text;
    if (kill) std::raise(SIGKILL);
    return status;
}
