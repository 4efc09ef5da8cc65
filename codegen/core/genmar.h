// genmar, the code generator: its run state (one context, `gen`), the
// option state that every phase reads, the reader state, and the seams
// through which the later phases join the order of phases.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hash.h"
#include "icreader.h"
#include "lists.h"
#include "vector.h"

struct ExprNode;
struct Symbol;
struct TypeNode;
struct FuncInfo;

// -M flag names, by bit number (bits 0 to 2 reserved).
enum : uint32_t {
    MF_GLOBOPT = 1u << 3,
    MF_AUTOSTATIC = 1u << 4,
    MF_IEEE_DBL = 1u << 5,
    MF_IEEE_FLT = 1u << 6,
    MF_FORCEBANK = 1u << 7,
    MF_QEL12 = 1u << 8,
    MF_QEL14 = 1u << 9,
    MF_QEL14E = 1u << 10,
    MF_QELREGULAR = 1u << 11,
    MF_QELMID = 1u << 12,
    MF_SPEEDOPT = 1u << 13,
    MF_SPACEOPT = 1u << 14,
};
// The name of flag bit n (3 to 14), nullptr for the reserved bits.
const char *gen_flag_name(int bit);

// `runtimeFlags` bits.
enum : uint32_t { RT_KEEP = 1, RT_INIT = 2, RT_CLEAR = 4 };

struct ObjRef {
    std::string name;
    uint32_t count = 1;
};
struct FuncSizeRecord {
    std::string name;
    uint32_t autoSize = 0;
    uint32_t argSize = 0;
};
struct ObjCallRecord {
    std::string caller;
    std::string callee;  // empty when none
};

// One string constant of the program ("[a" records).
struct StringConst {
    Symbol *symbol = nullptr;
    StringConst *host = nullptr;
    std::vector<uint8_t> bytes;
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t label = 0;
    uint32_t serial = 0;
};

// A label or string number named by a record of the intermediate code, with
// the place of the record (the checks of what the records name).
struct LabelRef {
    uint32_t number = 0;     // as written in the record
    uint32_t mapped = 0;     // program-wide
    uint32_t op = 0;         // the operator that names it
    const char *file = nullptr;
    unsigned line = 0;
};

// One source of intermediate code: a file, a library module or a text.
struct PcodeReader {
    IcSource src;
    ExprNode *rewriteNode = nullptr;  // placeholder target of rewrite texts
    // The copies of rewriteNode's subtrees that a rewrite text names: they
    // stand in the new tree as they were matched, types included.
    std::vector<const ExprNode *> treeRefs;
    bool hasVersionLine = true;
    // The input named in messages about the module as a whole: the file,
    // or the library and its module.
    std::string inputName;
    // The directory of the p-code library a module comes from: the module
    // names its sources relative to it (the C library's, built so that the
    // names hold wherever the library is installed).
    std::string sourceDir;
};

// The seams of the later phases, through which the order of phases reaches
// the back end and the whole-program phase. Each has a default that
// keeps the run going without that phase; the phase installs its own
// function.
struct GenPhases {
    void (*asmWrite)(const char *text);           // assembly line writer
    void (*asmHead)();                             // head of the assembly file
    void (*asmEnd)();                              // end of the assembly file
    void (*setupSpaces)();                         // address spaces, regions, basic types
    void (*genProgram)();                          // whole-program phase
    void (*printfFeatureList)();                   // function-list output
    void (*layoutData)();                          // first data layout
    void (*initRegSets)();                         // register sets of a module/function
    void (*resetFuncRegs)();                       // per-function register state at "}"
    // Declaration records "[v" "[s" "[u" "[c" "[n" (the record name token
    // was read; the handler reads up to and including "]").
    void (*readDeclaration)(PcodeReader &r, int kind);
    FuncInfo *(*newFunc)(Symbol *func);
    void (*addStatement)(FuncInfo *info, Vector *seq);  // takes the sequence
    void (*genStatement)(ExprNode *node);              // takes the node
    // Pragma sub-records handed on: 'u' (register list) and 'v'.
    void (*regList)(Symbol *sym, const char *list);
    // The option flags are final (the file head has added the family's):
    // the phases that keep a copy of them take it.
    void (*flagsFinal)();
};

struct GenState {
    // ---- options ----
    uint32_t mFlags = 0;
    uint8_t globOptLevel = 1;
    bool optLevelSet = false;  // a G or U letter gave the level
    int32_t optControlMask = -1;
    int8_t warnLevel = 0;
    bool fnListMode = false;
    bool libraryModule = false;  // no _main: a module of a library, compiled alone
    bool asmComments = false;
    bool lineDirectives = false;
    FILE *sdbFile = nullptr;
    const char *asmFileName = nullptr;  // interned
    uint32_t runtimeFlags = 0;
    int addrQualMode = 2;
    const char *constFormat = "0%lXh";
    bool udfPage = false;
    MemSpace *optionSpaces = nullptr;
    std::map<std::string, ObjRef> objRefTable;
    std::map<std::string, FuncSizeRecord> funcSizeTable;
    std::map<std::string, ObjCallRecord> objCallTable;
    unsigned msgFormat = 0;
    std::string testText;
    bool haveAsmOption = false;  // -A given: the remaining arguments are inputs
    std::vector<std::string> inputs;
    // The processor description (-P) is kept by the target model (targetmem.h).

