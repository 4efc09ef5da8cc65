// tavlin: a numbered listing of a text file.
#include <cstdio>
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "tavlin.h"

namespace {

void tavlin_exit(int) { std::fflush(stdout); }

}  // namespace

int main(int argc, char **argv) {
    alert_set_component("listing");
    set_exit_hook(tavlin_exit);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    program_exit(tavlin_main(args));
}
