// The bank and status-bit tracker: which bank-select and status bits the
// code written so far has used and changed, which it knows and with which
// values; and per function the state at entry and at exit, so that a call
// tells the caller what the callee leaves behind. The bank selection, the
// template escapes and the entry code of the back end call it; the
// whole-program phase defines it (wholeprog/banktrack.cpp), as it keeps the
// states of every function.
#pragma once

#include <cstdint>
#include <vector>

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

// What one run of a function's code did at its calls, so that a later round
// with the same inputs can stand for it without running the code again: the
// states it entered its callees with, and the callee exit states it read.
struct BankCallLog {
    struct Entered {
        std::vector<Symbol *> targets;
        uint32_t known;
        uint32_t values;
    };
    struct Read {
        Symbol *callee;
        uint32_t exitKnown;
        uint32_t exitValues;
        uint32_t unchanged;
    };
    std::vector<Entered> entered;
    std::vector<Read> reads;
};
// Records the calls of the code run from now on into `log` (nullptr stops);
// gives the log that was in use.
BankCallLog *bankLogCalls(BankCallLog *log);
// Enters the callees again with the states `log` recorded.
void bankReplayCalls(const BankCallLog &log);
// True when every callee exit state that `log` read is still the same.
bool bankReadsHold(const BankCallLog &log);
