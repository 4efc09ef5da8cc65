#include "asmwriter.h"

#include <cctype>
#include <set>

#include "genmar.h"
#include "stringcache.h"

PsectDesc psectTable[15] = {
    {"", 0, "", "", 0, {}, nullptr},
    {"text%u", 2, "", "local,class=CODE,delta=2", 1, {}, nullptr},
    {"maintext", 2, "", "global,class=CODE,delta=2", 2, {}, nullptr},
    {"abstext", 2, "", "local,class=CODE,delta=2", 3, {}, nullptr},
    {"strings", 2, "", "class=STRING,delta=2", 4, {}, nullptr},
    {"intentry", 2, "", "class=CODE,delta=2", 5, {}, nullptr},
    {"swtext%u", 2, "", "local,class=CONST,delta=2", 6, {}, nullptr},
    {"functab", 2, "", "class=CODE,delta=2,reloc=256", 7, {}, nullptr},
    {"jmp_tab", 2, "", "class=ENTRY,delta=2", 8, {}, nullptr},
    {"jmp_tab", 2, "", "class=ENTRY,delta=2", 9, {}, nullptr},
    {"strings", 2, "", "class=STRING,delta=2", 10, {}, nullptr},
    {"absconst", 2, "", "local,class=CODE,delta=2", 11, {}, nullptr},
    {"functab", 2, "", "class=ENTRY,delta=2", 12, {}, nullptr},
    {"stringtext", 2, "", "class=STRCODE,delta=2,reloc=256", 13, {}, nullptr},
    // Qel12: each piece lies wholly in the first half of a page, the only
    // part that a write to the program counter reaches.
    {"stringtext%u", 2, "", "class=STRING,delta=2", 14, {}, nullptr},
};

namespace {

std::set<std::string> &namesSeen() {
    static std::set<std::string> s;
    return s;
}

const char *mapped(const char *name) {
    AsmWriter &w = asmwriter();
    return w.mapPsectName ? w.mapPsectName(name) : name;
}

void writeOut(std::string_view text) {
    AsmWriter &w = asmwriter();
    if (text.empty()) return;
    if (w.capture) w.capture->append(text);
    else std::fwrite(text.data(), 1, text.size(), w.out);
}

// A line straight to the output, with its line feed.
void direct(std::string_view text) {
    writeOut(text);
    writeOut("\n");
}

unsigned window() {
    AsmWriter &w = asmwriter();
    if (w.family != kQel12) return 256;
    unsigned n = w.bankCount;
    return n <= 1 ? 32 : n <= 3 ? 64 : n <= 7 ? 128 : 256;
}

unsigned reserve() { return asmwriter().family == kQel12 ? 10 : 14; }

PsectDesc *rowOf(unsigned row) { return &psectTable[row]; }

// A name format with its number, after redirection.
std::string formatName(const char *format, uint32_t number) {
    std::string f = format;
    size_t at = f.find("%u");
    if (at != std::string::npos) f.replace(at, 2, std::to_string(number));
    return f;
}

void stringTableHeader();
void fptableHeader();

}  // namespace

AsmWriter &asmwriter() {
    static AsmWriter w;
    return w;
}

void asmwriter_reset() {
    asmwriter() = AsmWriter{};
    namesSeen().clear();
}

unsigned constPsectRow() { return asmwriter().family == kQel12 ? kRowStrings12 : kRowStrings; }

bool textNeedsPclath(std::string_view text) {
    static constexpr std::string_view kWords[] = {"goto", "call", "ljmp", "pagesel", "pcl"};
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        line = line.substr(0, line.find(';'));
        std::string low(line);
        for (char &c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (std::string_view word : kWords)
            if (low.find(word) != std::string::npos) return true;
        at = end + 1;
    }
    return false;
}

namespace {

void watchText(std::string_view text) {
    AsmWriter &w = asmwriter();
    if (w.watchPclath && !w.sawPclath && textNeedsPclath(text)) w.sawPclath = true;
}

}  // namespace

