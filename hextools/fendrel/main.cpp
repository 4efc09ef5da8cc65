// fendrel: the load-image writer.
#include <new>

#include "alert.h"
#include "check.h"
#include "fendrel.h"

int main(int argc, char **argv) {
    alert_set_component("image writer");
    set_exit_hook(fendrel_exit_hook);
    // Memory that can't be had ends the run with a message, not an abort.
    std::set_new_handler([] {
        alert_report(294, 2 * kPageBytes);
        program_exit(1);
    });
    program_exit(fendrel_main(argc, argv));
}
