// Symbols and type nodes as the reader and the node pool see them. The
// symbol table and the type operations of the later phases build on these
// records.
#pragma once

#include <cstdint>

struct TypeNode {
    int kind = 0;             // 0 none, 1 pointer, 2 function, 3 array, 4 qualifier, 5 basic, 6 structure, 7 enumeration
    uint32_t size = 0;
    int arith = 0;            // arithmetic class
    uint32_t qualifiers = 0;  // kind 4
    uint32_t count = 0;       // kind 3
    TypeNode *inner = nullptr;
    const char *name = nullptr;  // interned
};

struct Symbol {
    const char *name = nullptr;  // interned
    TypeNode *type = nullptr;
    int kind = 0;                // SymbolKind
    int storage = 0;             // StorageClass
    uint32_t flags = 0;
    uint32_t locFlags = 0;
    uint16_t levelMask = 0;      // interrupt levels
    int16_t blockLevel = 0;
    uint32_t printfMask = 0;
    uint32_t frameSize[2] = {0, 0};
    const char *labelName = nullptr;
    Symbol *chain = nullptr;     // next symbol of the same chain
};

// Symbol lookup: the symbol of a name, made (kind 0, "v" type) when missing.
Symbol *symLookup(const char *name);
// The symbol of a name, or nullptr.
Symbol *symFind(const char *name);
// Drops the symbols deeper than `level` from the lookup chains.
void symDropAbove(int level);
// Forgets every symbol (tests, start of a run).
void symReset();

// The basic types the reader needs.
TypeNode *typeVoid();
TypeNode *typeLong();    // default constant type: 4 bytes, signed
TypeNode *typeDouble();
// A qualifier node over t with the bits (t itself when bits is 0).
TypeNode *typeQualify(TypeNode *t, uint32_t bits);
// The type of a type string (without its marker character); nullptr after
// message 1097.
TypeNode *parseTypeString(const char *text);
