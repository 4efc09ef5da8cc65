// The end of the link: what follows placement at the end of pass 1 (the
// size checks, the linker symbols that describe psects, final symbol values,
// the undefined-symbol report, the psect, symbol and signature records of
// the output object, the sorted line list) and the closing records after
// pass 2.
#pragma once

// After placement (and the linker symbols of each psect): final symbol
// values, the undefined-symbol report, the psect, symbol, signature and
// segment records of the output object, the sorted line list and the check
// for overlapping segments.
void finish_pass1();
// End of pass 2: the rest of the output, a START record when the modules
// gave none, and the END record.
void finish_pass2();
