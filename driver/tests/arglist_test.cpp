#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "arglist.h"
#include "standin_tree.h"
#include "testsupport.h"
#include "stringcache.h"

namespace {

using qeltest::StandinTree;
using Words = std::vector<std::string>;
namespace fs = std::filesystem;

Words texts(const ArgList *list) {
    Words w;
    for (LListNode *n = llist_first(list->items); n; n = llist_next(n))
        w.push_back(static_cast<ArgItem *>(llist_data(n))->text);
    return w;
}

// A list of the given words; a word written "*text" is a configurable "text".
ArgList *make(ToolIndex tool, const Words &words) {
    ArgList *list = arglist_new(tool);
    for (const std::string &w : words) {
        bool configurable = !w.empty() && w[0] == '*';
        arglist_add(list, configurable ? uint32_t{ARG_CONFIGURABLE} : 0u, sc_intern(w.c_str() + (configurable ? 1 : 0)));
    }
    return list;
}

// True when a line of `err` holds the message number as "(N)" and every one
// of the texts (the message's arguments).
bool reports(const std::string &err, unsigned number, const Words &args) {
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(" + std::to_string(number) + ")") == std::string::npos) continue;
        if (std::all_of(args.begin(), args.end(), [&](const std::string &a) { return line.find(a) != std::string::npos; }))
            return true;
    }
    return false;
}

class RunPass : public ::testing::Test {
protected:
    StandinTree tree;
    // The passes write their outputs into the current directory: keep them in the tree.
    std::optional<qeltest::CurrentDir> cwd;

    void SetUp() override {
        cwd.emplace(tree.root());
        pass_settings = PassRunSettings{};
        pass_settings.msgfile = sc_intern(tree.msgfile().c_str());
        pass_failure_count = 0;
        run_pass_set_bin_dir(tree.bin().c_str());
    }
    void TearDown() override {
        run_pass_set_bin_dir(nullptr);
        pass_settings = PassRunSettings{};
        pass_failure_count = 0;
    }

    std::string edf() const { return "--edf=" + tree.msgfile().string(); }
    const char *path(const std::string &name) const { return sc_intern((tree.root() / name).c_str()); }

    struct Outcome {
        bool ok;
        std::string err;  // the driver's and the pass's standard error
    };
    Outcome run(ArgList *list) {
        ::testing::internal::CaptureStderr();
        bool ok = run_pass(list);
        return {ok, ::testing::internal::GetCapturedStderr()};
    }
    // The arguments of the only run logged so far.
    Words only_run_args() {
        auto runs = tree.runs();
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? Words{} : runs.back().args;
    }
};

