// Rule predicates: the tests a code rule makes of a node beyond its tree
// pattern (sizes, classes, constants, placement, callee kinds).
#pragma once

#include <cstdint>

#include "backend_calls.h"

struct ExprNode;
struct Symbol;

// The facts the predicates read from records owned elsewhere
// (PredicateHooks, RegionFacts), evalPredicate and smallConstData:
// backend_calls.h (the core fills the hooks in and asks the predicates).

constexpr unsigned kPredicateLast = 139;
// The predicate "the object is in program memory" (ISCODE of the rules).
constexpr unsigned kPredIsCode = 60;

