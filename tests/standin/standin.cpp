// Test stand-in for every pass program. Installed under the pass names in a
// scratch installation tree (<root>/bin/<name>, see standin_tree.h), it
//   - appends a record of its run to <root>/standin.log:
//       run <name>          the name it was started under
//       arg <text>          one line per argument, argument 0 first
//       env <NAME=value>    every QOR_* variable of its environment
//       end
//     with "\" written "\\", newline "\n", carriage return "\r", tab "\t";
//   - writes the output files its arguments name (table below), unless told
//     not to: "<name> output\n", except where the driver reads the file back:
//     an object file of the assembler is an empty module (one END record) and
//     the linker's symbol file is empty;
//   - ends as <root>/standin.ctl tells it. Each line of that file is the
//     program name followed by words: a number (the exit status, 0 without
//     one), "kill" (ends through SIGKILL), "nowrite" (no output files),
//     "text=<text>" (what the output files hold, with the escapes above and
//     "\s" for a blank; "<name> output\n" without it), "wait" (before
//     writing its outputs: creates <root>/standin.waiting, then waits until
//     <root>/standin.go exists, at most a minute) or "wait=<n>" (the same,
//     but only in the n-th run under that name).
#include <sys/auxv.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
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

// What a file holds when the control file gives no text.
enum class Contents { Named, EmptyObject, Empty };

struct OutputRule {
    const char *program;
    Where where;
    const char *word;  // the prefix (Prefix) or the word before the name (After)
    Contents contents = Contents::Named;
};

constexpr OutputRule kOutputs[] = {
    {"tavlin", Where::Last, nullptr},    {"prexel", Where::Last, nullptr},
    {"tov", Where::SecondLast, nullptr}, {"genmar", Where::Prefix, "-A"},
    {"vessik", Where::Prefix, "-o", Contents::EmptyObject},
    {"brolk", Where::Prefix, "-o"},      {"brolk", Where::Prefix, "-M"},
    {"brolk", Where::Prefix, "-h+", Contents::Empty},
    {"fendrel", Where::Last, nullptr},   {"moskel", Where::Prefix, "-O"},
    {"zemlor", Where::After, "r"},       {"morvid", Where::Prefix, "-o"},
    {"kasvel", Where::Prefix, "-O"},
};

struct Output {
    std::string name;
    Contents contents;
};

std::vector<Output> outputs(const std::string &name, int argc, char **argv) {
    std::vector<Output> files;
    for (const OutputRule &rule : kOutputs) {
        if (name != rule.program) continue;
        switch (rule.where) {
        case Where::Last:
            if (argc > 1) files.push_back({argv[argc - 1], rule.contents});
            break;
        case Where::SecondLast:
            if (argc > 2) files.push_back({argv[argc - 2], rule.contents});
            break;
        case Where::Prefix: {
            size_t n = std::strlen(rule.word);
            for (int i = 1; i < argc; ++i)
                if (std::strncmp(argv[i], rule.word, n) == 0 && argv[i][n])
                    files.push_back({argv[i] + n, rule.contents});
            break;
        }
        case Where::After:
            for (int i = 1; i + 1 < argc; ++i)
                if (std::strcmp(argv[i], rule.word) == 0) files.push_back({argv[i + 1], rule.contents});
            break;
        }
    }
    return files;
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

    // The runs under this name so far, this one included.
    int run_number = 0;
    {
        std::ifstream log(root / "standin.log");
        for (std::string line; std::getline(log, line);)
            if (line == "run " + name) ++run_number;
    }

    int status = 0;
    bool kill = false, write = true, wait = false;
    std::optional<std::string> text;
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
            else if (word.rfind("wait=", 0) == 0)
                wait = wait || std::atoi(word.c_str() + 5) == run_number;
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
        for (const Output &out : outputs(name, argc, argv)) {
            std::ofstream file(out.name, std::ios::binary);
            if (text)
                file << *text;
            else if (out.contents == Contents::EmptyObject)
                file.write("\0\0\6", 3);  // body length 0, record type 6 (END)
            else if (out.contents == Contents::Named)
                file << name << " output\n";
        }
    if (kill) std::raise(SIGKILL);
    return status;
}
