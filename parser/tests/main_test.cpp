// The main program: options, files, the assembled output and string records.
#include <gtest/gtest.h>

#include "tov_run.h"

using namespace tovtest;

TEST(TovMain, HeaderComesFirstAndFileScopeBeforeBodies) {
    TovRun r = run_tov("int f(void) { return 1; }\nint g;\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Version 3.2 Zarvo Software Intermediate Code\n", 0), 0u);
    // g is a file-scope record of the head stream, so it precedes f's body
    EXPECT_LT(r.out.find("[v _g `i 1 e ]"), r.out.find("[e :U _f ]"));
}

TEST(TovMain, StringRecordsAreSortedAndShareTails) {
    const char *src = "char *a, *b, *c;\nvoid f(void) { a = \"abc\"; b = \"bc\"; c = \"c\"; }\n";
    TovRun r = run_tov(src);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[a 1 97 ]\n[a 2 98 ]\n[a 3 99 0 ]\n")) << r.out;
    TovRun whole = run_tov(src, {"-V"});
    EXPECT_TRUE(contains(whole.out, "[a 1 97 98 99 0 ]\n[a 2 98 99 0 ]\n[a 3 99 0 ]\n")) << whole.out;
}

TEST(TovMain, EqualStringsAndSingleString) {
    TovRun r = run_tov("char *a, *b;\nvoid f(void) { a = \"x\"; b = \"x\"; }\n");
    EXPECT_TRUE(contains(r.out, "[a 1 ]\n[a 2 120 0 ]\n")) << r.out;
    TovRun one = run_tov("char *a;\nvoid f(void) { a = \"hi\"; }\n");
    EXPECT_TRUE(contains(one.out, "[a 1 104 105 0 ]\n\n")) << one.out;
    TovRun none = run_tov("int a;\n");
    EXPECT_FALSE(contains(none.out, "[a ")) << none.out;
}

TEST(TovMain, BadOptionsAndFiles) {
    TovRun r = run_tov("int a;\n", {"-K"});
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(contains(r.err, "168")) << r.err;
    r = run_tov("int a;\n", {"--nosuch"});
    EXPECT_EQ(r.status, 255);

    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "x.c", "int a;\n");
    auto rr = qeltest::run_program(qeltest::stage_program("tov"), {(dir / "x.c").string(), (dir / "x.c").string()});
    EXPECT_EQ(rr.status, 1);
    EXPECT_EQ(qeltest::read_file(dir / "x.c"), "int a;\n");  // never written over
    rr = qeltest::run_program(qeltest::stage_program("tov"), {(dir / "none.c").string(), (dir / "o.tov").string()});
    EXPECT_EQ(rr.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "o.tov"));
}

TEST(TovMain, FailedRunLeavesNoOutput) {
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "x.c", "int f(void) { return 1 + ; }\n");
    auto rr = qeltest::run_program(qeltest::stage_program("tov"), {(dir / "x.c").string(), (dir / "x.tov").string()});
    EXPECT_EQ(rr.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.tov"));
}

TEST(TovMain, DriverCommandLineIsAccepted) {
    // the words korrin gives tov for a Qel14 chip
    TovRun r = run_tov("int main(void) { return 0; }\n",
                       {"-v", "-N40", "--shroud", "-strict", "-u", "-fp", "-Gstrings,const", "-M", "-B", "-J", "-Y",
                        "-r", "-QP,bank0", "-QX,bank1", "-QY,bank2", "-QZ,bank3", "-QF,far", "-QN,near",
                        "-QI,interrupt", "-QS,persistent", "-QCu,const"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[p mainexit ]")) << r.out;
}

TEST(TovMain, TerminationRemovesTheTemporaries) {
    qeltest::ScratchDir dir;
    std::filesystem::create_directory(dir / "tmp");
    const std::string tov = qeltest::stage_program("tov").string();
    // the input is a pipe that stays open, so tov waits inside the parse;
    // the writer holding it open is stopped at the end, so that the test
    // does not wait for it
    const std::string script = "mkfifo in.fifo; sleep 20 > in.fifo 2>/dev/null & w=$!; TEMP=$PWD/tmp " + tov +
                               " in.fifo out.tov & p=$!; sleep 1; kill -TERM $p; wait $p; echo status=$?; "
                               "kill $w; ls tmp | wc -l; ls out.tov 2>/dev/null | wc -l";
    qeltest::RunOptions ro;
    ro.cwd = dir.path();
    auto r = qeltest::run_program("/bin/sh", {"-c", script}, ro);
    EXPECT_TRUE(contains(r.out, "status=4\n0\n0\n")) << r.out << r.err;
}
