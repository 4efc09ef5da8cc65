// Switch lowering: cases collected and checked, multi-byte switches split
// into one-byte switches, a strategy chosen per one-byte switch by cost and
// request, the choice reported and the code written.
#include "switchlow.h"

#include <algorithm>
#include <string>

#include "alert.h"
#include "asmwriter.h"
#include "emit.h"
#include "exprnode.h"
#include "format.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "symtypes.h"
#include "targetmem.h"
#include "treewalk.h"

namespace {

enum : unsigned {
    kMsgCaseRange = 696,
    kMsgCaseNotConst = 697,
    kMsgQualQual = 1096,
    kMsgNoStrategy = 1379,
    kMsgRequestRefused = 1380,
};

uint32_t serialCounter = 0;

const char *const kRequestWords[] = {"auto", "simple", "search", "direct", "speed", "space", "time"};

uint32_t partMask(uint32_t bytes) { return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1; }

// "i<level>" in front of labels in the code of an interrupt level's copy.
std::string levelPrefix() {
    if (gen.curLevelMask <= 1) return "";
    int b = 0;
    while (!((gen.curLevelMask >> b) & 1)) ++b;
    return fmt("i%d", b);
}

bool dryRunning() { return gen.dryRun || asmwriter().dryRun; }

// ---- cost functions ----

bool simpleByteCost(SwitchInfo &info) {
    const size_t n = info.cases.size();
    info.costBytes = n == 256 ? 766 : static_cast<uint32_t>(3 * n + 1);
    info.costCycles = info.costBytes / 2 + 1;
    return true;
}

// Words of a long jump in the table, less one: the page-select instructions
// that precede the goto. None on a one-page chip, one bit per page bit
// above that on Qel14; Qel14E loads the page in one instruction.
int tableEntryWidth() {
    const TargetModel &m = targetmodel();
    uint32_t pages = m.romSize == 0 ? 0 : (m.romSize - 1) / 2048;
    if (m.family == kQel14E) return pages != 0 ? 1 : 0;
    int w = 0;
    while (pages != 0) {
        ++w;
        pages >>= 1;
    }
    return w;
}

bool directByteCost(SwitchInfo &info) {
    const int family = targetmodel().family;
    if (family != kQel14 && family != kQel14E) return false;
    if (info.cases.empty()) return false;
    const int w = tableEntryWidth();
    // The index scaling below is written for up to five page bits.
    if (w > 5) return false;
    const uint32_t r = ((info.maxValue - info.minValue) & 0xFF) + 1;
    const uint32_t words = r * static_cast<uint32_t>(w + 1);
    if (words > 256) return false;
    static const uint32_t kBase[] = {9, 12, 15, 16, 22, 25, 28};
    uint32_t c = kBase[w];
    if (info.minValue != 0) c += 3;
    if (info.maxValue != 255) c += 4;
    info.costCycles = c;
    info.costBytes = words + c;
    return true;
}

bool searchByteCost(SwitchInfo &) { return false; }

// ---- emit functions ----

// Loads this switch's part of a wider value into W.
void loadPart(const SwitchInfo &info) {
    if (info.valueSize <= 1 || info.node == nullptr) return;
    std::string text = fmt(" movE33L ~%u/%uLE34L\n", info.partIndex, info.partCount);
    emitTemplate(info.node, text.c_str(), 0);
}

void simpleByteEmit(const SwitchInfo &info) {
    const std::string prefix = levelPrefix();
    if (!info.cases.empty()) {
        loadPart(info);
        uint32_t prev = 0;
        for (size_t i = 0; i < info.cases.size(); ++i) {
            const SwitchCase &c = info.cases[i];
            const uint32_t low = c.value & 0xFF;
            if (i != 255) {
                asmPrintf("\txorlw\t%ld^%u\t; case %ld\n", static_cast<long>(low), prev, static_cast<long>(c.value));
                asmPrintf("\tskipnz\n");
            }
            asmPrintf("\tgoto\t%sl%lu\n", prefix, static_cast<unsigned long>(c.label));
            prev = low;
        }
    }
    if (info.cases.size() != 256)
        asmPrintf("\tgoto\t%sl%lu\n", prefix, static_cast<unsigned long>(info.defaultLabel));
}

void directByteEmit(const SwitchInfo &info) {
    if (info.cases.empty()) return;
    const bool extended = targetmodel().family == kQel14E;
    const char *reg = extended ? "fsr0l" : "fsr";
    const int w = tableEntryWidth();
    const std::string prefix = levelPrefix();
    const unsigned long deflt = info.defaultLabel;
    loadPart(info);
    const uint32_t s = newLabel();
    // The index: the value less the first case, refused below it and above
    // the last case.
    const uint32_t d = info.cases.front().value & 0xFF;
    if (d != 0) {
        // The negative literal is cut to its byte for the assembler.
        asmPrintf("\taddlw\t-%u&0FFh\n", d);
        asmPrintf("\tskipc\n\tgoto\t%sl%lu\n", prefix, deflt);
    }
    asmPrintf("\tmovwf\t%s\n", reg);
    const uint32_t e = info.cases.back().value & 0xFF;
    if (e != 255) {
        asmPrintf("\tmovlw\t%ld\n", static_cast<long>(e - d + 1));
        asmPrintf("\tsubwf\t%s,w\n\tskipnc\n\tgoto\t%sl%lu\n", reg, prefix, deflt);
    }
    asmPrintf("\tmovlw\thigh(%sS%u)\n\tmovwf\tpclath\n", prefix, s);
    // The table offset: the index times the entry size (w + 1 words).
    switch (w) {
    case 0:
        asmPrintf("\tmovlw\tlow(%sS%u)\n", prefix, s);
        asmPrintf("\taddwf\t%s,w\n", reg);
        break;
    case 1:
        asmPrintf("\tclrc\n\trlf\t%s,w\n", reg);
        asmPrintf("\taddlw\tlow(%sS%u)\n", prefix, s);
        break;
    case 2:
        asmPrintf("\tclrc\n\trlf\t%s,w\n", reg);
        asmPrintf("\taddwf\t%s,w\n", reg);
        asmPrintf("\taddlw\tlow(%sS%u)\n", prefix, s);
        break;
    case 3:
        asmPrintf("\tclrc\n\trlf\t%s,f\n", reg);
        asmPrintf("\trlf\t%s,w\n", reg);
        asmPrintf("\taddlw\tlow(%sS%u)\n", prefix, s);
        break;
    case 4:
        asmPrintf("\tmovf\t%s,w\n", reg);
        asmPrintf("\tclrc\n\trlf\t%s,f\n", reg);
        asmPrintf("\trlf\t%s,f\n", reg);
        asmPrintf("\taddwf\t%s,w\n", reg);
        asmPrintf("\taddlw\tlow(%sS%u)\n", prefix, s);
        break;
    default:
        asmPrintf("\tclrc\n\trlf\t%s,f\n", reg);
        asmPrintf("\tmovf\t%s,w\n", reg);
        asmPrintf("\trlf\t%s,f\n", reg);
        asmPrintf("\taddwf\t%s,w\n", reg);
        asmPrintf("\taddlw\tlow(%sS%u)\n", prefix, s);
        break;
    }
    asmPrintf("\tmovwf\tpc\n");
    selectPsect(nullptr, &psectTable[kRowSwText]);
    flushPsect(false);
    asmPrintf("%sS%u:\n", prefix, s);
    uint32_t j = d;
    for (size_t i = 0; i < info.cases.size(); j = (j + 1) & 0xFF) {
        unsigned long target = deflt;
        if (j == (info.cases[i].value & 0xFF)) target = info.cases[i++].label;
        asmPrintf("\tljmp\t%sl%lu\n", prefix, target);
    }
    selectPsect(nullptr, &psectTable[kRowText]);
    flushPsect(false);
}

void searchByteEmit(const SwitchInfo &) {}

// ---- choice ----

bool satisfies(const SwitchStrategy &s, int request) {
    return request >= 0 && request < 32 && (s.requests >> request) & 1;
}

// Candidate order for the request.
bool candidateBefore(const SwitchPtr &a, const SwitchPtr &b, int request) {
    const bool fa = a->strategy->fixedTime != 0, fb = b->strategy->fixedTime != 0;
    if (request == kSwitchSpeed) {
        if (a->costCycles != b->costCycles) return a->costCycles < b->costCycles;
        if (a->costBytes != b->costBytes) return a->costBytes < b->costBytes;
    } else if (request == kSwitchTime) {
        if (fa != fb) return fa;
        if (a->costBytes != b->costBytes) return a->costBytes < b->costBytes;
        if (a->costCycles != b->costCycles) return a->costCycles < b->costCycles;
    } else {
        if (a->costBytes != b->costBytes) return a->costBytes < b->costBytes;
        if (a->costCycles != b->costCycles) return a->costCycles < b->costCycles;
        if (fa != fb) return fa;
    }
    return a->serial < b->serial;
}

// The allowed range of case values of an n-byte switch value, or false for
// a four-byte value (every value fits).
bool caseLimits(ExprNode *value, uint32_t n, int64_t &low, int64_t &high) {
    if (n >= 4 || n == 0) return false;
    TypeNode *t = value ? value->type : nullptr;
    bool isSigned = false;
    if (t != nullptr && t->kind == TK_QUALIFIER) t = t->inner;
    if (t != nullptr && t->kind == TK_QUALIFIER) {
        alert_report(kMsgQualQual);
    } else if (t != nullptr && (t->kind == TK_BASIC || t->kind == TK_ENUM)) {
        isSigned = t->arith == AC_SIGNED;
    }
    if (isSigned) {
        low = -(int64_t{1} << (8 * n - 1));
        high = (int64_t{1} << (8 * n - 1)) - 1;
    } else {
        low = 0;
        high = (int64_t{1} << (8 * n)) - 1;
    }
    return true;
}

}  // namespace

