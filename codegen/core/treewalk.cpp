// The generic tree walker, the search walker, tree equality and predicates.
#include "treewalk.h"

#include "exprnode.h"
#include "icode.h"
#include "symtypes.h"
#include "vector.h"

namespace {

// The order code of a sequence node ";": LEFT before RIGHT.
constexpr unsigned sequenceOrder(unsigned order) {
    switch (order) {
    case WALK_RIGHT_NODE_LEFT:
        return 0241;  // left, node, right
    case WALK_POST_RIGHT_FIRST:
        return 0421;  // left, right, node
    case WALK_NODE_RIGHT_LEFT:
        return WALK_NODE_LEFT_RIGHT;
    default:
        return order;
    }
}

// What every node of one walk shares.
struct Walk {
    unsigned order;
    void *ctx;
    WalkFn fn;
};

ExprNode *walkAny(const Walk &w, ExprNode *node, bool conditional, bool second, bool valueUsed);

// The walk of one of the usual orders: the order is known when the walker
// is compiled, so the steps at a node need no decoding. It visits exactly
// as walkAny does.
template <unsigned Order>
ExprNode *walkFixed(const Walk &w, ExprNode *node, bool conditional, bool second, bool valueUsed);

template <unsigned Order, unsigned Groups>
[[gnu::always_inline]] inline ExprNode *walkSteps(const Walk &w, ExprNode *node, bool conditional, bool second,
                                                  bool valueUsed) {
    if constexpr (Groups == 0) {
        return node;
    } else {
        constexpr unsigned step = Groups & 7;
        if constexpr ((step & 4) != 0) {
            ExprNode *next = w.fn(w.ctx, node, conditional, second, valueUsed);
            if (next == nullptr) {
                return node;
            }
            node = next;
        } else if constexpr ((step & 2) != 0) {
            uint32_t props = ic_op_props(static_cast<int>(node->op));
            // The child list is read again after every child: a callback may
            // change it.
            for (unsigned i = 0;; ++i) {
                Vector *children = node->children;
                if (children == nullptr || i >= children->count) {
                    break;
                }
                auto *child = static_cast<ExprNode *>(children->items[i]);
                ExprNode *walked = child != nullptr ? walkFixed<Order>(w, child, conditional, second, true) : nullptr;
                if (walked != child) {
                    vec_set(node->children, walked, i);
                }
            }
            if ((props & OPP_ARITY) == OPP_BINARY) {
                bool rightConditional = conditional || (props & (OPP_SEQUENCE | OPP_TESTS)) == (OPP_SEQUENCE | OPP_TESTS);
                if (node->right != nullptr) {
                    node->right = walkFixed<Order>(w, node->right, rightConditional, second, true);
                }
            }
        } else if constexpr ((step & 1) != 0) {
            uint32_t props = ic_op_props(static_cast<int>(node->op));
            if ((props & OPP_ARITY) != OPP_LEAF && node->left != nullptr) {
                bool leftSecond = second || (props & OPP_WALK_FLAG) != 0;
                node->left = walkFixed<Order>(w, node->left, conditional, leftSecond, node->op != OP_SEQ);
            }
        }
        return walkSteps<Order, (Groups >> 3)>(w, node, conditional, second, valueUsed);
    }
}

template <unsigned Order>
ExprNode *walkFixed(const Walk &w, ExprNode *node, bool conditional, bool second, bool valueUsed) {
    if (node->flags & 0x8000) {
        second = true;
    }
    if (node->op == OP_SEQ) {
        return walkSteps<Order, sequenceOrder(Order)>(w, node, conditional, second, valueUsed);
    }
    return walkSteps<Order, Order>(w, node, conditional, second, valueUsed);
}

ExprNode *walkAny(const Walk &w, ExprNode *node, bool conditional, bool second, bool valueUsed) {
    if (node == nullptr) {
        return nullptr;
    }
    if (node->flags & 0x8000) {
        second = true;
    }
    unsigned groups = node->op == OP_SEQ ? sequenceOrder(w.order) : w.order;
    for (; groups != 0; groups >>= 3) {
        unsigned step = groups & 7;
        if (step & 4) {
            ExprNode *next = w.fn(w.ctx, node, conditional, second, valueUsed);
            if (next == nullptr) {
                return node;
            }
            node = next;
            continue;
        }
        uint32_t props = ic_op_props(static_cast<int>(node->op));
        uint32_t arity = props & OPP_ARITY;
        if (step & 2) {
            // The child list is read again after every child: a callback may
            // change it.
            for (unsigned i = 0;; ++i) {
                Vector *children = node->children;
                if (children == nullptr || i >= children->count) {
                    break;
                }
                auto *child = static_cast<ExprNode *>(children->items[i]);
                ExprNode *walked = walkAny(w, child, conditional, second, true);
                if (walked != child) {
                    vec_set(node->children, walked, i);
                }
            }
            if (arity == OPP_BINARY) {
                bool rightConditional = conditional || (props & (OPP_SEQUENCE | OPP_TESTS)) == (OPP_SEQUENCE | OPP_TESTS);
                node->right = walkAny(w, node->right, rightConditional, second, true);
            }
        } else if (step & 1) {
            if (arity != OPP_LEAF) {
                bool leftSecond = second || (props & OPP_WALK_FLAG) != 0;
                node->left = walkAny(w, node->left, conditional, leftSecond, node->op != OP_SEQ);
            }
        }
    }
    return node;
}

}  // namespace

