#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"
#include "options.h"
#include "util.h"

using qeltest::CurrentDir;
using qeltest::ScratchDir;
using qeltest::write_file;

namespace {

// Restores the option state after each test.
class Util : public testing::Test {
protected:
    void TearDown() override { options_reset(); }
};

TEST_F(Util, ObjectNameTakesTheBaseNameAndItsLastDot) {
    struct Case {
        const char *file, *ext, *want;
    } cases[] = {
        {"src/main.c", "tov", "main.tov"},
        {"c:\\work\\sub\\x.y.as", "obj", "x.y.obj"},  // only the last '.' goes
        {"d:noext", "pre", "noext.pre"},               // ':' ends a drive prefix
        {"a.b/noext", "lst", "noext.lst"},             // a '.' in a directory is not the extension's
        {"dir/prog.c", "", "prog."},                   // the stem of the pass builders
        {"build/prog.", "d", "prog.d"},                // a stem again: the rule file
        {"startup", "", "startup."},
    };
    for (const Case &c : cases) EXPECT_STREQ(object_name(c.file, c.ext), c.want) << c.file;
}

TEST_F(Util, NamesLandInTheirDirectoriesRelativeWhenInsideTheCurrentOne) {
    ScratchDir dir;
    CurrentDir cd(dir.path());
    const std::string cwd = std::filesystem::current_path().string();
    const std::string outside = (std::filesystem::current_path().parent_path() / "elsewhere").string();

    driver_options.output_name = "main.hex";
    driver_options.output_dir = sc_intern(cwd.c_str());
    EXPECT_STREQ(output_name("map"), "main.map");

    driver_options.output_dir = sc_intern((cwd + "/out/").c_str());
    EXPECT_STREQ(output_name("sym"), "out/main.sym");
    driver_options.object_dir = sc_intern((cwd + "/obj").c_str());
    EXPECT_STREQ(object_name("../lib/x.as", "obj"), "obj/x.obj");

    driver_options.object_dir = sc_intern(outside.c_str());
    EXPECT_EQ(std::string(object_name("x.c", "pre")), outside + "/x.pre");
    // The output name's extension is replaced, not appended to.
    driver_options.output_name = "prog.v2.cof";
    driver_options.output_dir = nullptr;
    EXPECT_STREQ(output_name("hxl"), "prog.v2.hxl");
}

TEST_F(Util, ReplaceExtensionKeepsTheDirectory) {
    EXPECT_STREQ(replace_extension("out/main.hex", "cod"), "out/main.cod");
    EXPECT_STREQ(replace_extension("noext", "sym"), "noext.sym");
    EXPECT_STREQ(replace_extension("a.b.c", "d"), "a.b.d");
}

TEST_F(Util, AssemblySourcesByExtensionInAnyCase) {
    for (const char *yes : {"x.as", "X.AS", "dir/y.Asm", "z.ASM"}) EXPECT_TRUE(is_assembly_source(yes)) << yes;
    for (const char *no : {"x.c", "x.s", "xas", "x.asx", "x.as.c"}) EXPECT_FALSE(is_assembly_source(no)) << no;
    EXPECT_FALSE(is_assembly_source(nullptr));
}

TEST_F(Util, RemoveFileHonoursNodelAndVerbose) {
    ScratchDir dir;
    const std::string path = (dir / "gone.tmp").string();
    write_file(path, "x");

    // -V with --nodel: nothing deleted, nothing printed.
    driver_options.verbose = 1;
    driver_options.nodel = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(remove_file(path.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::filesystem::exists(path));

    driver_options.nodel = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(remove_file(path.c_str()), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("del " + path), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));

    // Silent without -V; a missing file or a null path is no crash.
    driver_options.verbose = 0;
    testing::internal::CaptureStderr();
    EXPECT_NE(remove_file(path.c_str()), 0);
    EXPECT_EQ(remove_file(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The texts and configurable flags of a list's items.
std::vector<std::string> items_of(const ArgList *list) {
    std::vector<std::string> out;
    for (LListNode *n = llist_first(list->items); n; n = llist_next(n)) {
        const ArgItem *item = static_cast<const ArgItem *>(llist_data(n));
        out.push_back(std::string(item->flags & ARG_CONFIGURABLE ? "" : "!") + item->text);
    }
    return out;
}

TEST_F(Util, UserLinkerOptionsReplaceTheDriversOwn) {
    const char *reset = "-Preset_vec=0,intentry,init,end_init";
    struct Case {
        std::vector<const char *> user;
        const char *driver;
        const char *want;  // null: dropped
    } cases[] = {
        {{}, "-ACODE=00h-07FFh", "-ACODE=00h-07FFh"},
        {{"-acode=0-fff"}, "-ACODE=00h-07FFh", nullptr},          // letter and name in any case
        {{"-ACODEX=0-1", "-PCODE=0"}, "-ACODE=00h-07FFh", "-ACODE=00h-07FFh"},  // other name, other letter
        {{"-Pinit=100"}, reset, "-Preset_vec=0,intentry"},       // cut before ",init"
        {{"-Pfoo=1,INTENTRY=5"}, reset, "-Preset_vec=0"},        // a user name after a ','
        {{"-Preset_vec=10"}, reset, nullptr},                    // only "-" would be left
        {{"-Pend=1"}, reset, reset},                             // end is not end_init
        {{"-Abar=3"}, "-Afoo=1,bar=2", "-Afoo=1,bar=2"},         // only -P is looked at after ','
        {{"-Pa$b?=2"}, "-Pa$b?=1", nullptr},                     // names hold '$' and '?'
        {{"-Pa$b=2"}, "-Pa$b?=1", "-Pa$b?=1"},
        {{"-Qother"}, "-Qqel14", "-Qqel14"},                     // no '=': never merged
    };
    for (const Case &c : cases) {
        driver_options.linker_options = c.user;
        const char *got = merge_linker_cut(c.driver);
        if (!c.want)
            EXPECT_EQ(got, nullptr) << c.driver;
        else
            EXPECT_STREQ(got, c.want) << c.driver;
    }

    // Into a list: configurable, dropped options leave nothing.
    driver_options.linker_options = {"-Pinit=100", "-ASTRING=0-1"};
    ArgList *list = arglist_new(TOOL_BROLK);
    merge_linker_option(list, reset);
    merge_linker_optionf(list, "-A%s=%s", "STRING", "0-0FFh");
    std::string scratch = "-Pcinit=CODE";
    merge_linker_option_text(list, scratch.c_str());
    scratch = "overwritten";
    EXPECT_EQ(items_of(list), (std::vector<std::string>{"-Preset_vec=0,intentry", "-Pcinit=CODE"}));
    arglist_free(list);
}

TEST_F(Util, ClassRangeOptionsGoThroughTheMerge) {
    MemSpace *spaces = nullptr;
    MemSpace *code = ms_new(&spaces, MS_PROGRAM, "code", "Program space", UNIT_WORD);
    mc_add_range(ms_class(code, "CODE", UNIT_WORD, 0, 0), MC_RANGES, 0, 0xFFF, 0x800);
    ms_class(code, "EMPTY", UNIT_WORD, 0, 0);
    MemClass *entry = ms_class(code, "ENTRY", UNIT_WORD, 0, 0x100);
    mc_add_range(entry, MC_RANGES, 0, 0x1FF, 0);
    MemClass *strcode = ms_class(code, "STRCODE", UNIT_WORD, 0, 0);
    mc_add_range(strcode, MC_RANGES, 0, 0xFFF, 0);
    mc_add_range(strcode, MC_RESERVED, 0, 0xFF, 0);

    driver_options.linker_options = {"-AENTRY=0-1FF"};  // from -L-AENTRY=0-1FF
    ArgList *list = arglist_new(TOOL_BROLK);
    class_range_options(code, list);
    EXPECT_EQ(items_of(list), (std::vector<std::string>{"-ACODE=00h-07FFhx2", "-ASTRCODE=0100h-0FFFh"}));
    arglist_free(list);
    ms_free_all(&spaces);
}

}  // namespace
