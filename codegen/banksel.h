// Bank selection: the instructions that select a RAM bank or the indirect
// bank for an operand, and the banks of objects and operands.
#pragma once

struct ExprNode;

// Selects a bank (-1 none needed, -3 by the assembler for a named object).
void bankSelect(ExprNode *node, int bank);
int objectBank(ExprNode *node);
int targetBank(ExprNode *node);
int operandBank(ExprNode *node, int level);
void selectIrpBank(int bank);
void preloadFsrBank(int bank);
void setFsrHigh(ExprNode *node, int level, int bank);
