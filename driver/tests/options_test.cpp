// The driver's option table, row by row: what each option sets, its keyword
// lists and defaults, its messages, and the help.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chipconfig.h"
#include "format.h"
#include "optionrun.h"

using optionrun::Case;
using optionrun::OptionRun;

namespace {


std::string hex(int32_t v) { return fmt("%X", static_cast<uint32_t>(v)); }
std::string num(int32_t v) { return fmt("%d", v); }
std::string text(const char *s) { return s ? s : "(none)"; }
std::string yes(bool b) { return b ? "yes" : "no"; }

std::string join(const std::vector<const char *> &v, size_t from = 0) {
    std::string out;
    for (size_t i = from; i < v.size(); ++i) out += (i > from ? " " : "") + std::string(v[i]);
    return out;
}

// The preprocessor options after the driver's four fixed ones.
std::string user_pp() { return join(driver_options.preprocessor_options, 4); }

std::string env(const char *name) { return text(std::getenv(name)); }

const DriverOptions &o = driver_options;

// Every row that sets a variable or a list, with the chip given so that only
// the row's own messages are reported.
const std::vector<Case> kCases = {
    // Defaults of the keyword options: the table's marks, then the target defaults.
    {{},
     [] {
         return fmt("runtime=%s summary=%s opt=%s double=%s output=%s debugger=%s addrqual=%s warn=%s float=%s "
                    "char=%s ide=%s",
                    hex(o.runtime), hex(o.summary), hex(o.opt), hex(o.double_size), hex(o.output), hex(o.debugger),
                    hex(o.addrqual), num(o.warn), hex(o.float_size), hex(o.char_type), hex(o.ide));
     },
     "runtime=FF99FFDF summary=2 opt=50001 double=1 output=1000 debugger=1 addrqual=1 warn=0 float=0 char=0 ide=0",
     {}},
    // --runtime: "all" sets the bit without a keyword too, but not oscval, which
    // needs a value; signs edit the default.
    {{"--runtime=all"}, [] { return hex(o.runtime); }, "FFBFFFFF", {}},
    {{"--runtime=all,oscval:12"}, [] { return hex(o.runtime) + " " + o.oscval; }, "FFFFFFFF 12", {}},
    {{"--runtime=-keep"}, [] { return hex(o.runtime); }, "FF99FFCF", {}},
    {{"--runtime=+resetbits,+download"}, [] { return hex(o.runtime); }, "FF9FFFDF", {}},
    {{"--runtime=init,clear"}, [] { return hex(o.runtime); }, "3", {}},
    {{"--runtime=oscval:3412"}, [] { return hex(o.runtime) + " " + o.oscval; }, "400000 3412", {}},
    {{"--runtime=clib:x"}, [] { return hex(o.runtime); }, "4", {1313}},
    {{"--runtime=nosuch"}, [] { return hex(o.runtime); }, "0", {923}},
    {{"--runtime"}, [] { return hex(o.runtime); }, "0", {}},
    // --opt, with the rule that settles speed against space after parsing.
    {{"--opt=speed"}, [] { return hex(o.opt); }, "20000", {}},
    {{"--opt=+speed"}, [] { return hex(o.opt); }, "30001", {}},
    {{"--opt=all"}, [] { return hex(o.opt); }, "FFFDFFFF", {}},
    {{"--opt=1,2,asmfile,debug"}, [] { return hex(o.opt); }, "80302", {}},
    {{"--opt=default,-asm"}, [] { return hex(o.opt); }, "50000", {}},
    // --output and --summary.
    {{"--output=mot,binary"}, [] { return hex(o.output); }, "28", {}},
    {{"--output=+elf,+s19"}, [] { return hex(o.output); }, "5008", {}},
    {{"--output=intel,tek,aahex,ubrof,cod,coff,lib,lpp,inhx032,velqcoff"}, [] { return hex(o.output); }, "E01C17", {}},
    {{"--summary=psect,class,file"}, [] { return hex(o.summary); }, "19", {}},
    {{"--summary=+hex"}, [] { return hex(o.summary); }, "6", {}},
    // One-keyword options.
    {{"--debugger=ostik1"}, [] { return hex(o.debugger); }, "2", {}},
    {{"--debugger=vantrel"}, [] { return hex(o.debugger); }, "20", {}},
    {{"--debugger=ostik3,ostik2"}, [] { return hex(o.debugger); }, "40", {}},
    {{"--debugger"}, [] { return hex(o.debugger); }, "1", {}},  // none again after the layout
    {{"--addrqual=require"}, [] { return hex(o.addrqual); }, "4", {}},
    {{"--addrqual=reject"}, [] { return hex(o.addrqual); }, "8", {}},
    {{"--warn=-9"}, [] { return num(o.warn); }, "-9", {}},
    {{"--warn=9"}, [] { return num(o.warn); }, "9", {}},
    {{"--warn=10"}, [] { return num(o.warn); }, "0", {923}},
    {{"--char=signed"}, [] { return hex(o.char_type); }, "2", {}},
    {{"--double=32"}, [] { return hex(o.double_size); }, "2", {}},
    // The float rule.
    {{"--float=24"}, [] { return hex(o.float_size) + " " + hex(o.double_size); }, "1 1", {}},
    {{"--float=double"}, [] { return hex(o.float_size) + " " + hex(o.double_size); }, "1 1", {}},
    {{"--float=double", "--double=32"}, [] { return hex(o.float_size) + " " + hex(o.double_size); }, "2 2", {}},
    {{"--float=32"}, [] { return hex(o.float_size) + " " + hex(o.double_size); }, "2 2", {1371}},
    {{"--float=32", "--double=32"}, [] { return hex(o.float_size) + " " + hex(o.double_size); }, "2 2", {}},
    // --ide: a keyword to value; its hook sets the three formats.
    {{"--ide=torvik"},
     [] { return num(o.ide) + " " + env("QOR_ERR_FORMAT") + " | " + env("QOR_MSG_FORMAT") + " " + yes(o.formatted); },
     "1 Error #%n: %f; %l: %s | Advisory #%n: %f; %l: %s yes",
     {}},
    {{"--ide=DRAXON"}, [] { return num(o.ide) + " " + env("QOR_WARN_FORMAT"); }, "2 Warning[%n] %f %l : %s", {}},
    {{"--ide=other"},
     [] { return num(o.ide) + " " + env("QOR_ERR_FORMAT") + " " + yes(o.formatted); },
     "0 (none) no",
     {923}},
    // Numbers and counts.
    {{"--errors=5"}, [] { return num(o.errors); }, "5", {}},
    {{"-N40"}, [] { return num(o.ident_length); }, "40", {}},
    {{"-V", "-v"}, [] { return num(o.verbose); }, "2", {}},
    // Preprocessor options, and the debug-build flag (case-sensitive prefix).
    {{"-DX=1", "-d__DEBUG=2", "-Iinc", "-Uold"},
     [] { return user_pp() + " " + yes(o.debug_build); },
     "-DX=1 -D__DEBUG=2 -Iinc -Uold yes",
     {}},
    {{"-D__debug"}, [] { return user_pp() + " " + yes(o.debug_build); }, "-D__debug no", {}},
    {{"-D"}, [] { return user_pp(); }, "", {924}},
    // Linker options, library names and assembler words.
    {{"-L-Mextra", "-Lc", "-L"},
     [] { return join(o.linker_options) + "|" + join(o.linker_libraries) + "|" + join(o.codegen_libraries); },
     "-Mextra|c |c ",
     {}},
    {{"-a", "-a-x"}, [] { return "[" + join(o.assembler_words) + "]"; }, "[ -x]", {}},
    // Files kept or named.
    {{"-M"}, [] { return yes(o.map_given) + " " + text(o.map_file); }, "yes (none)", {}},
    {{"-Mout.map"}, [] { return yes(o.map_given) + " " + text(o.map_file); }, "yes out.map", {}},
    {{"-G"}, [] { return text(o.symbol_file); }, "(none)", {}},
    {{"-GOFF"}, [] { return text(o.symbol_file); }, "(none)", {}},
    {{"-Gdebug.sym"}, [] { return text(o.symbol_file); }, "debug.sym", {}},
    {{"--cr"}, [] { return yes(o.cross_ref) + " " + text(o.cr_listing); }, "yes (none)", {}},
    {{"--cr=x.crf"}, [] { return yes(o.cross_ref) + " " + text(o.cr_listing); }, "yes x.crf", {}},
    // Stopping points: --pre and --pass1 imply -C.
    {{"--pre"}, [] { return num(o.preprocess_only) + num(o.compile_only); }, "11", {}},
    {{"--pass1"}, [] { return num(o.pass1) + num(o.compile_only); }, "11", {}},
    {{"--strict"}, [] { return yes(o.strict); }, "yes", {913}},
    {{"--fill=3FFF"}, [] { return text(o.fill); }, "3FFF", {}},
    // Messages of the driver and of the passes.
    {{"--msgdisable=1296,1313"}, [] { return text(o.msgdisable); }, "1296,1313", {}},
    {{"--msgdisable"}, [] { return text(o.msgdisable); }, "(none)", {906}},
    {{"--errformat=E %n %s"},
     [] { return o.err_format + "|" + env("QOR_ERR_FORMAT") + " " + yes(o.formatted); },
     "E %n %s|E %n %s yes",
     {}},
    {{"--warnformat=W %n", "--msgformat=M %s"},
     [] { return env("QOR_WARN_FORMAT") + "|" + env("QOR_MSG_FORMAT"); },
     "W %n|M %s",
     {}},
    {{"--msgformat"}, [] { return env("QOR_MSG_FORMAT") + " " + yes(o.formatted); }, "(none) yes", {}},
    {{"--lang=en"}, [] { return num(o.language); }, "9", {}},
    {{"--lang=french"}, [] { return num(o.language); }, "12", {}},
    // Option-set files: the first pass whose name holds APP; --setoption
    // searches the first ten passes only.
    {{"--getoption=brolk,set.txt"},
     [] {
         return text(pass_settings.optset_file[TOOL_BROLK]) + " " + num(pass_settings.optset_mode) + " " +
                yes(o.getoption) + " " + num(o.quiet);
     },
     "set.txt 1 yes 1",
     {}},
    {{"--getoption=o,a.txt"}, [] { return text(pass_settings.optset_file[TOOL_TOV]); }, "a.txt", {}},
    {{"--getoption=morvid,m.txt"}, [] { return text(pass_settings.optset_file[TOOL_MORVID]); }, "m.txt", {}},
    {{"--setoption=vessik,off"},
     [] {
         return text(pass_settings.optset_file[TOOL_VESSIK]) + " " + num(pass_settings.optset_mode) + " " +
                yes(o.setoption);
     },
     "off 2 yes",
     {}},
    {{"--setoption=morvid,m.txt"},
     [] { return text(pass_settings.optset_file[TOOL_MORVID]) + " " + yes(o.setoption); },
     "(none) no",
     {905}},
    {{"--getoption=brolk"}, [] { return yes(o.getoption) + " " + num(o.quiet); }, "no 0", {904}},
    {{"--getoption=nosuch,x"}, [] { return yes(o.getoption); }, "no", {905}},
    // An empty name is part of every pass's name, yet names none of them.
    {{"--getoption=,x"}, [] { return yes(o.getoption) + " " + text(pass_settings.optset_file[TOOL_TAVLIN]); }, "no (none)", {905}},
    {{"--setoption=,x"}, [] { return yes(o.setoption); }, "no", {905}},
    // What the pass runner reads.
    {{"--warn=3", "--errors=7", "-V", "--noexec", "--msgdisable=1296", "-E+"},
     [] {
         const PassRunSettings &p = pass_settings;
         return fmt("W%d E%d V%d %s %s %s", p.warn_level, p.error_limit, p.verbose, yes(p.noexec), text(p.msgdisable),
                    yes(p.formatted_messages));
     },
     "W3 E7 V1 yes 1296 yes",
     {}},
    // Argument checks of the parser.
    {{"-chip=x"}, [] { return num(o.compile_only); }, "1", {925}},
    {{"--html=yes"}, [] { return num(o.html); }, "1", {925}},
    {{"--nosuch"}, [] { return std::string(); }, "", {168}},
};

class DriverOptionsTest : public OptionRun {};

}  // namespace

