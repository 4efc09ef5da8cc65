// The intermediate-code reader of genmar.
#include "pcreader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include <sys/stat.h>

#include "alert.h"
#include "asmwriter.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "pclib.h"
#include "icode.h"
#include "stringcache.h"
#include "symtypes.h"
#include "datalayout.h"
#include "backend_calls.h"
#include "regions.h"
#include "targetmem.h"
#include "treewalk.h"

namespace {

constexpr unsigned kMsgEndInBody = 3515, kMsgEndInBlock = 3516, kMsgStrayClose = 3517;
constexpr unsigned kMsgNoSuchLabel = 3518, kMsgLabelTwice = 3519, kMsgNoSuchString = 3580, kMsgStringTwice = 3581,
                   kMsgUndeclared = 3582, kMsgTypeAsValue = 3538;
constexpr unsigned kMsgForeignEntry = 3533, kMsgEntryTwice = 3534, kMsgStoreIntoFunction = 3535,
                   kMsgNoEntry = 3539, kMsgNotALabel = 3541,
                   kMsgFunctionAsValue = 3542;
constexpr unsigned kMsgConfigSetting = 3575;

IcToken g_tok;

bool ieq(const char *a, const char *b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) {
            return false;
        }
    }
    return *a == *b;
}

// A source that a library module names relative to its library's
// directory is named by its place beside the library.
void onFile(void *ctx, const char *name) {
    const auto *r = static_cast<const PcodeReader *>(ctx);
    if (r == nullptr || r->sourceDir.empty() || *name == '\0' || std::filesystem::path(name).is_absolute()) {
        setSourceFile(name);
        return;
    }
    const std::string placed = (std::filesystem::path(r->sourceDir) / name).lexically_normal().generic_string();
    setSourceFile(placed.c_str());
}

void attachSource(PcodeReader &r) {
    r.src.on_file = onFile;
    r.src.ctx = &r;
}

// Keeps curSrcLine up to date with the markers of the source.
void syncLine(PcodeReader &r) { gen.curSrcLine = static_cast<unsigned>(r.src.line); }

}  // namespace

const char *readToken(PcodeReader &r) {
    attachSource(r);
    r.src.line = static_cast<int>(gen.curSrcLine);
    int n = ic_read_token(r.src, g_tok);
    syncLine(r);
    return n < 0 ? nullptr : g_tok.text;
}

