// The option table: letters, values, long options and the messages of
// options that are wrong.
#include <gtest/gtest.h>

#include <functional>

#include "alert.h"
#include "linktest.h"
#include "options.h"

namespace {

struct Case {
    std::vector<std::string> args;
    std::vector<unsigned> messages;
    std::function<void(const LinkOptions &)> check;
};

unsigned g_limit_after = 0;  // the error limit the options left

void run_case(const Case &c) {
    std::vector<std::string> argv{"brolk"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    alert_set_limit(100000);
    testing::internal::CaptureStderr();
    options_parse(argv);
    std::string err = testing::internal::GetCapturedStderr();
    g_limit_after = alert_set_limit(100000);
    std::string shown;
    for (const auto &a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(message_numbers(err), c.messages) << err;
    if (c.check) c.check(g_opt);
}

TEST(OptionsTest, LettersAndTheirValues) {
    const Case cases[] = {
        {{"-FIZ", "a.obj"}, {}, [](const LinkOptions &o) {
             EXPECT_TRUE(o.symbols_only && o.undef_alt && o.no_generated);
             EXPECT_FALSE(o.no_locals);
             EXPECT_EQ(o.inputs, std::vector<std::string>{"a.obj"});
         }},
        // The first argument without "-" ends the options.
        {{"-r", "a.obj", "-F"}, {}, [](const LinkOptions &o) {
             EXPECT_TRUE(o.relocatable);
             EXPECT_FALSE(o.symbols_only);
             EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.obj", "-F"}));
         }},
        // A lower-case b is unknown; the letters after it are still read.
        {{"-bx"}, {168}, [](const LinkOptions &o) { EXPECT_TRUE(o.no_locals); }},
        {{"-Bfoo", "-8"}, {}, [](const LinkOptions &o) {
             EXPECT_FALSE(o.symbols_only);
             EXPECT_TRUE(o.map_selectors);
         }},
        // A second -M with a name: the characters after M are read as letters.
        {{"-Mmap.txt", "-Mfoo"}, {388}, [](const LinkOptions &o) {
             EXPECT_EQ(o.map_file, "map.txt");
             EXPECT_TRUE(o.symbols_only);
             EXPECT_EQ(o.out_file, "o");
         }},
        {{"-M", "-W12"}, {}, [](const LinkOptions &o) {
             EXPECT_TRUE(o.map);
             EXPECT_TRUE(o.map_file.empty());
             EXPECT_EQ(o.map_width, 12u);
         }},
        {{"-W-3!"}, {}, [](const LinkOptions &o) {
             EXPECT_EQ(o.map_width, 80u);
             EXPECT_TRUE(o.warnings_are_errors);
         }},
        {{"-W-12"}, {523}, nullptr},
        {{"-Wx"}, {393}, [](const LinkOptions &o) { EXPECT_TRUE(o.no_locals); }},
        {{"-Jx"}, {395}, [](const LinkOptions &o) { EXPECT_TRUE(o.no_locals); }},
        {{"-cs", "-CF"}, {}, [](const LinkOptions &o) {
             EXPECT_EQ(o.call_graph, 'f');
             EXPECT_FALSE(o.binary);
         }},
        {{"-C100h"}, {}, [](const LinkOptions &o) {
             EXPECT_TRUE(o.binary);
             EXPECT_EQ(o.binary_base, 0x100u);
         }},
        {{"-Ctext=CODE", "-Czz"}, {168}, [](const LinkOptions &o) {
             EXPECT_EQ(o.psect_classes, std::vector<std::string>{"text=CODE"});
             EXPECT_FALSE(o.binary);
         }},
        {{"-LM"}, {}, [](const LinkOptions &o) { EXPECT_TRUE(o.loader_selectors && !o.loader_reloc && !o.map); }},
        {{"-lz"}, {}, [](const LinkOptions &o) { EXPECT_TRUE(o.loader_reloc && o.no_generated); }},
        {{"-h+sym.txt", "-z"}, {}, [](const LinkOptions &o) {
             EXPECT_EQ(o.sym_form, SYMFILE_LONG);
             EXPECT_TRUE(o.sym_classes);
             EXPECT_EQ(o.sym_file, "sym.txt");
         }},
        // A rejected value is read as further letters.
        {{"-Hone.sym", "-Dfz"}, {394}, [](const LinkOptions &o) {
             EXPECT_EQ(o.sym_file, "one.sym");
             EXPECT_TRUE(o.symbols_only && o.no_generated);
         }},
        {{"-Debug", "-debug", "-DCODE=2", "-Dl.sym"}, {}, [](const LinkOptions &o) {
             EXPECT_EQ(o.debug, 2);
             EXPECT_EQ(o.class_deltas, std::vector<std::string>{"CODE=2"});
             EXPECT_EQ(o.sym_form, SYMFILE_SHORT);
         }},
        {{"-O", "-Oa.obj", "-Orz"}, {389, 389}, [](const LinkOptions &o) {
             EXPECT_EQ(o.out_file, "a.obj");
             EXPECT_TRUE(o.relocatable && o.no_generated);
         }},
        {{"-P", "-Q", "-U", "-G"}, {390, 391, 392, 387}, nullptr},
        {{"-GA/10h", "-GK"}, {387}, [](const LinkOptions &o) { EXPECT_EQ(o.selector_expr, "A/10h"); }},
        {{"-pa=100h,b", "-ptext", "-Ucheck", "-Qqel14"}, {}, [](const LinkOptions &o) {
             EXPECT_EQ(o.placements, (std::vector<std::string>{"a=100h,b", "text"}));
             EXPECT_EQ(o.undefined, std::vector<std::string>{"check"});
             EXPECT_EQ(o.machine, "qel14");
         }},
        {{"-VER=Pro#x#9.1", "-Vav.map"}, {}, [](const LinkOptions &o) {
             EXPECT_EQ(o.ver_first, "Pro");
             EXPECT_EQ(o.ver_last, "9.1");
             EXPECT_EQ(o.avmap_file, "av.map");
         }},
        {{"-VER=plain"}, {}, [](const LinkOptions &o) { EXPECT_FALSE(o.ver_given); }},
        {{"-Nc", "-Sdata=10,2", "-ACODE=0-7FFx4"}, {}, [](const LinkOptions &o) {
             EXPECT_EQ(o.sort, 'c');
             EXPECT_FALSE(o.no_symbols);
             EXPECT_EQ(o.class_bounds, std::vector<std::string>{"data=10,2"});
             EXPECT_EQ(o.class_ranges, std::vector<std::string>{"CODE=0-7FFx4"});
         }},
        {{"-Nxyz", "-SX"}, {}, [](const LinkOptions &o) {
             EXPECT_EQ(o.sort, 'v');
             EXPECT_TRUE(o.no_symbols && o.no_locals);
         }},
    };
    for (const Case &c : cases) run_case(c);
}

TEST(OptionsTest, LongOptionsMatchInEitherCase) {
    const Case cases[] = {
        {{"--MS=program,0,800,200", "--ms=data,0,zz,80", "--UDF=x.html", "--NoRlf"}, {168},
         [](const LinkOptions &o) {
             ASSERT_EQ(o.spaces.size(), 1u);
             EXPECT_EQ(o.spaces[0].name, "program");
             EXPECT_EQ(o.spaces[0].high, 0x800u);
             EXPECT_EQ(o.spaces[0].page, 0x200u);
             EXPECT_EQ(o.udf_file, "x.html");
             EXPECT_TRUE(o.norlf);
         }},
        {{"--msgdisable=100", "--disl=101", "--bogus", "--ver=1"}, {168, 168}, nullptr},
    };
    for (const Case &c : cases) run_case(c);
    run_case({{"--EMAX=90000"}, {}, nullptr});
    EXPECT_EQ(g_limit_after, 90000u);
    run_case({{"-J80000"}, {}, nullptr});
    EXPECT_EQ(g_limit_after, 80000u);
}

TEST(OptionsTest, ChecksAfterTheOptions) {
    run_case({{"-C0", "-R", "a.obj"}, {}, nullptr});
    testing::internal::CaptureStderr();
    options_check();
    EXPECT_EQ(message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{616});
    EXPECT_EQ(g_opt.out_file, "l.bin");

    run_case({{"-H", "a.obj"}, {}, nullptr});
    options_check();
    EXPECT_EQ(g_opt.out_file, "l.obj");
    EXPECT_EQ(g_opt.sym_file, "l.sym");
}

TEST(OptionsTest, LibraryAndSymbolModuleNames) {
    EXPECT_TRUE(is_library_name("c.lib"));
    EXPECT_TRUE(is_library_name("dir.x/C.LIB"));
    EXPECT_FALSE(is_library_name("c.Lib"));
    EXPECT_FALSE(is_library_name("c.lib.obj"));
    EXPECT_TRUE(is_symbol_module_name("s.SYF"));
    EXPECT_FALSE(is_symbol_module_name("s.Syf"));
}

}  // namespace
