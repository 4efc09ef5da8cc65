#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "bravix.h"
#include "format.h"
#include "testsupport.h"

using qeltest::ScratchDir;
using qeltest::StdinRedirect;
using Log = std::vector<std::string>;

namespace {

Log g_log;
int32_t v_flag, v_count, v_number, v_set, v_one, v_value, v_list;
std::string val_text;

void handler(OptionEntry *row, const char *arg) {
    g_log.push_back(fmt("%s=%s", option_display_name(row), arg ? arg : "(none)"));
}
void hook(OptionEntry *row) { g_log.push_back(fmt("hook %d", static_cast<int32_t>(row->order))); }
void number(OptionEntry *, uint32_t value) { g_log.push_back(fmt("number %X", value)); }
void add_range(OptionEntry *, uint32_t lo, uint32_t hi) { g_log.push_back(fmt("+%X-%X", lo, hi)); }
void remove_range(OptionEntry *, uint32_t lo, uint32_t hi) { g_log.push_back(fmt("-%X-%X", lo, hi)); }
void input_file(const char *word) { g_log.push_back(fmt("file %s", word)); }
void banner() { std::fputs("BANNER\n", stdout); }

OptionChoice set_choices[] = {
    {0x1, "a;alpha", "The a bit", nullptr, 1},
    {0x2, "b", "The b bit", nullptr, 1},
    {0x4, "c", "The c bit", nullptr, 0},
    {0x10, "val", "A bit with a text", &val_text, 0},
    {0, nullptr, nullptr, nullptr, 0},
};
OptionChoice one_choices[] = {
    {uint32_t(-9), "-9", "Level -9", nullptr, 0},
    {0, "0", "Level 0", nullptr, 0},
    {2, "2", "Level 2", nullptr, 1},
    {3, "3", "Level 3", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};
OptionChoice value_choices[] = {
    {1, "torvik", "First", nullptr, 0},
    {2, "draxon;dx", "Second", nullptr, 0},
    {0, nullptr, nullptr, nullptr, 0},
};
OptionChoice list_choices[] = {
    {0x1, "x", "The x bit", nullptr, 1},
    {0, nullptr, nullptr, nullptr, 0},
};
const std::vector<OptionChoice> kSetChoices(std::begin(set_choices), std::end(set_choices));

const OptionHelp h_define{"Define symbol", "Defines a symbol."};
const OptionHelp h_opt{"Optimisations", "Chooses the optimisations."};
const OptionHelp h_warn{"Warning level", "Sets the warning level."};
const OptionHelp h_ide{"Environment", "Sets the environment."};
const OptionHelp h_list{"A list", ""};
const OptionHelp h_errors{"Error limit", nullptr};
const OptionHelp h_help{"Help", nullptr};
const OptionHelp h_halt{"Stop here", nullptr};
const OptionHelp h_map{nullptr, "Map file."};

std::vector<OptionEntry> make_table() {
    return {
        {.id = 1, .name = "D", .order = 1000, .flags = OPT_ARG_REQUIRED, .kind = OPT_HANDLER, .target = handler,
         .help = &h_define},
        {.id = 2, .name = "C", .order = 1010, .kind = OPT_FLAG, .target = &v_flag},
        {.id = 3, .name = "first", .order = uint32_t(-5), .flags = OPT_ARG_OPTIONAL, .target = handler},
        {.order = uint32_t(-11), .target = hook},
        {.order = 9974, .target = hook},
        {.id = 4, .name = "opt", .order = 2000, .flags = OPT_ARG_OPTIONAL, .kind = OPT_KEYWORD_SET,
         .target = &v_set, .choices = set_choices, .help = &h_opt},
        {.id = 5, .name = "warn", .order = 2010, .flags = OPT_ARG_OPTIONAL, .kind = OPT_KEYWORD_ONE,
         .target = &v_one, .choices = one_choices, .help = &h_warn},
        {.id = 6, .name = "ide", .order = 9995, .flags = OPT_ARG_REQUIRED, .kind = OPT_KEYWORD_VALUE,
         .target = &v_value, .choices = value_choices, .help = &h_ide},
        {.id = 7, .name = "list", .order = 1000, .flags = OPT_ARG_OPTIONAL, .kind = OPT_KEYWORD_LIST,
         .target = &v_list, .choices = list_choices, .help = &h_list},
        {.id = 8, .name = "V", .order = 9955, .kind = OPT_COUNTER, .target = &v_count},
        {.id = 9, .name = "errors", .order = 1980, .flags = OPT_ARG_REQUIRED, .kind = OPT_DECIMAL,
         .target = &v_number, .help = &h_errors},
        {.id = 10, .name = "codeoffset", .order = 1000, .flags = OPT_ARG_REQUIRED, .kind = OPT_HEX, .target = number},
        {.id = 11, .name = "ranges", .order = 1000, .flags = OPT_ARG_REQUIRED, .kind = OPT_HEX_RANGES,
         .target = add_range},
        {.id = 12, .name = "rom", .order = 1000, .flags = OPT_ARG_REQUIRED, .kind = OPT_SIGNED_RANGES,
         .target = add_range, .choices = remove_range},
        {.id = 13, .name = "help", .order = 9973, .flags = OPT_ARG_OPTIONAL | OPT_STOP, .target = option_help,
         .help = &h_help},
        {.id = 14, .name = "once", .order = 1000, .flags = OPT_ARG_OPTIONAL | OPT_ONCE, .target = handler},
        {.id = 15, .name = "M", .order = 1000, .flags = OPT_ARG_OPTIONAL, .target = handler, .help = &h_map},
        {.id = 16, .name = "halt", .order = 2000, .flags = OPT_STOP, .target = handler, .help = &h_halt},
        {.order = 0},
    };
}

// What the handlers saw, without the hooks.
Log applied() {
    Log out;
    for (const auto &l : g_log)
        if (l.rfind("hook", 0) != 0) out.push_back(l);
    return out;
}

// Message numbers reported, in order.
std::vector<int> messages(const std::string &err) {
    std::vector<int> out;
    static const std::regex number(R"(\((\d+)\))");
    for (std::sregex_iterator it(err.begin(), err.end(), number), end; it != end; ++it)
        out.push_back(std::stoi((*it)[1]));
    return out;
}

class OptionParse : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        v_flag = v_count = v_number = v_set = v_one = v_value = v_list = 0;
        val_text.clear();
        std::copy(kSetChoices.begin(), kSetChoices.end(), set_choices);
        table_ = make_table();
        option_compute_default(row("opt"));  // a and b
        unsetenv("QTEST_OPTIONS");
        option_set_banner(banner);
    }
    void TearDown() override {
        unsetenv("QTEST_OPTIONS");
        option_set_banner(nullptr);
    }

