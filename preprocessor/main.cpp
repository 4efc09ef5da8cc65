// prexel: the C preprocessor.
#include "output.h"

int main(int argc, char **argv) { prexel_main(argc, argv); }
