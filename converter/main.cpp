// dravin: the debug-format converter.
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "driver.h"
#include "getargs.h"

int main(int argc, char **argv) {
    alert_set_component("converter");
    getargs_main(argc, argv, "dravin");
    std::vector<std::string> args(argv, argv + argc);
    program_exit(dravin_main(args));
}
