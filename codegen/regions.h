// Memory regions and the placement of globals.
#pragma once

#include <cstdint>

#include "vector.h"

struct Symbol;
struct MemoryRegion;

MemoryRegion *findRegion(Symbol *sym);
uint32_t regionUsed(MemoryRegion *region);
void allocGlobals(Vector *syms, bool firstPass);
