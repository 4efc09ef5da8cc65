// Loops counted up to a constant by a byte counter that nothing else reads
// are counted down to zero instead (one decfsz at the bottom): see
// countdown.cpp for the shape and what must hold.
#pragma once

struct Symbol;

// Rewrites such loops in the function's statements (before its flow blocks
// are built); loops of any other shape stay as they are.
void countLoopsDown(Symbol *func);

// A jump from a byte counter's start value to the loop's test, which that
// value passes, is dropped: the code falls into the body (see countdown.cpp).
void dropFirstTests(Symbol *func);