const char *switchRequestWord(int request) {
    return request >= 0 && request < 7 ? kRequestWords[request] : kRequestWords[0];
}

const std::vector<SwitchStrategy> &switchStrategies() {
    static const std::vector<SwitchStrategy> table = {
        {"simple_byte", 1, 1u << kSwitchSimple, 0, simpleByteCost, simpleByteEmit},
        {"direct_byte", 1, 1u << kSwitchDirect, 8, directByteCost, directByteEmit},
        {"search_byte", 1, 1u << kSwitchSearch, 0, searchByteCost, searchByteEmit},
    };
    return table;
}

SwitchPtr newSwitch() {
    auto s = std::make_unique<SwitchInfo>();
    s->serial = ++serialCounter;
    return s;
}

SwitchPtr copySwitch(const SwitchInfo &info) {
    auto c = std::make_unique<SwitchInfo>();
    c->strategy = info.strategy;
    c->node = info.node;
    c->cases = info.cases;
    c->valueSize = info.valueSize;
    c->partSize = info.partSize;
    c->partIndex = info.partIndex;
    c->partCount = info.partCount;
    c->request = info.request;
    c->defaultLabel = info.defaultLabel;
    c->maxValue = info.maxValue;
    c->minValue = info.minValue;
    c->costBytes = info.costBytes;
    c->costCycles = info.costCycles;
    c->label = info.label;
    c->text = info.text;
    c->serial = ++serialCounter;
    for (const SwitchPtr &sub : info.subs) c->subs.push_back(copySwitch(*sub));
    return c;
}

