// morvid: paged cross-reference listings.
#include <cstdio>
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "morvid.h"

namespace {

void morvid_exit(int) { std::fflush(stdout); }

}  // namespace

int main(int argc, char **argv) {
    alert_set_component("cross reference");
    set_exit_hook(morvid_exit);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    program_exit(morvid_main(args));
}
