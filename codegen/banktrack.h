// The bank tracker: what the code generator knows of the bank-select bits
// while it writes a function (the bit layout is that of banksel.h).
#pragma once

#include <cstdint>

struct ExprNode;
struct Symbol;
struct BankTracker;

void bankSetBits(uint32_t mask, uint32_t values);
void bankForget(uint32_t mask);
bool bankKnown(uint32_t mask);
uint32_t bankValue(uint32_t mask);
void bankAtCall(ExprNode *call);
void bankAfterCall(ExprNode *call);
// Records that the bits of mask hold values when the function is entered.
void bankSetEntry(Symbol *func, uint32_t mask, uint32_t values);