ExprNode *walkTree(unsigned order, void *ctx, ExprNode *node, WalkFn fn, bool conditional, bool second,
                   bool valueUsed) {
    if (node == nullptr) {
        return nullptr;
    }
    const Walk w{order, ctx, fn};
    switch (order) {
    case WALK_POST_RIGHT_FIRST:
        return walkFixed<WALK_POST_RIGHT_FIRST>(w, node, conditional, second, valueUsed);
    case WALK_NODE_RIGHT_LEFT:
        return walkFixed<WALK_NODE_RIGHT_LEFT>(w, node, conditional, second, valueUsed);
    case WALK_NODE_LEFT_RIGHT:
        return walkFixed<WALK_NODE_LEFT_RIGHT>(w, node, conditional, second, valueUsed);
    case WALK_RIGHT_NODE_LEFT:
        return walkFixed<WALK_RIGHT_NODE_LEFT>(w, node, conditional, second, valueUsed);
    default:
        return walkAny(w, node, conditional, second, valueUsed);
    }
}

ExprNode *findNode(ExprNode *node, void *ctx, bool (*fn)(ExprNode *node, void *ctx)) {
    while (node != nullptr) {
        if (fn(node, ctx)) {
            return node;
        }
        if (node->children != nullptr) {
            for (unsigned i = 0; i < vec_size(node->children); ++i) {
                if (ExprNode *found = findNode(static_cast<ExprNode *>(vec_get(node->children, i)), ctx, fn)) {
                    return found;
                }
            }
        }
        uint32_t arity = ic_op_arity(static_cast<int>(node->op));
        if (arity == OPP_LEAF) {
            return nullptr;
        }
        if (arity == OPP_BINARY) {
            if (ExprNode *found = findNode(node->right, ctx, fn)) {
                return found;
            }
        }
        node = node->left;
    }
    return nullptr;
}

bool treeEqual(const ExprNode *a, const ExprNode *b) {
    while (a != nullptr && b != nullptr) {
        if (a->op != b->op) {
            return false;
        }
        if (a->children != nullptr) {
            if (b->children == nullptr || vec_size(a->children) != vec_size(b->children)) {
                return false;
            }
            for (unsigned i = 0; i < vec_size(a->children); ++i) {
                if (!treeEqual(static_cast<ExprNode *>(vec_get(a->children, i)),
                               static_cast<ExprNode *>(vec_get(b->children, i)))) {
                    return false;
                }
            }
        } else if (b->children != nullptr) {
            return false;
        }
        uint32_t arity = ic_op_arity(static_cast<int>(a->op));
        if (arity == OPP_BINARY) {
            if (!treeEqual(a->right, b->right)) {
                return false;
            }
        } else if (arity == OPP_LEAF || arity == OPP_STRUCTURAL) {
            switch (a->op) {
            case OP_EMPTY:
                return true;
            case OP_TYPE:
                return typesEqual(a->type, b->type);
            case OP_CONST:
                return a->value == b->value;
            case OP_ID:
                if (a->sym == b->sym) {
                    return true;
                }
                return a->sym != nullptr && b->sym != nullptr && (a->sym->flags & 0x480) == 0x480 &&
                       (b->sym->flags & 0x480) == 0x480 && a->sym->flags == b->sym->flags &&
                       a->sym->address == b->sym->address;
            default:
                return false;
            }
        }
        if (a->op == OP_BITFIELD && a->bitfield != b->bitfield) {
            return false;
        }
        a = a->left;
        b = b->left;
    }
    return a == b;
}

bool isZeroConst(const ExprNode *node) {
    while (node != nullptr && node->op == OP_CONV) {
        node = node->left;
    }
    if (node == nullptr) {
        return false;
    }
    return (node->op == OP_CONST && node->value == 0) || (node->op == OP_FCONST && node->fvalue == 0.0);
}

