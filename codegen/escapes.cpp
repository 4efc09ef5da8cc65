#include "emit.h"

int expandEscape(ExprNode *, unsigned, int shareIndex, int) { return shareIndex; }
bool isImmediateOperand(ExprNode *, int) { return false; }
void retlwTable(ExprNode *) {}
