// tov: the C parser.
#include "tov.h"

int main(int argc, char **argv) { return tov_main(argc, argv); }
