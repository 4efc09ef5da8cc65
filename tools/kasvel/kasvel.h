// The object dump program's run: options, inputs, output.
#pragma once

#include <string>
#include <vector>

// Runs kasvel on its arguments (argument 0 left out); the exit status.
int kasvel_main(const std::vector<std::string> &args);
