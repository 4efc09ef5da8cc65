#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "getargs.h"
#include "testsupport.h"

using qeltest::ScratchDir;
using qeltest::StdinRedirect;
using Args = std::vector<std::string>;

namespace {

// The arguments of an array (slot 0 checked to be empty), and frees it.
Args take(char **array) {
    EXPECT_STREQ(array[0], "");
    Args out;
    for (int i = 1; i < getargs_argc; ++i) out.push_back(array[i]);
    EXPECT_EQ(array[getargs_argc], nullptr);
    getargs_free(array);
    return out;
}

Args split_text(const std::string &text) {
    std::string copy = text;
    return take(getargs(copy.data(), "T"));
}

// Reads `input` as a stream; `err` gets what was written on standard error.
Args split_stream(const std::string &input, bool terminal, std::string *err = nullptr) {
    FILE *f = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), f);
    std::rewind(f);
    testing::internal::CaptureStderr();
    Args out = take(getargs_stream(f, terminal, "T"));
    std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    std::fclose(f);
    return out;
}

}  // namespace

TEST(Getargs, SplitsText) {
    struct Case {
        const char *text;
        Args args;
    } cases[] = {
        {"", {}},
        {"    ", {}},
        {"  -a   b\t\tc\nd  ", {"-a", "b", "c", "d"}},
        {"-a \"b c\" 'd\"e'", {"-a", "b c", "d\"e"}},
        {"ab\"c d\"e", {"abc de"}},
        {"x'' \"\"", {"x", ""}},
        {"a\\b c\\", {"a\\b", "c\\"}},         // backslashes are ordinary in a text
        {"-x 'open  quote", {"-x", "open  quote"}},  // an open quote runs to the end
    };
    for (const Case &c : cases) {
        EXPECT_EQ(split_text(c.text), c.args) << c.text;
        EXPECT_EQ(getargs_argc, static_cast<int>(c.args.size()) + 1) << c.text;
    }
}

TEST(Getargs, CutsTrailingSpacesAndReturnsOfTheTextInPlace) {
    char text[] = "-a 'b \r' \r \r";
    Args args = take(getargs(text, "T"));
    EXPECT_STREQ(text, "-a 'b \r'");
    EXPECT_EQ(args, (Args{"-a", "b \r"}));
}

TEST(Getargs, ManyArguments) {
    std::string text;
    for (int i = 0; i < 250; ++i) text += "w" + std::to_string(i) + " ";
    char **array = getargs(text.data(), "T");
    EXPECT_EQ(getargs_argc, 251);
    EXPECT_STREQ(array[1], "w0");
    EXPECT_STREQ(array[250], "w249");
    EXPECT_EQ(array[251], nullptr);
    getargs_free(array);
}

TEST(Getargs, LongArgumentIsCutAndReportedOnce) {
    std::string text = std::string(300, 'x') + " '" + std::string(256, 'y') + "' z";
    testing::internal::CaptureStderr();
    Args args = split_text(text);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], std::string(255, 'x'));
    EXPECT_EQ(args[1], std::string(255, 'y'));
    EXPECT_EQ(args[2], "z");
    size_t first = err.find("(917)");
    ASSERT_NE(first, std::string::npos);
    size_t second = err.find("(917)", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(err.find("(917)", second + 1), std::string::npos);
}

TEST(Getargs, ReadsEveryLineOfAFileOrPipe) {
    struct Case {
        const char *input;
        Args args;
    } cases[] = {
        {"", {}},
        {"-a b\n-c\n\nd e\n", {"-a", "b", "-c", "d", "e"}},
        {"-a\r\n-b\r\n", {"-a", "-b"}},          // line ends of either form
        {"abc\\\ndef\n", {"abcdef"}},            // a final backslash joins the lines
        {"abc \\\r\n def", {"abc", "def"}},
        {"a\\b\\ c\n", {"a\\b\\", "c"}},         // only at the very end of a line
        {"x 'one\ntwo' y\n", {"x", "one\ntwo", "y"}},
        {"last\\", {"last"}},                   // a backslash before the end of input
        {"no newline", {"no", "newline"}},
    };
    for (const Case &c : cases) {
        std::string err;
        EXPECT_EQ(split_stream(c.input, false, &err), c.args) << c.input;
        EXPECT_EQ(err, "") << c.input;  // no prompt
    }
}

