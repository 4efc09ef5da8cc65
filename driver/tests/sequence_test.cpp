// korrin end to end in a scratch installation whose passes are the stand-in:
// the order of the passes for each kind of input, the stop after a failed
// pass, the names of the outputs, the temporary files after success, failure
// and interruption, and the driver's own reports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "korrin_tree.h"
#include "objbuilder.h"
#include "standin_tree.h"
#include "testsupport.h"

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::ScratchDir;
using qeltest::StandinRun;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// The passes of a C source compiled and linked with the default options; each
// link assembles its start-up module first.
const Strings kCompileC = {"tavlin", "prexel", "tov"};
const Strings kLinkToHex = {"vessik", "brolk", "vessik", "brolk", "fendrel", "moskel", "dravin"};

Strings operator+(Strings a, const Strings &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The list without its last n entries.
Strings operator-(Strings a, size_t n) {
    a.resize(a.size() - n);
    return a;
}

class Sequence : public drivertest::KorrinTree {
protected:
    void make_inputs() override {
        qeltest::write_file(work_ / "main.c", "int main(void) { return 0; }\n");
        qeltest::write_file(work_ / "b.c", "int b;\n");
        qeltest::write_file(work_ / "start.as", "\tpsect text\n");
        qeltest::write_file(work_ / "x.as", "\tpsect text\n");
        objb::ObjModule module;
        module.ident().psect("text", objb::F_GLOBAL).sym("_f", 0, objb::F_GLOBAL | objb::K_LABEL, "text").end();
        module.write(work_ / "a.obj");
        objb::ObjLibrary().add("m.obj", module).write(work_ / "b.lib");
    }

    RunResult korrin(Strings args, RunOptions o) {
        args.insert(args.begin(), "--chip=QL14D84");
        return qeltest::run_program(korrin_path(), args, o);
    }
    RunResult korrin(const Strings &args) { return korrin(args, options()); }

    // The arguments of the n-th run of a program, after the common head
    // (program name and --edf=).
    Strings args_of(const std::string &program, int n = 0) const {
        for (const StandinRun &run : tree_.runs())
            if (run.program == program && n-- == 0) return Strings(run.args.begin() + 2, run.args.end());
        return {};
    }

    // The environment of a korrin started by hand: no options from the
    // variable, the temporary files in the scratch directory.
    std::vector<std::string> child_env() const {
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            std::string_view entry(*e);
            if (!entry.starts_with("KORRIN_OPTIONS=") && !entry.starts_with("TEMP=") && !entry.starts_with("TMP"))
                env.emplace_back(entry);
        }
        for (const char *name : {"TEMP=", "TMP=", "TMPDIR="}) env.push_back(name + temp_.path().string());
        return env;
    }

    Strings work_files() const { return qeltest::list_files(work_.path()); }
    Strings temp_files() const { return qeltest::list_files(temp_.path()); }
};

std::string shown(const Strings &args) { return testing::PrintToString(args); }

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