TEST_F(DriverOptionsTest, EachRowSetsWhatItShould) { run_cases("QL14D84", kCases); }

TEST_F(DriverOptionsTest, FlagRowsSetTheirVariable) {
    const struct {
        const char *word;
        int32_t DriverOptions::*field;
    } flags[] = {
        {"-Q", &DriverOptions::quiet},         {"--html", &DriverOptions::html},
        {"-c", &DriverOptions::compile_only},  {"-S", &DriverOptions::asm_only},
        {"--noexec", &DriverOptions::noexec},  {"--echo", &DriverOptions::echo},
        {"--nodel", &DriverOptions::nodel},    {"--asmlist", &DriverOptions::asmlist},
        {"--shroud", &DriverOptions::shroud},  {"--time", &DriverOptions::time},
        {"--proto", &DriverOptions::proto},    {"--scandep", &DriverOptions::scandep},
        {"-p", &DriverOptions::preprocess_asm}, {"-X", &DriverOptions::strip_locals},
    };
    std::vector<std::string> args = {"--chip=QL12A05"};
    ASSERT_EQ(run(args), 0);
    for (const auto &f : flags) EXPECT_EQ(driver_options.*f.field, 0) << f.word;
    for (const auto &f : flags) args.push_back(f.word);
    ASSERT_EQ(run(args), 0);
    for (const auto &f : flags) EXPECT_EQ(driver_options.*f.field, 1) << f.word;
    EXPECT_EQ(reported(), std::vector<int>{});
}


