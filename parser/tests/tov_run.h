// Runs the staged tov over C text in a scratch directory.
#pragma once

#include <string>
#include <vector>

#include "testsupport.h"

namespace tovtest {

struct TovRun {
    int status = -1;
    std::string out;  // the intermediate code
    std::string err;  // diagnostics
};

// Compiles `source` (as the file "t.c") with the options given; the output
// is read back from "t.tov".
inline TovRun run_tov(const std::string &source, const std::vector<std::string> &options = {}) {
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "t.c", source);
    std::vector<std::string> args = options;
    args.push_back((dir / "t.c").string());
    args.push_back((dir / "t.tov").string());
    qeltest::RunOptions ro;
    ro.cwd = dir.path();
    qeltest::RunResult r = qeltest::run_program(qeltest::stage_program("tov"), args, ro);
    TovRun t;
    t.status = r.status;
    t.err = r.err + r.out;
    std::error_code ec;
    if (std::filesystem::exists(dir / "t.tov", ec)) t.out = qeltest::read_file(dir / "t.tov");
    return t;
}

// The records of the output without line markers, one per line.
inline std::string records(const std::string &out) {
    std::string r;
    size_t p = 0;
    while (p < out.size()) {
        size_t e = out.find('\n', p);
        if (e == std::string::npos) e = out.size();
        std::string line = out.substr(p, e - p);
        if (!line.empty() && line[0] != '"') r += line + "\n";
        p = e + 1;
    }
    return r;
}

inline bool contains(const std::string &hay, const std::string &needle) {
    return hay.find(needle) != std::string::npos;
}

}  // namespace tovtest
