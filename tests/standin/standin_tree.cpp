#include "standin_tree.h"

#include <fstream>

#include "standin_escape.h"

namespace qeltest {

const std::vector<std::string> &StandinTree::pass_names() {
    static const std::vector<std::string> names = {"tavlin", "prexel", "tov",    "genmar", "vessik", "brolk",
                                                   "fendrel", "moskel", "dravin", "zemlor", "morvid", "kasvel"};
    return names;
}

StandinTree::StandinTree() {
    fs::create_directories(bin());
    fs::create_directories(root() / "dat");
    for (const std::string &name : pass_names()) fs::create_symlink(QEL_STANDIN_PROGRAM, bin() / name);
    fs::copy_file(stage_bin().parent_path() / "dat" / "en_msgs.txt", msgfile());
}

void StandinTree::add_program(const fs::path &program) {
    // The stand-in's link goes first: copying onto it would write the
    // stand-in program itself.
    const fs::path target = bin() / program.filename();
    fs::remove(target);
    fs::copy_file(program, target);
}

void StandinTree::control(const std::string &program, const std::string &words) {
    std::ofstream(root() / "standin.ctl", std::ios::app) << program << ' ' << words << '\n';
}

std::vector<StandinRun> StandinTree::runs() const {
    std::vector<StandinRun> runs;
    std::ifstream log(root() / "standin.log", std::ios::binary);
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("run ", 0) == 0)
            runs.push_back({line.substr(4), {}, {}});
        else if (runs.empty())
            continue;
        else if (line.rfind("arg ", 0) == 0)
            runs.back().args.push_back(standin_unescape(line.substr(4)));
        else if (line.rfind("env ", 0) == 0)
            runs.back().env.push_back(standin_unescape(line.substr(4)));
    }
    return runs;
}

}  // namespace qeltest
