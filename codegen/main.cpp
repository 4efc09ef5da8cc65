// genmar: the code generator.
#include "alert.h"
#include "check.h"
#include "genmar.h"
#include "printflist.h"


int main(int argc, char **argv) {
    alert_set_component("code generator");
    gen_reset();
    gen.phases.printfFeatureList = listPrintfFunctions;
    gen_install_handlers();
    program_exit(genmar_main(argc, argv));
}