    // ---- reader ----
    const char *curSrcFile = "";  // interned
    unsigned curSrcLine = 0;
    int16_t blockLevel = 0;
    // Labels and strings named by the record being read, then by the
    // function being read (jumps; labels defined), and strings named by the
    // whole input.
    std::vector<LabelRef> recordRefs;
    std::vector<LabelRef> funcJumps;
    std::map<uint32_t, LabelRef> funcLabels;
    bool entryLabelSeen = false;  // the function being read has given its entry label
    std::vector<LabelRef> stringUses;
    // Names used by records before any declaration gave them a kind: the
    // first use of each, by serial number.
    std::map<uint32_t, std::pair<Symbol *, LabelRef>> undeclaredUses;
    int16_t moduleFloor = 0;           // block level of the module being read
    const char *moduleInput = "";      // its input, for messages (interned)
    std::vector<unsigned> blockLines;
    unsigned lastCloseLine = 0;
    bool inFunction = false;
    Symbol *curFunc = nullptr;
    FuncInfo *curFuncInfo = nullptr;
    std::vector<Symbol *> finishedFuncs;
    uint32_t pendingLevelMask = 1;
    uint32_t curLevelMask = 1;
    int pendingSwitch = 0;
    uint32_t labelBase = 0;
    uint32_t maxLabel = 0;
    int moduleCounter = 0;
    int inputFileCounter = 0;
    bool libraryCode = false;
    std::vector<StringConst *> stringConsts;
    std::vector<StringConst *> sharedStrings;
    uint32_t stringSerial = 0;
    std::vector<std::unique_ptr<StringConst>> stringStore;  // owns every StringConst
    const char *pendingComment = nullptr;  // interned
    // Source file -> psect name -> target ("s" pragma); first entry wins.
    std::map<std::string, std::map<std::string, std::string>> psectMapTable;
    const char *textPsectTarget = nullptr;
    bool mainExit = false;
    std::map<std::string, bool> requestedNames;
    // The groups of run-time routines that the statements read so far may
    // call (kNeed* in regions.cpp); the names that the library modules left
    // unread define.
    uint32_t runtimeNeeds = 0;
    std::set<std::string> unreadLibraryNames;
    bool usrModeSeen = false;
    uint8_t returnOffset = 4;
    uint32_t structAlignMask = 1;
    std::vector<std::string> libraries;  // .lpp inputs set aside

    // ---- labels ----
    uint32_t labelCounter = 0;
    std::map<std::pair<int, uint32_t>, uint32_t> labelMap;

    // ---- trees ----
    bool treeChanged = false;
    unsigned pendingWarning = 0;
    bool dryRun = false;
    bool pointGraphCompleted = false;
    // Pointers between structure types are checked (message 1264) while
    // the whole-program phase collects the pointer flows.
    bool pointerTypeCheck = false;

    GenPhases phases{};
};

extern GenState gen;

// Resets the run state of every part and installs the default seams (tests,
// start of main). Defined with the defaults by the whole-program phase
// (wholeprog/seams.cpp), the one place that knows every part.
void gen_reset();

// main of genmar: the options, the order of phases; returns the status.
int genmar_main(int argc, char **argv);
// Step 3 and 4 of the options: reads the option arguments; the rest stay
// in gen.inputs. argv[0] is the program name.
void gen_read_options(int argc, char **argv);
// "require" 2, "ignore" 0, "request" 1, "reject" 3 (any case); else message 923.
void setAddrQual(const char *keyword);
void genmarExitHook(int status);
// The exit hook and the assertion handler of the program.
void gen_install_handlers();

// Labels: program-wide label numbers for a module's labels; fresh labels.
uint32_t mapLabel(int module, uint32_t label);
uint32_t newLabel();

// Requested names (p-code libraries load the modules that define them).
void requestName(const char *name);
bool nameRequested(const char *name);

// Messages about one object (no room for it, its frame or its parameters)
// name the object's own declaration while this lives, not the statement
// read last.
class SourceAtDeclaration {
public:
    SourceAtDeclaration(const char *file, unsigned line) : file_(gen.curSrcFile), line_(gen.curSrcLine) {
        if (file != nullptr && *file != '\0') {
            gen.curSrcFile = file;
            gen.curSrcLine = line;
        }
    }
    ~SourceAtDeclaration() {
        gen.curSrcFile = file_;
        gen.curSrcLine = line_;
    }
    SourceAtDeclaration(const SourceAtDeclaration &) = delete;
    SourceAtDeclaration &operator=(const SourceAtDeclaration &) = delete;

private:
    const char *file_;
    unsigned line_;
};
