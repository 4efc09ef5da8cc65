// Operations of other phases that the frame symbols and the per-function
// compilation call. Their owners define them; until they join the build the
// weak stand-ins of pending_wpp2.cpp keep the run going.
#pragma once

#include <cstdint>

struct ExprNode;
struct FuncInfo;
struct MemoryRegion;
struct PointerInfo;
struct Symbol;
struct TypeNode;
struct CallGraphNode;

CallGraphNode *callGraphNode(Symbol *sym);

// Trees: simplification, statement expansion and rewrites.
struct Vector;
ExprNode *simplify(ExprNode *tree);
ExprNode *simplifyTree(ExprNode *tree);
bool expandAssign(ExprNode *stmt, Vector *out);
ExprNode *nodeRewrite(ExprNode *tree);
ExprNode *newOpNode(uint32_t op, ExprNode *left, ExprNode *right);
ExprNode *fitConstant(ExprNode *constNode, TypeNode *type);
