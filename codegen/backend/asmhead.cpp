#include "asmhead.h"

#include "asmwriter.h"
#include "genmar.h"

namespace {

struct Equate {
    const char *name;
    int value;
};
const Equate kEquatesA[] = {{"indf", 0}, {"indf0", 0}, {"pc", 2}, {"pcl", 2}, {"status", 3},
                            {"fsr", 4},  {"fsr0", 4},  {"c", 1},  {"z", 0}};
const Equate kEquatesB[] = {{"indf", 0},  {"indf0", 0}, {"indf1", 1}, {"pc", 2},   {"pcl", 2},
                            {"status", 3}, {"fsr0l", 4}, {"fsr0h", 5}, {"fsr1l", 6}, {"fsr1h", 7},
                            {"bsr", 8},    {"wreg", 9},  {"intcon", 11}, {"c", 1},  {"z", 0}};

// The STATUS-bit macros of the head.
struct StatusMacro {
    const char *name;
    const char *body;
};
constexpr StatusMacro kStatusMacros[] = {
    {"clrc", "bcf\t3,0"},    {"clrz", "bcf\t3,2"},    {"setc", "bsf\t3,0"},     {"setz", "bsf\t3,2"},
    {"skipc", "btfss\t3,0"}, {"skipz", "btfss\t3,2"}, {"skipnc", "btfsc\t3,0"}, {"skipnz", "btfsc\t3,2"},
};

}  // namespace

bool isAsmHeadMacro(std::string_view name) {
    for (const StatusMacro &m : kStatusMacros)
        if (name == m.name) return true;
    return false;
}

void emitAsmHeader(const char *chipName, int family, uint32_t &mFlags) {
    mFlags |= kModeAutostatic;
    if (family == kQel12) mFlags |= kModeQel12 | kModeRegular;
    else if (family == kQel14) mFlags |= kModeQel14 | kModeRegular | kModeMid;
    else if (family == kQel14E) mFlags |= kModeQel14 | kModeQel14E;
    if (chipName && *chipName) asmPrintf("\tprocessor\t%s\n", chipName);
    for (const StatusMacro &m : kStatusMacros) asmPrintf("%s\tmacro\n\t%s\n\tendm\n", m.name, m.body);
    if (mFlags & kModeQel14E) {
        for (const Equate &e : kEquatesB) asmPrintf("%s\tequ\t%d\n", e.name, e.value);
    } else {
        for (const Equate &e : kEquatesA) asmPrintf("%s\tequ\t%d\n", e.name, e.value);
    }
    if (mFlags & kModeQel14) asmPrintf("pclath\tequ\t10\n");
}

void emitAsmEnd(AsmEnd &end) {
    AsmWriter &w = asmwriter();
    bool entries = false;
    if (end.haveFpFuncs) {
        unsigned count = 0;
        for (const FpFunc &f : end.fpFuncs) {
            if (f.unreached) asmPrintf("fp_%s equ 0\n", f.asmName.c_str());
            else ++count;
        }
        asmDirect(fmt("\tglobal\tfptotal\nfptotal equ %u\n", count));
        std::vector<FpFunc> left;
        for (const FpFunc &f : end.fpFuncs) {
            if (f.unreached) {
                left.push_back(f);
                continue;
            }
            asmDirect("\tfile \"\"\n\tline\t0\n");
            selectPsect(nullptr, &psectTable[w.family == kQel12 ? kRowFuncTab12 : kRowFuncTab]);
            flushPsect(true);
            asmPrintf("fp_%s:\n", f.asmName.c_str());
            if (f.calledByName && !f.jumpTableReturn && !f.restartMark)
                asmPrintf("entry_%s:\n\tglobal\tentry_%s\n", f.asmName.c_str(), f.asmName.c_str());
            asmPrintf("\tljmp\t%s\n", f.asmName.c_str());
            entries = true;
        }
        end.fpFuncs = left;
        if (!end.fpFuncs.empty() && !entries) asmDirect("\tglobal\tfpbase\nfpbase equ 0\n");
    }
    // A library module calls the table of the program it is linked into.
    if ((end.fptableRequested || end.levelFptableRequested) && gen.libraryModule)
        asmDirect("\tglobal\tfptable\n");
    else if ((end.fptableRequested || end.levelFptableRequested) && !entries && end.fpFuncs.empty()) {
        // Only pointers that are never given a function are called: the
        // table is its header and the null entry, in its own psect.
        asmDirect("\tfile \"\"\n\tline\t0\n");
        selectPsect(nullptr, &psectTable[w.family == kQel12 ? kRowFuncTab12 : kRowFuncTab]);
        flushPsect(true);
    } else if ((end.fptableRequested || end.levelFptableRequested) && !entries)
        asmDirect("\tglobal\tfptable\nfptable:\n\tgoto fptable\t;no entries\n");
    // A function of another module calls the functions it was given through
    // the table, with their arguments (and their result) at a fixed name.
    if (!end.passedParamArea.empty())
        asmDirect(fmt("\tglobal\t?___fpcall\n?___fpcall equ %s\n\tglobal\t___fpcall\n___fpcall equ fptable\n",
                      end.passedParamArea.c_str()));
    // No function given: calls through the table find no entry (a call
    // through a null pointer), and the arguments go to an area of their own.
    bool emptyParamArea = end.passedParamArea.empty() && end.emptyParamAreaSize != 0;
    if (emptyParamArea) {
        asmDirect("\tglobal\t___fpcall\n___fpcall equ fptable\n");
        if (!end.fptableRequested && !end.levelFptableRequested && !entries)
            asmDirect("\tglobal\tfptable\nfptable equ 0\n");
    }
    end.fpFuncs.clear();
    end.haveFpFuncs = false;
    if (w.stringTableRequested && !w.stringTableStarted) {
        selectPsect(nullptr, &psectTable[constPsectRow()]);
        w.longStringPointers = true;
        flushPsect(true);
    }
    if (!w.dryRun && w.usesBtemp) {
        asmPrintf("\tglobal\tbtemp\n");
        asmPrintf("\tbtemp set 0%0Xh\n", end.btempAddr);
        asmPrintf("\n\tDABS\t1,%lu,%u\t;%s\n", static_cast<unsigned long>(end.btempAddr), end.btempSize, "btemp");
        asmPrintf("\tglobal\twtemp0\n");
        asmPrintf("\twtemp0 set btemp\n");
        if (w.family == kQel12) {
            static const char *const aliases[][2] = {
                {"wtemp1", "btemp+2"}, {"wtemp2", "btemp+4"}, {"wtemp3", "btemp+6"}, {"ttemp0", "btemp"},
                {"ttemp1", "btemp+3"}, {"ltemp0", "btemp"},   {"ltemp1", "btemp+4"},
            };
            for (const auto &a : aliases) asmPrintf("\tglobal\t%s\n\t%s set %s\n", a[0], a[0], a[1]);
        }
    }
    if (w.inbankNamed) asmPrintf("__inbank\tequ\t%s\n", w.family == kQel12 ? "01Fh" : "07Fh");
    for (const auto &list : end.absPsectEquates)
        for (const auto &[name, addr] : list)
            asmPrintf("global __p%s\n__p%s\tequ\t%lu\n", name.c_str(), name.c_str(), static_cast<unsigned long>(addr));
    if (emptyParamArea)
        asmDirect(fmt("psect\tfpcall%s,class=%s,space=1\n\tglobal\t?___fpcall\n?___fpcall:\n\tds\t%u\n",
                      end.emptyParamAreaClass.c_str(), end.emptyParamAreaClass.c_str(), end.emptyParamAreaSize));
    asmPrintf("\tend\n");
}
