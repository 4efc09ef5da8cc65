// korrin: the compiler driver.
#include "drivermain.h"

int main(int argc, char **argv) { driver_main(argc, argv); }
