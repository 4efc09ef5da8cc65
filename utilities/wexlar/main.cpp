// wexlar: makes named global symbols of object files local.
#include <cstdio>
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "getargs.h"
#include "wexlar.h"

namespace {

void wexlar_exit(int) { std::fflush(stdout); }

}  // namespace

int main(int argc, char **argv) {
    alert_set_component("wexlar");
    set_exit_hook(wexlar_exit);
    getargs_main(argc, argv, "wexlar");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    program_exit(wexlar_main(args));
}