TEST_F(DriverOptionsTest, ChipIsRequiredAndTheLastOneAppliedCounts) {
    EXPECT_EQ(run({"x.c"}), 0);
    EXPECT_EQ(reported(), std::vector<int>{902});
    EXPECT_EQ(current_chip, nullptr);

    EXPECT_EQ(run({"--chip=NOSUCH"}), 0);
    EXPECT_EQ(reported(), (std::vector<int>{922, 902}));

    // The variable's words come before the command line's; a second chip
    // starts the classes afresh.
    setenv("KORRIN_OPTIONS", "--chip=QL14EA4", 1);
    EXPECT_EQ(run({"--chip=A05"}), 0);
    unsetenv("KORRIN_OPTIONS");
    EXPECT_EQ(reported(), std::vector<int>{});
    ASSERT_NE(current_chip, nullptr);
    EXPECT_STREQ(current_chip->chip_name, "QL12A05");
    EXPECT_EQ(ms_find_class(data_space, "BIGRAM"), nullptr);
    EXPECT_STREQ(mc_ranges_text(ms_find_class(program_space, "CODE"), "", "CODE"), "CODE=00h-01FFh");
}

TEST_F(DriverOptionsTest, RowsApplyInTheirOrderNotTheCommandLines) {
    static int banners;
    banners = 0;
    options_set_program_hooks({.banner = [] {
        if (!driver_options.quiet) ++banners;
    }});
    // -Q after the files still silences the banner; --rom and --codeoffset
    // written before --chip act on the chip's classes.
    EXPECT_EQ(run({"--codeoffset=10", "--rom=default,-7F0-7FF", "x.c", "-Q", "--chip=QL14D84"}), 0);
    options_set_program_hooks({});
    EXPECT_EQ(banners, 0);
    EXPECT_EQ(files_, std::vector<std::string>{"x.c"});
    EXPECT_EQ(current_chip->code_offset, 0x10u);
    EXPECT_STREQ(mc_ranges_text(ms_find_class(program_space, "CODE"), "", "CODE"),
                 "CODE=010h-07EFh,0800h-0FFFh");
    EXPECT_EQ(reported(), std::vector<int>{});
}

