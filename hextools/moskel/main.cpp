// moskel: the Intel HEX image merger and editor.
#include <new>

#include "alert.h"
#include "check.h"
#include "moskel.h"

int main(int argc, char **argv) {
    alert_set_component("hex editor");
    set_exit_hook(moskel_exit_hook);
    // Memory that can't be had ends the run with a message, not an abort.
    std::set_new_handler([] {
        alert_report(294, unsigned(sizeof(ImagePage)));
        program_exit(1);
    });
    program_exit(moskel_main(argc, argv));
}
