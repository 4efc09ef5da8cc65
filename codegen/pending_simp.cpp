// Stand-ins for services that other parts of genmar provide (the call
// graph, compiler-made symbols). Each is weak and yields to the real
// definition when that is linked in.
#include <cstdint>

struct Symbol;
struct TypeNode;
struct CallGraphNode;

__attribute__((weak)) CallGraphNode *callGraphNode(Symbol *) { return nullptr; }
__attribute__((weak)) Symbol *strLabelSym(uint32_t) { return nullptr; }
__attribute__((weak)) Symbol *funcParamSym(Symbol *) { return nullptr; }
__attribute__((weak)) Symbol *newTempVar(TypeNode *) { return nullptr; }
__attribute__((weak)) void symNoteUse(Symbol *, int) {}
__attribute__((weak)) unsigned paramRegister(Symbol *) { return 0; }
