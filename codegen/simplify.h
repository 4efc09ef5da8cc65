// Tree simplification.
#pragma once

struct ExprNode;

ExprNode *simplify(ExprNode *tree);
ExprNode *simplifyTree(ExprNode *tree);
