// The bank and status-bit tracker: which bank-select and status bits the
// code written so far has used and changed, which it knows and with which
// values; and per function the state at entry and at exit, so that a call
// tells the caller what the callee leaves behind.
#pragma once

#include <cstdint>

struct ExprNode;
struct Symbol;

struct BankTracker {
    uint32_t used = 0;
    uint32_t changed = 0;
    uint32_t known = 0;
    uint32_t values = 0;
    bool touched = false;
};
BankTracker &banktracker();
void banktracker_reset();

void bankSetBits(uint32_t mask, uint32_t values);
void bankForget(uint32_t mask);
bool bankKnown(uint32_t mask);
uint32_t bankValue(uint32_t mask);
void bankSetEntry(Symbol *func, uint32_t mask, uint32_t values);
uint32_t bankCommonKnown(uint32_t known1, uint32_t values1, uint32_t known2, uint32_t values2);
void bankAtCall(ExprNode *call);
void bankAfterCall(ExprNode *call);