uint32_t nodeSize(const ExprNode *node) { return node != nullptr ? typeSize(node->type) : 0; }

bool volatileType(const TypeNode *t) { return (typeQualBits(t) & 0x2) != 0; }

namespace {

bool volatileFn(ExprNode *n, void *) { return volatileType(n->type); }

}  // namespace

bool treeHasVolatile(ExprNode *n) { return findNode(n, nullptr, volatileFn) != nullptr; }

void forgetEffectsAbove(ExprNode *top, const ExprNode *below) {
    for (ExprNode *n = top; n != nullptr && n != below; n = n->left) n->flags &= ~kEffectsCached;
}

namespace {

bool forgetFn(ExprNode *n, void *) {
    n->flags &= ~kEffectsCached;
    return false;
}

}  // namespace

void forgetEffects(ExprNode *tree) { findNode(tree, nullptr, forgetFn); }

bool plainAddress(const ExprNode *n) {
    if (n == nullptr) return true;
    if (n->op == OP_ADDR && n->left != nullptr && n->left->op == OP_ID) return true;
    uint32_t p = ic_op_props(static_cast<int>(n->op));
    if (p & OPP_SIDE_EFFECT) return false;
    if ((n->op == OP_ID || n->op == OP_DEREF) && nodeEffects(const_cast<ExprNode *>(n)) != 0 &&
        (n->op == OP_ID || volatileType(n->type)))
        return false;
    uint32_t ar = p & OPP_ARITY;
    if (ar == OPP_UNARY || ar == OPP_BINARY) {
        if (!plainAddress(n->left)) return false;
        if (ar == OPP_BINARY && !plainAddress(n->right)) return false;
        return true;
    }
    return ar == OPP_LEAF;
}

bool plainObject(const ExprNode *n) {
    while (n != nullptr && (n->op == OP_BITFIELD || n->op == OP_MEMBER)) n = n->left;
    if (n == nullptr) return false;
    if (n->op == OP_ID) return true;
    return n->op == OP_DEREF && n->left != nullptr && plainAddress(n->left);
}

ExprNode **pointerBelowOffsets(ExprNode **at) {
    while (((*at)->op == OP_ADD || (*at)->op == OP_SUB) && (*at)->left != nullptr && typeIsPointer((*at)->type) &&
           nodeEffects((*at)->right) == 0)
        at = &(*at)->left;
    return at;
}

unsigned nodeEffects(ExprNode *n) {
    if (n == nullptr) {
        return 0;
    }
    if (n->op == OP_LABEL) {
        return 4;
    }
    if (n->flags & kEffectsCached) {
        return n->flags & 3;
    }
    unsigned result = 0;
    if (n->op == OP_ID && n->sym != nullptr && ((n->sym->locFlags & 0x10) || volatileType(n->type) ||
                                                 volatileType(n->sym->type))) {
        result |= 2;
    } else if (n->op == OP_DEREF && volatileType(n->type)) {
        result |= 2;
    }
    uint32_t props = ic_op_props(static_cast<int>(n->op));
    if (props & OPP_SIDE_EFFECT) {
        result |= 1;
    }
    if (n->children != nullptr) {
        for (unsigned i = 0; i < vec_size(n->children); ++i) {
            result |= nodeEffects(static_cast<ExprNode *>(vec_get(n->children, i)));
        }
    }
    uint32_t arity = props & OPP_ARITY;
    if (arity != OPP_LEAF && n->left != nullptr) {
        result |= nodeEffects(n->left);
    }
    if (arity == OPP_BINARY && n->right != nullptr) {
        result |= nodeEffects(n->right);
    }
    if (result & 3) {
        n->flags |= result & 3;
    } else {
        n->flags |= 0x8;
    }
    return result & 3;
}

bool isConstAddr(const ExprNode *n) {
    while (n != nullptr && n->op == OP_CONV) {
        n = n->left;
    }
    if (n == nullptr) {
        return false;
    }
    if (ic_op_props(static_cast<int>(n->op)) & OPP_CONSTLIKE) {
        return true;
    }
    if (n->op == OP_STRING) {
        return true;
    }
    if (n->op == OP_ADDR) {
        return n->left != nullptr && n->left->op == OP_ID && n->left->sym != nullptr && n->left->sym->storage > 3;
    }
    if (n->op == OP_ADD || n->op == OP_SUB) {
        return isConstAddr(n->right) && isConstAddr(n->left);
    }
    return false;
}
