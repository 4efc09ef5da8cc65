// The message system, temporary files and the installation directory, seen
// from a running program (alertprobe: see its steps in tests/probe).
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {
namespace fs = std::filesystem;
using qeltest::read_file;
using qeltest::RunResult;
using qeltest::ScratchDir;
using qeltest::write_file;

const std::string kMsgs = std::string(QEL_TEST_DATA) + "/msgs.txt";
const char *kNoDescription = "An error, warning or message was generated, but no description is available";

// A scratch directory with its own configuration and temporary directories,
// so no run reads or writes the user's settings.
class Probe {
public:
    Probe() {
        fs::create_directories(dir_ / "cfg");
        fs::create_directories(dir_ / "tmp");
        opts_.cwd = dir_.path();
        opts_.env_set = {{"XDG_CONFIG_HOME", (dir_ / "cfg").string()},
                         {"TEMP", (dir_ / "tmp").string()},
                         {"QOR_ERR_FILE", kMsgs}};
        opts_.env_unset = {"QOR_ERR_FORMAT", "QOR_WARN_FORMAT", "QOR_MSG_FORMAT", "TMP", "TMPDIR"};
    }
    const fs::path &path() const { return dir_.path(); }
    fs::path operator/(const std::string &n) const { return dir_ / n; }
    qeltest::RunOptions &options() { return opts_; }

    // Copies the probe into <dir>/<bin> so that it runs from an installation tree.
    void install(const std::string &bin) {
        fs::create_directories(dir_ / bin);
        fs::copy_file(QEL_ALERTPROBE, dir_ / bin / "alertprobe", fs::copy_options::overwrite_existing);
        program_ = dir_ / bin / "alertprobe";
    }
    // Runs without QOR_ERR_FILE, so only the installation's files count.
    void no_err_file() {
        opts_.env_set.erase("QOR_ERR_FILE");
        opts_.env_unset.push_back("QOR_ERR_FILE");
    }
    void settings(const std::string &text) { write_file(dir_ / "cfg/korrin/settings", text); }

    RunResult run(const std::vector<std::string> &steps) { return qeltest::run_program(program_, steps, opts_); }

private:
    ScratchDir dir_;
    qeltest::RunOptions opts_;
    fs::path program_ = QEL_ALERTPROBE;
};

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}
}  // namespace

TEST(AlertLayout, BuiltInLayoutOfEveryKind) {
    Probe p;
    RunResult r = p.run({"pos|a.c|7|3", "report|100|s:x", "report|101|s:y", "report|104|s:z",
                         "pos|-|-|-", "report|100|s:x", "text|E|inline %d|i:5", "as|77|M|plain %s|s:t",
                         "as|78|4|level four", "print|%d%%|i:50", "cont|0|a=%d|i:1", "cont|1| b",
                         // Arguments that do not match the text are never read past.
                         "report|100|i:5", "report|100", "report|100|s:one|s:two",
                         "errno|2", "report|105", "errno|0", "report|105", "report|9999"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "a.c: 7: (100) undefined symbol \"x\"\n"
              "a.c: 7: (101) unused variable \"y\" (warning)\n"
              "a.c: 7: note: z\n"
              "(100) undefined symbol \"x\"\n"
              "(0) inline 5\n"
              "plain t\n"
              "(78) level four (warning)\n"
              "50%\n"
              "\ta=1 b\n"
              "(100) undefined symbol \"5\"\n"
              "(100) undefined symbol \"\"\n"
              "(100) undefined symbol \"one\"\n"
              "(105) last system error: " + std::string(std::strerror(2)) + "\n"
              "(105) last system error: \n"
              "(9999) " + kNoDescription + "\n");
}

TEST(AlertLayout, TextAndLineAreCut) {
    Probe p;
    std::string big(600, 'w');
    std::string huge(9000, 'h');
    RunResult r = p.run({"report|104|s:" + big, "print|%s|s:" + huge});
    std::vector<std::string> out = lines(r.err);
    ASSERT_EQ(out.size(), 2u) << r.err;
    EXPECT_EQ(out[0], "note: " + std::string(511 - 6, 'w'));
    EXPECT_EQ(out[1].size(), 8190u);
    EXPECT_EQ(r.err.back(), '\n');
}

TEST(AlertLayout, Formats) {
    Probe p;
    RunResult r = p.run({"component|parser", "formats|1", "pos|b.c|9|4", "report|101|s:y", "report|104|s:n",
                         "setformats|<%a><%c><%f><%l><%n><%z><%%><%s>%|-|-", "report|100|s:q",
                         "pos|-|-|-", "report|100|s:q"});
    EXPECT_EQ(r.err,
              "b.c: 9: (101) unused variable \"y\" (warning)\n"
              "b.c: 9: note: n\n"
              "<parser><4><b.c><9><100><z><%><undefined symbol \"q\">\n"
              "<parser><><><><100><z><%><undefined symbol \"q\">\n");

    // The variables win over the program's formats; %m of a format prints
    // the system's text even for error 0. An output hook takes the lines.
    p.options().env_set["QOR_WARN_FORMAT"] = "W:%n:%m:%s";
    r = p.run({"formats|1", "setformats|E:%s|X:%s|M:%s", "hook", "report|101|s:v", "report|100|s:v"});
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("HOOK:W:101:" + std::string(std::strerror(0)) + ":unused variable \"v\"\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("HOOK:E:undefined symbol \"v\"\n"), std::string::npos) << r.out;
}

