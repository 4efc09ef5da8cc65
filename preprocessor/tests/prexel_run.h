// Running the staged prexel in a scratch directory of its own.
#pragma once

#include <string>
#include <vector>

#include "testsupport.h"

namespace prexeltest {

using namespace qeltest;

struct PrexelRun {
    ScratchDir dir;

    void file(const std::string &name, const std::string &text) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        write_file(p, text);
    }
    std::string read(const std::string &name) const { return read_file(dir / name); }
    bool exists(const std::string &name) const { return fs::exists(dir / name); }

    RunResult run(const std::vector<std::string> &args, RunOptions options = {}) const {
        options.cwd = dir.path();
        options.env_set.emplace("TZ", "UTC0");
        options.env_set.emplace("PREXEL_CLOCK", "1704164645");  // 2024-01-02 03:04:05 UTC
        return run_program(stage_program("prexel"), args, options);
    }
    // Preprocesses `text` as the file t.c and returns the standard output.
    RunResult text(const std::string &text, std::vector<std::string> options = {}) {
        file("t.c", text);
        options.push_back("t.c");
        return run(options);
    }
};

// True when standard error holds the report of message `number`.
inline bool reported(const RunResult &r, unsigned number) {
    return r.err.find("(" + std::to_string(number) + ")") != std::string::npos;
}

}  // namespace prexeltest
