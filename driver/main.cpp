// korrin: the compiler driver.
//
// For now the driver reads and checks its options and builds the target
// memory layout of the chip; the compilation sequence follows once the
// passes can be run.
#include <cstdio>

#include "alert.h"
#include "check.h"
#include "chipopts.h"
#include "layout.h"
#include "options.h"
#include "util.h"

namespace {

bool banner_printed = false;

void print_banner() {
    if (banner_printed) return;
    banner_printed = true;
    if (driver_options.quiet) return;
    std::printf("Zarvo C Compiler for Qel10/12/16 MCUs  V%s\n", QEL_VERSION_NUMBER);
    std::printf("Copyright (C) Zarvo Software. All rights reserved.\n");
    std::fflush(stdout);
}

void exit_hook(int status) {
    if (status == 0 && alert_failed()) status = 1;
    std::fflush(stdout);
    std::exit(status);
}

void on_interrupt(int signal) { program_exit(signal); }

void add_input_word(const char *) {}

}  // namespace

int main(int argc, char **argv) {
    alert_set_component("driver");
    set_exit_hook(exit_hook);
    alert_set_limit(20);
    options_set_program_hooks({.init = nullptr,
                               .banner = print_banner,
                               .interrupt = on_interrupt,
                               .chip_listing = chip_info_listing,
                               .memory_map = memory_map_summaries});
    if (options_parse(argc, argv, add_input_word) == 1) program_exit(0);
    options_finish();
    layout_finish();
    program_exit(0);
}
