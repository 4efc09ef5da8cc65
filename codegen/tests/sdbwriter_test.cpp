// The symbolic-debug file: markers, type strings, records, signatures, and
// the register load and store statements.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "alert.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "regmodel.h"
#include "regstmt.h"
#include "sdbwriter.h"
#include "symtypes.h"
#include "testsupport.h"

namespace {

// A run with the debug file open on a temporary file.
struct SdbRun {
    SdbRun() {
        gen_reset();
        symReset();
        file = std::tmpfile();
        gen.sdbFile = file;
        setPosition("m.c", 1);
    }
    ~SdbRun() {
        gen.sdbFile = nullptr;
        std::fclose(file);
    }
    static void setPosition(const char *where, unsigned line) {
        gen.curSrcFile = where;
        gen.curSrcLine = line;
    }
    // A type string; leading "[N]" groups make arrays, outermost first.
    static TypeNode *typeOf(std::string text) {
        std::vector<uint32_t> counts;
        while (!text.empty() && text[0] == '[') {
            size_t close = text.find(']');
            counts.push_back(static_cast<uint32_t>(std::stoul(text.substr(1, close - 1))));
            text.erase(0, close + 1);
        }
        TypeNode *t = parseTypeString(text.c_str());
        for (size_t i = counts.size(); t != nullptr && i-- > 0;) {
            t = typeDerive(t, TK_ARRAY);
            setArrayCount(t, counts[i]);
        }
        return t;
    }
    // Everything written since the last call.
    std::string take() {
        std::fflush(file);
        std::string out;
        std::rewind(file);
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) out.append(buf, n);
        std::string fresh = out.substr(seen);
        seen = out.size();
        std::fseek(file, 0, SEEK_END);
        return fresh;
    }
    Symbol *var(const char *name, const char *type, int storage, const char *where = "m.c", unsigned line = 1) {
        Symbol *s = symNew(name);
        s->type = typeOf(type);
        s->storage = storage;
        s->srcFile = where;
        s->srcLine = line;
        return s;
    }
    FILE *file = nullptr;
    size_t seen = 0;
};

TEST(SdbWriter, LineMarkersAreMinimal) {
    SdbRun run;
    struct Step {
        const char *file;
        unsigned line;
        const char *written;
    } steps[] = {
        {"m.c", 3, "\"3 m.c\n"},
        {"m.c", 3, ""},           // the same position again
        {"m.c", 7, "\"7\n"},      // a new line alone
        {"h.h", 7, "\"7 h.h\n"},  // a new file with the same line
        {"", 9, ""},              // no file name: no marker
        {"h.h", 9, "\"9\n"},
    };
    for (const Step &s : steps) {
        SdbRun::setPosition(s.file, s.line);
        sdbLineMarker();
        EXPECT_EQ(run.take(), s.written) << s.file << ":" << s.line;
    }
    // A statement on the line after the last marker belongs to the marker.
    SdbRun::setPosition("h.h", 10);
    holdSdbLine();
    EXPECT_EQ(gen.curSrcLine, 9u);
    SdbRun::setPosition("h.h", 12);
    holdSdbLine();
    EXPECT_EQ(gen.curSrcLine, 12u);
}

TEST(SdbWriter, VariableRecordsByStorageClass) {
    SdbRun run;
    Symbol *ext = run.var("_x", "*Vi", 4, "m.c", 4);
    ext->locFlags = 0x9;
    Symbol *abs = run.var("_port", "Vuc", 4, "m.c", 5);
    abs->flags |= SF_ABSOLUTE;
    abs->address = 32;
    Symbol *noLoc = run.var("_y", "l", 4, "m.c", 5);  // an extern without location is written
    Symbol *stat = run.var("_count", "ui", 5, "m.c", 6);
    stat->debugName = nullptr;
    Symbol *labelled = run.var("F12", "uc", 5, "m.c", 6);
    labelled->debugName = "calls";
    Symbol *autoVar = run.var("main@i", "[4]c", 2, "m.c", 8);
    autoVar->locFlags = 0x9;
    autoVar->address = static_cast<uint32_t>(-3);
    Symbol *memParam = run.var("f@p", "i", 2, "m.c", 8);
    memParam->flags |= SF_MEM_PARAM;
    memParam->locFlags = 0x9;
    memParam->address = 2;
    Symbol *regParam = run.var("f@q", "uc", 1, "m.c", 8);
    regParam->locFlags = 0x6;
    regParam->reg = 1;
    Symbol *unplaced = run.var("main@j", "uc", 2, "m.c", 9);
    Symbol *made = run.var("temp", "uc", 5, "m.c", 9);
    made->flags |= SF_MADE;
    Symbol *func = run.var("_f", "(i", 4, "m.c", 10);
    func->labelName = "_f_label";
    func->locFlags |= LF_REENTRANT;
    for (Symbol *s : {ext, abs, noLoc, stat, labelled, autoVar, memParam, regParam, unplaced, made, func}) {
        sdbWriteVar(s);
    }
    const std::string reg = regName(1);
    EXPECT_EQ(run.take(), "\"4 m.c\n[v _x `*Vi  1 e 2 0 ]\n"
                          "\"5\n[v _port `Vuc  1 e 1 @32 ]\n"
                          "[v _y `l  1 e 4 0 ]\n"
                          "\"6\n[v _count `ui  1 s 2 count ]\n"
                          "[v F12 `uc  1 s 1 calls ]\n"
                          "\"8\n[v main@i `[4]c  1 a 4 -3 ]\n"
                          "[v f@p `i  1 p 2 2 ]\n"
                          "[v f@q `uc  1 p 1 " + reg + " ]\n"
                          "\"10\n[v _f_label `R(i  1 e 2 0 ]\n");
    EXPECT_NE(ext->flags & kSdbWritten, 0u);
    EXPECT_EQ(unplaced->flags & kSdbWritten, 0u);
}

