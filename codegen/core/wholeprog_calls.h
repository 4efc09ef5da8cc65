// What the core calls back in the whole-program phase, and all it knows of
// it: a function's call-graph node, the copy of a symbol for an interrupt
// level, the roots of a library module, the room a region leaves beside the
// compiled stack, the use counts and labels of symbols, and the functions at
// the boundary of the module. The whole-program phase defines every one
// (wholeprog/callgraph.cpp, cstack.cpp, wpp.cpp).
#pragma once

#include <cstdint>
#include <vector>

struct CallGraphNode;
struct MemoryRegion;
struct Symbol;

// The call-graph node of a function, made on first use.
CallGraphNode *callGraphNode(Symbol *sym);
// Whether the function's call-graph node has an outgoing edge (a call or an
// argument edge); false for a symbol without a node.
bool callGraphHasEdges(const Symbol *func);

// The copy of a symbol for the levels of a mask (the symbol when it has none).
Symbol *symForLevel(Symbol *sym, uint32_t levelMask);
// A global function of a module without _main: a main-line root of its own.
bool isLibraryRoot(const Symbol *func);
// Spreads the memory of library modules over the banks: a number from the
// module's first global function.
uint32_t libraryModuleHash();

// True when the region and every region enclosing it still hold `bytes`
// beside what is placed in them, the compiled stack included.
bool regionHasRoom(MemoryRegion *region, uint32_t bytes);

// Widens the span of positions (first and last use) in which a symbol is used
// to take in position n.
void symNoteUse(Symbol *sym, int n);
// The label of a symbol in the assembly file (a function's entry label).
const char *symLabelOf(const Symbol *sym);

// The functions at the boundary of the module.
struct CallBoundary {
    const std::vector<Symbol *> &externals;     // called, without a body here
    const std::vector<Symbol *> &libraryRoots;  // the roots of a module without _main
    const std::vector<Symbol *> &passedOut;     // passed to function pointers of other modules
};
CallBoundary callBoundary();
