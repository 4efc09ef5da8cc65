// brolk: the linker.
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "link.h"

int main(int argc, char **argv) {
    alert_set_component("linker");
    set_exit_hook(link_exit_hook);
    std::vector<std::string> args(argv, argv + argc);
    program_exit(link_main(args));
}
