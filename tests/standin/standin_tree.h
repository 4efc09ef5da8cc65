// A scratch installation tree whose pass programs are the test stand-in
// (standin.cpp): bin/ holds it under every pass name, dat/ the staged message
// file. The driver can then be run end to end, or run_pass in process with its
// bin directory pointed here, before the real passes exist. Removed with its
// contents when the object goes out of scope.
#pragma once

#include <string>
#include <vector>

#include "testsupport.h"

namespace qeltest {

// One run of a stand-in, as it logged it.
struct StandinRun {
    std::string program;            // the name it was started under
    std::vector<std::string> args;  // argument 0 first
    std::vector<std::string> env;   // its QOR_* variables, "NAME=value"
};

class StandinTree {
public:
    // The names the stand-in is installed under.
    static const std::vector<std::string> &pass_names();

    StandinTree();

    const fs::path &root() const { return dir_.path(); }
    fs::path bin() const { return root() / "bin"; }
    fs::path msgfile() const { return root() / "dat" / "en_msgs.txt"; }

    // A copy of a built program in bin/ (a copy, not a link, so that it finds
    // this tree as its installation), in place of the stand-in of that name.
    void add_program(const fs::path &program);

    // Tells a stand-in how to end: "3" (exit status), "kill" (SIGKILL),
    // "nowrite" (no output files), "wait" or "wait=<n>" (stop until
    // standin.go exists, in every run or in the n-th; standin.cpp); several
    // words may be given.
    void control(const std::string &program, const std::string &words);

    // The runs logged so far, oldest first.
    std::vector<StandinRun> runs() const;

private:
    ScratchDir dir_;
};

}  // namespace qeltest
