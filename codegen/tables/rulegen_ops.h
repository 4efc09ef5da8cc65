// The operator codes the rule generator gives the operator names of the rule
// source: taken from the shared operator table of the intermediate code.
#pragma once

#include <string_view>

// Code of an operator name: an intermediate-code name or an internal
// upper-case name (CONST, ID, REG, ...); -1 when there is none.
int rulegen_operator_code(std::string_view name);