TEST(AlertCounting, ErrorLimitStopsTheProgram) {
    struct Case {
        std::vector<std::string> steps;
        unsigned shown;        // "(100)" lines before the stop message
        const char *stop;
    };
    std::vector<std::string> twenty_one(21, "report|100|s:e");
    std::vector<std::string> limit0 = {"limit|0", "report|100|s:e"};
    std::vector<std::string> limit0_text = {"limit|0", "text|E|inline"};
    std::vector<std::string> limit2_as = {"limit|2", "report|100|s:e", "report|100|s:e", "as|9|E|third"};
    for (const Case &c : {Case{twenty_one, 21, "too many errors (21)"}, Case{limit0, 1, "too many errors (1)"},
                          Case{limit0_text, 0, "too many errors (1)"}, Case{limit2_as, 2, "too many errors (3)"}}) {
        Probe p;
        RunResult r = p.run(c.steps);
        std::vector<std::string> out = lines(r.err);
        ASSERT_EQ(out.size(), c.shown + 1) << r.err;
        EXPECT_EQ(out.back(), c.stop);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("exit hook 1"), std::string::npos);
    }
}

TEST(AlertCounting, WarningLevelsAndPerNumberStates) {
    Probe p;
    RunResult r = p.run({"report|102|i:1", "level|-9", "report|102|i:2", "level|0",
                         "control|102|3", "report|102|i:3",     // as error: shown whatever its level
                         "control|100|2", "report|100|s:w",     // as warning
                         "counts", "control|100|0", "report|100|s:x", "counts"});
    EXPECT_EQ(r.err,
              "(102) remark 2 (warning)\n"
              "(102) remark 3\n"
              "(100) undefined symbol \"w\" (warning)\n"
              "(100) undefined symbol \"x\"\n");
    EXPECT_NE(r.out.find("result 0\n"), std::string::npos);
    EXPECT_NE(r.out.find("errors 1 warnings 2 failed 1\nresult 1\nerrors 2 warnings 2"), std::string::npos) << r.out;

    r = p.run({"report|101|s:w", "counts", "werr", "counts"});
    EXPECT_NE(r.out.find("errors 0 warnings 1 failed 0\nerrors 0 warnings 1 failed 1"), std::string::npos) << r.out;
}

