// Simplifying expression trees: the driver, the pre-passes (lowering of
// source forms and calls, constant folding), the main rules, and the
// expansion of statements into simpler statements.
#pragma once

#include <cstdint>

#include "vector.h"

struct ExprNode;
struct Symbol;
struct TypeNode;

// The simplified tree; nullptr when the statement vanished.
// True while a function of a p-code library is compiled (its messages are
// left out).
bool libraryFunc();
// The constant of a sizeof node, which it replaces (message 761 for size 0).
ExprNode *foldSizeof(ExprNode *n);
ExprNode *simplify(ExprNode *tree);
// A bit-field changed in place (f += v, f <<= n, f |= v ...) becomes
// f = f op v: the field is read, computed on and stored back through the
// ordinary field rules (the same tree when it does not apply). A constant
// mask with |, & or ^ stays: it changes the field's bits in place. The
// field's object may be volatile (it is read once and stored once); the
// address it is reached through is worked out twice (plainObject).
ExprNode *expandFieldUpdate(ExprNode *tree);
// The pre-passes, then simplify.
ExprNode *simplifyTree(ExprNode *tree);
// Appends the statement trees (ExprNode*) that replace `stmt` to `out`;
// true when a part without effect was dropped.
bool expandAssign(ExprNode *stmt, Vector *out);
// A new round of expansion of f's statements: its temporaries are taken
// again in the same order.
void restartExpandTemps(Symbol *f);
// Whether x /= y or x %= y of an integer x of type `object` divides in
// another type than x's: the type of the usual conversions, which the
// divisor y carries, wider than x's (uc /= si divides signed ints) or of
// the other class (si /= ui divides unsigned ints). A positive constant
// divisor within x's range divides alike in both (uc /= 3, sc /= 100L).
bool divisionInOtherType(TypeNode *object, const ExprNode *divisor);
// x += y, -=, *= or /= of an integer x and a floating y: the operation runs
// in y's type (uc *= 2.5 multiplies floats), its result converted to x's.
bool floatIntoInteger(TypeNode *object, const ExprNode *y);
// The value that x op= y stores back into x of type `type`, as x op y: a
// division in another type (divisionInOtherType) or an operation with a
// floating y (floatIntoInteger) runs in y's type and is cut or converted to
// x's; any other value is cut to x's size where it differs.
// Takes x and y.
ExprNode *opAssignValue(uint32_t op, ExprNode *x, ExprNode *y, TypeNode *type);
// A temporary of the current function's expansion (the same one in each
// round); nullptr when none can be made.
ExprNode *tempFor(TypeNode *type);
// Forgets every function's expansion temporaries (a new compilation).
void expand_reset();

// ---- pre-passes ----
// Walk callback: sizes become constants, "&" of "*" cancels, member access
// becomes address arithmetic, pointer differences get their width, calls
// get their arguments as assignments in a CALLARGS node. The context, when
// not null, is the statement being walked (a call that is the whole
// statement leaves no value).
ExprNode *presimplifyNode(void *ctx, ExprNode *node, bool conditional, bool second, bool valueUsed);

// ---- constant folding ----
ExprNode *foldNode(void *ctx, ExprNode *node, bool conditional, bool second, bool valueUsed);
ExprNode *foldTree(ExprNode *tree);
// A conversion folded, pushed into its operand or removed.
ExprNode *foldConvert(ExprNode *conv);

// ---- main rules ----
// Walk callback of the main simplification passes; `ctx` is the
// statement itself, whose value is not used.
ExprNode *simplifyNode(void *ctx, ExprNode *node, bool conditional, bool second, bool valueUsed);
// Whether the two operands of a binary node may touch the same object.
bool operandsOverlap(ExprNode *node);
// The rules for a plain assignment "="; `valueUsed`: something reads the
// value it stores.
ExprNode *simplifyAssign(ExprNode *node, bool valueUsed);
// An address (&x, &x + k) used with a pointer of another size takes its size.
void sizeAddressAs(ExprNode *addr, ExprNode *pointer);
// A one- or two-byte pointer value resized to the pointer type `to` (a
// widened one-byte pointer that is not null gets the high byte of its
// targets, a null one stays 0; on Qel14E a program-space one becomes the
// full address of the table entry).
ExprNode *resizePointerValue(ExprNode *value, TypeNode *to);
// The one-byte data pointer inside a value that resizePointerValue widened
// with the bits of its bank pair (the value itself unchanged), or null.
ExprNode *widenedBankPointer(ExprNode *value);
// Forgets the temporaries of the null tests of widened pointers (a new
// compilation).
void nullTests_reset();

// The integer type of an offset within the targets of a pointer node, for
// an offset of arithmetic class `cls`: once the pointer graph is complete,
// the narrowest that reaches across the largest target (both ways for a
// signed class), and an unsigned one of the pointer's size when that is
// not narrower; before, the pointer's size.
TypeNode *offsetTypeFor(const ExprNode *ptr, uint8_t cls);

// ---- statement expansion ----
bool expandStatement(ExprNode *stmt, Vector *out);
// The constant v in the type of a comparison whose result is known; the
// operands with side effects are kept in front of it.
ExprNode *replaceCompare(ExprNode *node, int32_t value);
