// Include search, the include list and the dependency rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "include.h"
#include "osdep.h"
#include "output.h"
#include "prexel_run.h"

using namespace prexeltest;

namespace {

// Runs prexel in this process (a child of the test) in `dir`; at its exit
// the number of include files it opened goes to standard error.
[[noreturn]] void run_counting_opens(const fs::path &dir, std::vector<std::string> args) {
    fs::current_path(dir);
    std::atexit([] { std::fprintf(stderr, "opened %u\n", include_files_opened()); });
    args.insert(args.begin(), "prexel");
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    prexel_main(static_cast<int>(args.size()), argv.data());
}

}  // namespace

TEST(PrexelInclude, QuotedNamesTryTheIncludingDirectoryFirstAngleNamesOnlyTheDirectories) {
    PrexelRun p;
    p.file("a.c", "#include \"h.h\"\n#include <g.h>\n#include \"only2.h\"\n");
    p.file("h.h", "h-here\n");
    p.file("g.h", "g-here\n");
    p.file("inc1/h.h", "h-inc1\n");
    p.file("inc1/g.h", "g-inc1\n");
    p.file("inc2/g.h", "g-inc2\n");
    p.file("inc2/only2.h", "only2\n");
    RunResult r = p.run({"-Iinc1", "-Iinc2/", "-Llist", "a.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("h-here"), std::string::npos);
    EXPECT_NE(r.out.find("g-inc1"), std::string::npos);
    EXPECT_NE(r.out.find("only2"), std::string::npos);
    EXPECT_EQ(r.out.find("g-here"), std::string::npos);
    // The list holds the paths as the search built them, in bucket order.
    EXPECT_EQ(p.read("list"), "h.h\ninc2/only2.h\ninc1/g.h\n");  // buckets 104, 143, 180
}

TEST(PrexelInclude, AbsoluteAndBackslashNamesAreFound) {
    PrexelRun p;
    p.file("d/abs.h", "abs\n");
    p.file("d/back.h", "back\n");
    const std::string abs = (p.dir / "d/abs.h").string();
    p.file("a.c", "#include \"" + abs + "\"\n#include <d\\back.h>\n");
    RunResult r = p.run({"-I.", "a.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("abs"), std::string::npos);
    EXPECT_NE(r.out.find("back"), std::string::npos);
}

TEST(PrexelInclude, LowerCaseFallbackIsReported) {
    PrexelRun p;
    p.file("d1/lower.h", "found\n");
    p.file("a.c", "#include \"LOWER.H\"\n");
    RunResult r = p.run({"-Id1", "-Llist", "a.c"});
    EXPECT_TRUE(reported(r, 164)) << r.err;
    EXPECT_NE(r.out.find("found"), std::string::npos);
    // The list and the line marker name the file that exists.
    EXPECT_EQ(p.read("list"), "d1/lower.h\n");
    EXPECT_NE(r.out.find("\"d1/lower.h\""), std::string::npos) << r.out;
}

TEST(PrexelInclude, ExactCaseTestComparesTheStoredName) {
    ScratchDir d;
    write_file(d / "Mixed.h", "");
    EXPECT_TRUE(os_exists_exact((d / "Mixed.h").c_str()));
    EXPECT_FALSE(os_exists_exact((d / "mixed.h").c_str()));
    EXPECT_FALSE(os_exists_exact((d / "none.h").c_str()));
    EXPECT_TRUE(os_exists_exact(host_path(d.path().string() + "\\Mixed.h").c_str()));
}

TEST(PrexelInclude, HashSkipsTheFinalDotH) {
    EXPECT_EQ(include_name_hash("a.h"), 97u);
    EXPECT_EQ(include_name_hash("ab.h"), 97u * 4 + 98);
    EXPECT_EQ(include_name_hash("a.hh"), include_name_hash("a") * 4 * 4 * 4 + 46 * 16 + 104 * 4 + 104);
    EXPECT_EQ(include_name_hash("\xff"), 0xFFFFFFFFu);
}

TEST(PrexelInclude, MissingFileIsAnErrorAndTheListStillHoldsWhatWasOpened) {
    PrexelRun p;
    p.file("a.h", "a\n");
    p.file("a.c", "#include \"a.h\"\n#include \"nope.h\"\nafter\n");
    RunResult r = p.run({"-Llist", "a.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(reported(r, 141)) << r.err;
    EXPECT_FALSE(reported(r, 109)) << r.err;  // the directive itself was well formed
    EXPECT_EQ(p.read("list"), "a.h\n");
}

TEST(PrexelInclude, DirectoriesAreNotFilesAndReadErrorsAreNotTheEnd) {
    PrexelRun p;
    p.file("d/x.h", "x\n");
    RunResult r = p.text("#include \"d\"\nafter\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(reported(r, 141)) << r.err;
    // Reading from the start of this file fails at once.
    if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
    r = p.text("#include \"/proc/self/mem\"\nafter\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(reported(r, 1441)) << r.err;
}

TEST(PrexelInclude, TooLongPathsAndNamesAreRefused) {
    PrexelRun p;
    p.file("inc/x.h", "found\n");
    p.file("a.c", "#include <x.h>\n");
    RunResult r = p.run({"-I" + std::string(300, 'd'), "-Iinc", "a.c"});
    EXPECT_TRUE(reported(r, 146)) << r.err;
    EXPECT_NE(r.out.find("found"), std::string::npos);

    p.file("b.c", "#include \"" + std::string(3000, 'n') + "\"\nnext\n");
    r = p.run({"b.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(reported(r, 1423)) << r.err;
    EXPECT_NE(r.out.find("next"), std::string::npos);
}

TEST(PrexelInclude, DependencyRuleNamesTargetSourceAndEscapedPaths) {
    PrexelRun p;
    p.file("main.c", "#include \"a.h\"\n#include <my file.h>\n");
    p.file("a.h", "");
    p.file("sys/my file.h", "");
    RunResult r = p.run({"-LM-x.d", "-Isys\\", "main.c", "main.pre"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Bucket order: "sys\my file.h" hashes to 47, "a.h" to 97.
    EXPECT_EQ(p.read("x.d"), "x.d x.tov: main.c sys/my\\ file.h a.h");
    EXPECT_EQ(p.read("main.pre").find("x.tov"), std::string::npos);

    // A rule file name without a point gives one path per line.
    r = p.run({"-LM-deps", "-Isys\\", "main.c", "main.pre"});
    EXPECT_EQ(p.read("deps"), "sys\\my file.h\na.h\n");

    // A run that opened no include file writes nothing.
    p.file("plain.c", "x\n");
    r = p.run({"-LM-y.d", "plain.c", "plain.pre"});
    EXPECT_EQ(p.read("y.d"), "");
}

TEST(PrexelInclude, ListOnlyModeWritesJustTheListAndReadsEachFileOnce) {
    PrexelRun p;
    p.file("self.h", "#include \"self.h\"\ntext\n");
    p.file("ab.h", "");
    p.file("a.c", "#include \"self.h\"\n#include \"ab.h\"\n#include \"self.h\"\ncode\n");
    RunResult r = p.run({"-L", "a.c", "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.read("out"), "ab.h\nself.h\n");
}

TEST(PrexelInclude, ListFileThatCannotBeMadeIsAnErrorNotPartOfTheText) {
    PrexelRun p;
    p.file("a.h", "");
    p.file("a.c", "#include \"a.h\"\nx\n");
    RunResult r = p.run({"-Lno/such/dir/list", "a.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(reported(r, 141)) << r.err;
    EXPECT_EQ(r.out, "\n# 1 \"a.c\"\n\n# 2\nx\n");
}

TEST(PrexelInclude, ADirectiveWithoutANameKeepsItsLineEnd) {
    PrexelRun p;
    for (const char *line : {"#include", "#include   ", "#include /* c */"}) {
        RunResult r = p.text(std::string("a\n") + line + "\nb\n");
        EXPECT_EQ(r.status, 1) << line;
        EXPECT_TRUE(reported(r, 109)) << r.err;
        EXPECT_NE(r.out.find("a\n\nb\n"), std::string::npos) << line << ": " << r.out;
    }
}

TEST(PrexelInclude, WhollyGuardedHeadersAreNotOpenedAgainWhileTheirMacroIsDefined) {
    const std::string guarded = "/* h */\n\n#ifndef G\n#define G\nint g;\n#endif /* G */\n\n";
    const std::string thrice = "#include \"h.h\"\n#include \"h.h\"\n#include \"h.h\"\n";
    struct Case {
        const char *what;
        std::string header, main;
        std::vector<std::string> options;
        unsigned opened;
    };
    const Case cases[] = {
        {"guarded", guarded, thrice, {}, 1},
        {"#if !defined form", "// h\n# if ! defined ( G )\n#define G\n#endif\n", thrice, {}, 1},
        {"guard removed", guarded, "#include \"h.h\"\n#undef G\n#include \"h.h\"\n#include \"h.h\"\n", {}, 2},
        {"another path", guarded, "#include \"h.h\"\n#include \"./h.h\"\n#include \"./h.h\"\n#include \"h.h\"\n", {}, 2},
        {"macro never defined", "#ifndef G\nint g;\n#endif\n", thrice, {}, 3},
        {"text after the group", "#ifndef G\n#define G\n#endif\nint t;\n", thrice, {}, 3},
        {"text before the group", "int t;\n#ifndef G\n#define G\n#endif\n", thrice, {}, 3},
        {"directive after the group", "#ifndef G\n#define G\n#endif\n#define T\n", thrice, {}, 3},
        {"#else of the guard", "#ifndef G\n#define G\n#else\nint e;\n#endif\n", thrice, {}, 3},
        {"#ifdef", "#ifdef G\n#else\n#define G\n#endif\n", thrice, {}, 3},
        {"other #if", "#if !defined(G) && 1\n#define G\n#endif\n", thrice, {}, 3},
        {"comments kept", guarded, thrice, {"-C"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PrexelRun p;
        p.file("h.h", c.header);
        p.file("m.c", c.main);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-Llist", "m.c", "out.pre"});
        const std::string expected = "opened " + std::to_string(c.opened) + "\n";
        EXPECT_EXIT(run_counting_opens(p.dir.path(), args), testing::ExitedWithCode(0), expected);
        if (std::string(c.what) == "another path") {
            EXPECT_EQ(p.read("list"), "./h.h\nh.h\n");
        }
    }
}