TEST_F(DriverOptionsTest, HooksSetTheWarningLevelAndTheErrorLimit) {
    EXPECT_EQ(run({"--chip=QL14D84", "--warn=2", "--strict", "--errors=3"}), 0);
    EXPECT_EQ(reported(), std::vector<int>{});  // 913 is a level 1 warning
    EXPECT_EQ(alert_set_limit(1000000), 3u);
    EXPECT_EQ(run({"--chip=QL14D84", "--strict"}), 0);
    EXPECT_EQ(reported(), std::vector<int>{913});
    // The driver's own preprocessor options come first.
    EXPECT_EQ(join(driver_options.preprocessor_options),
              "-DZARVO_C -D__KORRIN__ -D__KORRINZENTH__ -SP1,1,1,1,1,1,1,1");
}

TEST_F(DriverOptionsTest, StopRowsEndTheParse) {
    static std::string seen;
    seen.clear();
    options_set_program_hooks({.chip_listing = [] { seen += "chips;"; },
                               .memory_map = [](std::FILE *f, const char *path) {
                                   char line[32] = {};
                                   seen += fmt("map %s:%s;", path, std::fgets(line, sizeof line, f));
                               }});
    qeltest::write_file(dir_ / "l.map", "first line\n");
    EXPECT_EQ(run({"--chipinfo", "-DX"}), 1);
    EXPECT_EQ(run({"--memmap=l.map"}), 1);
    EXPECT_EQ(run({"--memmap=missing.map"}), 1);
    EXPECT_EQ(reported(), std::vector<int>{141});
    EXPECT_NE(err_.find("missing.map"), std::string::npos);
    EXPECT_EQ(run({"--ver", "--chip=QL14D84"}), 1);
    options_set_program_hooks({});
    EXPECT_EQ(seen, "chips;map l.map:first line\n;");
    EXPECT_EQ(user_pp(), "");  // nothing after the stop was applied
}

