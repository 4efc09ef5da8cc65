#include "emit.h"

ExprNode *applyRewrite(ExprNode *) { return nullptr; }
ExprNode *nodeRewrite(ExprNode *tree) { return tree; }