    // Parses a command line in the scratch directory, with `stdin_text` as
    // standard input; out_ and err_ get what was printed.
    int parse(std::vector<std::string> words, const std::string &stdin_text = "") {
        std::vector<char *> argv;
        std::string prog = "qtest";
        argv.push_back(prog.data());
        for (auto &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        qeltest::CurrentDir cd(dir_.path());
        StdinRedirect in(stdin_text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int r = option_parse(table_.data(), static_cast<int>(words.size()) + 1, argv.data(), input_file, "QTEST");
        err_ = testing::internal::GetCapturedStderr();
        out_ = testing::internal::GetCapturedStdout();
        return r;
    }

    OptionEntry *row(const char *name) { return option_find_by_name(table_.data(), name); }

    ScratchDir dir_;
    std::vector<OptionEntry> table_;
    std::string out_, err_;
};

}  // namespace

TEST_F(OptionParse, AppliesRowsInDescendingUnsignedOrderEachWithItsWordsInOrder) {
    EXPECT_EQ(parse({"-Dz=1", "x.c", "--first=s", "-V", "-Da", "--errors=5", "-v", "-C"}), 0);
    EXPECT_EQ(g_log, (Log{"--first=s", "hook -11", "hook 9974", "-D=z=1", "-D=a", "file x.c"}));
    EXPECT_EQ(v_count, 2);
    EXPECT_EQ(v_number, 5);
    EXPECT_EQ(v_flag, 1);
    EXPECT_EQ(err_, "");
    // The table stays sorted.
    EXPECT_EQ(table_[0].order, uint32_t(-5));
    EXPECT_EQ(table_[1].order, uint32_t(-11));
    EXPECT_EQ(table_[2].order, 9995u);
    EXPECT_EQ(table_.back().order, 0u);
}

TEST_F(OptionParse, WordsComeFromTheVariableTheFileAndTheCommandLine) {
    setenv("QTEST_OPTIONS", "-Denv1 '-Denv 2' --warn=3", 1);
    qeltest::write_file(dir_ / ".QTEST_OPTIONS", "-Dfile1\r\n-Dfile2 --warn=-9\n");
    EXPECT_EQ(parse({"-Dcmd", "--warn=2"}), 0);
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974", "-D=env1", "-D=env 2", "-D=file1", "-D=file2", "-D=cmd"}));
    EXPECT_EQ(v_one, 2);  // the command line's word is applied last
    EXPECT_EQ(err_, "");
}

// The options file is read up to its size limit: a file that fits is used
// whole, a longer one (whose last word would be cut) not at all.
TEST_F(OptionParse, OptionsFileAtAndPastItsLimit) {
    std::string fits = "-Dfirst " + std::string(16383 - 14, ' ') + "-Dlast";
    ASSERT_EQ(fits.size(), 16383u);
    qeltest::write_file(dir_ / ".QTEST_OPTIONS", fits);
    EXPECT_EQ(parse({"-Dcmd"}), 0);
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974", "-D=first", "-D=last", "-D=cmd"}));
    EXPECT_EQ(err_, "");

    SetUp();
    qeltest::write_file(dir_ / ".QTEST_OPTIONS", fits + "x");
    EXPECT_EQ(parse({"-Dcmd"}), 0);
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974", "-D=cmd"}));
    EXPECT_EQ(messages(err_), std::vector<int>{1510});
}

TEST_F(OptionParse, AtFileReplacesTheWholeCommandLine) {
    qeltest::write_file(dir_ / "cmds", "-Dfrom 'a b.c'\n-Dsecond \\\n-Dthird\n");
    setenv("QTEST_OPTIONS", "-Denv", 1);
    EXPECT_EQ(parse({"-Dbefore", "@cmds", "-Dafter", "after.c"}, "-Dstdin\n"), 0);
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974", "-D=env", "-D=from", "-D=second", "-D=third", "file a b.c"}));

    SetUp();
    EXPECT_EQ(parse({"-Dbefore", "@missing", "-Dafter"}, "-Dstdin\n"), 0);
    EXPECT_EQ(messages(err_), std::vector<int>{141});
    EXPECT_NE(err_.find("missing"), std::string::npos);
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974"}));

    SetUp();
    EXPECT_EQ(parse({"-Dbefore", "@"}), 0);
    EXPECT_EQ(messages(err_), std::vector<int>{931});
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974"}));
}

TEST_F(OptionParse, NoArgumentsReadsStandardInput) {
    EXPECT_EQ(parse({}, "-Done x.c \\\n-Dtwo\n"), 0);
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974", "-D=one", "-D=two", "file x.c"}));
    // Empty or closed standard input: nothing to read, and no waiting.
    SetUp();
    EXPECT_EQ(parse({}), 0);
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974"}));
    SetUp();
    {
        StdinRedirect closed(-1);
        std::string prog = "qtest";
        char *argv[] = {prog.data(), nullptr};
        qeltest::CurrentDir cd(dir_.path());
        EXPECT_EQ(option_parse(table_.data(), 1, argv, input_file, "QTEST"), 0);
    }
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974"}));
}

TEST_F(OptionParse, MatchesWordsWithRows) {
    struct Case {
        std::vector<std::string> words;
        Log log;
        std::vector<int> messages;
    } cases[] = {
        {{"-d__DEBUG"}, {"-D=__DEBUG"}, {}},                  // letters in either case
        {{"--D", "--M"}, {}, {168, 168}},                     // "--" never names a letter
        {{"--OPT=c", "--op=c", "--options"}, {}, {168, 168}},  // whole names only
        {{"-", "--", "-Mx"}, {"-M=x"}, {}},                   // lone dashes are dropped
        {{"--once=", "--first"}, {"--first=(none)", "--once=(none)"}, {}},  // "=" and nothing
        {{"-M", "-Mmap"}, {"-M=(none)", "-M=map"}, {}},
        {{"-D"}, {"-D=(none)"}, {924}},                       // still applied
        {{"--once=a", "--once=b"}, {"--once=a", "--once=b"}, {926}},
        {{"-chip=x"}, {}, {925}},                             // the -C option with "hip=x"
        {{"-Q", "--nosuch=1"}, {}, {168, 168}},
    };
    for (const Case &c : cases) {
        SetUp();
        EXPECT_EQ(parse(c.words), 0);
        EXPECT_EQ(applied(), c.log) << c.words[0];
        EXPECT_EQ(messages(err_), c.messages) << c.words[0];
    }
    SetUp();
    parse({"-chip=x", "-C"});
    EXPECT_EQ(v_flag, 1);
    EXPECT_EQ(row("C")->use_count, 2);
}

TEST_F(OptionParse, ArgumentKinds) {
    struct Case {
        const char *word;
        int32_t *variable;
        int32_t value;
        Log log;
        std::vector<int> messages;
    } cases[] = {
        {"--ide=dx", &v_value, 2, {}, {}},
        {"--ide=TORVIK", &v_value, 1, {}, {}},
        {"--ide=bogus", &v_value, 0, {}, {923}},
        {"--errors=-12x", &v_number, -12, {}, {}},
        {"--errors=+7", &v_number, 7, {}, {}},
        {"--errors=x1", &v_number, 0, {}, {}},
        {"--errors=99999999999", &v_number, INT32_MAX, {}, {}},
        {"--codeoffset=1f0", nullptr, 0, {"number 1F0"}, {}},
        {"--codeoffset=FFFFFFFF=rest", nullptr, 0, {"number FFFFFFFF"}, {}},
        {"--codeoffset=0x1f0", nullptr, 0, {"number 1F0"}, {}},
        {"--codeoffset=12g", nullptr, 0, {}, {928}},
        {"--codeoffset=100000000", nullptr, 0, {}, {928}},
        {"--ranges=0-FF,100-1ff", nullptr, 0, {"+0-FF", "+100-1FF"}, {}},
        {"--ranges=10 20=30-30", nullptr, 0, {"+10-20", "+30-30"}, {}},
        {"--ranges=0-F,10-5,20-30", nullptr, 0, {"+0-F"}, {929}},
        {"--ranges=0-F,5", nullptr, 0, {"+0-F"}, {929}},
        {"--rom=0-F,-10-1F,20-2F,+30-3F", nullptr, 0, {"+0-F", "-10-1F", "-20-2F", "+30-3F"}, {}},
        {"--rom=0-F,x", nullptr, 0, {"+0-F"}, {930}},
        {"--rom=0-F,", nullptr, 0, {"+0-F"}, {930}},
        {"--rom=5-1", nullptr, 0, {}, {930}},
        {"--rom=0-100000000", nullptr, 0, {}, {930}},
    };
    for (const Case &c : cases) {
        SetUp();
        EXPECT_EQ(parse({c.word}), 0);
        if (c.variable) {
            EXPECT_EQ(*c.variable, c.value) << c.word;
        }
        EXPECT_EQ(applied(), c.log) << c.word;
        EXPECT_EQ(messages(err_), c.messages) << c.word;
    }
}

TEST_F(OptionParse, KeywordLists) {
    // --opt is a set whose default is a (0x1) and b (0x2); --warn takes one keyword.
    struct Case {
        std::vector<std::string> words;
        int32_t *variable;
        uint32_t value;
        std::vector<int> messages;
    } cases[] = {
        {{}, &v_set, 0x3, {}},
        {{"--opt=c"}, &v_set, 0x4, {}},
        {{"--opt=+c"}, &v_set, 0x7, {}},
        {{"--opt=-b"}, &v_set, 0x1, {}},
        {{"--opt=default,-a,c"}, &v_set, 0x6, {}},
        {{"--opt=,c"}, &v_set, 0x7, {}},
        {{"--opt=none"}, &v_set, 0x0, {}},
        {{"--opt=all,-c"}, &v_set, 0xFFFFFFEB, {}},  // "all" leaves out the keyword that takes a value
        {{"--opt"}, &v_set, 0x0, {}},
        {{"--opt=c", "--opt=+a"}, &v_set, 0x5, {}},
        {{"--opt=c", "--opt=a"}, &v_set, 0x5, {}},
        {{"--opt=c", "--opt"}, &v_set, 0x4, {}},
        {{"--opt=ALPHA,,B"}, &v_set, 0x3, {}},
        {{"--opt=c,bogus"}, &v_set, 0x4, {923}},
        {{"--opt=a:text"}, &v_set, 0x1, {1313}},
        {{"--warn=-9"}, &v_one, uint32_t(-9), {}},
        {{"--warn=3,0"}, &v_one, 3, {}},
        {{"--warn=default"}, &v_one, 2, {}},
        {{"--warn=3", "--warn=bogus"}, &v_one, 0, {923}},
        {{"--warn=none"}, &v_one, 0, {923}},
        {{"--list=x"}, &v_list, 0x1, {}},
    };
    for (const Case &c : cases) {
        SetUp();
        EXPECT_EQ(parse(c.words), 0);
        std::string what = c.words.empty() ? "(none)" : c.words[0];
        EXPECT_EQ(static_cast<uint32_t>(*c.variable), c.value) << what;
        EXPECT_EQ(messages(err_), c.messages) << what;
    }

    SetUp();
    parse({"--opt=+val:1F,-a"});
    EXPECT_EQ(val_text, "1F");
    EXPECT_EQ(v_set, 0x12);
}

TEST_F(OptionParse, DefaultsFollowTheMask) {
    OptionEntry *opt = row("opt");
    option_set_default(opt, 0x5);
    EXPECT_EQ(v_set, 0x5);
    EXPECT_EQ(set_choices[0].is_default & 1, 1u);
    EXPECT_EQ(set_choices[1].is_default & 1, 0u);
    EXPECT_EQ(set_choices[2].is_default & 1, 1u);
    v_set = 0;
    option_compute_default(opt);
    EXPECT_EQ(v_set, 0x5);
    parse({"--opt=default,+val"});
    EXPECT_EQ(v_set, 0x15);
    opt = row("opt");  // the rows were sorted in place
    EXPECT_EQ(option_find_choice(opt, 0x4), &set_choices[2]);
    EXPECT_EQ(option_find_by_id(table_.data(), 4), opt);
    EXPECT_EQ(option_use_count(opt), 1);
}

TEST_F(OptionParse, StopAfterOptionEndsParsing) {
    EXPECT_EQ(parse({"-Dx", "--halt", "-Dy", "file.c", "--nosuch"}), 1);
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974", "--halt=(none)"}));
    EXPECT_EQ(err_, "");
}

TEST_F(OptionParse, InputFilesGoToTheCallbackInOrderAfterTheOptions) {
    EXPECT_EQ(parse({"b/x.c", "-Dq", "a\\X.C", "c:y.c", "z.c", "d:x.c"}), 0);
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974", "-D=q", "file b/x.c", "file a\\X.C", "file c:y.c", "file z.c",
                          "file d:x.c"}));
    EXPECT_EQ(messages(err_), (std::vector<int>{1296, 1296, 1296}));
    EXPECT_NE(err_.find("a\\X.C"), std::string::npos);
}

