// Malformed intermediate code that genmar once turned into assembly the
// assembler or linker refused (found by tests/fuzz/genmar_chain.py, cut down
// to the records that matter): each is refused with its message, a failure
// status and no assembly under the output's name. The well-formed program
// they are made from assembles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport.h"

namespace malformed_test {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kGenmarWords = {
    "-PKORRINPQL14C80,2,8192,4,8,0,0,0", "-PMS0:code@CODE=00h-07FFhx4", "-PMS0:code@CONST=00h-0FFhx32",
    "-PMS0:code@STRING=00h-0FFhx32",     "-PMS0:code@ENTRY=00h-0FFhx32", "-PMS1:data@BANK0=020h-06Fh",
    "-PMS1:data@BANK1=0A0h-0EFh",        "-PMS1:data@COMMON=070h-07Fh",  "-PMS1:data@SFR0=00h-01Fh",
    "--runtime=init",                    "--runtime=clear"};

const std::string kHead = "Version 3.2 Zarvo Software Intermediate Code\n\"1 m.c\n";
// main's declaration and the head of its body; a case adds statements and "}".
const std::string kMain = "[v _main `(v 1 ef ]\n{\n[e :U _main ]\n[f ]\n";

qeltest::RunResult genmar(const qeltest::ScratchDir &dir, const std::string &text) {
    qeltest::write_file(dir / "m.tov", text);
    std::vector<std::string> words = kGenmarWords;
    words.insert(words.end(), {"-Am.as", "m.tov"});
    qeltest::RunOptions here;
    here.cwd = dir.path();
    return qeltest::run_program(qeltest::stage_program("genmar"), words, here);
}

}  // namespace

TEST(GenmarMalformed, TheWellFormedProgramAssembles) {
    qeltest::ScratchDir dir;
    qeltest::RunResult r = genmar(dir, kHead + "[v _f `(v 1 ef ]\n{\n[e :U _f ]\n[f ]\n[e :UE 2 ]\n}\n" + kMain +
                                           "[e ( _f ..  ]\n[e :UE 1 ]\n}\n");
    ASSERT_EQ(r.status, 0) << r.err;
    qeltest::RunOptions here;
    here.cwd = dir.path();
    r = qeltest::run_program(qeltest::stage_program("vessik"),
                             {"--chip=QL14C80", "-C" + std::string(QEL_SOURCE_DIR) + "/dat/korrin.ini", "-om.obj", "m.as"},
                             here);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(GenmarMalformed, IsRefusedWithTheRecordNamed) {
    struct Case {
        const char *what;
        std::string text;
        unsigned number;
    };
    const std::string f = "[v _f `(v 1 ef ]\n";
    const Case cases[] = {
        {"another function's name as a label", f + kMain + "[e :U _f ]\n[e :UE 1 ]\n}\n", 3533},
        {"an object's name as a label", "[v _x `uc 1 e ]\n" + kMain + "[e :U _x ]\n[e :UE 1 ]\n}\n", 3533},
        {"the entry label twice", kMain + "[e :U _main ]\n[e :UE 1 ]\n}\n", 3534},
        // Stores into a function: the code's address taken as a RAM byte.
        {"an assignment to a function", f + kMain + "[e = _f -> 1 `uc ]\n[e :UE 1 ]\n}\n", 3535},
        {"a compound assignment to a function", f + kMain + "[e =+ _f -> 1 `uc ]\n[e :UE 1 ]\n}\n", 3535},
        {"an increment of a function", f + kMain + "[e ++ _f -> 1 `uc ]\n[e :UE 1 ]\n}\n", 3535},
        // A parameter or automatic variable outside any body: no frame
        // holds it, and its name was left undefined.
        {"a parameter at file level", "[v _vi `Vuc 1 r1 ]\n" + kMain + "[e = _vi -> 1 `Vuc ]\n[e :UE 1 ]\n}\n", 3536},
        {"an automatic variable at file level", "[v _va `uc 1 a ]\n" + kMain + "[e :UE 1 ]\n}\n", 3536},
        // A body without its entry label: a call named a symbol nothing
        // defines.
        {"a called function's body without its entry label",
         "[v _g `(v 1 sf ]\n{\n[f ]\n[e :UE 3 ]\n}\n" + kMain + "[e ( _g .. ]\n[e :UE 1 ]\n}\n", 3539},
        // A type's or a tag's name where an object belongs: the assembly
        // named a symbol nothing defines.
        {"a basic type's name as an argument", f + kMain + "[e ( _f (1 s ]\n[e :UE 1 ]\n}\n", 3538},
        {"a basic type's name stored into", kMain + "[e = uc -> 1 `uc ]\n[e :UE 1 ]\n}\n", 3538},
        {"a structure tag's address", "[s S1 `uc 1 ]\n[v _p `*uc 1 e ]\n" + kMain + "[e = _p &U S1 ]\n[e :UE 1 ]\n}\n",
         3538},
        // A function defined, or declared static, inside a body: it took
        // over as the function being read, or hid the program's function,
        // and the body's temporaries were named after a function no body
        // defines.
        {"a function declared static inside its own body",
         "[v _g `(v 1 sf ]\n{\n[e :U _g ]\n[v _g `(v 1 sf ]\n[f ]\n[e :UE 3 ]\n}\n" + kMain + "[e ( _g .. ]\n[e :UE 1 ]\n}\n",
         3540},
        {"another function defined inside a body", f + kMain + "[v _f `(v 1 ef ]\n[e :UE 1 ]\n}\n", 3540},
        // Labels and jumps name numbers: a label of a label, or a jump to a
        // name or a type, left a label the assembly never defined.
        {"a label whose operand is a label", kMain + "[e $U 5 ]\n[e :U :U 5 ]\n[e :UE 1 ]\n}\n", 3541},
        {"a jump to an object", "[v _x `uc 1 e ]\n" + kMain + "[e $U _x ]\n[e :UE 1 ]\n}\n", 3541},
        {"a conditional jump to a type", "[v _x `uc 1 e ]\n" + kMain + "[e $ _x `uc ]\n[e :UE 1 ]\n}\n", 3541},
        // A function's name as a value (a call's parentheses cut away): its
        // code address was read as a RAM byte (linker: fixup overflow).
        {"a function passed as an argument", "[v _h `(uc 1 ef1`*Cuc ]\n" + f + kMain +
                                                 "[e ( _h (1 _f ]\n[e :UE 1 ]\n}\n",
         3542},
        {"a function compared", "[v _x `uc 1 e ]\n" + f + kMain + "[e $ == _x _f 4 ]\n[e :U 4 ]\n[e :UE 1 ]\n}\n",
         3542},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qeltest::ScratchDir dir;
        qeltest::RunResult r = genmar(dir, kHead + c.text);
        EXPECT_NE(r.status, 0) << r.err;
        const std::vector<unsigned> numbers = qeltest::message_numbers(r.err + r.out);
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), c.number), numbers.end()) << r.err << r.out;
        // Where the record is: the source line of its marker.
        EXPECT_NE((r.err + r.out).find("m.c: 1:"), std::string::npos) << r.err << r.out;
        EXPECT_FALSE(fs::exists(dir / "m.as"));
    }
}

}  // namespace malformed_test