bool expectChar(PcodeReader &r, char c) {
    int ch;
    do {
        ch = ic_getc(r.src);
    } while (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f');
    if (ch != static_cast<unsigned char>(c)) {
        alert_report(714, c);
        return false;
    }
    return true;
}

void setSourceFile(const char *name) {
    const char *cur = gen.curSrcFile;
    if (cur != nullptr && *cur != '\0' && *name != '\0' && sc_ends_with(cur, name)) {
        return;
    }
    if (!gen.inFunction) {
        gen.pendingComment = nullptr;
    }
    gen.curSrcFile = sc_intern(name);
    if (sc_ends_with(gen.curSrcFile, "doprnt.c")) {
        gen.libraryCode = true;
    }
    alert_set_position(gen.curSrcFile, &gen.curSrcLine, nullptr, nullptr);
}

namespace {
// The last file and line directives written to the assembly output.
struct LineDirectiveState {
    const char *file = nullptr;
    int16_t line = 0;
};
LineDirectiveState g_lineDir;
}  // namespace

void lineDirectivesReset() { g_lineDir = LineDirectiveState{}; }

void emitLineDirective(unsigned line, const char *file, bool force) {
    if (gen.dryRun || asmwriter().dryRun || file == nullptr) {
        return;
    }
    LineDirectiveState &s = g_lineDir;
    if (force || s.file == nullptr || std::strcmp(s.file, file) != 0) {
        flushPsect(force);
        asmPrintf("\tfile\t\"%s\"\n", file);
        s.file = nullptr;
    }
    // The assembly file itself has no numbered lines of its own.
    const bool asmFile = gen.asmFileName != nullptr && std::strcmp(file, gen.asmFileName) == 0;
    if (asmFile) {
        asmPrintf("\tline\t#\n");
    } else if (s.line != static_cast<int16_t>(line)) {
        flushPsect(false);
        asmPrintf("\tline\t%d\n", line);
    }
    s.file = file;
    if (!asmFile) {
        s.line = static_cast<int16_t>(line);
    }
}

void requestName(const char *name) { gen.requestedNames.emplace(name, true); }

bool nameRequested(const char *name) { return gen.requestedNames.count(name) != 0; }

bool wantName(const char *name) {
    Symbol *s = symFind(name);
    if (s != nullptr) {
        s->flags |= 1u << 26;
        return (s->flags & (1u << 16)) != 0;
    }
    return nameRequested(name);
}

uint32_t mapLabel(int module, uint32_t label) {
    if (module == 0) {
        label = ++gen.labelCounter;
    }
    auto key = std::make_pair(module, label);
    auto found = gen.labelMap.find(key);
    if (found != gen.labelMap.end()) {
        return found->second;
    }
    uint32_t fresh = ++gen.labelCounter;
    gen.labelMap.emplace(key, fresh);
    return fresh;
}

uint32_t newLabel() { return mapLabel(0, 0); }

namespace {

// ---- inline assembly and comment lines ----

// The rest of a "[;" line: a node, or nullptr for a comment line.
ExprNode *readAsmLine(PcodeReader &r) {
    char line[1537];
    int n = ic_read_raw_line(r.src, line, sizeof line);
    if (n < 0 && std::strlen(line) == sizeof line - 1) {
        alert_report(3502);
        // Skip the rest of the overlong line.
        int c;
        do {
            c = ic_getc(r.src);
        } while (c >= 0 && c != '\n');
        return nullptr;
    }
    if (line[0] == ';') {
        if (gen.fnListMode) {
            return nullptr;
        }
        gen.asmComments = true;
        // Inside a function body (a module itself is one block level).
        if (gen.blockLevel > 1) {
            const char *pending = gen.pendingComment;
            if (pending == nullptr || std::strlen(pending) < 512) {
                gen.pendingComment = pending != nullptr ? sc_concat(pending, line) : sc_intern(line);
            }
        } else {
            gen.phases.asmWrite(line);
        }
        return nullptr;
    }
    ExprNode *node = newNode();
    node->op = OP_ASM;
    node->type = typeVoid();
    node->text = sc_intern(line);
    // Words that name C objects.
    for (const char *p = line; *p != '\0';) {
        auto wordChar = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '?';
        };
        if (!wordChar(*p)) {
            ++p;
            continue;
        }
        const char *start = p;
        while (*p != '\0' && wordChar(*p)) {
            ++p;
        }
        if (*start != '_') {
            continue;
        }
        const char *end = start + 1;
        while (end < p && *end != '?') {
            ++end;
        }
        std::string name(start, end);
        if (name == "_main") {
            continue;
        }
        gen.objRefTable.emplace(name, ObjRef{name, 1});
        requestName(name.c_str());
        if (Symbol *s = symFind(name.c_str())) {
            s->locFlags |= 0x10;
        }
    }
    return node;
}

// ---- tokens to nodes ----

ExprNode *numberNode(const char *tok) {
    const char *p = tok;
    bool lead = false;
    if (*p == '-') {
        lead = true;
        ++p;
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    if (negative) {
        value = 0u - value;
    }
    ExprNode *n = newConst(static_cast<int32_t>(value));
    if (lead) {
        n->value = static_cast<int32_t>(0u - static_cast<uint32_t>(n->value));
    }
    uint32_t bits = 0;
    while (*p >= 'A' && *p <= 'Z') {
        bits |= ic_qualifier_bits(*p);
        ++p;
    }
    if (bits != 0) {
        n->type = typeQualify(n->type, bits);
    }
    return n;
}

// The last subtree that a rewrite text's reference copied: a complete
// operand, whatever its operator.
ExprNode *g_treeRef = nullptr;

// A part of the matched tree named in a rewrite text: L the left child, R
// the right child, N the node, J with a path of 0 (left) and 1 (right) up to
// a closing N. The answer is a copy of that subtree.
ExprNode *treeReference(ExprNode *matched, const char *tok) {
    ExprNode *n = matched;
    for (const char *p = tok; *p;) {
        char c = *p;
        if (c == 'L' || c == 'R') {
            n = n ? (c == 'L' ? n->left : n->right) : nullptr;
            ++p;
        } else if (c == 'N') {
            ++p;
        } else if (c == 'J') {
            ++p;
            while (*p == '0' || *p == '1') {
                n = n ? (*p == '0' ? n->left : n->right) : nullptr;
                ++p;
            }
            if (*p != 'N') {
                alert_report_once(1118, p);
                n = nullptr;
                break;
            }
            ++p;
        } else {
            alert_report_once(1119, p);
            n = nullptr;
            break;
        }
    }
    g_treeRef = n ? copyTree(n) : newConst(0);
    return g_treeRef;
}

// Appends a whole subtree in prefix order (node, left, right).
void appendSubtree(Vector *seq, ExprNode *n) {
    if (n == nullptr) {
        return;
    }
    ExprNode *left = n->left;
    ExprNode *right = n->right;
    uint32_t arity = ic_op_arity(static_cast<int>(n->op));
    vec_push(seq, n);
    if (arity == OPP_UNARY || arity == OPP_BINARY) {
        appendSubtree(seq, left);
    }
    if (arity == OPP_BINARY) {
        appendSubtree(seq, right);
    }
}

// One node for a token; nullptr when the token gave none (the caller then
// takes the next token).
ExprNode *tokenToNode(PcodeReader &r, const char *tok) {
    char c = tok[0];
    if (r.rewriteNode && (c == 'L' || c == 'R' || c == 'N' || c == 'J')) {
        return treeReference(r.rewriteNode, tok);
    }
    if ((c >= '0' && c <= '9') || (c == '-' && tok[1] >= '0' && tok[1] <= '9')) {
        return numberNode(tok);
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
        Symbol *s = symLookup(tok);
        if (gen.inFunction && s->levelMask != 0) {
            gen.curLevelMask = s->levelMask;
        }
        // A name in an expression is an object or a function. One that no
        // record has declared yet, or that names a basic type, a typedef or a
        // tag (a value no data definition or label gives), is checked once
        // the whole program is read.
        if (s->kind != 'F' && r.rewriteNode == nullptr)
            gen.undeclaredUses.try_emplace(s->serial, s, LabelRef{0, 0, 0, gen.curSrcFile, gen.curSrcLine});
        return newIdNode(s);
    }
    if (c == '`' || c == '\'') {
        TypeNode *t = parseTypeString(tok + 1);
        return newTypeNode(t != nullptr ? t : typeVoid());
    }
    // A floating constant: '.' and the constant's text. A text that itself
    // starts with '.' (".5" written as "..5") is one too, not an operator.
    if (c == '.' && ((tok[1] != '\0' && tok[1] != '.') || (tok[1] == '.' && tok[2] >= '0' && tok[2] <= '9'))) {
        ExprNode *n = newNode();
        n->op = OP_FCONST;
        n->type = typeDouble();
        n->fvalue = floatRound(std::strtod(tok + 1, nullptr), typeSize(n->type));
        return n;
    }
    int code = ic_op_lookup(tok);
    if (code < 0) {
        alert_report(730, tok);
        return nullptr;
    }
    if (code == OP_ASM) {
        return readAsmLine(r);
    }
    if (ic_op_arity(code) == OPP_STRUCTURAL) {
        if (code == OP_REC_VAR || code == OP_REC_STRUCT || code == OP_REC_UNION || code == OP_REC_ENUM) {
            gen.phases.readDeclaration(r, code);
        } else {
            alert_report(1121);
        }
        return nullptr;
    }
    ExprNode *n = newOpNode0(static_cast<uint32_t>(code));
    if (code == OP_SWITCH) {
        if (gen.pendingSwitch != 0) {
            n->value = gen.pendingSwitch;
        } else {
            n->value = (gen.mFlags & MF_SPEEDOPT) != 0 ? 4 : 5;
        }
        gen.pendingSwitch = 0;
    }
    return n;
}

// The next node of an expression: tokens that give no node are passed over.
ExprNode *nextNode(PcodeReader &r, const char *first) {
    const char *tok = first;
    for (;;) {
        if (tok == nullptr) {
            tok = readToken(r);
            if (tok == nullptr) {
                return nullptr;
            }
        }
        std::string held(tok);
        ExprNode *n = tokenToNode(r, held.c_str());
        if (n != nullptr) {
            return n;
        }
        tok = nullptr;
    }
}

void append(Vector *seq, ExprNode *n) {
    if (gen.pendingComment != nullptr) {
        n->comment = gen.pendingComment;
        gen.pendingComment = nullptr;
    }
    vec_push(seq, n);
}

bool isLabelOp(uint32_t op) {
    return op == OP_JUMP || op == OP_JUMP_END || op == OP_LABEL || op == OP_LABEL_END;
}

// A label or string number a record names, kept until the record is taken.
void noteReference(uint32_t op, uint32_t written, uint32_t mapped) {
    gen.recordRefs.push_back({written, mapped, op, gen.curSrcFile, gen.curSrcLine});
}

}  // namespace

bool readPrefixExprFrom(PcodeReader &r, const char *first, Vector *seq) {
    constexpr size_t kMaxExprDepth = 4000;
    // Explicit count of operands still due, so that no nesting depth of the
    // input can exhaust the stack.
    struct Pending {
        uint32_t op;
        int due;  // operands still to read
    };
    std::vector<Pending> open;
    // Dereferences open around the operand being read. The pointer analysis
    // follows a chain of them one level per round, each round over the whole
    // chain: a chain longer than any program needs is refused before it.
    constexpr size_t kMaxDerefChain = 64;
    size_t derefsOpen = 0;
    // Conditionals open in the value a condition gives when true: each level
    // keeps a temporary live across every block of the levels inside it,
    // and the flow rounds grow with both (a chain in the value when false
    // is not limited here: it keeps one temporary at a time).
    constexpr size_t kMaxCondNesting = 64;
    size_t trueBranchesOpen = 0;
    std::string firstTok = first != nullptr ? std::string(first) : std::string();
    bool useFirst = first != nullptr;
    for (;;) {
        // A label operand is one token.
        bool labelOperand = false;
        bool caseOperand = false;
        if (!open.empty()) {
            const Pending &top = open.back();
            labelOperand = isLabelOp(top.op) || (top.op == OP_JUMP_IF && top.due == 1);
            caseOperand = top.op == OP_STRING;
        }
        ExprNode *n = nullptr;
        if (labelOperand || caseOperand) {
            const char *tok = useFirst ? firstTok.c_str() : readToken(r);
            useFirst = false;
            if (tok == nullptr) {
                alert_report(714, ']');
                return false;
            }
            std::string held(tok);
            n = tokenToNode(r, held.c_str());
            if (n == nullptr) {
                alert_report(714, ']');
                return false;
            }
            // A label is a number (or, where one is defined, the function's
            // name for its entry, or ".." for a brace of an initializer): an
            // operator there ("[e :U :U 35 ]") made a label that the assembly
            // never defined, and a jump to a name jumped to an object's
            // address.
            const bool defines = open.back().op == OP_LABEL || open.back().op == OP_LABEL_END;
            if (n != g_treeRef && n->op != OP_CONST && !(defines && n->op == OP_EMPTY) &&
                (n->op != OP_ID || (!defines && r.rewriteNode == nullptr))) {
                alert_report(kMsgNotALabel, held.c_str());
                freeNode(n);
                for (const char *t = readToken(r); t != nullptr && std::strcmp(t, "]") != 0; t = readToken(r)) {
                }
                return false;
            }
            if (n->op == OP_CONST) {
                const auto written = static_cast<uint32_t>(n->value);
                if (labelOperand) {
                    n->value = static_cast<int32_t>(mapLabel(gen.moduleCounter, written));
                } else {
                    n->value = static_cast<int32_t>(written + gen.labelBase);
                    gen.maxLabel = std::max(gen.maxLabel, static_cast<uint32_t>(n->value));
                }
                noteReference(open.back().op, written, static_cast<uint32_t>(n->value));
            }
        } else {
            n = nextNode(r, useFirst ? firstTok.c_str() : nullptr);
            useFirst = false;
            if (n == nullptr) {
                alert_report(714, ']');
                return false;
            }
        }
        int operands = 0;
        if (n == g_treeRef) {
            g_treeRef = nullptr;
            r.treeRefs.push_back(n);
            appendSubtree(seq, n);
        } else {
            append(seq, n);
            uint32_t arity = ic_op_arity(static_cast<int>(n->op));
            operands = arity == OPP_BINARY ? 2 : arity == OPP_UNARY ? 1 : 0;
        }
        if (operands > 0) {
            // Deeper than any pass over the tree may go, or a chain the
            // analyses would take too long over: the rest of the record is
            // passed over.
            unsigned refused = 0;
            size_t limit = 0;
            if (open.size() >= kMaxExprDepth) {
                refused = 3505;
                limit = kMaxExprDepth;
            } else if (n->op == OP_DEREF && ++derefsOpen > kMaxDerefChain) {
                refused = 3521;
                limit = kMaxDerefChain;
            } else if (n->op == OP_COND && trueBranchesOpen >= kMaxCondNesting) {
                refused = 3522;
                limit = kMaxCondNesting;
            }
            if (refused != 0) {
                alert_report(refused, static_cast<unsigned>(limit));
                for (const char *t = readToken(r); t != nullptr && std::strcmp(t, "]") != 0; t = readToken(r)) {
                }
                return false;
            }
            if (n->op == OP_COLON) ++trueBranchesOpen;
            open.push_back({n->op, operands});
            continue;
        }
        // A subtree is complete: close the operators it completes.
        for (;;) {
            if (open.empty()) {
                return true;
            }
            Pending &top = open.back();
            if (--top.due > 0) {
                if (top.op == OP_COLON) --trueBranchesOpen;
                break;
            }
            if (top.op == OP_SWITCH) {
                auto *last = static_cast<ExprNode *>(vec_top(seq));
                if (last != nullptr && last->op == OP_CONST) {
                    const auto written = static_cast<uint32_t>(last->value);
                    last->value = static_cast<int32_t>(mapLabel(gen.moduleCounter, written));
                    noteReference(OP_SWITCH, written, static_cast<uint32_t>(last->value));
                }
            }
            if (top.op == OP_DEREF) --derefsOpen;
            open.pop_back();
        }
    }
}

bool readPrefixExpr(PcodeReader &r, Vector *seq) { return readPrefixExprFrom(r, nullptr, seq); }

ExprNode *readExpr(PcodeReader &r) {
    Vector *seq = vec_new();
    ExprNode *tree = nullptr;
    r.treeRefs.clear();
    if (readPrefixExpr(r, seq)) {
        tree = seqToTree(seq, r.treeRefs);
    }
    r.treeRefs.clear();
    seqFree(seq);
    // What the program reads decides which run-time routines the libraries
    // give it (a rewrite's own text calls only what it was chosen for).
    if (tree != nullptr && r.rewriteNode == nullptr && !gen.fnListMode) {
        noteRuntimeNeeds(tree);
    }
    return tree;
}

void pushBlock() {
    ++gen.blockLevel;
    gen.blockLines.push_back(gen.curSrcLine);
}

void popBlock() {
    gen.lastCloseLine = gen.curSrcLine;
    if (!gen.blockLines.empty()) {
        gen.blockLines.pop_back();
    }
    --gen.blockLevel;
    symDropAbove(gen.blockLevel);
}

namespace {

// Numbers of a message list: separated by any of " ,\r\t():".
void messageList(const char *text, int command) {
    const char *p = text;
    for (;;) {
        while (*p != '\0' && std::strchr(" ,\r\t():", *p) != nullptr) {
            ++p;
        }
        unsigned long n = 0;
        bool any = false;
        while (*p >= '0' && *p <= '9') {
            if (n < 100000) {
                n = n * 10 + static_cast<unsigned long>(*p - '0');
            }
            ++p;
            any = true;
        }
        if (!any || n == 0) {
            return;
        }
        alert_control(static_cast<unsigned>(n), command);
        while (*p != '\0' && std::strchr(" ,\r\t():", *p) == nullptr) {
            ++p;
        }
    }
}

std::string nextWord(PcodeReader &r) {
    const char *t = readToken(r);
    return t != nullptr ? std::string(t) : std::string();
}

int32_t constantOf(ExprNode *tree) {
    int32_t v = 0;
    if (tree != nullptr) {
        ExprNode *n = tree;
        while (n->op == OP_CONV && n->left != nullptr) {
            n = n->left;
        }
        if (n->op == OP_CONST) {
            v = n->value;
        }
        freeTree(tree);
    }
    return v;
}

// Pragma sub-records up to "]".
void readPragma(PcodeReader &r) {
    for (;;) {
        const char *t = readToken(r);
        if (t == nullptr) {
            alert_report(714, ']');
            return;
        }
        std::string tok(t);
        switch (tok[0]) {
        case ']':
            return;
        case 'a':
            if (ieq(tok.c_str(), "addrqual")) {
                setAddrQual(nextWord(r).c_str());
            } else {
                Symbol *s = symLookup(nextWord(r).c_str());
                for (int i = 0; i < 2; ++i) {
                    uint32_t v = static_cast<uint32_t>(constantOf(readExpr(r)));
                    s->frameSize[i] = std::max(s->frameSize[i], v);
                }
            }
            break;
        case 'b': {
            std::string word = nextWord(r);
            size_t sep = word.find_first_of(" ,\r\t()");
            if (sep == std::string::npos) {
                alert_report(735, word.c_str());
                break;
            }
            std::string name = word.substr(0, sep);
            unsigned long value = std::strtoul(word.c_str() + sep + 1, nullptr, 16);
            if (name == "USR_MODE" || name == "SYS_MODE") {
                if (gen.usrModeSeen) {
                    alert_report(736);
                    break;
                }
                gen.usrModeSeen = true;
            }
            std::string out = "\tGLOBAL __" + name + "\n\t__" + name + "\tEQU 0";
            char hex[32];
            std::snprintf(hex, sizeof hex, "%lxh\n", value);
            out += hex;
            gen.phases.asmWrite(out.c_str());
            break;
        }
        case 'c': {
            Symbol *s = symLookup(nextWord(r).c_str());
            s->labelName = sc_intern(nextWord(r).c_str());
            break;
        }
        case 'e':
        case 'g':
        case 'n':
        case 'y': {
            int command = tok[0] == 'e' ? 3 : tok[0] == 'g' ? 2 : tok[0] == 'n' ? 1 : 0;
            std::string list = nextWord(r);
            if ((tok[0] == 'n' || tok[0] == 'y') && list == "]") {
                alert_control(0, tok[0] == 'n' ? ALERT_DISABLE_WARNINGS : ALERT_RESET);
                return;
            }
            messageList(list.c_str(), command);
            break;
        }
        case 'f': {
            Symbol *s = symLookup(nextWord(r).c_str());
            s->printfMask |= static_cast<uint32_t>(constantOf(readExpr(r)));
            break;
        }
        case 'i': {
            Symbol *s = symLookup(nextWord(r).c_str());
            s->locFlags |= 0x800;
            gen.phases.regList(s, "");
            break;
        }
        case 'k':
            alert_control(0, ALERT_PUSH);
            break;
        case 'o':
            alert_control(0, ALERT_POP);
            break;
        case 'l': {
            unsigned long level = std::strtoul(nextWord(r).c_str(), nullptr, 10);
            if (level > 1) {
                alert_report(1372, 1);
            }
            gen.pendingLevelMask |= 1u << (level % 32);
            break;
        }
        case 'm':
            if (tok == "mainexit") {
                gen.mainExit = true;
                break;
            }
            [[fallthrough]];
        case 'w': {
            static const char *const words[] = {"auto", "simple", "search", "direct", "speed", "space", "time"};
            std::string word = nextWord(r);
            bool found = false;
            for (int i = 0; i < 7; ++i) {
                if (word == words[i]) {
                    gen.pendingSwitch = i;
                    found = true;
                }
            }
            if (!found) {
                alert_report(737, word.c_str());
            }
            break;
        }
        case 'p':
            nextWord(r);
            gen.structAlignMask = 0;
            break;
        case 'r': {
            unsigned long n = std::strtoul(nextWord(r).c_str(), nullptr, 10);
            if (n > 255) {
                alert_report(738, static_cast<unsigned>(gen.returnOffset));
            }
            gen.returnOffset = static_cast<uint8_t>(n);
            break;
        }
        case 's': {
            std::string word = nextWord(r);
            size_t eq = word.find_first_of("=:");
            std::string name = eq == std::string::npos ? std::string() : word.substr(0, eq);
            std::string target;
            if (eq != std::string::npos) {
                size_t end = word.find_first_of(":=;", eq + 1);
                target = word.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
            }
            if (name.empty() || target.empty()) {
                alert_report(733, word.c_str());
                break;
            }
            std::string out = ";\tpragma psect " + name + "=" + target + "\n";
            gen.phases.asmWrite(out.c_str());
            gen.psectMapTable[gen.curSrcFile].emplace(name, target);
            if (name == "text") {
                gen.textPsectTarget = sc_intern(target.c_str());
            }
            break;
        }
        case 'u': {
            Symbol *s = symLookup(nextWord(r).c_str());
            gen.phases.regList(s, nextWord(r).c_str());
            break;
        }
        case 'v':
            gen.phases.regList(nullptr, nextWord(r).c_str());
            break;
        case 'x':  // config setting (name=value): one token, never honoured
            alert_report(kMsgConfigSetting, nextWord(r).c_str());
            break;
        case 'L':  // variable location: two tokens
            nextWord(r);
            nextWord(r);
            break;
        default:
            alert_report(715, tok[0]);
            break;
        }
    }
}

void readString(PcodeReader &r) {
    // The offset is the module's: string records may follow the functions
    // that use them, and file-scope initializers name strings too.
    const uint32_t written = static_cast<uint32_t>(constantOf(readExpr(r)));
    uint32_t label = written + gen.labelBase;
    gen.maxLabel = std::max(gen.maxLabel, label);
    // One string per number: a second would define its label twice.
    const bool again = std::any_of(gen.stringConsts.begin(), gen.stringConsts.end(),
                                   [label](const StringConst *c) { return c->label == label; });
    if (again) alert_report(kMsgStringTwice, written);
    gen.stringStore.push_back(std::make_unique<StringConst>());
    StringConst *sc = gen.stringStore.back().get();
    sc->label = label;
    sc->serial = ++gen.stringSerial;
    for (;;) {
        const char *t = readToken(r);
        if (t == nullptr) {
            alert_report(714, ']');
            break;
        }
        if (std::strcmp(t, "]") == 0) {
            break;
        }
        sc->bytes.push_back(static_cast<uint8_t>(std::strtol(t, nullptr, 10)));
    }
    sc->length = static_cast<uint32_t>(sc->bytes.size());
    if (again) {
        gen.stringStore.pop_back();
        return;
    }
    // The label stands for the whole string: a pointer into it reaches as
    // far as the string does.
    sc->symbol = strLabelSym(label);
    TypeNode *whole = typeDerive(typeQualify(typeNamed("uc"), kQualConst), TK_ARRAY);
    setArrayCount(whole, sc->length);
    sc->symbol->type = whole;
    gen.stringConsts.push_back(sc);
}

// An initializer expression that is a zero constant (conversions skipped),
// or a brace of an aggregate initializer.
bool isZeroSeq(Vector *seq) {
    ExprNode *tree = seqToTree(seq);
    bool zero = tree != nullptr && isZeroConst(tree);
    freeTree(tree);
    return zero;
}

uint32_t seqTopOp(Vector *seq) {
    return vec_size(seq) != 0 ? static_cast<ExprNode *>(vec_get(seq, 0))->op : static_cast<uint32_t>(OP_NONE);
}

void dropInitList(Vector *list) {
    for (size_t i = 0; i < vec_size(list); ++i) seqFree(static_cast<Vector *>(vec_get(list, i)));
    vec_free(list);
}

void readInitializer(PcodeReader &r) {
    bool savedDirectives = gen.lineDirectives;
    gen.lineDirectives = false;
    const char *name = readToken(r);
    if (name == nullptr) {
        alert_report(714, ']');
        gen.lineDirectives = savedDirectives;
        return;
    }
    Symbol *obj = symLookup(name);
    obj->flags &= ~0x10000u;
    // Two modules that both give a global object an initial value define it
    // twice: the one object cannot hold both.
    if (obj->initFile != nullptr) alert_report(3513, obj->name, obj->initFile, obj->initLine);
    obj->initFile = gen.curSrcFile != nullptr ? gen.curSrcFile : "";
    obj->initLine = static_cast<int>(gen.curSrcLine);
    obj->srcFile = gen.curSrcFile;
    obj->srcLine = gen.curSrcLine;
    // The expressions up to "]"; assembly lines among them are written at once.
    gen.recordRefs.clear();
    Vector *list = vec_new();
    for (;;) {
        const char *t = readToken(r);
        if (t == nullptr) {
            alert_report(714, ']');
            break;
        }
        if (std::strcmp(t, "]") == 0) {
            break;
        }
        std::string first(t);
        Vector *seq = vec_new();
        if (!readPrefixExprFrom(r, first.c_str(), seq)) {
            seqFree(seq);
            break;
        }
        if (seqTopOp(seq) == OP_ASM) {
            ExprNode *tree = seqToTree(seq);
            seqFree(seq);
            if (tree != nullptr) gen.phases.genStatement(tree);
            continue;
        }
        vec_push(list, seq);
    }
    uint32_t quals = typeQualBits(obj->type);
    bool isConst = (quals & 0x80000) != 0;
    bool persistent = (quals & 0x20) != 0;
    // A non-const object whose values are all zero is placed with the
    // uninitialised data.
    bool allZero = !isConst;
    for (size_t i = 0; allZero && i < vec_size(list); ++i) {
        auto *seq = static_cast<Vector *>(vec_get(list, i));
        uint32_t op = seqTopOp(seq);
        if (op != OP_LABEL && op != OP_EMPTY && !isZeroSeq(seq)) allZero = false;
    }
    if (vec_size(list) == 0 || allZero) {
        dropInitList(list);
    } else {
        for (const LabelRef &ref : gen.recordRefs)
            if (ref.op == OP_STRING) gen.stringUses.push_back(ref);
        if (persistent) alert_report(1081, obj->name);
        if (obj->initList != nullptr) dropInitList(obj->initList);
        obj->initList = list;
        uint32_t size = measureInitializer(obj);
        TypeNode *u = typeUnqual(obj->type);
        if (u != nullptr && u->kind == TK_ARRAY && u->count == 0) {
            uint32_t esize = typeSize(u->inner);
            if (esize == 0) {
                alert_report(1082);
            } else {
                setArrayCount(obj->type, (size + esize - 1) / esize);
                setVarRegion(obj);
            }
        }
    }
    gen.recordRefs.clear();
    gen.curSrcFile = obj->srcFile;
    gen.curSrcLine = obj->srcLine;
    if (obj->levelMask != 0 && !gen.dryRun) gen.curLevelMask = obj->levelMask;
    gen.lineDirectives = savedDirectives;
}

const char *funcName(const Symbol *f) { return f == nullptr ? "" : f->name != nullptr ? f->name : f->asmName; }

// The labels and strings a statement names: a label defined twice in one
// function would be a symbol defined twice in the assembly.
void takeStatementRefs() {
    for (const LabelRef &ref : gen.recordRefs) {
        if (ref.op == OP_STRING) {
            gen.stringUses.push_back(ref);
        } else if (ref.op == OP_LABEL || ref.op == OP_LABEL_END) {
            if (!gen.funcLabels.emplace(ref.mapped, ref).second) {
                SourceAtDeclaration at(ref.file, ref.line);
                alert_report(kMsgLabelTwice, ref.number, funcName(gen.curFunc));
            }
        } else {
            gen.funcJumps.push_back(ref);
        }
    }
    gen.recordRefs.clear();
}

// A label given by a name is the entry of the function whose body holds it,
// given once: another function's or an object's name, or the entry given
// again, would be a symbol defined twice in the assembly.
bool checkEntryLabel(Vector *seq) {
    const uint32_t op = seqTopOp(seq);
    if ((op != OP_LABEL && op != OP_LABEL_END) || vec_size(seq) < 2) return true;
    const auto *operand = static_cast<const ExprNode *>(vec_get(seq, 1));
    if (operand->op != OP_ID || operand->sym == nullptr) return true;
    if (operand->sym != gen.curFunc) {
        alert_report(kMsgForeignEntry, funcName(operand->sym), funcName(gen.curFunc));
        return false;
    }
    if (gen.entryLabelSeen) {
        alert_report(kMsgEntryTwice, funcName(gen.curFunc));
        return false;
    }
    gen.entryLabelSeen = true;
    return true;
}

// No operator stores into a function: its code is no object to write.
bool checkStores(Vector *seq) {
    for (size_t i = 0; i + 1 < vec_size(seq); ++i) {
        const auto *n = static_cast<const ExprNode *>(vec_get(seq, i));
        const uint32_t props = ic_op_props(static_cast<int>(n->op));
        if ((props & OPP_ARITY) != OPP_BINARY || (props & OPP_SIDE_EFFECT) == 0 || (props & OPP_WALK_FLAG) != 0)
            continue;
        // The destination follows its operator in prefix order.
        const auto *dest = static_cast<const ExprNode *>(vec_get(seq, i + 1));
        if (dest->op != OP_ID || dest->sym == nullptr) continue;
        const TypeNode *t = typeUnqual(dest->sym->type);
        if (t != nullptr && t->kind == TK_FUNCTION) {
            alert_report(kMsgStoreIntoFunction, funcName(dest->sym));
            return false;
        }
    }
    return true;
}

// A function's name stands only where a call names its callee, where its
// address is taken or as its entry label: anywhere else its code address was
// read as a data object.
bool checkFunctionValues(Vector *seq) {
    struct Open {
        uint32_t op;
        int operand;  // of the operand read next
        int operands;
    };
    std::vector<Open> open;
    for (size_t i = 0; i < vec_size(seq); ++i) {
        const auto *n = static_cast<const ExprNode *>(vec_get(seq, i));
        if (n->op == OP_ID && n->sym != nullptr && n->sym->kind == 'F' && typeUnqual(n->sym->type) != nullptr &&
            typeUnqual(n->sym->type)->kind == TK_FUNCTION) {
            const bool named = !open.empty() && ((open.back().op == OP_CALL && open.back().operand == 0) ||
                                                 open.back().op == OP_ADDR || isLabelOp(open.back().op));
            if (!named) {
                alert_report(kMsgFunctionAsValue, funcName(n->sym));
                return false;
            }
        }
        const uint32_t arity = ic_op_arity(static_cast<int>(n->op));
        const int operands = arity == OPP_BINARY ? 2 : arity == OPP_UNARY ? 1 : 0;
        if (operands > 0) {
            open.push_back({n->op, 0, operands});
            continue;
        }
        while (!open.empty() && ++open.back().operand == open.back().operands) open.pop_back();
    }
    return true;
}

// At the end of a body: the function gave its entry label (without it a
// call names a symbol nothing defines), and every jump goes to a label of
// the same function.
void checkFunctionLabels() {
    if (gen.curFunc != nullptr && !gen.entryLabelSeen) alert_report(kMsgNoEntry, funcName(gen.curFunc));
    gen.entryLabelSeen = false;
    for (const LabelRef &ref : gen.funcJumps) {
        if (gen.funcLabels.count(ref.mapped) == 0) {
            SourceAtDeclaration at(ref.file, ref.line);
            alert_report(kMsgNoSuchLabel, ref.number, funcName(gen.curFunc));
        }
    }
    gen.funcJumps.clear();
    gen.funcLabels.clear();
}

void readStatement(PcodeReader &r) {
    Vector *seq = vec_new();
    gen.recordRefs.clear();
    if (!readPrefixExpr(r, seq)) {
        seqFree(seq);
        gen.recordRefs.clear();
        return;
    }
    if (!gen.inFunction) {
        if (gen.curFunc == nullptr) {
            alert_report(714, ']');
            seqFree(seq);
            gen.recordRefs.clear();
            expectChar(r, ']');
            return;
        }
        gen.curFuncInfo = gen.phases.newFunc(gen.curFunc);
        gen.inFunction = true;
    }
    if (!checkEntryLabel(seq) || !checkStores(seq) || !checkFunctionValues(seq)) {
        seqFree(seq);
        gen.recordRefs.clear();
        expectChar(r, ']');
        return;
    }
    takeStatementRefs();
    if (!gen.fnListMode) {
        noteRuntimeNeedsOfSequence(seq);
    }
    gen.phases.addStatement(gen.curFuncInfo, seq);
    expectChar(r, ']');
}

void endBlock() {
    popBlock();
    if (gen.blockLevel == 1) {
        checkFunctionLabels();
        if (gen.curFunc != nullptr) {
            gen.finishedFuncs.push_back(gen.curFunc);
        }
        gen.curFunc = nullptr;
        gen.pendingSwitch = 0;
        gen.phases.resetFuncRegs();
        gen.phases.initRegSets();
        gen.inFunction = false;
        gen.curLevelMask = 1;
        gen.pendingLevelMask = 1;
    }
}

}  // namespace

void readRecords(PcodeReader &r) {
    if (r.hasVersionLine) {
        int major = 0;
        int minor = 0;
        int32_t before = r.src.remaining;
        if (!ic_read_version(r.src, major, minor)) {
            alert_report(718, IC_VERSION_MAJOR, IC_VERSION_MINOR);
        }
        (void)before;
        setSourceFile("");
    }
    gen.phases.initRegSets();
    gen.curLevelMask = 1;
    gen.pendingLevelMask = 1;
    for (;;) {
        const char *t = readToken(r);
        if (t == nullptr) {
            return;
        }
        int code = ic_op_lookup(t);
        switch (code) {
        case OP_ASM: {
            ExprNode *n = readAsmLine(r);
            if (n == nullptr) {
                break;
            }
            if (gen.inFunction) {
                Vector *seq = vec_new();
                vec_push(seq, n);
                gen.phases.addStatement(gen.curFuncInfo, seq);
            } else if (!gen.fnListMode) {
                gen.phases.genStatement(n);
            } else {
                freeNode(n);
            }
            break;
        }
        case OP_REC_STRING:
            readString(r);
            break;
        case OP_REC_STMT:
            readStatement(r);
            break;
        case OP_REC_FUNC:
            expectChar(r, ']');
            break;
        case OP_REC_INIT:
            readInitializer(r);
            break;
        case OP_REC_PRAGMA:
            readPragma(r);
            break;
        case OP_REC_ENUM:
        case OP_REC_NAMES:
        case OP_REC_STRUCT:
        case OP_REC_UNION:
        case OP_REC_VAR:
            gen.phases.readDeclaration(r, code);
            break;
        case OP_BLOCK_OPEN:
            pushBlock();
            break;
        case OP_BLOCK_CLOSE:
            // A "}" that no "{" of this module opened would close the
            // module itself.
            if (gen.blockLevel <= gen.moduleFloor) {
                alert_report(kMsgStrayClose, gen.moduleInput);
                break;
            }
            endBlock();
            break;
        default:
            alert_report(714, '[');
            break;
        }
    }
}

namespace {

// One module: an input file, a library module or standard input, read one
// block level deeper than its surroundings.
void readModule(PcodeReader &r) {
    pushBlock();
    const int16_t moduleLevel = gen.blockLevel;
    const int16_t savedFloor = gen.moduleFloor;
    const char *savedInput = gen.moduleInput;
    gen.moduleFloor = moduleLevel;
    gen.moduleInput = sc_intern(r.inputName.c_str());
    readRecords(r);
    // A module ends at the level it began: one that ends inside a function
    // body (a truncated file) would make the next module's statements part
    // of that function. The body is closed here, as its "}" would.
    if (gen.blockLevel > moduleLevel) {
        const Symbol *f = gen.inFunction ? gen.curFunc : nullptr;
        const char *open = f != nullptr ? (f->asmName != nullptr ? f->asmName : f->name) : nullptr;
        if (open != nullptr)
            alert_report(kMsgEndInBody, gen.moduleInput, open);
        else
            alert_report(kMsgEndInBlock, gen.moduleInput);
        while (gen.blockLevel > moduleLevel) endBlock();
    }
    gen.moduleFloor = savedFloor;
    gen.moduleInput = savedInput;
    popBlock();
}

}  // namespace

void readLibraryModule(PcodeReader &r) {
    ++gen.moduleCounter;
    readModule(r);
    gen.labelBase = gen.maxLabel;
}

bool isLibraryName(const std::string &name) {
    size_t dot = name.rfind('.');
    return dot != std::string::npos && ieq(name.c_str() + dot, ".lpp");
}

bool isIntermediateCodeFile(const std::string &name) {
    struct stat st {};
    // Only a regular file is opened: a FIFO or a device would wait or be
    // consumed by the look.
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(name.c_str(), "rb"), std::fclose);
    if (!f) return false;
    IcSource src;
    ic_source_file(src, f.get());
    int major = 0, minor = 0;
    return ic_read_version(src, major, minor);
}

