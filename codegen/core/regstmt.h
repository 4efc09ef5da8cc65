// The statements the register allocation inserts to load a variable into a
// register and store it back, with a comment line each in the assembly
// output when comments are on (never during a dry run).
#pragma once

struct ExprNode;
struct Symbol;

// REG = ID, simplified; an empty statement ("..") when the variable is in
// that register already.
ExprNode *genLoadReg(Symbol *sym, unsigned reg);
// ID = REG, simplified, attributed to the line of the last debug marker
// when it follows that line.
ExprNode *genStoreReg(Symbol *sym, unsigned reg);
