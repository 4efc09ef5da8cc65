#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "osdep.h"
#include "testsupport.h"

namespace {
using qeltest::ScratchDir;

// Frees a host-layer result after taking its text.
std::string take(char *s) {
    std::string r = s ? s : "(null)";
    std::free(s);
    return r;
}

// Runs a test body with the current directory changed, restoring it after.
class InDir {
public:
    explicit InDir(const std::string &dir) : old_(take(os_abs_path("."))) { EXPECT_EQ(::chdir(dir.c_str()), 0); }
    ~InDir() { EXPECT_EQ(::chdir(old_.c_str()), 0); }

private:
    std::string old_;
};
}  // namespace

TEST(OsPath, Normalize) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"C:\\a\\b\\..\\c", "C:\\a\\c"},
        {"C:/a//b/../c/", "C:/a/c"},
        {"C:\\a\\b\\..", "C:\\a"},
        {"/usr//lib/./x/../y", "/usr/lib/y"},
        {"..\\a", "..\\a"},
        {".\\a", ".\\a"},
        {"C:\\", "C:\\"},
        {"x/", "x/"},
        {"a/.", "a/."},
        {"a/./b", "a/b"},
        // ".." never climbs above a root and never turns a relative path into a rooted one.
        {"a\\..\\b", "b"},
        {"C:\\..\\x", "C:\\x"},
        {"/../x", "/x"},
        {"a/../../b", "../b"},
        {"../../a", "../../a"},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(take(os_path_normalize(c.in)), c.out) << c.in;
}

TEST(OsPath, JoinSplitAndAbsolute) {
    EXPECT_EQ(take(os_path_join("c:\\dir\\", "\\f.c")), "c:\\dir/f.c");
    EXPECT_EQ(take(os_path_join("/usr/", "/lib")), "/usr/lib");
    EXPECT_EQ(os_path_join("", "x"), nullptr);
    EXPECT_EQ(os_path_join(nullptr, "x"), nullptr);

    const char *p = "dir/sub\\file.c";
    EXPECT_EQ(os_basename(p), p + 8);
    EXPECT_STREQ(os_basename("c:x"), "x");
    EXPECT_STREQ(os_basename("plain"), "plain");
    EXPECT_EQ(os_basename(nullptr), nullptr);
    EXPECT_EQ(take(os_dirname(p)), "dir/sub");
    EXPECT_EQ(take(os_dirname("/f")), "");
    EXPECT_EQ(os_dirname("plain"), nullptr);

    for (const char *abs : {"/x", "C:\\x", "c:", "\\\\server\\share"}) EXPECT_TRUE(os_is_absolute(abs)) << abs;
    for (const char *rel : {"x", "\\x", "./x", ""}) EXPECT_FALSE(os_is_absolute(rel)) << rel;
}

TEST(OsPath, AbsoluteAndRelativeToTheCurrentDirectory) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "sub");
    InDir in(dir.path().string());
    std::string here = dir.path().string();
    EXPECT_EQ(take(os_abs_path("sub/../f.c")), here + "/f.c");
    EXPECT_EQ(take(os_abs_path("/a/./b")), "/a/b");
    EXPECT_EQ(take(os_rel_path(here.c_str())), ".");
    EXPECT_EQ(take(os_rel_path((here + "/sub/f.c").c_str())), "sub/f.c");
    EXPECT_EQ(take(os_rel_path("sub//f.c")), "sub/f.c");
    // A sibling whose name starts with the current directory's stays absolute.
    EXPECT_EQ(take(os_rel_path((here + "2/x").c_str())), here + "2/x");
}

TEST(OsFiles, ExistenceDirectoriesAndExactCase) {
    ScratchDir dir;
    qeltest::write_file(dir / "Main.c", "x");
    std::string f = (dir / "Main.c").string();
    EXPECT_TRUE(os_exists(f.c_str()));
    EXPECT_FALSE(os_is_dir(f.c_str()));
    EXPECT_TRUE(os_is_dir(dir.path().c_str()));
    EXPECT_TRUE(os_exists_exact(f.c_str()));
    EXPECT_FALSE(os_exists_exact((dir / "main.c").c_str()));
    EXPECT_FALSE(os_exists((dir / "none").c_str()));
    // Names missing from the directory's listing cannot be opened; where
    // there is no listing, the answer is left to the open.
    EXPECT_TRUE(os_may_exist(f.c_str()));
    EXPECT_FALSE(os_may_exist((dir / "main.c").c_str()));
    EXPECT_FALSE(os_may_exist((dir / "none").c_str()));
    EXPECT_TRUE(os_may_exist((dir / "no/such/dir/x.h").c_str()));

    std::string deep = (dir / "a/b/c/").string();
    EXPECT_EQ(os_mkdirs(deep.c_str()), 0);
    EXPECT_TRUE(os_is_dir((dir / "a/b/c").c_str()));
    EXPECT_EQ(os_mkdirs(deep.c_str()), 0);  // already there
    EXPECT_EQ(os_mkdirs((f + "/x").c_str()), 1);  // a file in the way
    EXPECT_EQ(os_mkdirs(f.c_str()), 1);
}