TEST_F(Sequence, PassesInOrderForEachKindOfInput) {
    const struct {
        Strings args;
        Strings passes;
        Strings made;  // files that must exist afterwards
        Strings gone;  // files that must not
    } cases[] = {
        {{"main.c"},
         kCompileC + Strings{"genmar", "genmar", "vessik"} + kLinkToHex,
         {"main.lst", "main.pre", "main.tov", "main.as", "main.sym", "main.hex"},
         {"main.obj", "l.obj", "main.map"}},
        {{"start.as"}, Strings{"vessik"} + kLinkToHex, {"start.hex", "start.sym"}, {"start.obj", "l.obj"}},
        {{"a.obj", "b.lib"}, kLinkToHex, {"a.hex", "a.obj", "b.lib"}, {"l.obj"}},
        // A second source keeps the object file of the C code.
        {{"main.c", "x.as"},
         kCompileC + Strings{"vessik", "genmar", "genmar", "vessik"} + kLinkToHex,
         {"main.obj", "x.obj", "main.hex"},
         {"l.obj"}},
        // All C code of a run becomes one object file, named after the output.
        {{"-C", "main.c", "b.c"}, kCompileC + kCompileC + Strings{"genmar", "genmar", "vessik"}, {"main.obj"}, {"b.obj"}},
        {{"-S", "main.c", "x.as"}, kCompileC + Strings{"genmar", "genmar", "vessik"}, {"main.as"}, {"x.obj", "main.hex"}},
        {{"--pre", "main.c"}, {"tavlin", "prexel"}, {"main.pre"}, {"main.tov"}},
        {{"--pass1", "main.c"}, kCompileC, {"main.tov"}, {"main.as"}},
        {{"--output=lpp", "main.c"}, kCompileC + Strings{"zemlor"}, {"main.lpp"}, {"main.as"}},
        {{"--output=lib", "x.as", "start.as"}, {"vessik", "vessik", "zemlor"}, {"x.lib", "x.obj"}, {"x.hex"}},
        {{"-P", "x.as"}, Strings{"prexel", "vessik"} + kLinkToHex, {"x.pre"}, {}},
        {{"--output=cod,elf,bin", "x.as"},
         Strings{"vessik"} + kLinkToHex + Strings{"dravin", "fendrel"},
         {"x.bin"},
         {}},
        {{"--cr=list.crf", "x.as"}, Strings{"vessik"} + kLinkToHex + Strings{"morvid"}, {"list.crf"}, {"morvid.tmp"}},
    };
    for (const auto &c : cases) {
        reset();
        auto r = korrin(c.args);
        EXPECT_EQ(r.status, 0) << shown(c.args) << r.out;
        EXPECT_EQ(passes(), c.passes) << shown(c.args);
        for (const std::string &f : c.made) EXPECT_TRUE(has(f)) << shown(c.args) << " " << f;
        for (const std::string &f : c.gone) EXPECT_FALSE(has(f)) << shown(c.args) << " " << f;
        EXPECT_EQ(temp_files(), Strings{}) << shown(c.args);
    }
}

