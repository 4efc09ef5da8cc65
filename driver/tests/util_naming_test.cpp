#include <gtest/gtest.h>

#include <string>

#include "testsupport.h"
#include "util.h"

using qeltest::CurrentDir;
using qeltest::ScratchDir;
using qeltest::write_file;

namespace {

// Restores the naming settings after each test.
class Naming : public testing::Test {
protected:
    void TearDown() override { util_settings = UtilSettings{}; }
};

TEST_F(Naming, ObjectNameTakesTheBaseNameAndItsLastDot) {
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

TEST_F(Naming, NamesLandInTheirDirectoriesRelativeWhenInsideTheCurrentOne) {
    ScratchDir dir;
    CurrentDir cd(dir.path());
    const std::string cwd = std::filesystem::current_path().string();
    const std::string outside = (std::filesystem::current_path().parent_path() / "elsewhere").string();

    util_settings.output_name = "main.hex";
    util_settings.output_dir = sc_intern(cwd.c_str());
    EXPECT_STREQ(output_name("map"), "main.map");

    util_settings.output_dir = sc_intern((cwd + "/out/").c_str());
    EXPECT_STREQ(output_name("sym"), "out/main.sym");
    util_settings.object_dir = sc_intern((cwd + "/obj").c_str());
    EXPECT_STREQ(object_name("../lib/x.as", "obj"), "obj/x.obj");

    util_settings.object_dir = sc_intern(outside.c_str());
    EXPECT_EQ(std::string(object_name("x.c", "pre")), outside + "/x.pre");
    // The output name's extension is replaced, not appended to.
    util_settings.output_name = "prog.v2.cof";
    util_settings.output_dir = nullptr;
    EXPECT_STREQ(output_name("hxl"), "prog.v2.hxl");
}

TEST_F(Naming, ReplaceExtensionKeepsTheDirectory) {
    EXPECT_STREQ(replace_extension("out/main.hex", "cod"), "out/main.cod");
    EXPECT_STREQ(replace_extension("noext", "sym"), "noext.sym");
    EXPECT_STREQ(replace_extension("a.b.c", "d"), "a.b.d");
}

TEST_F(Naming, AssemblySourcesByExtensionInAnyCase) {
    for (const char *yes : {"x.as", "X.AS", "dir/y.Asm", "z.ASM"}) EXPECT_TRUE(is_assembly_source(yes)) << yes;
    for (const char *no : {"x.c", "x.s", "xas", "x.asx", "x.as.c"}) EXPECT_FALSE(is_assembly_source(no)) << no;
    EXPECT_FALSE(is_assembly_source(nullptr));
}

TEST_F(Naming, RemoveFileHonoursNodelAndVerbose) {
    ScratchDir dir;
    const std::string path = (dir / "gone.tmp").string();
    write_file(path, "x");

    // -V with --nodel: nothing deleted, nothing printed.
    util_settings.verbose = 1;
    util_settings.nodel = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(remove_file(path.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::filesystem::exists(path));

    util_settings.nodel = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(remove_file(path.c_str()), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("del " + path), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));

    // Silent without -V; a missing file or a null path is no crash.
    util_settings.verbose = 0;
    testing::internal::CaptureStderr();
    EXPECT_NE(remove_file(path.c_str()), 0);
    EXPECT_EQ(remove_file(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