TEST(Getargs, TerminalLineEndsTheArgumentsUnlessContinued) {
    std::string err;
    EXPECT_EQ(split_stream("-a \\\n-b\n-c\n", true, &err), (Args{"-a", "-b"}));
    EXPECT_EQ(err, "T> T> ");
    EXPECT_EQ(split_stream("-a\n-b\n", true, &err), (Args{"-a"}));
    EXPECT_EQ(err, "T> ");
    // An open quote takes the rest of the line, its newline included.
    EXPECT_EQ(split_stream("-a 'b c\nd\n", true, &err), (Args{"-a", "b c\n"}));
    EXPECT_EQ(split_stream("", true, &err), Args{});
    EXPECT_EQ(err, "T> ");
}

TEST(Getargs, OverlongLineIsReadOnWithoutLosingCharacters) {
    // The line buffer holds 8191 characters; "ab" straddles its end.
    std::string line = std::string(8190, ' ') + "ab cd\nef\n";
    std::string err;
    EXPECT_EQ(split_stream(line, false, &err), (Args{"ab", "cd", "ef"}));
    EXPECT_NE(err.find("(337)"), std::string::npos);
    // On a terminal the rest of the line is read without a second prompt.
    EXPECT_EQ(split_stream(line, true, &err), (Args{"ab", "cd"}));
    EXPECT_EQ(err.find("T> "), 0u);
    EXPECT_EQ(err.find("T> ", 1), std::string::npos);
}

TEST(Getargs, StandardInputWithoutDataGivesNoArguments) {
    {
        StdinRedirect in{std::string()};
        EXPECT_EQ(take(getargs(nullptr, "T")), Args{});
    }
    {
        StdinRedirect closed(-1);
        EXPECT_EQ(take(getargs(nullptr, "T")), Args{});
    }
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);  // a pipe whose writer has gone
    {
        StdinRedirect in(ends[0]);
        EXPECT_EQ(take(getargs(nullptr, "T")), Args{});
    }
    ::close(ends[0]);
}

TEST(Getargs, PromptsOnlyWhenStandardInputIsATerminal) {
    {
        StdinRedirect in(std::string("-x\n-y\n"));
        testing::internal::CaptureStderr();
        EXPECT_EQ(take(getargs(nullptr, "PIPE")), (Args{"-x", "-y"}));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const char typed[] = "-t 'a b'\n-later\n";
    ASSERT_EQ(::write(master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
    {
        StdinRedirect in(slave);
        testing::internal::CaptureStderr();
        EXPECT_EQ(take(getargs(nullptr, "TTY")), (Args{"-t", "a b"}));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "TTY> ");
    }
    ::close(slave);
    ::close(master);
}

TEST(Getargs, ProgramStartReadsStandardInputOrAnAtFile) {
    ScratchDir dir;
    qeltest::write_file(dir / "cmd", "-o 'out file'\n in.c\n");
    std::string at = "@" + (dir / "cmd").string();
    std::string missing = "@" + (dir / "nope").string();
    std::string prog = "prog";
    auto run = [&](std::vector<std::string> words, const std::string &stdin_text, std::string *err = nullptr) {
        std::vector<char *> argv;
        argv.push_back(prog.data());
        for (auto &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(argv.size()) - 1;
        char **av = argv.data();
        StdinRedirect in(stdin_text);
        testing::internal::CaptureStderr();
        getargs_main(argc, av, "PROG");
        std::string e = testing::internal::GetCapturedStderr();
        if (err) *err = e;
        Args out;
        for (int i = 1; i < argc; ++i) out.push_back(av[i]);
        if (av != argv.data()) getargs_free(av);
        return out;
    };
    EXPECT_EQ(run({}, "-a b\n"), (Args{"-a", "b"}));
    EXPECT_EQ(run({at}, "-ignored\n"), (Args{"-o", "out file", "in.c"}));
    // Other command lines are left alone, an @ word among them included.
    EXPECT_EQ(run({"-x", at}, "-ignored\n"), (Args{"-x", at}));
    // An @file that cannot be opened: reported, then standard input is read.
    std::string err;
    EXPECT_EQ(run({missing}, "-from-stdin\n", &err), (Args{"-from-stdin"}));
    EXPECT_NE(err.find("(141)"), std::string::npos);
    EXPECT_EQ(run({"@" + dir.path().string()}, "-d\n", &err), (Args{"-d"}));
    EXPECT_NE(err.find("(141)"), std::string::npos);
}
