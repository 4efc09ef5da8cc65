// The generic tree walker, the search walker, tree equality and small
// node predicates.
#pragma once

#include <cstdint>

struct ExprNode;
struct TypeNode;

// Order codes: 3-bit groups from the low end, each one step at the node:
// 4 the callback, 2 the child list and then RIGHT, 1 LEFT.
enum : unsigned {
    WALK_POST_RIGHT_FIRST = 0412,  // right, left, node
    WALK_NODE_RIGHT_LEFT = 0124,   // node, right, left
    WALK_NODE_LEFT_RIGHT = 0214,   // node, left, right
    WALK_RIGHT_NODE_LEFT = 0142,   // right, node, left
};

// The callback: gets the node and the three walk flags; returns the node to
// go on with (the same or a replacement), or nullptr to stop at this node.
using WalkFn = ExprNode *(*)(void *ctx, ExprNode *node, bool conditional, bool second, bool valueUsed);

ExprNode *walkTree(unsigned order, void *ctx, ExprNode *node, WalkFn fn, bool conditional, bool second,
                   bool valueUsed);
// The first node (node, child list, RIGHT, then LEFT) that answers true.
ExprNode *findNode(ExprNode *node, void *ctx, bool (*fn)(ExprNode *node, void *ctx));
bool treeEqual(const ExprNode *a, const ExprNode *b);
// A CONST 0 or an FCONST equal to 0.0, conversions at the top skipped.
bool isZeroConst(const ExprNode *node);
uint32_t nodeSize(const ExprNode *node);

// ---- side effects and link-time constants (simplifier, expansion) ----
// The volatile qualifier on a type (false for none).
bool volatileType(const TypeNode *t);
// A node of the tree has a volatile-qualified type.
bool treeHasVolatile(ExprNode *node);
// 1 the tree has side effects, 2 it touches a volatile object; 4 for a
// label definition ":U". Cached in the node flags (0x1, 0x2, 0x8 none).
unsigned nodeEffects(ExprNode *node);
// An address that may be worked out twice: no side effects and no
// volatile read (the address of a volatile object reads nothing).
bool plainAddress(const ExprNode *n);
// An object that may be read and stored by separate statements: a named
// one, or one reached through a plain address, or a member or bit-field of
// either (the object itself may be volatile: each statement touches it once).
bool plainObject(const ExprNode *n);
// The node flags in which nodeEffects caches what it found.
constexpr uint32_t kEffectsCached = 0xB;
// Forgets what nodeEffects cached in `top` and the nodes down its left
// operands to `below` (not included): a subtree there was replaced.
void forgetEffectsAbove(ExprNode *top, const ExprNode *below);
// Forgets what nodeEffects cached in every node of the tree: a part with
// side effects was taken out of it.
void forgetEffects(ExprNode *tree);
// The place of the pointer that the address at `at` is worked out from: past
// the offsets without side effects added to it or taken from it
// ((++p)->member is the stepped pointer plus the member's offset).
ExprNode **pointerBelowOffsets(ExprNode **at);
// True when the value is fixed at link time: constants, strings, addresses
// of extern and static objects, and sums and differences of such values.
bool isConstAddr(const ExprNode *node);
