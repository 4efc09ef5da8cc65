// The simplifier and the statement expansion.
#pragma once

#include "vector.h"

struct ExprNode;

ExprNode *simplify(ExprNode *tree);
ExprNode *simplifyTree(ExprNode *tree);
bool expandAssign(ExprNode *stmt, Vector *out);
