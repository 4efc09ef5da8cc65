// Data definitions and pointer classes: the global and label lines of data
// objects, space reservation, the definition of one data object, the size
// and class of a pointer from the objects it may point to, and small text
// helpers of the template interpreter. Defined by the back end
// (backend/datadef.cpp); declared with the core, whose data emission, region
// set-up and pointer records call them.
#pragma once

#include <cstdint>
#include <vector>

struct ExprNode;
struct Symbol;
struct TypeNode;
struct PointerInfo;

void emitGlobalDecl(Symbol *sym);
void emitLabel(Symbol *sym);
void emitSpace(uint32_t bytes);
void emitObjectDef(Symbol *sym);

// Pointer class flags.
enum : uint32_t {
    kPtrBankPairs = 0xffff,     // one bit per pair of RAM banks
    kPtrCommon = 0x20000,
    kPtrCode = 0x40000,
    kPtrEeprom = 0x80000,
    kPtrNullOnly = 0x200000,
    kPtrAbsCode = 0x400000,
    kPtrAnywhere = 0x4ffff,
};

// 1 or 2; fills the record's class flags and largest target size.
uint32_t pointerSize(PointerInfo *info, TypeNode *pointerType);
// The class letter of the record for the debug file; 0 when it has none.
char ptrClassLetter(PointerInfo *info);

// Pointer classification on plain values (what pointerSize does to a record).
struct PointerClass {
    uint32_t flags = 0;
    uint32_t largest = 0;
    uint32_t size = 2;
};
PointerClass classifyPointer(Symbol *pointerSym, const std::vector<Symbol *> &targets, uint32_t largest);
char classLetterOf(uint32_t flags, uint32_t size);

// Operand text of pseudo register reg (above 43) for the template interpreter.
void pseudoRegText(ExprNode *node, unsigned reg, int offset = 0);
// Text helpers of template expansion.
const char *bytePrefix(int byteIndex, int selectorKind);
const char *simpleRegName(unsigned reg);
const char *sizeLetter(unsigned size);