TEST_F(RunPass, FixedHeadPrecedesThePassArguments) {
    struct Case {
        ToolIndex tool;
        int warn;
        const char *msgdisable;
        int errors;
        Words head_after_name;  // "E" stands for the --edf word
    };
    const Case cases[] = {
        {TOOL_PREXEL, 0, nullptr, 0, {"E"}},
        {TOOL_TOV, 3, "12,34:off", 5, {"-W3", "E", "--msgdisable=12,34:off", "--emax=5"}},
        {TOOL_GENMAR, -2, nullptr, 0, {"-W-2", "E"}},
        {TOOL_BROLK, 0, "0", 1, {"E", "--msgdisable=0", "--emax=1"}},
        // The cross-reference lister takes no warning level.
        {TOOL_MORVID, 3, nullptr, 0, {"E"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(tool_name(c.tool));
        fs::remove(tree.root() / "standin.log");
        pass_settings.warn_level = c.warn;
        pass_settings.msgdisable = c.msgdisable;
        pass_settings.error_limit = c.errors;
        Outcome o = run(make(c.tool, {"in", "*cfg"}));
        EXPECT_TRUE(o.ok) << o.err;
        Words expected = {std::string(tool_name(c.tool)) + ".exe"};
        for (const std::string &w : c.head_after_name) expected.push_back(w == "E" ? edf() : w);
        expected.insert(expected.end(), {"in", "cfg"});
        EXPECT_EQ(only_run_args(), expected);
        EXPECT_EQ(tree.runs().back().program, tool_name(c.tool));
    }
    EXPECT_EQ(pass_failure_count, 0u);
}

TEST_F(RunPass, WordsReachTheProgramUnchanged) {
    ::setenv("QOR_ERR_FORMAT", "%f:%l: %s", 1);
    const char *out = path("main.pre");
    ArgList *list = make(TOOL_PREXEL, {"a b", "say \"hi\"", "", "tab\there", "back\\slash"});
    arglist_add_text(list, out);
    Outcome o = run(list);
    ::unsetenv("QOR_ERR_FORMAT");
    ASSERT_TRUE(o.ok) << o.err;
    EXPECT_EQ(only_run_args(), (Words{"prexel.exe", edf(), "a b", "say \"hi\"", "", "tab\there", "back\\slash", out}));
    const Words env = tree.runs().back().env;
    EXPECT_NE(std::find(env.begin(), env.end(), "QOR_ERR_FORMAT=%f:%l: %s"), env.end());
    EXPECT_TRUE(fs::exists(out));  // the stand-in wrote the output the pass names
}

TEST_F(RunPass, ExitStatusDecidesTheResultAndIsCounted) {
    struct Case {
        const char *control;
        bool formatted;
        bool ok;
        const char *status;  // expected with message 908; null: no 908
    };
    const Case cases[] = {
        {"0", false, true, nullptr},
        {"3", false, false, "3"},
        {"3", true, false, nullptr},
        {"kill", false, false, "137"},
        {"255", false, false, "255"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        fs::remove(tree.root() / "standin.ctl");
        tree.control("brolk", c.control);
        pass_failure_count = 0;
        pass_settings.formatted_messages = c.formatted;
        Outcome o = run(make(TOOL_BROLK, {"x"}));
        EXPECT_EQ(o.ok, c.ok);
        EXPECT_EQ(pass_failure_count, c.ok ? 0u : 1u);
        if (c.status)
            EXPECT_TRUE(reports(o.err, 908, {c.status})) << o.err;
        else
            EXPECT_EQ(o.err.find("(908)"), std::string::npos) << o.err;
    }
}

TEST_F(RunPass, ProgramThatCannotStartIsReportedAndCounted) {
    fs::path tov = tree.bin() / "tov";
    fs::remove(tov);
    Outcome missing = run(make(TOOL_TOV, {"x"}));

    qeltest::write_file(tov, "not a program\n");
    fs::permissions(tov, fs::perms::owner_read | fs::perms::owner_write);
    Outcome not_executable = run(make(TOOL_TOV, {"x"}));

    for (const Outcome &o : {missing, not_executable}) {
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(reports(o.err, 900, {tov.string()})) << o.err;
        EXPECT_EQ(o.err.find("(908)"), std::string::npos) << o.err;
    }
    EXPECT_EQ(pass_failure_count, 2u);
    EXPECT_TRUE(tree.runs().empty());
}

TEST_F(RunPass, VerboseEchoesTheCommandAndNoexecRunsNothing) {
    const Words items = {"a b", "x\"y", "plain"};
    const std::string words = " " + edf() + " \"a b\" x\\\"y plain\n";

    pass_settings.verbose = 1;
    Outcome once = run(make(TOOL_PREXEL, items));
    EXPECT_TRUE(once.ok);
    EXPECT_NE(once.err.find("prexel" + words), std::string::npos) << once.err;
    EXPECT_EQ(once.err.find(tree.bin().string()), std::string::npos) << once.err;

    pass_settings.verbose = 2;
    Outcome twice = run(make(TOOL_PREXEL, items));
    EXPECT_NE(twice.err.find((tree.bin() / "prexel").string() + words), std::string::npos) << twice.err;
    EXPECT_EQ(tree.runs().size(), 2u);

    pass_settings.noexec = true;
    Outcome echoed = run(make(TOOL_PREXEL, items));
    EXPECT_TRUE(echoed.ok);
    EXPECT_NE(echoed.err.find(words), std::string::npos) << echoed.err;

    pass_settings.verbose = 0;
    Outcome silent = run(make(TOOL_PREXEL, items));
    EXPECT_TRUE(silent.ok);
    EXPECT_EQ(silent.err, "");

    EXPECT_EQ(tree.runs().size(), 2u);
    EXPECT_EQ(pass_failure_count, 0u);
}

TEST_F(RunPass, GetOptionWritesTheConfigurableSetAndRunsNoPass) {
    const char *set = path("set.txt");
    pass_settings.optset_mode = OPTSET_GET;
    pass_settings.optset_file[TOOL_BROLK] = set;
    pass_settings.verbose = 1;

    Outcome first = run(make(TOOL_BROLK, {"-cs", "*-pcode=0", "l.obj", "*-AROM=0-7FF"}));
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(qeltest::read_file(set), "-pcode=0\n-AROM=0-7FF\n");
    // A later run of the same pass leaves its own set.
    EXPECT_TRUE(run(make(TOOL_BROLK, {"*-pdata=20"})).ok);
    EXPECT_EQ(qeltest::read_file(set), "-pdata=20\n");
    // A pass without a file does not run either.
    Outcome other = run(make(TOOL_TOV, {"*x"}));
    EXPECT_TRUE(other.ok);
    EXPECT_EQ(other.err, "");  // not even echoed

    pass_settings.optset_file[TOOL_BROLK] = path("missing/set.txt");
    Outcome unwritable = run(make(TOOL_BROLK, {"*-pcode=0"}));
    EXPECT_FALSE(unwritable.ok);
    EXPECT_TRUE(reports(unwritable.err, 899, {path("missing/set.txt"), "brolk"})) << unwritable.err;

    EXPECT_TRUE(tree.runs().empty());
    EXPECT_EQ(pass_failure_count, 1u);
}

TEST_F(RunPass, SetOptionReplacesTheConfigurableArguments) {
    const std::string x300(300, 'x'), y255(255, 'y');
    struct Case {
        const char *what;
        Words items;
        std::string file;
        Words expected;  // after the fixed head
    };
    const Case cases[] = {
        {"fewer lines drop the surplus", {"a", "*c1", "b", "*c2", "*c3", "z"}, "n1\n", {"a", "n1", "b", "z"}},
        {"more lines follow the last replaced",
         {"a", "*c1", "b", "*c2", "z"},
         "n1\nn2\nn3\nn4\n",
         {"a", "n1", "b", "n2", "n3", "n4", "z"}},
        {"no configurable item: lines lead", {"a", "b"}, "n1\nn2\n", {"n1", "n2", "a", "b"}},
        {"empty file removes every configurable item", {"a", "*c1", "*c2"}, "", {"a"}},
        {"either line end, last line unended", {"*c1", "*c2"}, "n 1\r\nn2", {"n 1", "n2"}},
        {"an empty line is an empty argument", {"*c1", "*c2"}, "\nn2\n", {"", "n2"}},
        {"long lines in pieces of 255", {"*c1"}, x300 + "\n" + y255 + "\n", {x300.substr(0, 255), x300.substr(255), y255}},
    };
    const char *set = path("set.txt");
    pass_settings.optset_mode = OPTSET_SET;
    pass_settings.optset_file[TOOL_BROLK] = set;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(tree.root() / "standin.log");
        qeltest::write_file(set, c.file);
        Outcome o = run(make(TOOL_BROLK, c.items));
        EXPECT_TRUE(o.ok) << o.err;
        Words expected = {"brolk.exe", edf()};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(only_run_args(), expected);
    }
}

TEST_F(RunPass, SetOptionOffSkipsOnlyThatPass) {
    pass_settings.optset_mode = OPTSET_SET;
    pass_settings.verbose = 1;
    for (const char *off : {"off", "OfF"}) {
        pass_settings.optset_file[TOOL_VESSIK] = off;
        Outcome o = run(make(TOOL_VESSIK, {"x.as"}));
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.err, "");
    }
    EXPECT_TRUE(run(make(TOOL_BROLK, {"x.obj"})).ok);
    auto runs = tree.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "brolk");
    EXPECT_EQ(pass_failure_count, 0u);
}