namespace {

int compareTails(const StringConst *a, const StringConst *b) {
    // Bytes compared from the last backwards; a proper suffix sorts after.
    size_t i = a->bytes.size();
    size_t j = b->bytes.size();
    while (i > 0 && j > 0) {
        --i;
        --j;
        if (a->bytes[i] != b->bytes[j]) {
            return a->bytes[i] > b->bytes[j] ? -1 : 1;
        }
    }
    if (i != j || a->bytes.size() != b->bytes.size()) {
        return a->bytes.size() > b->bytes.size() ? -1 : 1;
    }
    return a->serial < b->serial ? -1 : (a->serial > b->serial ? 1 : 0);
}

// Every name an expression uses is declared somewhere in the program as an
// object or a function.
void checkDeclaredNames() {
    for (const auto &[serial, use] : gen.undeclaredUses) {
        if (use.first->kind != 'F') {
            SourceAtDeclaration at(use.second.file, use.second.line);
            alert_report(use.first->kind == 0 ? kMsgUndeclared : kMsgTypeAsValue, use.first->name);
        }
    }
    gen.undeclaredUses.clear();
}

// Every string a record names is given by a "[a" record of the program.
void checkStringUses() {
    std::set<uint32_t> given;
    for (const StringConst *c : gen.stringConsts) given.insert(c->label);
    for (const LabelRef &ref : gen.stringUses) {
        if (given.count(ref.mapped) == 0) {
            SourceAtDeclaration at(ref.file, ref.line);
            alert_report(kMsgNoSuchString, ref.number);
        }
    }
    gen.stringUses.clear();
}

void shareStringTails() {
    if (gen.stringConsts.empty()) {
        return;
    }
    std::vector<StringConst *> sorted = gen.stringConsts;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StringConst *a, const StringConst *b) { return compareTails(a, b) < 0; });
    std::vector<StringConst *> hosts;
    StringConst *host = sorted[0];
    for (size_t k = 1; k < sorted.size(); ++k) {
        StringConst *s = sorted[k];
        bool tail = s->length <= host->length && !(s->length == 0 && host->length != 0) &&
                    std::equal(s->bytes.begin(), s->bytes.end(), host->bytes.end() - s->length);
        if (tail) {
            s->host = host;
            s->offset = host->length - s->length;
            gen.sharedStrings.push_back(s);
        } else {
            hosts.push_back(host);
            host = s;
        }
    }
    hosts.push_back(host);
    gen.stringConsts = std::move(hosts);
}

}  // namespace

void readInputs(const std::vector<std::string> *files) {
    if (files == nullptr) {
        PcodeReader r;
        ic_source_file(r.src, stdin);
        r.inputName = "(standard input)";
        readModule(r);
    } else {
        for (const std::string &name : *files) {
            if (isLibraryName(name)) {
                gen.libraries.push_back(name);
                continue;
            }
            gen.libraryCode = false;
            ++gen.inputFileCounter;
            FILE *f = std::fopen(name.c_str(), "rb");
            if (f == nullptr) {
                alert_report(140, "intermediate", name.c_str());
                continue;
            }
            PcodeReader r;
            ic_source_file(r.src, f);
            r.inputName = name;
            readLibraryModule(r);
            std::fclose(f);
        }
        gen.libraryCode = true;
        loadLibraries(gen.libraries);
        gen.libraryCode = false;
        gen.moduleCounter = 0;
        gen.labelBase = 0;
    }
    checkDeclaredNames();
    checkStringUses();
    shareStringTails();
    gen.phases.layoutData();
}