void caseRange(SwitchInfo &info) {
    const uint32_t mask = partMask(info.partSize);
    std::stable_sort(info.cases.begin(), info.cases.end(),
                     [mask](const SwitchCase &a, const SwitchCase &b) { return (a.value & mask) < (b.value & mask); });
    if (!info.cases.empty()) {
        info.minValue = info.cases.front().value & mask;
        info.maxValue = info.cases.back().value & mask;
    } else {
        info.minValue = info.maxValue = 0;
    }
    for (SwitchPtr &sub : info.subs) caseRange(*sub);
}

SwitchPtr chooseSwitchStrategy(SwitchInfo &info) {
    if (info.partSize == 0 || info.valueSize % info.partSize != 0) return nullptr;
    caseRange(info);
    std::vector<SwitchPtr> candidates;
    for (const SwitchStrategy &row : switchStrategies()) {
        if (!((row.partSizes >> (info.partSize - 1)) & 1)) continue;
        SwitchPtr c = copySwitch(info);
        c->strategy = &row;
        if (row.cost(*c)) candidates.push_back(std::move(c));
    }
    if (candidates.empty()) return nullptr;
    const int request = info.request;
    std::string report = info.text;
    report += fmt("; Switch size %d, requested type \"%s\"\n; Number of cases is %u, Range of values is %d to %d\n"
                  "; switch strategies available:\n; Name         Bytes Cycles\n",
                  static_cast<int>(info.partSize), switchRequestWord(request), static_cast<unsigned>(info.cases.size()),
                  static_cast<int>(info.minValue), static_cast<int>(info.maxValue));
    std::stable_sort(candidates.begin(), candidates.end(),
                     [request](const SwitchPtr &a, const SwitchPtr &b) { return candidateBefore(a, b, request); });
    size_t chosen = candidates.size();
    for (size_t i = 0; i < candidates.size(); ++i) {
        const SwitchInfo &c = *candidates[i];
        report += fmt(c.strategy->fixedTime ? "; %-12s%5u%6u (fixed)\n" : "; %-12s%5u%6u (average)\n", c.strategy->name,
                      c.costBytes, c.costCycles);
        if (chosen != candidates.size()) continue;
        if ((request == kSwitchSimple || request == kSwitchSearch || request == kSwitchDirect) &&
            satisfies(*c.strategy, request))
            chosen = i;
        else if (request == kSwitchTime && c.strategy->fixedTime)
            chosen = i;
    }
    if (chosen == candidates.size()) {
        chosen = 0;
        const bool named = request == kSwitchSimple || request == kSwitchSearch || request == kSwitchDirect;
        if ((named && !satisfies(*candidates[0]->strategy, request)) ||
            (request == kSwitchTime && !candidates[0]->strategy->fixedTime))
            alert_report_once(kMsgRequestRefused, switchRequestWord(request));
    }
    SwitchPtr result = std::move(candidates[chosen]);
    report += fmt(";\tChosen strategy is %s\n\n", result->strategy->name);
    result->text = std::move(report);
    return result;
}

