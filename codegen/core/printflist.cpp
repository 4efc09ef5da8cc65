#include "printflist.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "symtypes.h"

namespace {

// The symbol table's chain of a name: h = 2h + c over its bytes, mod 101.
uint32_t chainOf(const char *name) {
    uint32_t h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p) {
        h = 2 * h + *p;
    }
    return h % 101;
}

constexpr uint32_t kRetValue = 0x1000000;   // the RETVALUE feature

}  // namespace

bool anyPrintfFunction() {
    for (Symbol *s : symGlobals()) {
        if (s->kind == 'F' && s->printfMask != 0) {
            return true;
        }
    }
    return false;
}

void listPrintfFunctions() {
    std::vector<Symbol *> funcs;
    for (Symbol *s : symGlobals()) {
        if (s->kind == 'F' && s->printfMask != 0) {
            funcs.push_back(s);
        }
    }
    // Chain order; within a chain the order the symbols were made.
    std::sort(funcs.begin(), funcs.end(), [](const Symbol *a, const Symbol *b) {
        const uint32_t ca = chainOf(a->name), cb = chainOf(b->name);
        return ca != cb ? ca < cb : a->serial < b->serial;
    });
    for (Symbol *s : funcs) {
        if ((s->flags & SF_INDEX_OPERAND) != 0) {
            s->printfMask |= kRetValue;
        }
        std::printf("%s\t%lu\n", s->asmName, static_cast<unsigned long>(s->printfMask));
    }
}