TEST_F(Sequence, PassesGetTheFilesOfTheSequence) {
    auto r = korrin({"main.c", "a.obj", "b.lib", "data.hex"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto tail = [](const Strings &args, size_t n) { return Strings(args.end() - std::min(n, args.size()), args.end()); };
    // The parser's intermediate code is the code generator's input; its
    // assembly output (kept by default) goes to the assembler.
    EXPECT_EQ(tail(args_of("tov"), 3).at(1), "main.tov");
    Strings genmar = args_of("genmar", 1);
    EXPECT_TRUE(std::count(genmar.begin(), genmar.end(), "-Amain.as")) << shown(genmar);
    EXPECT_TRUE(std::count(genmar.begin(), genmar.end(), "main.tov")) << shown(genmar);
    EXPECT_EQ(tail(args_of("vessik"), 2), (Strings{"-omain.obj", "main.as"}));
    // Each link assembles the start-up module, whose object leads the link;
    // the object of the C code follows, then the user's objects.
    EXPECT_EQ(tail(args_of("vessik", 1), 2), (Strings{"-ostartup.obj", "startup.as"}));
    for (int link : {0, 1}) {
        Strings brolk = args_of("brolk", link);
        EXPECT_EQ(tail(brolk, 4), (Strings{"startup.obj", "main.obj", "a.obj", "b.lib"})) << shown(brolk);
        EXPECT_EQ(std::count(brolk.begin(), brolk.end(), "-ol.obj"), link);
    }
    EXPECT_TRUE(has("startup.as"));
    // HEX inputs are merged by the HEX editor into the HEX file, from the
    // image that the converter wrote under a temporary name.
    Strings moskel = args_of("moskel");
    moskel.resize(3);
    const Strings fendrel = args_of("fendrel");
    EXPECT_EQ(moskel, (Strings{fendrel.back(), "data.hex", "-Omain.hex"}));
    EXPECT_EQ(fs::path(fendrel.back()).parent_path(), temp_.path());
}

// A USB description (any case of the extension) becomes a C source in a
// temporary file, which the preprocessor reads in its place; the parser's
// output keeps the description's name. A bad description is reported with
// its line and compiles no further.
TEST_F(Sequence, UsbDescriptionsBecomeCSources) {
    qeltest::write_file(work_ / "dev.USB", "DEVICE=dev\nCONFIG=c\nENDCONFIG\nENDDEVICE\n");
    auto r = korrin({"-C", "dev.USB"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(passes(), (Strings{"prexel", "tov", "genmar", "genmar", "vessik"}));
    const Strings prexel = args_of("prexel");
    ASSERT_GE(prexel.size(), 2u);
    const std::string source = prexel[prexel.size() - 2];
    EXPECT_TRUE(source.starts_with(temp_.path().string())) << shown(prexel);
    EXPECT_EQ(prexel.back(), "dev.pre");
    EXPECT_TRUE(has("dev.obj"));
    EXPECT_TRUE(fs::is_empty(temp_.path()));

    fs::remove(tree_.root() / "standin.log");
    qeltest::write_file(work_ / "bad.usb", "DEVICE=dev\nSPEED=high\nCONFIG=c\nENDCONFIG\nENDDEVICE\n");
    r = korrin({"-C", "bad.usb"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qeltest::message_numbers(r.out), std::vector<unsigned>{1235}) << r.out;
    EXPECT_TRUE(contains(r.out, "bad.usb: 2: (1235)")) << r.out;
    EXPECT_EQ(passes(), Strings{});
}

TEST_F(Sequence, FailedPassStopsTheSequenceAtTheNextCheck) {
    const struct {
        std::string program, ending;
        Strings args;
        Strings passes;
        Strings gone;
    } cases[] = {
        // Both sources are compiled before the failure is tested.
        {"prexel", "3", {"main.c", "b.c"}, {"tavlin", "prexel", "tavlin", "prexel"}, {"main.tov"}},
        {"tov", "kill", {"main.c"}, kCompileC, {"main.as"}},
        // Under --pass1 the intermediate code of a failed parser goes.
        {"tov", "1", {"--pass1", "main.c"}, kCompileC, {"main.tov"}},
        // So does the object file of a failed assembly.
        {"vessik", "1", {"x.as"}, {"vessik"}, {"x.obj"}},
        // A failed scan run skips the full run.
        {"genmar", "1", {"main.c"}, kCompileC + Strings{"genmar"}, {"main.as"}},
        // The object files are still removed after a failed link.
        {"brolk", "2", {"main.c"}, kCompileC + Strings{"genmar", "genmar", "vessik", "vessik", "brolk"}, {"main.obj", "l.obj"}},
        {"fendrel", "1", {"x.as", "--output=bin"}, Strings{"vessik"} + kLinkToHex - 2, {"x.obj"}},
        {"dravin", "1", {"x.as", "--output=elf"}, Strings{"vessik"} + kLinkToHex, {}},
        // A start-up module that does not assemble ends the run at once.
        {"vessik", "1", {"a.obj"}, {"vessik"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program + " " + c.ending);
        reset();
        tree_.control(c.program, c.ending);
        auto r = korrin(c.args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(contains(r.out, "(908)")) << r.out;
        EXPECT_EQ(passes(), c.passes);
        for (const std::string &f : c.gone) EXPECT_FALSE(has(f)) << f;
        EXPECT_EQ(temp_files(), Strings{});
    }
}

TEST_F(Sequence, NodelKeepsTemporaryAndIntermediateFiles) {
    auto r = korrin({"-V", "main.c"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "del main.obj\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "del l.obj\n")) << r.out;
    EXPECT_EQ(temp_files(), Strings{});

    fs::remove(tree_.root() / "standin.log");
    r = korrin({"-V", "--nodel", "main.c"});
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(contains(r.out, "del ")) << r.out;
    EXPECT_TRUE(has("main.obj"));
    EXPECT_TRUE(has("l.obj"));
    // The code generator's scratch file, the parser's, the map file (and the
    // name it was made from) stay; so do the USB source's and the image
    // that the HEX editor read.
    Strings temps = temp_files();
    EXPECT_EQ(temps.size(), 6u) << shown(temps);
    EXPECT_EQ(std::count_if(temps.begin(), temps.end(), [](const std::string &f) { return f.ends_with(".map"); }), 1);
}

TEST_F(Sequence, PrintfFeaturesCompileThePrintfSource) {
    // The scan run lists printf with the features long (0x10) and %e (0x800).
    tree_.control("genmar", "text=_printf\\t2064\\n");
    auto r = korrin({"main.c"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(passes(), (kCompileC + Strings{"genmar"} + kCompileC + Strings{"genmar", "vessik"} + kLinkToHex));
    Strings pre = args_of("prexel", 1);
    const std::string printf_source = (tree_.root() / "lib" / "doprnt.c").string();
    EXPECT_EQ(pre.at(pre.size() - 2), printf_source);
    const Strings macros = {"-DPRINTF", "-DLONG", "-DEFMT"};
    EXPECT_NE(std::search(pre.begin(), pre.end(), macros.begin(), macros.end()), pre.end()) << shown(pre);
    // The printf source's listing, preprocessed text and intermediate code
    // are the build's own, in a directory of its own beside the temporary
    // files: gone with them at the end, never in the working directory.
    Strings genmar = args_of("genmar", 1);
    const auto main_code = std::find(genmar.begin(), genmar.end(), "main.tov");
    ASSERT_TRUE(main_code != genmar.end() && main_code + 1 != genmar.end()) << shown(genmar);
    const fs::path printf_code = main_code[1];
    EXPECT_EQ(printf_code.filename(), "doprnt.tov");
    EXPECT_EQ(printf_code.parent_path().parent_path(), temp_.path());
    EXPECT_EQ(pre.back(), (printf_code.parent_path() / "doprnt.pre").string());
    for (const char *file : {"doprnt.lst", "doprnt.pre", "doprnt.tov"}) EXPECT_FALSE(has(file)) << file;
    EXPECT_EQ(temp_files(), Strings{});
    // Two sources were compiled: the object file of the C code stays.
    EXPECT_TRUE(has("main.obj"));
}

TEST_F(Sequence, OutputAndObjectDirectories) {
    fs::create_directories(work_ / "out");
    fs::create_directories(work_ / "objs");
    const struct {
        Strings args;
        Strings made;
    } cases[] = {
        // The directory of -O becomes the output directory, and the object
        // directory with it; the extension follows the kind of output.
        {{"-Oout/prog.bin", "main.c"}, {"out/prog.hex", "out/prog.as", "out/main.tov", "out/main.lst"}},
        {{"-C", "-Oout/prog.bin", "main.c"}, {"out/prog.obj"}},
        {{"--outdir=out", "--objdir=objs", "main.c"}, {"out/main.hex", "objs/main.tov", "objs/main.pre", "out/main.as"}},
        {{"-M", "x.as"}, {"x.map"}},
        {{"-Mlink.map", "-Gdebug.sym", "x.as"}, {"link.map", "debug.sym"}},
    };
    for (const auto &c : cases) {
        auto r = korrin(c.args);
        EXPECT_EQ(r.status, 0) << shown(c.args) << r.out;
        for (const std::string &f : c.made) EXPECT_TRUE(has(f)) << shown(c.args) << " " << f;
    }
    auto r = korrin({"--outdir=out", "-Oobjs/prog.hex", "x.as"});
    EXPECT_TRUE(contains(r.out, "(1255)")) << r.out;
    r = korrin({"-Onone/prog.hex", "x.as"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "(1180)")) << r.out;
}

// A source whose name starts with '-' (given as ./-m.c): no pass may be handed
// a file of the build that it would read as one of its options.
TEST_F(Sequence, FileNamesWithALeadingDashAreNotOptions) {
    qeltest::write_file(work_ / "-m.c", "int main(void) { return 0; }\n");
    auto r = korrin({"./-m.c"});
    ASSERT_EQ(r.status, 0) << r.out;
    for (const StandinRun &run : tree_.runs())
        for (const std::string &arg : run.args) EXPECT_FALSE(arg.starts_with("-m.")) << run.program << " " << shown(run.args);
    Strings tov = args_of("tov");
    EXPECT_TRUE(std::count(tov.begin(), tov.end(), "./-m.pre")) << shown(tov);
    EXPECT_TRUE(has("-m.hex"));
}

TEST_F(Sequence, ChecksBeforeThePasses) {
    const struct {
        Strings args;
        int status;
        std::vector<unsigned> messages;
    } cases[] = {
        {{}, 1, {939, 836}},
        {{"--rom=none", "main.c"}, 1, {897}},
        {{"--ram=none", "main.c"}, 1, {896}},
        {{"--rom=none", "-C", "main.c"}, 0, {}},
        {{"--getoption=brolk,a.txt", "--setoption=tov,b.txt", "main.c"}, 1, {895}},
        // An unknown kind of file is reported, and still counts as an input:
        // the object file of the single source stays.
        {{"x.as", "notes.txt"}, 0, {894}},
        {{"notes.txt"}, 1, {894, 836}},
        {{"missing.usb"}, 1, {140}},
        // One message for a processor that is not described.
        {{"--chip=NOPE", "main.c"}, 1, {922, 902}},
    };
    for (const auto &c : cases) {
        fs::remove(tree_.root() / "standin.log");
        auto r = korrin(c.args);
        EXPECT_EQ(r.status, c.status) << shown(c.args) << r.out;
        EXPECT_EQ(qeltest::message_numbers(r.out), c.messages) << shown(c.args) << r.out;
        if (c.status) {
            EXPECT_EQ(passes(), Strings{}) << shown(c.args);
        }
    }
    EXPECT_TRUE(has("x.obj"));
}

TEST_F(Sequence, OptionsFromEnvironmentFileAndStandardInput) {
    // A dash and a chip name beginning with a digit select the chip, with a
    // note on the old form.
    RunOptions o = options();
    auto r = qeltest::run_program(korrin_path(), {"-14D84", "-C", "x.as"}, o);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(qeltest::message_numbers(r.out), std::vector<unsigned>{1207}) << r.out;
    EXPECT_TRUE(contains(r.out, "--chip=<name>")) << r.out;
    EXPECT_EQ(passes(), Strings{"vessik"});

    // The variable and the file add options before the command line.
    fs::remove(tree_.root() / "standin.log");
    o.env_set["KORRIN_OPTIONS"] = "--chip=QL14D84";
    o.env_unset.clear();
    qeltest::write_file(work_ / ".KORRIN_OPTIONS", "-C\n");
    r = qeltest::run_program(korrin_path(), {"x.as"}, o);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(passes(), Strings{"vessik"});
    fs::remove(work_ / ".KORRIN_OPTIONS");

    // No arguments and standard input not a terminal: they are read from it.
    fs::remove(tree_.root() / "standin.log");
    o = options();
    o.stdin_text = "--chip=QL14D84 -S\nmain.c\n";
    r = qeltest::run_program(korrin_path(), {}, o);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "Enter KORRIN --HELP for help\n")) << r.out;
    EXPECT_EQ(passes(), (kCompileC + Strings{"genmar", "genmar", "vessik"}));
}

TEST_F(Sequence, NoArgumentsOnATerminalStops) {
    std::vector<std::string> env = child_env();
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string program = korrin_path().string(), cwd = work_.path().string();
    char name[] = "korrin";
    char *argv[] = {name, nullptr};
    int terminal = -1;
    pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(cwd.c_str()) == 0) execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    std::string out;
    char buffer[512];
    pollfd p{terminal, POLLIN, 0};
    while (poll(&p, 1, 60000) > 0) {
        ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << out;
    EXPECT_TRUE(contains(out, "Zarvo C Compiler")) << out;
    EXPECT_EQ(qeltest::message_numbers(out), std::vector<unsigned>{880}) << out;
    EXPECT_FALSE(contains(out, "Enter KORRIN")) << out;
}

TEST_F(Sequence, StageTimesEchoAndErrorFile) {
    auto r = korrin({"--time", "--echo", "x.as", "notes.txt"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "Command line:\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n--time\n--echo\nx.as\nnotes.txt\n")) << r.out;
    size_t table = r.out.find("Compilation stage times:\n");
    ASSERT_NE(table, std::string::npos) << r.out;
    for (const char *stage : {"Assembler ", "Linker ", "Output file conversion "})
        EXPECT_NE(r.out.find(stage, table), std::string::npos) << stage;
    EXPECT_NE(r.out.find("\nTOTAL                 ", table), std::string::npos) << r.out;
    EXPECT_TRUE(contains(r.out, " secs\n")) << r.out;

    // -E: the driver's messages go to the file, appended with "+".
    r = korrin({"-Eerrors.txt", "x.as", "notes.txt"});
    EXPECT_FALSE(contains(r.out, "(894)")) << r.out;
    r = korrin({"-E+errors.txt", "x.as", "other.txt"});
    std::string errors = qeltest::read_file(work_ / "errors.txt");
    EXPECT_TRUE(contains(errors, "notes.txt")) << errors;
    EXPECT_TRUE(contains(errors, "other.txt")) << errors;
}

TEST_F(Sequence, HtmlPages) {
    const fs::path installed = qeltest::stage_bin().parent_path() / "dat";
    fs::copy_file(installed / "udf_styles.css", tree_.root() / "dat" / "udf_styles.css",
                  fs::copy_options::overwrite_existing);
    auto r = korrin({"--html", "main.c", "x.as"});
    // The style sheet lies beside the pages; every picture they name is installed.
    EXPECT_TRUE(fs::exists(work_ / "html" / "udf_styles.css"));
    for (const auto &entry : fs::directory_iterator(work_ / "html")) {
        const std::string text = qeltest::read_file(entry.path());
        for (size_t at = 0; (at = text.find("/dat/", at)) != std::string::npos; ++at) {
            const size_t end = text.find('"', at);
            const std::string picture = text.substr(at + 5, end - at - 5);
            EXPECT_TRUE(fs::exists(installed / picture)) << picture;
        }
    }
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char *page : {"first_stage_c.html", "second_stage_c.html", "link.html", "assem_stage.html"}) {
        std::string text = qeltest::read_file(work_ / "html" / page);
        EXPECT_TRUE(contains(text, "target=\"_blank\"><img")) << page;
        EXPECT_TRUE(contains(text, "</HTML>\n")) << page;
    }
    std::string first = qeltest::read_file(work_ / "html" / "first_stage_c.html");
    EXPECT_TRUE(contains(first, "HREF=\"main.prexel.html\"")) << first;
    EXPECT_TRUE(contains(first, (tree_.root() / "dat" / "c_source.png").string())) << first;
    std::string index = qeltest::read_file(work_ / "html" / "index.html");
    size_t frames = 0;
    for (size_t at = 0; (at = index.find("<iframe", at)) != std::string::npos; ++at) ++frames;
    EXPECT_EQ(frames, 4u) << index;
    EXPECT_TRUE(index.ends_with("</HTML>\n")) << index;
    // The listing utility makes the HTML page of each source.
    EXPECT_EQ(args_of("tavlin", 1), (Strings{"-h", "main.c", "html/main.c.html"}));
    EXPECT_EQ(args_of("tavlin", 4), (Strings{"-h", "x.as", "html/x.as.html"}));
}

// ---- Interruption ---------------------------------------------------------------------

class Interrupt : public Sequence {
protected:
    // Starts korrin in the scratch directory, as the leader of a new process
    // group, with its output in a file beside the tree.
    pid_t start(const Strings &args) {
        std::vector<std::string> words{"korrin", "--chip=QL14D84"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = child_env();
        std::vector<char *> envp;
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string program = korrin_path().string(), cwd = work_.path().string(),
                          log = (tree_.root() / "korrin.out").string();
        pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || chdir(cwd.c_str()) != 0) _exit(127);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }

    // Waits until the stand-in that was told to wait has started.
    bool pass_waiting() {
        for (int i = 0; i < 6000; ++i) {
            if (fs::exists(tree_.root() / "standin.waiting")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int wait_status(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string output() const { return qeltest::read_file(tree_.root() / "korrin.out"); }

    void driver_stops_on(int sig);
};

TEST_F(Interrupt, DriverWaitsForTheRunningPassThenStops) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        fs::remove(tree_.root() / "standin.waiting");
        fs::remove(tree_.root() / "standin.go");
        reset();
        driver_stops_on(sig);
    }
}

void Interrupt::driver_stops_on(int sig) {
    tree_.control("brolk", "wait");
    pid_t pid = start({"main.c"});
    ASSERT_TRUE(pass_waiting());
    kill(pid, sig);
    // The pass goes on, and the driver waits for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);
    qeltest::write_file(tree_.root() / "standin.go", "");
    EXPECT_EQ(wait_status(pid), 2) << output();
    // No pass started after the interrupted one; no failure was reported.
    EXPECT_EQ(passes(), (kCompileC + Strings{"genmar", "genmar", "vessik", "vessik", "brolk"}));
    EXPECT_FALSE(contains(output(), "(908)")) << output();
    EXPECT_EQ(temp_files(), Strings{});
}

TEST_F(Interrupt, InterruptOfTheWholeGroupEndsWithStatus2) {
    tree_.control("genmar", "wait");
    pid_t pid = start({"main.c"});
    ASSERT_TRUE(pass_waiting());
    kill(-pid, SIGINT);
    EXPECT_EQ(wait_status(pid), 2) << output();
    EXPECT_EQ(passes(), kCompileC + Strings{"genmar"});
    EXPECT_FALSE(contains(output(), "(908)")) << output();
    EXPECT_EQ(temp_files(), Strings{});
}

// A build that edits its image, interrupted at each of its passes in turn:
// the HEX file is there only once the editor has written it whole, never the
// converter's unedited image under its name (which a make-style rebuild
// would take for up to date). The debug file's pass comes after the editor.
TEST_F(Interrupt, NoUneditedImageUnderItsNameAtAnyPass) {
    const Strings sequence = kCompileC + Strings{"genmar", "genmar"} + kLinkToHex;
    const size_t editor = std::find(sequence.begin(), sequence.end(), "moskel") - sequence.begin();
    const Strings edits = {"--fill=3FFF", "--serial=1234@7FE", "--checksum=0-7FD@7FF,width=-2,code=34"};
    for (size_t at = 0; at < sequence.size(); ++at) {
        const std::string &pass = sequence[at];
        const auto run = std::count(sequence.begin(), sequence.begin() + static_cast<long>(at) + 1, pass);
        SCOPED_TRACE(pass + " run " + std::to_string(run));
        reset();
        fs::remove(tree_.root() / "standin.waiting");
        fs::remove(tree_.root() / "standin.go");
        tree_.control(pass, "wait=" + std::to_string(run));
        pid_t pid = start(edits + Strings{"main.c"});
        ASSERT_TRUE(pass_waiting());
        kill(-pid, SIGINT);
        EXPECT_EQ(wait_status(pid), 2) << output();
        if (at > editor)
            EXPECT_EQ(qeltest::read_file(work_ / "main.hex"), "moskel output\n");
        else
            EXPECT_FALSE(has("main.hex")) << shown(work_files());
        EXPECT_EQ(temp_files(), Strings{});
    }
}

TEST_F(Interrupt, NodelKeepsTheTemporaryFiles) {
    tree_.control("genmar", "wait");
    pid_t pid = start({"--nodel", "main.c"});
    ASSERT_TRUE(pass_waiting());
    kill(-pid, SIGINT);
    EXPECT_EQ(wait_status(pid), 2) << output();
    EXPECT_EQ(temp_files().size(), 3u);
}

}  // namespace
