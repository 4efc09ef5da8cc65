// Template operand helpers: small target functions the template interpreter
// calls for the letters A, C and Q and for register operands.
#pragma once

#include <cstdint>

struct ExprNode;

// Suffix of an arithmetic class: "" none, "a" signed, "l" unsigned, "f"
// floating; the bit class (4) and others give "".
const char *classSuffixOf(int arithClass);
const char *classSuffix(const ExprNode *node);
// Print name of a register number.
const char *regPrintName(unsigned n, int family);
// Instruction text or suffix of an operator at a position (1 to 5); null when none.
const char *opMnemonicOf(uint32_t op, bool unsignedLeft, int position, int family);
const char *opMnemonic(uint32_t op, const ExprNode *node, int position, int family);
// Byte index (0..3) of the single set bit of a constant, else of its single
// clear bit; 0 when neither exists.
unsigned maskBitByteOf(int32_t value);
unsigned maskBitByte(const ExprNode *node);