TEST(SdbWriter, TypeStrings) {
    SdbRun run;
    struct Case {
        const char *type;
        bool reentrant;
        bool typedefForm;
        const char *text;
    } cases[] = {
        {"DVi", false, false, "`DVCi "},    // const gives both of its letters
        {"*Cuc", false, false, "`*DCuc "},
        {"[10]*i", false, false, "`[10]*i "},
        {"(*(c", true, false, "`R(*R(c "},
        {"[3]i", false, true, "`i "},        // the typedef's count carries the array
        {"[2][3]i", false, true, "`[3]i "},  // only the outermost level
        {"i", false, true, "`i "},
    };
    for (const Case &c : cases) {
        Symbol *s = run.var("t", c.type, 4);
        ASSERT_NE(s->type, nullptr) << c.type;
        if (c.reentrant) s->locFlags |= LF_REENTRANT;
        EXPECT_EQ(sdbTypeString(s, c.typedefForm), c.text) << c.type;
    }
}

TEST(SdbWriter, SignatureValues) {
    SdbRun run;
    gen.mFlags = 0;
    Symbol *plain = run.var("_f", "(i", 4);
    EXPECT_EQ(signatValue(plain), 2u);  // two bytes, signed
    Symbol *unsignedLong = run.var("_g", "(ul", 4);
    EXPECT_EQ(signatValue(unsignedLong), 4u | (1u << 3));
    Symbol *flt = run.var("_h", "(f", 4);
    EXPECT_EQ(signatValue(flt), 3u | (2u << 3));
    Symbol *none = run.var("_v", "(v", 4);
    EXPECT_EQ(signatValue(none), 3u << 3);
    Symbol *withParams = run.var("_k", "(uc", 4);
    withParams->paramCount = 0x23;
    withParams->flags |= SF_PARAM | 0x10;
    EXPECT_EQ(signatValue(withParams), 1u | (1u << 3) | 0x20 | 0x3000);
    gen.mFlags = MF_AUTOSTATIC;
    EXPECT_EQ(signatValue(withParams), 1u | (1u << 3) | 0x20 | 0x40 | 0x200 | 0x3000);
}

TEST(RegisterStatements, LoadAndStore) {
    SdbRun run;
    Symbol *v = run.var("_v", "uc", 4);
    v->locFlags = 0x6;
    v->reg = 1;
    ExprNode *same = genLoadReg(v, 1);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->op, OP_EMPTY);
    freeTree(same);

    v->locFlags = 0x9;
    ExprNode *load = genLoadReg(v, 1);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->op, OP_ASSIGN);
    ASSERT_NE(load->left, nullptr);
    EXPECT_EQ(load->left->op, OP_REG);
    EXPECT_EQ(load->left->value, 1);
    freeTree(load);

    ExprNode *store = genStoreReg(v, 1);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->op, OP_ASSIGN);
    ASSERT_NE(store->right, nullptr);
    EXPECT_EQ(store->right->op, OP_REG);
    freeTree(store);
}