// A command file can name tens of thousands of inputs: the check for a base
// name given twice must not compare every pair of them.
TEST_F(OptionParse, LongInputListsAreCheckedQuickly) {
    std::vector<std::string> words;
    for (int i = 0; i < 40000; ++i) words.push_back("dir" + std::to_string(i) + "/f" + std::to_string(i) + ".c");
    words.push_back("other/F7.C");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(parse(words), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(messages(err_), (std::vector<int>{1296}));
    EXPECT_NE(err_.find("dir7/f7.c"), std::string::npos);
}

TEST_F(OptionParse, UsageTexts) {
    struct Case {
        const char *name, *usage;
    } cases[] = {
        {"opt", "--opt<=argument>"}, {"errors", "--errors=number"},       {"D", "-Dargument"},
        {"M", "-M<argument>"},       {"codeoffset", "--codeoffset=value"}, {"ranges", "--ranges=lo-hi<,lo-hi,...>"},
        {"rom", "--rom=<+|->lo-hi<,...>"}, {"C", "-C"},
    };
    for (const Case &c : cases) {
        ASSERT_NE(row(c.name), nullptr) << c.name;
        EXPECT_EQ(option_usage(row(c.name)), c.usage);
    }
    EXPECT_STREQ(option_display_name(row("ranges")), "--ranges");
    EXPECT_TRUE(option_is_long(row("ranges")));
    EXPECT_FALSE(option_is_long(row("M")));
    EXPECT_EQ(option_find_by_name(table_.data(), "RANGE"), nullptr);
}

TEST_F(OptionParse, HelpOfOneOption) {
    EXPECT_EQ(parse({"--opt=help", "-Dx"}), 1);
    EXPECT_EQ(g_log, Log{});  // nothing is applied
    EXPECT_EQ(out_,
              "BANNER\n"
              "\n"
              "--opt<=argument>: Optimisations\n"
              "\n"
              "Chooses the optimisations.\n"
              "This option may have any of the following arguments:\n"
              "\n"
              " *  a;alpha              The a bit\n"
              " *  b                    The b bit\n"
              "    c                    The c bit\n"
              "    val:argument         A bit with a text\n"
              "\n"
              "    all                  All of the above\n"
              "    none                 None of the above\n"
              "    default              Default values (*)\n"
              "\n");

    // Through the --help row, which stops after it.
    SetUp();
    EXPECT_EQ(parse({"--help=--warn=3", "-Dx"}), 1);
    EXPECT_EQ(out_,
              "BANNER\n"
              "\n"
              "--warn<=argument>: Warning level\n"
              "\n"
              "Sets the warning level.\n"
              "This option may have one of the following arguments:\n"
              "\n"
              "    -9                   Level -9\n"
              "    0                    Level 0\n"
              " *  2                    Level 2\n"
              "    3                    Level 3\n"
              "\n"
              "    default              Default value (*)\n"
              "\n");

    SetUp();
    parse({"--ide=HELP"});
    EXPECT_EQ(out_,
              "BANNER\n"
              "\n"
              "--ide=argument: Environment\n"
              "\n"
              "Sets the environment.\n"
              "The argument to this option must be one of the following:\n"
              "\n"
              "    torvik               First\n"
              "    draxon;dx            Second\n"
              "\n");

    SetUp();
    parse({"--list=help"});
    EXPECT_EQ(out_,
              "BANNER\n"
              "\n"
              "--list<=argument>: A list\n"
              "\n"
              "\n"
              "This option may have any of the following arguments:\n"
              "\n"
              " *  x                    The x bit\n"
              "    default              Default value (*)\n"
              "\n");
}

TEST_F(OptionParse, HelpListsEveryOptionWithHelp) {
    const std::string list =
        "\n"
        "Compiler Options:\n"
        "\n"
        "\n"
        "      -Dargument                     Define symbol\n"
        "      -M<argument>\n"
        "      --errors=number                Error limit\n"
        " !    --halt                         Stop here\n"
        " !    --help<=argument>              Help\n"
        "      --ide=argument                 Environment\n"
        "      --list<=argument>              A list\n"
        "      --opt<=argument>               Optimisations\n"
        "      --warn<=argument>              Warning level\n"
        "\n"
        " ! Compilation stops after processing this option\n"
        "\n"
        "Help for a specific option can be obtained by specifying an argument to --help.\n"
        "\n";
    EXPECT_EQ(parse({"--help", "-Dx"}), 1);
    EXPECT_EQ(out_, "BANNER\n\n" + list);
    EXPECT_EQ(g_log, (Log{"hook -11", "hook 9974"}));

    SetUp();
    EXPECT_EQ(parse({"--nosuch=help"}), 1);
    EXPECT_EQ(out_, "BANNER\n\nBad option: nosuch\n" + list);
    EXPECT_EQ(g_log, Log{});
}
