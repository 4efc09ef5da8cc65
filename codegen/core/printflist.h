// The printf feature list of function-list mode (-F): each function named
// in a printf_check pragma with the printf features its calls use, for the
// driver, which builds the printing code of the C library to match.
#pragma once

// Writes "name<TAB>mask" lines to the assembly output (standard output),
// in the order of the symbol table's 101 chains; nothing for a program
// without such functions. A function whose result the program uses gets
// the RETVALUE feature (0x1000000) added.
void listPrintfFunctions();

// Whether any function has printf features: without one the list is
// empty, whatever the whole-program phase would find.
bool anyPrintfFunction();
