#include "levelasm.h"

#include <algorithm>
#include <bit>
#include <set>

#include "alert.h"
#include "asmhead.h"
#include "asmsyntax.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "stringcache.h"
#include "symtypes.h"
#include "vector.h"

namespace {

constexpr unsigned kMsgAsmOutsideCopy = 3590;

const char *labelOf(const Symbol *s) { return s->labelName ? s->labelName : s->asmName ? s->asmName : s->name; }

void addPair(AsmRenames &to, const char *from, const char *copy) {
    if (from && copy && *from && std::string_view(from) != copy) to.emplace(from, copy);
}

void addSymbol(AsmRenames &to, const Symbol *from, const Symbol *copy) {
    if (!from || !copy) return;
    addPair(to, from->asmName, copy->asmName);
    addPair(to, from->labelName, copy->labelName);
}

bool isHoisted(const Symbol *f, const Symbol *a) {
    return std::find(f->hoistTemps.begin(), f->hoistTemps.end(), a) != f->hoistTemps.end();
}

}  // namespace

AsmDefinitions asmDefinitions(const std::vector<std::string_view> &lines,
                              const std::function<bool(std::string_view)> &isMacro) {
    AsmDefinitions defs;
    std::set<std::string, std::less<>> macros;
    bool inPsect = false;
    auto known = [&](std::string_view w) { return macros.count(w) != 0 || (isMacro && isMacro(w)); };
    for (std::string_view line : lines) {
        AsmLineDefs d = asmLineDefs(line, known);
        // A macro's name expands later lines rather than labelling them.
        if (d.macro) macros.insert(d.names.front());
        for (const std::string &n : d.names) {
            if (inPsect && defs.outside.empty()) defs.outside = n;
            defs.names.push_back(n);
        }
        if (d.psect) inPsect = true;
    }
    return defs;
}

std::string renameAsmNames(std::string_view line, const AsmRenames &to) {
    std::string out;
    size_t done = 0;
    for (const AsmNameAt &w : asmNamesOf(line)) {
        auto it = to.find(line.substr(w.pos, w.len));
        if (it == to.end()) continue;
        out.append(line.substr(done, w.pos - done));
        out.append(it->second);
        done = w.pos + w.len;
    }
    if (done == 0) return std::string(line);
    out.append(line.substr(done));
    return out;
}

AsmRenames levelCopyAsmRenames(Symbol *copy, const std::vector<std::shared_ptr<const NodeSeq>> &nodeSeqs) {
    AsmRenames to;
    Symbol *f = copy ? copy->copyOf : nullptr;
    if (!f) return to;
    std::vector<std::string_view> lines;
    for (const std::shared_ptr<const NodeSeq> &seq : nodeSeqs)
        if (const char *text = seq->rootAsmText()) lines.emplace_back(text);
    if (lines.empty()) return to;

    const unsigned level = static_cast<unsigned>(std::countr_zero(static_cast<uint32_t>(copy->levelMask)));
    const AsmDefinitions defs = asmDefinitions(lines, isAsmHeadMacro);
    if (!defs.outside.empty()) {
        // Once: the statements are built again in later rounds.
        useSymbolPosition(f);
        alert_report_once(kMsgAsmOutsideCopy, labelOf(f), defs.outside.c_str(), level);
    }
    for (const std::string &n : defs.names)
        if (n != defs.outside) to.emplace(n, sc_printf("i%u%s", level, n.c_str()));

    // The function's own symbols; a name the assembly defines keeps its
    // level prefix above.
    const char *fl = labelOf(f);
    const char *cl = labelOf(copy);
    addSymbol(to, f, copy);
    addPair(to, sc_printf("__size_of%s", fl), sc_printf("__size_of%s", cl));
    addPair(to, sc_printf("__end_of%s", fl), sc_printf("__end_of%s", cl));
    addSymbol(to, f->paramArea, copy->paramArea);
    addSymbol(to, f->autoArea, copy->autoArea);
    for (size_t i = 0; i < f->params.size() && i < copy->params.size(); ++i) addSymbol(to, f->params[i], copy->params[i]);
    size_t k = 0;
    for (Symbol *a : f->autos) {
        if (isHoisted(f, a)) continue;
        if (k < copy->autos.size()) addSymbol(to, a, copy->autos[k++]);
    }
    return to;
}

void renameLevelCopyAsm(ExprNode *asmLine, const AsmRenames &to) {
    if (!asmLine || asmLine->op != OP_ASM || !asmLine->text || to.empty()) return;
    const std::string text = renameAsmNames(asmLine->text, to);
    if (text != asmLine->text) asmLine->text = sc_intern(text.c_str());
}
