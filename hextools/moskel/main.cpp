// moskel: the Intel HEX image merger and editor.
#include "alert.h"
#include "check.h"
#include "moskel.h"

int main(int argc, char **argv) {
    alert_set_component("hex editor");
    set_exit_hook(moskel_exit_hook);
    program_exit(moskel_main(argc, argv));
}
