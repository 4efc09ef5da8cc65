// Helpers shared by the rule files of the main simplifier.
#pragma once

#include <cstdint>

struct ExprNode;
struct TypeNode;

namespace simp {

// The all-ones mask of a node's type (a bit-field by its width).
uint32_t nodeMask(const ExprNode *n);
uint32_t typeMask(TypeNode *t);
// The operand with conversions at the top skipped.
ExprNode *skipConv(ExprNode *n);
// The base-2 logarithm when the constant, masked to its type's size, is a
// power of two; -1 otherwise.
int powerOfTwo(const ExprNode *k);
// The identity ending: the left operand converted to the node's type.
ExprNode *identity(ExprNode *n);
// The cost class of an operand: 0 constants, 1 link-time addresses, 2
// variables, 3 anything else.
int operandClass(const ExprNode *n);
// Operand order of a commutative operator and of chains of one operator.
ExprNode *reassocNode(ExprNode *n);
// A sum or difference taken apart into terms and built again when terms
// merge or constants gather; the node itself otherwise.
ExprNode *rebuildSum(ExprNode *n);
// The rules of the operator groups; each answers the replacement node.
ExprNode *sumRules(ExprNode *n);
ExprNode *compareRules(ExprNode *n);
ExprNode *bitRules(ExprNode *n);
ExprNode *zeroEnding(ExprNode *n);

}  // namespace simp