void asmPutc(int c) {
    AsmWriter &w = asmwriter();
    if (w.watchPclath) {
        if (c == '\n' || c == '\r') {
            watchText(w.watchLine);
            w.watchLine.clear();
        } else {
            w.watchLine += static_cast<char>(c);
        }
    }
    if (w.dryRun) return;
    if (c == '\r') c = '\n';
    w.line += static_cast<char>(c);
    if (c == '\n') {
        // The line leaves the buffer first: what the psect directive brings
        // with it (a table header) is written through the buffer too.
        std::string done;
        done.swap(w.line);
        flushPsect(false);
        writeOut(done);
    }
}

void asmvPrintf(std::string_view format, FmtArgs args) {
    if (asmwriter().dryRun && !asmwriter().watchPclath) return;
    std::string text = fmt_format(format, args, 4096);
    for (char c : text) asmPutc(static_cast<unsigned char>(c));
}

void asmDirect(std::string_view text) {
    watchText(text);
    if (asmwriter().dryRun) return;
    writeOut(text);
}

bool psectNameSeen(std::string_view name) { return namesSeen().count(std::string(name)) != 0; }

bool stringTableFits() {
    AsmWriter &w = asmwriter();
    if (w.absInCode || w.longStringPointers) return false;
    if (w.isPsectMapped && w.isPsectMapped(psectTable[constPsectRow()].nameFormat)) return false;
    uint32_t s = w.sizeStrings, c = w.sizeConst;
    if (s + c == 0) return false;
    uint32_t limit = window() - reserve();
    return s + c < limit && s < limit - 1;
}

void selectPsect(const PsectSubject *subject, PsectDesc *desc) {
    AsmWriter &w = asmwriter();
    if (!desc) return;
    PsectDesc *chosen = desc;
    switch (desc->kind & kPsectKindMask) {
    case kRowText:
        if (w.haveCurFunc) {
            const PsectSubject &f = w.curFunc;
            if (f.interruptFunc) {
                chosen = rowOf(w.family == kQel14E || f.entryFallsThrough ? kRowIntEntry : kRowText);
            } else if (f.absolute) {
                chosen = rowOf(kRowAbsText);
                w.absPsectBase = f.asmName ? f.asmName : "";
            } else if (f.restartMark) {
                chosen = rowOf(kRowMainText);
            } else {
                chosen = rowOf(kRowText);
            }
        }
        break;
    case kRowStrings:
    case kRowStrings12:
        if (subject && subject->absConstInCode) {
            chosen = rowOf(kRowAbsConst);
            w.absPsectBase = subject->asmName ? subject->asmName : "";
        } else if (subject && !stringTableFits() && subject->inConstObjects) {
            chosen = rowOf(w.stringTextRow);
        }
        break;
    case kRowJmpTab:
        w.jumpTableFunc = subject ? *subject : PsectSubject{};
        break;
    default:
        break;
    }
    w.pendingPsect = chosen;
    w.pendingKind = chosen->kind;
}

