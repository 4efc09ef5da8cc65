// Functions larger than a program page. Jumps inside a function are plain
// gotos, which reach only the page that the page bits select; a function
// whose code does not fit one page is therefore cut into pieces, each a psect
// of its own that the linker keeps inside one page. The cuts fall on the
// labels of the intermediate code; a jump to a label in another piece selects
// that piece's page first, and falling into the next piece is a long jump.
#pragma once

#include <cstdint>
#include <string>

struct PageSplitTarget {
    int family = 0;          // 1 Qel12, 2 Qel14, 3 Qel14E
    uint32_t romWords = 0;   // program memory size
    uint32_t banks = 0;      // RAM banks (sizes banksel)
    uint32_t pieceWords = 0; // largest piece wanted; 0: half a page
};

// Program words of a page of the family.
uint32_t pageWordsOf(int family);

// Words that one line of generated assembly assembles to (0 for labels,
// comments and directives), with the pseudo-instructions sized for the chip.
uint32_t asmLineWords(const std::string &line, const PageSplitTarget &t);

// The text of one function as the writer produced it (its own psect
// directive first). Returned unchanged when its code fits a page or when
// it cannot be cut; otherwise the cut text. `fnName` is the function's
// assembly name.
std::string splitFunctionText(const std::string &text, const std::string &fnName, const PageSplitTarget &t);
