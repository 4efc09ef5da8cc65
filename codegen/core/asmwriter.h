// The assembly writer: a printf-style line writer that puts every line of the
// assembly file on the output, and the psect manager that writes a psect
// directive in front of the first line of each new psect, numbers the
// per-function and per-table psects, and writes the string table and the
// function-pointer table headers the first time their psect opens.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "format.h"

// A line or operand of assembly text without its leading and trailing blanks.
inline std::string_view trimAsmText(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r' ||
                          s.front() == '\f' || s.front() == '\v'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r' ||
                          s.back() == '\f' || s.back() == '\v'))
        s.remove_suffix(1);
    return s;
}

// Chip families.
enum ChipFamily : int { kFamilyNone = 0, kQel12 = 1, kQel14 = 2, kQel14E = 3 };

// A psect descriptor.
struct PsectDesc {
    const char *nameFormat;   // may hold one "%u"
    unsigned addrUnit;        // 2 byte psects, 1 bit psects
    const char *nameText;
    const char *flagText;     // may begin with "local"
    uint32_t kind;            // low 12 bits kind number; 0x1000 bit, 0x2000 EEPROM, 0x4000 linear memory
    uint32_t run[10];         // run-time words of the data layout; run[kPsectDelta] the class delta
    PsectDesc *next;          // the next descriptor of a chain
};
constexpr unsigned kPsectDelta = 0;
constexpr uint32_t kPsectKindMask = 0xfff;

// The fixed psect table, rows 1..14 (row 0 empty).
enum PsectRow : unsigned {
    kRowText = 1, kRowMainText = 2, kRowAbsText = 3, kRowStrings = 4, kRowIntEntry = 5, kRowSwText = 6,
    kRowFuncTab = 7, kRowJmpTab = 8, kRowJmpTab2 = 9, kRowStrings12 = 10, kRowAbsConst = 11,
    kRowFuncTab12 = 12, kRowStringText = 13, kRowStringText12 = 14,
};
extern PsectDesc psectTable[15];

// What the psect choice needs to know of the current function or of the
// object a psect is selected for (taken from its symbol by the caller).
struct PsectSubject {
    const char *asmName = nullptr;
    bool interruptFunc = false;   // a function qualified interrupt
    bool absolute = false;        // at an absolute address
    bool restartMark = false;     // main after the mainexit pragma
    bool absConstInCode = false;  // absolute, region in program space, with an initial value
    bool inConstObjects = false;  // on the list of constant objects
    bool calledThroughPointer = false;
    bool entryFallsThrough = false;  // an interrupt function placed at its vector (no jump there)
};

// Run state of the writer; one per program.
struct AsmWriter {
    FILE *out = stdout;
    std::string *capture = nullptr;      // when set, the output goes here instead
    std::string line;                    // the current, unfinished line
    // Psect state.
    PsectDesc *pendingPsect = nullptr;
    uint32_t pendingKind = 0;
    PsectDesc *lastPsect = nullptr;
    std::string lastPsectName;
    uint32_t lastTextNumber = 0;
    uint32_t textNumber = 0, switchTextNumber = 0, stringTextNumber = 0;
    std::string absPsectBase;
    PsectSubject jumpTableFunc;
    unsigned stringTextRow = kRowStringText;
    // Marks.
    bool stringTableStarted = false, stringTableRequested = false, stringTableCalled = false;
    bool absInCode = false, longStringPointers = false, usesBtemp = false, asmWritten = false;
    // In-line assembly named __inbank, the in-bank bits of a data address
    // (01Fh on Qel12, 07Fh otherwise), which the end of the file defines:
    // assembly that serves every family masks its bank-selected operands
    // with it.
    bool inbankNamed = false;
    uint32_t sizeStrings = 0, sizeConst = 0;
    // What the writer reads of the rest of the program.
    bool dryRun = false;
    bool fnListMode = false;
    int family = kFamilyNone;
    unsigned bankCount = 0;
    PsectSubject curFunc;
    bool haveCurFunc = false;
    // While watchPclath is set every line written (or, in a dry run, that
    // would be written) is looked at: sawPclath tells whether one of them
    // jumps, calls or touches the program counter's latch.
    bool watchPclath = false;
    bool sawPclath = false;
    std::string watchLine;
    // Psect redirection by pragmas (identity and false until set).
    const char *(*mapPsectName)(const char *name) = nullptr;
    bool (*isPsectMapped)(const char *name) = nullptr;
};
AsmWriter &asmwriter();
void asmwriter_reset();   // everything back to the start state (and the psect names seen)

// Line writing.
void asmPutc(int c);
void asmvPrintf(std::string_view format, FmtArgs args);
template <typename... Args>
void asmPrintf(std::string_view format, const Args &...args) {
    if constexpr (sizeof...(Args) == 0) {
        asmvPrintf(format, {});
    } else {
        const FmtArg a[] = {FmtArg(args)...};
        asmvPrintf(format, FmtArgs(a, sizeof...(Args)));
    }
}
// Text straight to the output (after flushPsect, while the line is empty).
void asmDirect(std::string_view text);
// True when an instruction of the text depends on or changes PCLATH (a
// jump, a call, a page selection, a write to PCL or PCLATH); comments do
// not count. Errs towards true: a name that merely contains such a word
// counts too.
bool textNeedsPclath(std::string_view text);

// Psects.
void selectPsect(const PsectSubject *subject, PsectDesc *desc);
void flushPsect(bool force);
bool stringTableFits();
// True once a psect of that name has been declared in the output.
bool psectNameSeen(std::string_view name);
// The constant psect row of the family (10 on Qel12, else 4).
unsigned constPsectRow();
// Bytes as retlw lines, then the string psect re-stated.
void emitStringRetlw(const uint8_t *bytes, unsigned count);
// A floating constant of the pool: its label "e<n>", then the value in its
// size (3 bytes as the assembler's fcf of the text, else the bytes of
// `bits`, the target form, lowest first).
void emitFloatConst(unsigned poolIndex, const char *text, uint32_t size, uint32_t bits);
// Ends the current Qel12 string text piece after a constant object, so that
// the next one is placed on its own.
void endStringTextPiece();