void flushPsect(bool force) {
    AsmWriter &w = asmwriter();
    if (w.dryRun || w.fnListMode || !w.pendingPsect) return;
    // Without the short table the strings go to the string text psects; on
    // Qel12 each string there is a piece of its own (the line writer forces
    // a new one after it), so no piece outgrows half a page.
    unsigned pendingRow = w.pendingKind & kPsectKindMask;
    if (!stringTableFits() && w.stringTableStarted &&
        (pendingRow == kRowStrings || (pendingRow == kRowStrings12 && w.stringTextRow == kRowStringText12)))
        selectPsect(nullptr, rowOf(w.stringTextRow));
    PsectDesc *p = w.pendingPsect;
    unsigned kind = w.pendingKind & kPsectKindMask;
    uint32_t number = w.textNumber;
    std::string name;
    bool redirected = false;
    if (kind == kRowSwText || kind == w.stringTextRow) {
        if (!force && p == w.lastPsect) return;
        number = kind == kRowSwText ? ++w.switchTextNumber : ++w.stringTextNumber;
        const char *m = mapped(p->nameFormat);
        redirected = std::string_view(m) != p->nameFormat;
        name = formatName(m, number);
    } else if (kind == kRowAbsConst && !w.stringTableStarted) {
        w.pendingPsect = rowOf(constPsectRow());
        w.pendingKind = w.pendingPsect->kind;
        flushPsect(force);
        w.pendingPsect = p;
        w.pendingKind = p->kind;
        name = w.absPsectBase + "_text";
        redirected = true;
    } else if (kind == kRowAbsText || kind == kRowAbsConst) {
        name = w.absPsectBase + "_text";
        redirected = true;
    } else if (kind == kRowJmpTab) {
        const char *m = mapped(p->nameFormat);
        name = m;
        redirected = true;
        if (!w.jumpTableFunc.calledThroughPointer && w.family != kQel12)
            name += std::string("_") + (w.jumpTableFunc.asmName ? w.jumpTableFunc.asmName : "");
    } else {
        const char *m = mapped(p->nameFormat);
        redirected = std::string_view(m) != p->nameFormat;
        name = formatName(m, number);
    }
    if (!force && p == w.lastPsect && w.lastPsectName == name && w.lastTextNumber == w.textNumber) return;
    w.lastPsect = p;
    w.lastTextNumber = w.textNumber;
    w.lastPsectName = name;
    if (namesSeen().count(name)) {
        direct("psect\t" + name);
        return;
    }
    namesSeen().insert(name);
    if ((p->kind & kPsectKindMask) == 17 && (p->kind & 0x4000)) return;
    std::string flags = p->flagText;
    if (redirected && flags.rfind("local", 0) == 0) {
        flags.erase(0, 5);
        if (!flags.empty() && flags[0] == ',') flags.erase(0, 1);
    }
    direct("psect\t" + name + "," + flags);
    w.asmWritten = false;
    // A library module's part of a psect starts at a label of its own: the
    // program's module names the psect's start.
    if (gen.libraryModule)
        writeOut(fmt("__p%s:\n", name.c_str()));
    else
        writeOut(fmt("global __p%s\n__p%s:\n", name.c_str(), name.c_str()));
    if (kind == kRowStrings || kind == kRowStrings12 || kind == kRowStringText || kind == kRowStringText12) {
        if (name == p->nameFormat && (w.sizeStrings + w.sizeConst != 0 || w.stringTableRequested) &&
            !w.stringTableStarted)
            stringTableHeader();
    }
    if (kind == kRowFuncTab || kind == kRowFuncTab12) fptableHeader();
}

