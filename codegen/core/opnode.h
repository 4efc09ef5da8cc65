// Building operator nodes: typed at construction, folded and rewritten at
// once where the operands allow it; typed constants and constants fitted to
// a type; the first simplification pass and the negation of conditions.
#pragma once

#include <cstdint>

struct ExprNode;
struct TypeNode;
struct Symbol;

// A node of `op` over `left` (and `right` for binary operators), typed from
// its operands. Some operators are rewritten at once (a constant condition
// of "?", member offsets of a type, string constants, "-" of a negation,
// an assignment to a variable that is never read); the answer is then
// another tree. The operands belong to the result afterwards.
ExprNode *newOpNode(uint32_t op, ExprNode *left, ExprNode *right);
// A constant node of a type (the value fitted to it).
ExprNode *newTypedConst(int32_t value, TypeNode *type);
// The constant converted to `type` (bit type: bit 0; one to three bytes:
// masked, sign-extended for signed types, message 751 when the value does
// not fit, except for the pointer-difference type "x").
ExprNode *fitConstant(ExprNode *constNode, TypeNode *type);
// The value fitted to a type as fitConstant does, with no message.
int32_t fitValue(int32_t value, TypeNode *type, bool *outOfRange = nullptr);
// `node` converted to the type of the TYPE leaf `typeLeaf`; the leaf is not
// used in the result (the caller disposes of it).
ExprNode *convertNode(ExprNode *node, ExprNode *typeLeaf);
// The same with the type given directly.
ExprNode *convertTo(ExprNode *node, TypeNode *type);
// The node, or the value a variable is known to have in its place.
ExprNode *foldKnownValue(ExprNode *node);
// The member `index` of a structure or union type (nullptr when none).
Symbol *typeMember(TypeNode *type, uint32_t index);
// Walk callback of the first simplification pass: shift counts of one
// byte, subtraction as addition of a negation, no double negations, trivial
// self-referencing compound assignments removed.
ExprNode *firstSimplify(void *ctx, ExprNode *node, bool conditional, bool second, bool valueUsed);
// The condition of a "!" node with the negation pushed into it.
ExprNode *negateCond(ExprNode *notNode);
// "cond ? 1 : 0" in the type t: a truth value as a number.
ExprNode *oneOrZero(ExprNode *cond, TypeNode *t);
// A byte, word or wider integer converted to bit ("(bit)x") as the test
// "x != 0", the conversion taken apart; nullptr, the node left as it is, for
// any other node.
ExprNode *bitTestOf(ExprNode *conv);
