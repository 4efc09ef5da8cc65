#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "stringcache.h"

TEST(Alloc, BlocksAreZeroed) {
    auto *p = static_cast<unsigned char *>(alloc_mem(1000));
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0);
    std::free(p);
}

TEST(Alloc, SprintfCutsAt4095Characters) {
    std::string big(5000, 'x');
    testing::internal::CaptureStderr();
    char *s = alloc_sprintf("%s", big.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::strlen(s), 4095u);
    EXPECT_EQ(err, "buffer overflow in vsnprintf");
    std::free(s);
    char *c = alloc_concat("ab", "cd");
    EXPECT_STREQ(c, "abcd");
    c = alloc_concat_free(c, "e");
    EXPECT_STREQ(c, "abcde");
    std::free(c);
}

TEST(StringCache, InterningGivesOnePointerPerText) {
    std::string a = "Hello", b = "Hello";
    EXPECT_EQ(sc_intern(a.c_str()), sc_intern(b.c_str()));
    EXPECT_NE(sc_intern("hello"), sc_intern("Hello"));
    EXPECT_EQ(sc_printf("%s-%d", "x", 3), sc_intern("x-3"));
    EXPECT_EQ(sc_hash("ab"), 2u * 'a' + 'b');
}

TEST(StringCache, LongPrintfGrowsTheBuffer) {
    std::string big(100000, 'q');
    EXPECT_EQ(std::strlen(sc_printf("%s", big.c_str())), 100000u);
}

TEST(StringCache, PathOperations) {
    EXPECT_STREQ(sc_path_join("/x", "/y.c"), "/x/y.c");
    EXPECT_STREQ(sc_path_join("/x/", "y.c"), "/x/y.c");
    EXPECT_STREQ(sc_path_join("c:\\x", "\\y.c"), "c:\\x/y.c");
    const char *name = "n.c";
    EXPECT_EQ(sc_path_join("", name), name);
    EXPECT_EQ(sc_path_join(nullptr, name), name);
    EXPECT_EQ(sc_dirname("plain"), nullptr);
    EXPECT_STREQ(sc_dirname("\\f"), "");
    EXPECT_STREQ(sc_dirname("/a/b\\c.c"), "/a/b");
    EXPECT_STREQ(sc_basename("/a/b/c.c"), "c.c");
    EXPECT_STREQ(sc_basename("c.c"), "c.c");
    EXPECT_STREQ(sc_set_ext("a.b/c", ".o"), "a.o");
    EXPECT_STREQ(sc_set_ext("main.c", "o"), "main.o");
    EXPECT_STREQ(sc_set_ext("main", "o"), "main.o");
    EXPECT_TRUE(sc_is_absolute("/usr"));
    EXPECT_TRUE(sc_is_absolute("c:x"));
    EXPECT_TRUE(sc_is_absolute("\\\\server\\x"));
    EXPECT_FALSE(sc_is_absolute("a/b"));
}

TEST(StringCache, AffixesAndCase) {
    EXPECT_TRUE(sc_ends_with("main.c", ".c"));
    EXPECT_FALSE(sc_ends_with("main.C", ".c"));
    EXPECT_TRUE(sc_iends_with("main.C", ".c"));
    EXPECT_FALSE(sc_ends_with(nullptr, ".c"));
    EXPECT_STREQ(sc_has_isuffix("A.LIB", ".lib"), ".lib");
    EXPECT_EQ(sc_has_suffix("a.c", ".h"), nullptr);
    EXPECT_STREQ(sc_rest_after("--chip=x", "--chip="), "x");
    EXPECT_STREQ(sc_irest_after("--CHIP=x", "--chip="), "x");
    EXPECT_EQ(sc_rest_after("-a", "--"), nullptr);
    EXPECT_STREQ(sc_prefix("abcdef", 3), "abc");
    EXPECT_STREQ(sc_prefix("ab", 3), "ab");
    EXPECT_STREQ(sc_lower("AbC"), "abc");
    EXPECT_STREQ(sc_upper("AbC"), "ABC");
    EXPECT_STREQ(sc_trim("   "), "");
    EXPECT_STREQ(sc_trim(" \t a b \n"), "a b");
}

TEST(StringCache, BetweenEscapeQuoteSplit) {
    const char *s = "f(a,b) x";
    const char *o = nullptr, *c = nullptr;
    EXPECT_STREQ(sc_between(s, '(', ')', &o, &c), "a,b");
    EXPECT_EQ(o, s + 1);
    EXPECT_EQ(c, s + 5);
    EXPECT_EQ(sc_between("f(a", '(', ')', &o, &c), nullptr);
    EXPECT_NE(o, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_STREQ(sc_escape("a\"b\"", "\"", 0), "a\\\"b\\\"");
    EXPECT_STREQ(sc_escape("ab", "\"", 0), "ab");
    EXPECT_STREQ(sc_quote("a'b", '\''), "'a\\'b'");
    Vector *v = sc_split("  a,,b c ", ", ");
    ASSERT_EQ(vec_size(v), 3u);
    EXPECT_STREQ(static_cast<const char *>(vec_get(v, 2)), "c");
    vec_free(v);
    v = sc_split(",,,", ",");
    EXPECT_EQ(vec_size(v), 0u);
    vec_free(v);
    Vector *chars = vec_new();
    vec_push(chars, vec_int('h'));
    vec_push(chars, vec_int('i'));
    EXPECT_EQ(sc_from_vector(chars), sc_intern("hi"));
    vec_free(chars);
}