TEST_F(RunPass, UnusableOptionSetFileFailsThePass) {
    qeltest::write_file(tree.root() / "nul.txt", std::string("a\0b\n", 4));
    fs::create_directory(tree.root() / "dir");
    pass_settings.optset_mode = OPTSET_SET;
    for (const char *name : {"missing.txt", "dir", "nul.txt"}) {
        SCOPED_TRACE(name);
        pass_settings.optset_file[TOOL_BROLK] = path(name);
        Outcome o = run(make(TOOL_BROLK, {"*-pcode=0"}));
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(reports(o.err, 899, {path(name), "brolk"})) << o.err;
    }
    EXPECT_EQ(pass_failure_count, 3u);
    EXPECT_TRUE(tree.runs().empty());
}

TEST(ToolTable, AppLookupTakesTheFirstNameContainingIt) {
    struct Case {
        const char *app;
        int count;
        int expected;
    };
    const Case cases[] = {
        {"brolk", 12, TOOL_BROLK}, {"v", 12, TOOL_TAVLIN}, {"o", 12, TOOL_TOV},   {"morvid", 12, TOOL_MORVID},
        {"morvid", 10, -1},        {"kasvel", 10, -1},     {"zemlor", 10, TOOL_ZEMLOR}, {"BROLK", 12, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(tool_find(c.app, c.count), c.expected) << c.app << " " << c.count;
}

TEST(ArgListOps, AddPushCopyAndCount) {
    ArgList *list = arglist_new(TOOL_GENMAR);
    char buffer[] = "temp";
    arglist_add_text(list, nullptr);
    arglist_push_front(list, nullptr);
    arglist_add_interned(list, nullptr);
    arglist_push_front_interned(list, nullptr);
    EXPECT_EQ(arglist_count(list), 0u);

    arglist_add_text(list, "b");
    arglist_add_interned(list, buffer);
    arglist_addf(list, "-Og%d%s", 9, "s");
    arglist_addf_flags(list, ARG_CONFIGURABLE, "-P%s", "x");
    arglist_push_front(list, "a");
    arglist_push_frontf(list, "-N%d", 40);
    arglist_push_front_interned(list, buffer);
    buffer[0] = 'T';  // the interned copies keep the old text
    EXPECT_EQ(texts(list), (Words{"temp", "-N40", "a", "b", "temp", "-Og9s", "-Px"}));
    EXPECT_EQ(arglist_count(list), 7u);
    EXPECT_EQ(static_cast<ArgItem *>(llist_data(llist_last(list->items)))->flags, ARG_CONFIGURABLE);

    ArgList *copy = arglist_copy(list);
    arglist_free(list);
    EXPECT_EQ(copy->tool, TOOL_GENMAR);
    EXPECT_EQ(texts(copy), (Words{"temp", "-N40", "a", "b", "temp", "-Og9s", "-Px"}));
    EXPECT_EQ(static_cast<ArgItem *>(llist_data(llist_last(copy->items)))->flags, ARG_CONFIGURABLE);
    arglist_free(copy);
}

}  // namespace
