// The end of the link: what follows placement at the end of pass 1 (the
// size checks, the linker symbols that describe psects, final symbol values,
// the undefined-symbol report, the psect, symbol and signature records of
// the output object, the sorted line list) and the closing records after
// pass 2.
#pragma once

struct PsectRecord;

// Per psect record, in creation order, before the psect is placed by
// default: the boundary (497) and limit (498) checks.
void finish_check_psect(PsectRecord *r);
// Per psect record after its placement: the linker symbols __L, __H and __B
// of a global psect (with -R instead a TEXT record carrying its size); then
// its size is cleared for pass 2.
void finish_psect(PsectRecord *r);
// After every psect: final symbol values, the undefined-symbol report and
// the records of the output object.
void finish_pass1();
// End of pass 1 without a placement of its own: every psect keeps the
// addresses it has.
void finish_end_of_pass1();
// End of pass 2: the rest of the output, a START record when the modules
// gave none, and the END record.
void finish_pass2();