TEST(AlertCounting, DisableListsAndTheStack) {
    Probe p;
    // "0" disables the warnings of the loaded file and nothing else.
    RunResult r = p.run({"report|100|s:load", "disable|0", "state|101", "state|102", "state|100",
                         "report|101|s:w", "report|104|s:m", "report|100|s:e"});
    EXPECT_NE(r.out.find("state 1\nstate 1\nstate 0\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "(100) undefined symbol \"load\"\nnote: m\n(100) undefined symbol \"e\"\n");

    // A list: plain numbers drop warnings and messages, ":off" drops all but fatal.
    r = p.run({"disable|104,100:OFF,99999999", "report|104|s:m", "report|100|s:e", "report|101|s:w",
               "control|0|5", "control|101|1", "report|101|s:inner", "control|0|6", "control|0|6",
               "report|101|s:outer", "disable|103:off", "report|103|s:f"});
    EXPECT_EQ(r.err,
              "(101) unused variable \"w\" (warning)\n"
              "(101) unused variable \"outer\" (warning)\n"
              "(103) can't open f: \n");
    EXPECT_EQ(r.status, 1);
}

TEST(AlertCounting, OncePerPosition) {
    Probe p;
    RunResult r = p.run({"pos|a.c|1|0", "once|100|s:a", "once|100|s:b", "once|101|s:c", "pos|a.c|2|0",
                         "once|100|s:d", "pos|b.c|2|0", "once|100|s:e", "pos|-|-|-", "once|100|s:f",
                         "once|100|s:g"});
    EXPECT_EQ(r.err,
              "a.c: 1: (100) undefined symbol \"a\"\n"
              "a.c: 1: (101) unused variable \"c\" (warning)\n"
              "a.c: 2: (100) undefined symbol \"d\"\n"
              "b.c: 2: (100) undefined symbol \"e\"\n"
              "(100) undefined symbol \"f\"\n");
}

TEST(AlertCounting, OnceAtThePositionThePreHookMakesCurrent) {
    Probe p;
    RunResult r = p.run({"pos|old.c|1|0", "poshook|a.c|7", "once|100|s:a", "once|100|s:b", "poshook|a.c|8",
                         "once|100|s:c"});
    EXPECT_EQ(r.err,
              "a.c: 7: (100) undefined symbol \"a\"\n"
              "a.c: 8: (100) undefined symbol \"c\"\n");
}

TEST(AlertFiles, MalformedMessageFiles) {
    Probe p;
    std::string long_line = "203 E long " + std::string(300, 'x');
    std::string exact = "205 E " + std::string(255 - 6, 'y');
    write_file(p / "bad.txt",
               "# comment\n"                 // 1
               "200 E good %s\n"             // 2
               "\n"                          // 3 empty
               "201 W bad severity %s\n"     // 4 kept, shown as a warning, not counted
               "202 E\n"                     // 5 no text
               "20000 E too big\n"           // 6
               "-5 E negative\n"             // 7
               + long_line + "\n"            // 8, its rest is line 9
               "204 E after long\r\n"        // 10
               + exact + "\n"                // 11: exactly 255 characters
               "206 e \tlast\t%s\n"          // 12: blanks that start the text stay
               "207 E first\n"               // 13: replaced by line 15
               "150 E out of order\n"        // 14
               "207 E second\n");            // 15
    RunResult r = p.run({"edf|bad.txt", "report|200|s:a", "report|201|s:b", "report|202", "report|203",
                         "report|204", "report|205", "report|206|s:c", "report|207", "report|150", "counts"});
    std::string malformed;
    for (int n : {3, 4, 5, 6, 7, 9})
        malformed += "Malformed error information on line " + std::to_string(n) + ", in file bad.txt\n\n";
    EXPECT_EQ(r.err, malformed +
                         "(200) good a\n"
                         "(201) bad severity b (warning)\n"
                         "(202) " + kNoDescription + "\n"
                         "(203) long " + std::string(255 - 11, 'x') + "\n"
                         "(204) after long\n"
                         "(205) " + exact.substr(6) + "\n"
                         "(206) \tlast\tc\n"
                         "(207) second\n"
                         "(150) out of order\n");
    EXPECT_NE(r.out.find("errors 8 warnings 0"), std::string::npos) << r.out;
}

TEST(AlertFiles, MissingAndGarbageFilesNeverCrash) {
    Probe p;
    // A named file that does not open: reports go on without descriptions.
    p.no_err_file();
    RunResult r = p.run({"edf|nowhere.txt", "msgfile", "report|100"});
    EXPECT_NE(r.out.find("edf 0\nmsgfile nowhere.txt\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, std::string("(100) ") + kNoDescription + "\n");
    EXPECT_EQ(r.status, 0);

    std::string junk;
    for (int k = 0; k < 4000; ++k) junk += static_cast<char>((k * 131 + 7) % 256);
    write_file(p / "junk.txt", junk);
    r = p.run({"edf|junk.txt", "report|100", "report|0"});
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.status, 0) << r.err;

    // Once a file had been loaded, a language whose file is found nowhere
    // stops the program (the default relative path does not exist either).
    p.install("bin2");
    fs::create_directories(p / "w/x");
    p.options().cwd = p / "w/x";
    r = p.run({"edf|" + kMsgs, "report|100|s:a", "lang|7"});
    EXPECT_EQ(r.err, "(100) undefined symbol \"a\"\nCould not open message file ../dat/en_msgs.txt\n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("exit hook 1"), std::string::npos);
}

TEST(AlertFiles, LanguageFilesOfTheInstallation) {
    Probe p;
    p.no_err_file();
    p.install("inst/bin");
    write_file(p / "inst/dat/en_msgs.txt", "100 E undefined symbol \"%s\"\n101 3 unused variable \"%s\"\n");
    write_file(p / "inst/dat/de_msgs.txt", "100 E Symbol \"%s\" ist nicht definiert\n");
    std::string inst = (p / "inst").string();

    RunResult r = p.run({"install", "report|100|s:a"});
    EXPECT_EQ(r.out.substr(0, r.out.find("result")), "install " + inst + "\ndat " + inst + "/dat/en_msgs.txt\n");
    EXPECT_EQ(r.err, "(100) undefined symbol \"a\"\n");

    // The stored language picks the file; a number it lacks comes from en_msgs.txt.
    r = p.run({"setlang|7"});
    EXPECT_NE(r.out.find("setlang 0"), std::string::npos);
    EXPECT_NE(read_file(p / "cfg/korrin/settings").find("language number 7\n"), std::string::npos);
    r = p.run({"report|100|s:a", "report|101|s:b", "msgfile"});
    EXPECT_EQ(r.err, "(100) Symbol \"a\" ist nicht definiert\n(101) unused variable \"b\" (warning)\n");
    EXPECT_NE(r.out.find("msgfile " + inst + "/dat/de_msgs.txt"), std::string::npos) << r.out;

    // A language stored as text cannot be read: English.
    p.settings("language string 7\n");
    r = p.run({"report|100|s:a"});
    EXPECT_EQ(r.err, "(100) undefined symbol \"a\"\n");

    // A language without a file: the stored one next (the default relative
    // path is tried from a directory where it does not exist).
    p.settings("language number 7\n");
    fs::create_directories(p / "w/x");
    p.options().cwd = p / "w/x";
    r = p.run({"lang|12", "msgfile", "report|100|s:a"});
    EXPECT_NE(r.out.find("lang 2\nmsgfile " + inst + "/dat/de_msgs.txt"), std::string::npos) << r.out;
}

TEST(AlertFiles, InstallationDirectory) {
    Probe p;
    p.install("tools/BIN");
    RunResult r = p.run({"install"});
    EXPECT_NE(r.out.find("install " + (p / "tools").string() + "\n"), std::string::npos) << r.out;

    // Not run from a bin directory: the stored setting, else unknown.
    p.install("tools/bin2");
    r = p.run({"install"});
    EXPECT_NE(r.out.find("install (none)\ndat (none)\n"), std::string::npos) << r.out;
    p.settings("# mine\ninstdir string /opt/qel tools\nlanguage number 9\n");
    r = p.run({"install"});
    EXPECT_NE(r.out.find("install /opt/qel tools\ndat /opt/qel tools/dat/en_msgs.txt\n"), std::string::npos)
        << r.out;
    p.settings("instdir number 5\n");
    r = p.run({"install"});
    EXPECT_NE(r.out.find("install (none)\n"), std::string::npos) << r.out;
}

TEST(AlertFiles, StagedMessageFilesDescribeTheirMessages) {
    // The staged dat files, read as the installation's: every language has the
    // host layer's fatal message, and reports it with the system error.
    for (auto [lang, text] : {std::pair{"9", "can't create a temporary file in /x: "},
                              std::pair{"7", "Temporäre Datei in /x kann nicht angelegt werden: "},
                              std::pair{"12", "impossible de créer un fichier temporaire dans /x : "}}) {
        Probe p;
        p.no_err_file();
        p.install("stage/bin");
        fs::create_directories(p / "stage/dat");
        for (const char *f : {"en_msgs.txt", "de_msgs.txt", "fr_msgs.txt"})
            fs::copy_file(fs::path(QEL_STAGE_DIR) / "dat" / f, p / "stage/dat" / f);
        p.settings(std::string("language number ") + lang + "\n");
        RunResult r = p.run({"errno|13", "report|1420|s:/x"});
        EXPECT_EQ(r.err, "(1420) " + std::string(text) + std::strerror(13) + "\n") << lang;
        EXPECT_EQ(r.status, 1);
    }
}

TEST(AlertExit, TemporaryFilesAreRemovedOnEveryWayOut) {
    struct Case {
        const char *what;
        std::vector<std::string> steps;
        int status;
        bool kept;
    } cases[] = {
        {"normal exit", {"temp", "temp"}, 0, false},
        {"kept", {"temp", "keep"}, 0, true},
        {"fatal message", {"temp", "report|103|s:x"}, 1, false},
        {"error limit", {"temp", "limit|0", "report|100|s:x"}, 1, false},
        {"interrupt", {"temp", "catch|2|2", "raise|2"}, 2, false},
        {"termination", {"temp", "catch|15|4", "raise|15"}, 4, false},
    };
    for (const Case &c : cases) {
        Probe p;
        RunResult r = p.run(c.steps);
        EXPECT_EQ(r.status, c.status) << c.what << r.err;
        EXPECT_FALSE(r.signalled) << c.what;
        EXPECT_NE(r.out.find("temp " + (p / "tmp").string() + "/qel"), std::string::npos) << c.what << r.out;
        EXPECT_EQ(qeltest::list_files(p / "tmp").size(), c.kept ? 1u : 0u) << c.what;
    }
}

TEST(AlertExit, VersionBanner) {
    Probe p;
    RunResult r = p.run({"component|linker", "banner"});
    std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 7u) << r.out;
    EXPECT_EQ(out[0], "");
    EXPECT_EQ(out[1], "Product:\tKORRIN");
    EXPECT_EQ(out[2], "Component:\tlinker");
    EXPECT_EQ(out[3].rfind("Version:\t", 0), 0u);
    EXPECT_EQ(out[4].rfind("Build date:\t", 0), 0u);
    EXPECT_EQ(out[5].rfind("Release:\t", 0), 0u);
    EXPECT_EQ(out[6].rfind("Build number:\t", 0), 0u);
}
