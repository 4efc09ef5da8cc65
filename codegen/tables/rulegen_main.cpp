// qel_rulegen: the build-time generator of the code rule tables.
//   qel_rulegen [--edf=<message file>] <rule source> <output .cpp>
// The output is written through a temporary file and renamed, so a failed run
// leaves no half-written tables behind; the source is never written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "alert.h"
#include "check.h"
#include "rulegen.h"
#include "rulegen_ops.h"

namespace fs = std::filesystem;

namespace {
enum : unsigned { kMsgUsage = 3550, kMsgRead = 3566, kMsgWrite = 3567, kMsgSameFile = 3568 };
}

int main(int argc, char **argv) {
    alert_set_component("rule generator");
    int i = 1;
    for (; i < argc && std::string(argv[i]).rfind("--edf=", 0) == 0; ++i) alert_load_msgfile(argv[i] + 6);
    if (argc - i != 2) {
        alert_report(kMsgUsage);
        program_exit(1);
    }
    const char *input = argv[i], *output = argv[i + 1];
    std::error_code ec;
    if (fs::exists(output, ec) && fs::equivalent(input, output, ec)) {
        alert_report(kMsgSameFile, output);
        program_exit(1);
    }
    std::ifstream in(input, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        alert_report(kMsgRead, input);
        program_exit(1);
    }
    rulegen::Tables tables;
    if (!rulegen::generate(text.str(), input, rulegen_operator_code, tables)) program_exit(1);
    std::string cpp = rulegen::emit_cpp(tables);
    std::string tmp = std::string(output) + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << cpp;
        out.close();
        if (!out) {
            std::remove(tmp.c_str());
            alert_report(kMsgWrite, output);
            program_exit(1);
        }
    }
    fs::rename(tmp, output, ec);
    if (ec) {
        std::remove(tmp.c_str());
        alert_report(kMsgWrite, output);
        program_exit(1);
    }
    program_exit(0);
}