// Declarations of every kind through the whole code generator, then through
// the debug converter's reader.
TEST(SdbFile, EveryDeclarationKindAsTheConverterReadsIt) {
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "a.tov",
                        "Version 3.2 Zarvo Software Intermediate Code\n"
                        "\"1 t.c\n"
                        "[v row `i -> -> 3 `i `x T ]\n"
                        "\"2\n"
                        "[v table `Ci -> -> 10 `i `x T ]\n"
                        "\"3\n"
                        "[v byte `uc 1 T ]\n"
                        "[s S1 :1 `uc 1 :3 `uc 1 `i 1 ]\n"
                        "[n S1 flags ready mode count ]\n"
                        "[u S2 `ui 1 `uc -> -> 2 `i `x ]\n"
                        "[n S2 word w b ]\n"
                        "[s S4 `i 1 :2 `uc 1 `*S4 1 ]\n"
                        "[n S4 node a bits next ]\n"
                        "[c E3 0 5 6 .. ]\n"
                        "[n E3 colour red green blue ]\n"
                        "\"10\n"
                        "[v _port `Vuc 1 e@32 ]\n"
                        "\"11\n"
                        "[v _hidden `uc 1 s ]\n"
                        "\"20\n"
                        "[v _main `(v 1 ef ]\n"
                        "{\n"
                        "[e :U _main ]\n"
                        "[f ]\n"
                        "\"21\n"
                        "[v F9 `uc 1 s calls ]\n"
                        "\"22\n"
                        "[v _i `uc 1 a ]\n"
                        "\"23\n"
                        "[e = _i -> _port `uc ]\n"
                        "\"24\n"
                        "[e = F9 _i ]\n"
                        "\"25\n"
                        "[e = _hidden F9 ]\n"
                        "\"26\n"
                        "[e = _port -> _hidden `Vuc ]\n"
                        "\"27\n"
                        "[e :UE 4 ]\n"
                        "}\n");
    qeltest::RunOptions opts;
    opts.cwd = dir.path();
    auto genRun = qeltest::run_program(qeltest::stage_program("genmar"),
                                    {"-Og9s", "-Dm.sdb", "-PKORRINPQL14D84,2,4096,4,8,0,0,1", "-Am.as", "a.tov"}, opts);
    ASSERT_EQ(genRun.status, 0) << genRun.err;
    EXPECT_EQ(qeltest::read_file(dir / "m.sdb"),
              "[p GLOBOPT AUTOSTATIC QEL14 QELREGULAR QELMID SPACEOPT ]\n"
              "[d version 1.1 ]\n"
              "[d chip QL14D84 ]\n"
              "\"1 t.c\n"
              "[v row `i  3a t 6 ]\n"
              "\"2\n"
              "[v table `DCi  10a t 20 ]\n"
              "\"3\n"
              "[v byte `uc  1 t 1 ]\n"
              // Bit-fields: width, then offset; each ends its line.
              "[s S23 flags 3 `uc 1 ready 1 0 :1:0 \n"
              "`uc 1 mode 1 0 :3:1 \n"
              "`i 1 count 2 1 ]\n"
              "[u S28 word 2 `ui 1 w 2 0 `[2]uc 1 b 2 0 ]\n"
              "[s S32 node 5 `i 1 a 2 0 `uc 1 bits 1 2 :2:0 \n"
              "`*S32 1 next 2 3 ]\n"
              "[e E3 colour `c\nred 0\ngreen 5\nblue 6\n]\n"
              "\"10\n"
              "[v _port `Vuc  1 e 1 @32 ]\n"
              "\"11\n"
              "[v _hidden `uc  1 s 1 hidden ]\n"
              // A function's record once, right before its scope.
              "\"20\n"
              "[v _main `(v  1 e 0 0 ]\n"
              "{\n"
              "\"22\n"
              "[v main@i `uc  1 a 1 0 ]\n"
              "\"21\n"
              "[v main@calls `uc  1 s 1 calls ]\n"
              "\"27\n"
              "} 0\n");

    // The converter reads the module's debug file without a word.
    qeltest::write_file(dir / "m.sym", "_main 10 0 CODE\nm.obj\n_port 20 0 ABS\n");
    qeltest::write_file(dir / "m.hex", ":0400000001020304F2\n:00000001FF\n");
    auto conv = qeltest::run_program(qeltest::stage_program("dravin"),
                                     {"-k", "-m", "-PQL14D84,0,QEL14", "-NCODE", "m.hex", "m.sym", "-ovelcof", "m.cof"},
                                     opts);
    EXPECT_EQ(conv.status, 0) << conv.err;
    EXPECT_FALSE(std::regex_search(conv.out + conv.err, std::regex("\\([0-9]+\\)"))) << conv.out << conv.err;
}

}  // namespace
