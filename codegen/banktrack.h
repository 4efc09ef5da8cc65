// The bank tracker: which bank-select bits are known during emission.
#pragma once

#include <cstdint>

struct ExprNode;

void bankSetBits(uint32_t mask, uint32_t values);
void bankForget(uint32_t mask);
bool bankKnown(uint32_t mask);
uint32_t bankValue(uint32_t mask);
void bankAtCall(ExprNode *call);
void bankAfterCall(ExprNode *call);