namespace {

void stringTableEntryZero() {
    asmPrintf("\tretlw\t0\n");
    flushPsect(true);
}

void stringTableHeader() {
    AsmWriter &w = asmwriter();
    w.stringTableStarted = true;
    bool fits = stringTableFits();
    if (w.family == kQel14E) {
        direct("\tglobal    __stringtab\n__stringtab:");
        stringTableEntryZero();
        return;
    }
    direct(fits && w.family == kQel14 ? ";\tglobal\tstringdir,stringtab,__stringbase" : ";\tglobal\tstringtab,__stringbase");
    direct("stringtab:");
    direct(fits ? ";\tString table - string pointers are 1 byte each" : ";\tString table - string pointers are 2 bytes each");
    w.usesBtemp = true;
    // A skip passes over one instruction only, and "ljmp" is two or more on a
    // chip with pages: the jump to the program-memory reader is a plain
    // "goto" (the caller's "fcall" has selected the table's page).
    if (w.family == kQel14) {
        if (w.stringTableCalled) {
            direct("\tbtfsc\t(btemp+1),7\n\tgoto\tstringcode");
            direct("\tbcf\tstatus,7\n\tbtfsc\t(btemp+1),0\n\tbsf\tstatus,7\n\tmovf\tindf,w\n\tincf fsr\nskipnz\nincf btemp+1");
            direct("\treturn");
        }
        if (fits) {
            direct("stringcode:stringdir:");
            direct("movlw high(stringdir)\nmovwf pclath\nmovf fsr,w\nincf fsr");
            direct("\taddwf pc");
        } else {
            direct("stringcode:\n\tmovf btemp+1,w\nandlw 7Fh\nmovwf\tpclath\n\tmovf\tfsr,w");
            direct("incf fsr\nskipnz\nincf btemp+1\n\tmovwf pc");
        }
    } else {
        if (w.stringTableCalled) {
            direct("\tbtfsc\t(btemp+1),7\n\tgoto\tstringcode");
            direct("\tmovf\tindf,w\n\tincf\tfsr\n\tmovwf\t(btemp)\n\tretlw\t0");
        }
        if (fits) {
            direct("stringcode:\n\tclrf btemp");
            // stringidx: an offset in W, for a pointer that reaches program
            // memory alone (fsr is left as it is).
            direct("stringdir:\nmovf fsr,w\nincf fsr\nstringidx:");
            if (w.bankCount <= 7) writeOut(fmt("\tandlw %u\n", window() - 1));
            direct("\taddwf\tpc");
        } else {
            direct("stringcode:\nmovf btemp,w\n\tclrf btemp");
            direct("\tbcf status,5\n\tbtfsc (btemp+1),1\n\tbsf status,5\n\tbcf status,6\n\tbtfsc (btemp+1),2\n\tbsf status,6");
            direct("\tmovwf pc");
        }
    }
    direct("__stringbase:");
    if (fits) stringTableEntryZero();
    else selectPsect(nullptr, rowOf(w.stringTextRow));
}

void fptableHeader() {
    AsmWriter &w = asmwriter();
    direct("\tglobal\tfptable\nfptable:");
    if (w.family == kQel14E) direct("\tmovlp high(fptable)");
    if (w.family == kQel14) {
        direct("\tmovwf (btemp+1)&07Fh\n\tmovlw high(fptable)\n\tmovwf pclath\n\tmovf (btemp+1)&07Fh,w");
        w.usesBtemp = true;
    }
    direct("\taddwf pc");
    direct("\tglobal\tfpbase\nfpbase:");
    direct("\tgoto fpbase\t; Call via a null pointer and you will get stuck here.");
}

}  // namespace

void emitStringRetlw(const uint8_t *bytes, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        int v = static_cast<int8_t>(bytes[i]);
        if (bytes[i] >= 0x20 && bytes[i] < 0x7f) asmPrintf("\tretlw\t%d\t;'%c'\n", v, static_cast<char>(bytes[i]));
        else asmPrintf("\tretlw\t%d\n", v);
    }
    flushPsect(true);
}

void endStringTextPiece() {
    AsmWriter &w = asmwriter();
    if (w.stringTextRow == kRowStringText12 && w.pendingPsect && (w.pendingKind & kPsectKindMask) == kRowStringText12)
        flushPsect(true);
}

void emitFloatConst(unsigned poolIndex, const char *text, uint32_t size, uint32_t bits) {
    selectPsect(nullptr, rowOf(constPsectRow()));
    flushPsect(false);
    // The assembler's floating constant has the 24-bit form; a wider one is
    // written byte by byte, lowest first, as the code reads it.
    if (size == 3) {
        asmPrintf("e%u\n\tfcf\t%s\n", poolIndex, text);
        return;
    }
    asmPrintf("e%u\t;%s\n", poolIndex, text);
    for (uint32_t i = 0; i < size; ++i)
        asmPrintf("\tretlw\t%u\n", static_cast<unsigned>(i < 4 ? (bits >> (8 * i)) & 0xFFu : 0u));
}