SwitchPtr partitionSwitch(const SwitchInfo &info) {
    const uint32_t k = info.partSize;
    if (k <= 1) return nullptr;
    SwitchPtr top = newSwitch();
    top->node = info.node;
    top->valueSize = info.valueSize;
    top->request = info.request;
    top->defaultLabel = info.defaultLabel;
    top->label = info.label;
    top->text = info.text;
    for (const SwitchPtr &sub : info.subs) top->subs.push_back(copySwitch(*sub));
    uint32_t lowSize, lowCount, lowIndex;
    if (k % 2 != 0) {
        top->partSize = 1;
        top->partCount = info.valueSize;
        top->partIndex = k - 1 + info.partIndex;
        lowSize = k - 1;
        lowCount = k;
        lowIndex = info.partIndex;
    } else {
        top->partSize = k / 2;
        top->partCount = info.valueSize / (k / 2);
        top->partIndex = 2 * info.partIndex + 1;
        lowSize = k / 2;
        lowCount = info.valueSize / (k / 2);
        lowIndex = 2 * info.partIndex;
    }
    const uint32_t topMask = partMask(top->partSize), lowMask = partMask(lowSize);
    const size_t firstNew = top->subs.size();
    std::vector<uint32_t> highParts;
    for (const SwitchCase &c : info.cases) {
        const uint32_t t = lowSize >= 4 ? 0 : c.value >> (8 * lowSize);
        auto at = std::find(highParts.begin(), highParts.end(), t);
        SwitchInfo *u;
        if (at == highParts.end()) {
            highParts.push_back(t);
            SwitchPtr made = newSwitch();
            made->node = info.node;
            made->valueSize = info.valueSize;
            made->partSize = lowSize;
            made->partCount = lowCount;
            made->partIndex = lowIndex;
            made->label = newLabel();
            made->request = info.request;
            made->defaultLabel = info.defaultLabel;
            top->cases.push_back(SwitchCase{t & topMask, made->label, top->partSize});
            u = made.get();
            top->subs.push_back(std::move(made));
        } else {
            u = top->subs[firstNew + static_cast<size_t>(at - highParts.begin())].get();
        }
        u->cases.push_back(SwitchCase{c.value & lowMask, c.label, lowSize});
    }
    top->text = fmt("; Switch on %d bytes has been partitioned into a top level switch of size %d, and %d sub-switches\n",
                    static_cast<int>(k), static_cast<int>(top->partSize), static_cast<int>(highParts.size()));
    caseRange(*top);
    return top;
}