TEST_F(DriverOptionsTest, ErrorFileIsCreatedOrAppendedTo) {
    qeltest::write_file(dir_ / "log.txt", "old\n");
    qeltest::write_file(dir_ / "err.txt", "old\n");
    EXPECT_EQ(run({"--chip=QL14D84", "-Eerr.txt"}), 0);
    ASSERT_NE(driver_options.error_file, nullptr);
    std::fputs("new\n", driver_options.error_file);
    EXPECT_TRUE(driver_options.formatted);
    options_reset();
    EXPECT_EQ(qeltest::read_file(dir_ / "err.txt"), "new\n");

    EXPECT_EQ(run({"--chip=QL14D84", "-E+log.txt"}), 0);
    std::fputs("new\n", driver_options.error_file);
    options_reset();
    EXPECT_EQ(qeltest::read_file(dir_ / "log.txt"), "old\nnew\n");

    EXPECT_EQ(run({"--chip=QL14D84", "-E+fresh.txt"}), 0);
    EXPECT_NE(driver_options.error_file, nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "fresh.txt"));

    EXPECT_EQ(run({"--chip=QL14D84", "-E+"}), 0);
    EXPECT_EQ(driver_options.error_file, nullptr);
    EXPECT_TRUE(driver_options.formatted);
    EXPECT_EQ(reported(), std::vector<int>{});

    EXPECT_EQ(run({"--chip=QL14D84", "-Eno/such/dir/e.txt"}), 0);
    EXPECT_EQ(reported(), std::vector<int>{141});
    EXPECT_EQ(driver_options.error_file, nullptr);
}

