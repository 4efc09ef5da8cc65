// brolk: the linker.
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "getargs.h"
#include "link.h"

int main(int argc, char **argv) {
    alert_set_component("linker");
    set_exit_hook(link_exit_hook);
    // No arguments: they come from standard input; a single "@file": from the file.
    getargs_main(argc, argv, "brolk");
    std::vector<std::string> args(argv, argv + argc);
    link_install_hooks();
    program_exit(link_main(args));
}
