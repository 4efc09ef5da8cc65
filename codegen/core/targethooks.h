// The small questions the target-independent code asks the Qel target.
#pragma once

#include <cstdint>

#include "regmodel.h"

struct ExprNode;
struct Symbol;
struct TypeNode;

bool canSplitAssign(const ExprNode *assign);
// Cost class of an operand; isConstAddr tells link-time constants (null: none is).
int operandClass(const ExprNode *node, bool (*isConstAddr)(const ExprNode *) = nullptr);
inline bool hookIncDec() { return true; }
bool leftIsFloat(const ExprNode *node);
// 1 (the parameter arrives in wreg) or 0 (memory); funcLocFlags are those of the owning function.
int paramReg(uint32_t funcLocFlags, const TypeNode *paramType, int position);
bool regCandidate(uint32_t mFlags, uint32_t locFlags, const TypeNode *type);
inline unsigned nextVarReg() { return 0; }
inline bool targetMatchHook(const RegisterSet *, const ExprNode *) { return false; }
void reportRegConflict(const RegisterSet *set);
// Sets the type's class and size from its enumerators; message 700 when they do not fit 16 bits.
void enumSize(TypeNode *type, int32_t min, int32_t max);
unsigned symSmallSize(const TypeNode *type);