TEST_F(DriverOptionsTest, OutputNameAndDirectories) {
    std::filesystem::create_directories(dir_ / "out");
    std::filesystem::create_directories(dir_ / "obj");
    std::string out = (dir_ / "out").string(), obj = (dir_ / "obj").string();
    const struct {
        std::vector<std::string> args;
        std::string name, output_dir, object_dir;
        std::vector<int> messages;
    } cases[] = {
        {{"-Oout/prog.bin"}, "prog.hex", out, "(none)", {}},
        {{"-Oout/prog.bin", "-C"}, "prog.obj", out, "(none)", {}},
        {{"-Oprog"}, "prog.hex", "(none)", "(none)", {}},
        {{"-Oprog."}, "prog.", "(none)", "(none)", {}},
        // A name that is only a directory would make the outputs ".hex" and
        // the like.
        {{"-Oout/"}, "(none)", out, "(none)", {1509}},
        {{"-O."}, "(none)", "(none)", "(none)", {1509}},
        {{"-Oout/.."}, "(none)", out, "(none)", {1509}},
        {{"--outdir=out"}, "(none)", out, out, {}},
        {{"--outdir=out", "--objdir=obj"}, "(none)", out, "obj", {}},
        {{"--outdir=out/", "--outdir=./out"}, "(none)", out, out, {}},
        {{"--outdir=out", "--outdir=obj"}, "(none)", out, out, {1255}},
        // -O is applied before --outdir (same order, earlier in the table).
        {{"--outdir=out", "-Oobj/p.c"}, "p.hex", obj, obj, {1255}},
        {{"--outdir=none"}, "(none)", (dir_ / "none").string(), (dir_ / "none").string(), {1180}},
        {{"--objdir=none"}, "(none)", "(none)", "(none)", {1180}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"--chip=QL14D84"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string shown = testing::PrintToString(c.args);
        ASSERT_EQ(run(args), 0) << shown;
        EXPECT_EQ(text(driver_options.output_name), c.name) << shown;
        EXPECT_EQ(text(driver_options.output_dir), c.output_dir) << shown;
        EXPECT_EQ(text(driver_options.object_dir), c.object_dir) << shown;
        EXPECT_EQ(reported(), c.messages) << shown << err_;
    }
}

TEST_F(DriverOptionsTest, HelpListsEveryRowWithHelpAndExplainsKeywords) {
    EXPECT_EQ(run({"--help"}), 1);
    for (const OptionEntry *r = option_table; r->order != 0; ++r) {
        if (!r->name) continue;
        std::string line = " " + option_usage(r);
        if (r->help) {
            EXPECT_NE(out_.find(line + " "), std::string::npos) << line;
            EXPECT_NE(out_.find(r->help->short_help), std::string::npos) << line;
        } else {
            EXPECT_EQ(out_.find(line), std::string::npos) << line;  // -a is not listed
        }
    }
    EXPECT_NE(out_.find(" !    --memmap=argument"), std::string::npos);
    EXPECT_NE(out_.find("      --codeoffset=value "), std::string::npos);
    EXPECT_NE(out_.find("      -Nnumber "), std::string::npos);

    // The help of one option, asked for in either form.
    EXPECT_EQ(run({"--debugger=help", "--chip=QL14D84"}), 1);
    EXPECT_NE(out_.find("--debugger<=argument>: Set debugger environment\n"), std::string::npos);
    EXPECT_NE(out_.find("This option may have one of the following arguments:\n\n"
                        " *  none                 no debugger\n"
                        "    ostik;ostik1         Draxon Ostik\n"),
              std::string::npos);
    EXPECT_EQ(out_.find("Compiler Options"), std::string::npos);
    EXPECT_EQ(run({"--help=output"}), 1);
    EXPECT_NE(out_.find(" *  velcof;velcoff;velqcoff Velmora Qel COFF\n"), std::string::npos);
    EXPECT_EQ(run({"--help=errformat"}), 1);
    EXPECT_NE(out_.find("following specifiers:\n\n\t%f  Filename\n\t%l  Line number\n"), std::string::npos);
    EXPECT_EQ(run({"--help=ide"}), 1);
    EXPECT_NE(out_.find("The argument to this option must be one of the following:\n\n"
                        "    torvik               Zarvo Software Torvik\n"),
              std::string::npos);
}
