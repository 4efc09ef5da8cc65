// Data definitions and pointer classes: the global and label lines of data
// objects, space reservation, the definition of one data object, the size
// and class of a pointer from the objects it may point to, and small text
// helpers of the template interpreter.
#pragma once

#include <cstdint>
#include <vector>

#include "backend_calls.h"

struct ExprNode;
struct Symbol;
struct TypeNode;
struct PointerInfo;

// emitGlobalDecl, emitLabel, emitSpace and emitObjectDef, the pointer class
// flags, pointerSize, ptrClassLetter, classifyPointer and classLetterOf:
// backend_calls.h (the core calls them).

// Operand text of pseudo register reg (above 43) for the template interpreter.
void pseudoRegText(ExprNode *node, unsigned reg, int offset = 0);
// Text helpers of template expansion.
const char *bytePrefix(int byteIndex, int selectorKind);
const char *simpleRegName(unsigned reg);
const char *sizeLetter(unsigned size);
