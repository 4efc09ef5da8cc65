// Statements that no code rule covers as they stand are split into
// statements that the rules do cover: one that the simplification left in a
// form the statement expansion takes apart (a bare read, a comma sequence in
// a condition) is expanded again; otherwise parts of its value are worked
// out into temporaries first, each in a statement of its own.
#pragma once

#include <functional>
#include <vector>

struct ExprNode;
struct PointerInfo;
struct Symbol;
struct TypeNode;

// The temporaries of one function's splits. The function is compiled again
// in each round of the frame allocation: a round takes the temporaries of
// the rounds before (by type, in the same order) before it makes new ones,
// so that the frame settles. A pointer temporary stands for the address it
// holds: it takes that address's targets (and with them its class), and is
// taken again only for an address of the same targets.
struct SplitTemps {
    std::vector<Symbol *> pool;
    std::vector<bool> taken;
    void newRound() { taken.assign(pool.size(), false); }
    Symbol *take(TypeNode *type, const PointerInfo *targets = nullptr);
    void give(Symbol *t);
};

// Appends to `out` the statements that replace `stmt` (which they take
// over): `stmt` itself when `covers` accepts it or no split is found.
// `straight`: the statement stands within a flow block, and no split that
// brings labels or jumps of its own is taken.
void splitUncovered(ExprNode *stmt, const std::function<bool(ExprNode *)> &covers, SplitTemps &temps,
                    std::vector<ExprNode *> &out, bool straight = false);
