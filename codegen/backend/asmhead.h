// The fixed head and end of the assembly file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mode flag bits the head adds.
constexpr uint32_t kModeAutostatic = 0x10;
constexpr uint32_t kModeQel12 = 0x100, kModeQel14 = 0x200, kModeQel14E = 0x400;
constexpr uint32_t kModeRegular = 0x800, kModeMid = 0x1000;

// Processor line (when the chip name is known), STATUS-bit macros and the
// special-register equates; completes the mode flags with AUTOSTATIC and the
// bits of the chip family.
void emitAsmHeader(const char *chipName, int family, uint32_t &mFlags);
// A macro the head defines (clrc, skipnz, ...).
bool isAsmHeadMacro(std::string_view name);

// A function called through function pointers, as the end reads it.
struct FpFunc {
    std::string asmName;
    bool unreached = false;        // not reached from any root of the call graph
    bool calledByName = false;
    bool jumpTableReturn = false;
    bool restartMark = false;
};

struct AsmEnd {
    std::vector<FpFunc> fpFuncs;   // in symbol order; empty and absent alike
    bool haveFpFuncs = false;
    bool fptableRequested = false;
    bool levelFptableRequested = false;
    // The parameter area of the functions passed to functions of other
    // modules through function pointer parameters (empty: none).
    std::string passedParamArea;
    // None passed, but a library function takes a function pointer: the
    // size and RAM class of the parameter area the program reserves for it.
    uint32_t emptyParamAreaSize = 0;
    std::string emptyParamAreaClass;
    uint32_t btempAddr = 0;
    unsigned btempSize = 0;
    std::vector<std::pair<std::string, uint32_t>> absPsectEquates[2];
};

void emitAsmEnd(AsmEnd &end);
