// The constant expressions of #if, #elif and #assert.
#pragma once

#include <cstdint>

// Evaluates the expression up to the end of the line (the newline stays in
// the input). Values are 32 bits with a signed flag; division is unsigned;
// "^" and "|" share one level. Any error gives 1.
int32_t eval_if();