SwitchPtr chooseSwitchTree(SwitchInfo &info) {
    if (SwitchPtr c = chooseSwitchStrategy(info)) {
        for (SwitchPtr &sub : c->subs) {
            SwitchPtr chosen = chooseSwitchTree(*sub);
            if (!chosen) return nullptr;
            sub = std::move(chosen);
        }
        return c;
    }
    SwitchPtr p = partitionSwitch(info);
    if (!p) return nullptr;
    return chooseSwitchTree(*p);
}

void emitSwitch(const SwitchInfo &info) {
    if (!info.text.empty()) asmPrintf("%s", info.text);
    if (info.strategy != nullptr) info.strategy->emit(info);
    for (const SwitchPtr &sub : info.subs) {
        if (!dryRunning()) {
            ExprNode *label = newOpNode0(OP_LABEL);
            label->left = newConst(static_cast<int32_t>(sub->label));
            genStatement(label);
            freeTree(label);
        }
        emitSwitch(*sub);
    }
}

void lowerSwitch(ExprNode *node) {
    if (node == nullptr || node->op != OP_SWITCH) return;
    SwitchPtr s = newSwitch();
    s->node = node;
    s->request = node->value >= 0 && node->value < 7 ? node->value : kSwitchAuto;
    const uint32_t n = node->left != nullptr ? nodeSize(node->left) : 1;
    s->valueSize = n == 0 ? 1 : n;
    s->partSize = s->valueSize;
    int64_t low = 0, high = 0;
    const bool limited = caseLimits(node->left, s->valueSize, low, high);
    const uint32_t mask = partMask(s->valueSize);
    ExprNode *c = node->right;
    for (; c != nullptr && c->op == OP_COMMA; c = c->right) {
        ExprNode *pair = c->left;
        ExprNode *value = pair != nullptr ? pair->left : nullptr;
        ExprNode *label = pair != nullptr ? pair->right : nullptr;
        if (value == nullptr || value->op != OP_CONST || typeArith(value->type) == AC_FLOAT || label == nullptr) {
            alert_report(kMsgCaseNotConst);
            continue;
        }
        if (limited && (value->value < low || value->value > high)) {
            alert_report(kMsgCaseRange, static_cast<long>(value->value));
            continue;
        }
        s->cases.push_back(
            SwitchCase{static_cast<uint32_t>(value->value) & mask, static_cast<uint32_t>(label->value), s->valueSize});
    }
    s->defaultLabel = c != nullptr && c->op == OP_CONST ? static_cast<uint32_t>(c->value) : 0;
    gen.curSrcLine = node->srcLine;
    if (node->srcFile != nullptr) gen.curSrcFile = node->srcFile;
    s->partIndex = 0;
    s->partCount = 1;
    caseRange(*s);
    if (SwitchPtr tree = chooseSwitchTree(*s))
        emitSwitch(*tree);
    else
        alert_report_once(kMsgNoStrategy);
}
