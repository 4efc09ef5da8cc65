// In-line assembly of a function's copy for another interrupt level. The
// copy is built from the function's own statements, so its in-line assembly
// would define the function's labels a second time and name the function's
// frame; it gets the copy's names instead: the function's own symbols (its
// label, size and end symbols, parameter and auto areas, parameters and
// autos) become the copy's, and each name the assembly defines (labels,
// equ, set and macro names) takes the copy's level prefix, as the copy's
// own labels do. Whole names only; comments, strings and character
// constants stay as written.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ExprNode;
class NodeSeq;
struct Symbol;
struct Vector;

using AsmRenames = std::map<std::string, std::string, std::less<>>;

// The names the lines define, in order, and the first one defined after a
// psect directive of the lines (empty when there is none): that one is the
// program's, not the function's, and a copy would make it twice.
struct AsmDefinitions {
    std::vector<std::string> names;
    std::string outside;
};
AsmDefinitions asmDefinitions(const std::vector<std::string_view> &lines,
                              const std::function<bool(std::string_view)> &isMacro = {});

// The line with every whole name that `to` holds replaced.
std::string renameAsmNames(std::string_view line, const AsmRenames &to);

// The renames of a level copy's in-line assembly (empty when its statements
// hold none). A name defined outside the function's code is refused (3590)
// and left as it is.
AsmRenames levelCopyAsmRenames(Symbol *copy, const std::vector<std::shared_ptr<const NodeSeq>> &nodeSeqs);

// An in-line assembly statement of the copy with the copy's names.
void renameLevelCopyAsm(ExprNode *asmLine, const AsmRenames &to);
