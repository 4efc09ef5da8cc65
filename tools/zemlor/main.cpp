// zemlor: the librarian of object libraries and p-code libraries (see zemlor.h).
#include <cstdio>
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "getargs.h"
#include "zemlor.h"

namespace {

void zemlor_exit(int) { std::fflush(stdout); }

}  // namespace

int main(int argc, char **argv) {
    alert_set_component("librarian");
    set_exit_hook(zemlor_exit);
    getargs_main(argc, argv, "zemlor");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    program_exit(zemlor_main(args));
}
