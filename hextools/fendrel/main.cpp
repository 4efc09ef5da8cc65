// fendrel: the load-image writer.
#include "alert.h"
#include "check.h"
#include "fendrel.h"

int main(int argc, char **argv) {
    alert_set_component("image writer");
    set_exit_hook(fendrel_exit_hook);
    program_exit(fendrel_main(argc, argv));
}
