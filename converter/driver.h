// dravin's main program: options, inputs into the database, outputs.
#pragma once

#include <string>
#include <vector>

// Runs the converter on an argument vector (argument 0 is the program name);
// the exit status.
int dravin_main(const std::vector<std::string> &args);