TEST(OsProcess, SpawnPassesArgumentsAsTheyAre) {
    ScratchDir dir;
    std::string out = (dir / "out").string();
    // The shell here is only the program being run: its arguments reach it
    // unchanged, spaces, quotes and "$" included.
    const char *argv[] = {"sh", "-c", "printf '%s|' \"$@\" > \"$0\"", out.c_str(), "a b", "'q'", "$HOME", "", nullptr};
    EXPECT_EQ(os_spawn("/bin/sh", argv), 0);
    EXPECT_EQ(qeltest::read_file(out), "a b|'q'|$HOME||");

    const char *fail[] = {"sh", "-c", "exit 3", nullptr};
    EXPECT_EQ(os_spawn("/bin/sh", fail), 3);
    const char *killed[] = {"sh", "-c", "kill -TERM $$", nullptr};
    EXPECT_EQ(os_spawn("/bin/sh", killed), 128 + SIGTERM);

    const char *missing[] = {"none", nullptr};
    errno = 0;
    EXPECT_EQ(os_spawn((dir / "none").c_str(), missing), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(OsProcess, QuotingEnvironmentAndProgramPath) {
    EXPECT_EQ(take(os_quote_arg("a b")), "\"a b\"");
    EXPECT_EQ(take(os_quote_arg("ab")), "ab");
    EXPECT_EQ(take(os_quote_arg("")), "");
    EXPECT_EQ(os_setenv(nullptr, "x"), 0);
    EXPECT_EQ(os_setenv("QEL_OSDEP_TEST", "v=1"), 0);
    EXPECT_STREQ(std::getenv("QEL_OSDEP_TEST"), "v=1");
    std::string self = take(os_program_path());
    EXPECT_TRUE(os_is_absolute(self.c_str()));
    EXPECT_EQ(std::string(os_basename(self.c_str())), "common_tests");
}

TEST(OsTemp, NamesFollowTheVariablesAndFallBack) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "t");
    std::string t = (dir / "t").string();
    // TEMP first; a directory that does not take the file falls through to the next.
    setenv("TEMP", (t + "/").c_str(), 1);
    std::string a = take(os_temp_name());
    EXPECT_EQ(a.rfind(t + "/qel", 0), 0u) << a;
    EXPECT_EQ(a.find("//"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    setenv("TEMP", (dir / "missing").c_str(), 1);
    setenv("TMP", t.c_str(), 1);
    std::string b = take(os_temp_name());
    EXPECT_EQ(b.rfind(t + "/qel", 0), 0u) << b;
    EXPECT_NE(a, b);
    unsetenv("TEMP");
    unsetenv("TMP");
    // Removed (newest first) by the exit handler; here called directly.
    os_remove_temps();
    EXPECT_FALSE(os_exists(a.c_str()));
    EXPECT_FALSE(os_exists(b.c_str()));
}

TEST(OsTemp, AnIgnoredSignalStaysIgnored) {
    auto old = std::signal(SIGUSR2, SIG_IGN);
    EXPECT_FALSE(os_catch_signal(SIGUSR2, 3));
    EXPECT_EQ(std::signal(SIGUSR2, old), SIG_IGN);
    EXPECT_FALSE(os_catch_signal(0, 3));
}

TEST(OsStrings, CaseAnd16BitHelpers) {
    char s[] = "MixEd 1";
    EXPECT_STREQ(os_lower(s), "mixed 1");
    EXPECT_STREQ(os_upper(s), "MIXED 1");
    EXPECT_EQ(os_lower(nullptr), nullptr);

    const char16_t a[] = {u'a', 0x8000, 0};
    const char16_t b[] = {u'a', 0x0041, 0};
    EXPECT_EQ(os_wlen(a), 2u);
    EXPECT_EQ(os_wcmp(a, b), 1);
    EXPECT_EQ(os_wcmp(b, a), -1);
    EXPECT_EQ(os_wcmp(u"ab", u"abc"), -1);
    char16_t *d = os_wdup(a);
    EXPECT_EQ(os_wcmp(d, a), 0);
    char16_t buf[4];
    EXPECT_EQ(os_wcopy(buf, b), buf);
    EXPECT_EQ(os_wcmp(buf, b), 0);
    std::free(d);
}
