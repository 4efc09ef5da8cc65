// Global data: the lists from which the data is emitted, their order and
// sizes, and the emission of every global object, constant, string and
// floating constant with its initial value, and the start-up requests that
// clear and initialise RAM.
#pragma once

#include <cstdint>
#include <vector>

struct ExprNode;
struct Symbol;
struct TypeNode;

// Which data list a symbol is on (Symbol::dataList).
enum : uint8_t { DL_NONE = 0, DL_GLOBAL, DL_CONST, DL_IDATA, DL_NV, DL_BSS };

struct DataLayout {
    std::vector<Symbol *> globalObjects;  // registered since the last layout, in declaration order
    std::vector<Symbol *> constObjects;
    std::vector<Symbol *> idataObjects;
    std::vector<Symbol *> nvObjects;
    std::vector<Symbol *> bssObjects;
    uint32_t sizeStrings = 0, sizeConst = 0, idataTotal = 0, nvTotal = 0, bssTotal = 0;
    // The floating constant pool, numbered from 1.
    struct FloatConst {
        double value;
        uint32_t size;
        uint32_t quals;
    };
    std::vector<FloatConst> floatPool;
};
DataLayout &datalayout();
void datalayout_reset();

void addGlobalObject(Symbol *sym);
void layoutData();
void emitData();

// Walks one initializer against a type; returns the bytes it covers. With
// `emit` clear it only measures and records pointer flows for the owner.
uint32_t walkInitializer(TypeNode *type, ExprNode *first, bool emit, bool nested, Symbol *owner);
// Measures an object's initializer (the reader, after "[i"): the bytes it
// covers; records the pointer flows of its values.
uint32_t measureInitializer(Symbol *obj);
// The 1-based number of the pool entry of a floating constant node.
unsigned floatPoolIndex(ExprNode *fconst);
bool isLeafFunction(Symbol *sym);

// Psect redirection by the psect pragmas: the name under which a psect is
// written, and whether any source file maps it.
const char *mapPsectName(const char *name);
bool isPsectMapped(const char *name);

// Orderings of the lists (negative, zero, positive).
int compareDataObjects(const Symbol *a, const Symbol *b);
