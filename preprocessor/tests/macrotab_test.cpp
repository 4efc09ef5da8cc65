// The macro table and its page.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "macropage.h"
#include "macrotab.h"
#include "testsupport.h"

TEST(PrexelMacroTable, NamesOfOneKeyAreOrderedAndRedefinitionReplaces) {
    // "ab" and "ba" have the same key, so they share a bucket.
    ASSERT_EQ(macro_key(u"ab"), macro_key(u"ba"));
    macro_define_object(u"ba", u"2");
    macro_define_object(u"ab", u"1");
    const unsigned bucket = static_cast<unsigned>(macro_key(u"ab")) % kMacroBuckets;
    std::u16string order;
    for (MacroDef *m = macro_bucket(bucket); m; m = m->next)
        if (m->key == macro_key(u"ab")) order += m->name + u",";
    EXPECT_EQ(order, u"ab,ba,");
    MacroDef *again = macro_define_object(u"ab", u"3");
    EXPECT_EQ(macro_table_find(u"ab", MacroFind::Lookup), again);
    EXPECT_EQ(again->text, u"3");
    EXPECT_NE(macro_table_find(u"ab", MacroFind::Delete), nullptr);
    EXPECT_EQ(macro_table_find(u"ab", MacroFind::Delete), nullptr);
    EXPECT_EQ(macro_table_find(u"ab", MacroFind::Lookup), nullptr);
    macro_table_find(u"ba", MacroFind::Delete);
}

TEST(PrexelMacroTable, PageRowsShowParametersMarkersAndEscapedText) {
    qeltest::ScratchDir d;
    const std::string page = (d / "p.html").string();
    macro_page_open(page.c_str());
    ASSERT_TRUE(macro_page_is_open());
    html_macro_table();
    MacroDef m;
    m.name = u"F<x>";
    m.params = 2;
    m.has_text = true;
    m.text = std::u16string(u"a<") + char16_t(0x7F7F) + u"&" + char16_t(0x7F1C) + char16_t(0x7F80) + u"\x01\xE9";
    html_macro_row(&m);
    MacroDef dyn;
    dyn.name = u"__LINE__";
    dyn.params = -2;
    html_macro_row(&dyn);
    macro_page_close();
    EXPECT_FALSE(macro_page_is_open());
    const std::string text = qeltest::read_file(d / "main_p.html");
    EXPECT_NE(text.find("<td><b>Macro name</b></td><td><b>Arguments</b></td><td><b>Value</b></td></tr>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<tr><td><code>F&lt;x&gt;</code></td><td>2</td><td>a&lt;&lt;0&gt;&amp;&lt;1&gt;&lt;^A&gt;&lt;\\0351&gt;</td></tr>\n"
                        "<tr><td><code>__LINE__</code></td><td>none</td><td><i>dynamic replacement</i></td></table>\n"),
              std::string::npos)
        << text;
}

TEST(PrexelMacroTable, ManyNamesStayFoundThroughRemovalsAndTheChainsHoldExactlyTheLiveOnes) {
    // Enough names to grow the index several times, removed and defined
    // again in the middle of its probe runs.
    std::vector<std::u16string> names;
    for (int i = 0; i < 5000; ++i) {
        std::u16string n = u"REG_";
        for (char c : std::to_string(i * 7919 % 10007)) n.push_back(static_cast<char16_t>(c));
        names.push_back(n);
    }
    for (const auto &n : names) macro_define_object(n, n);
    for (size_t i = 0; i < names.size(); i += 3) EXPECT_NE(macro_table_find(names[i], MacroFind::Delete), nullptr);
    for (size_t i = 0; i < names.size(); i += 6) macro_define_object(names[i], u"again");
    std::set<std::u16string> live;
    for (size_t i = 0; i < names.size(); ++i) {
        const MacroDef *m = macro_table_find(names[i], MacroFind::Lookup);
        if (i % 3 == 0 && i % 6 != 0) {
            EXPECT_EQ(m, nullptr);
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->text, i % 6 == 0 ? std::u16string(u"again") : names[i]);
        live.insert(names[i]);
    }
    std::set<std::u16string> chained;
    for (unsigned b = 0; b < kMacroBuckets; ++b) {
        const MacroDef *prev = nullptr;
        for (const MacroDef *m = macro_bucket(b); m; m = m->next) {
            EXPECT_EQ(static_cast<uint32_t>(m->key) % kMacroBuckets, b);
            if (prev && prev->key == m->key) {
                EXPECT_LT(prev->name, m->name);
            }
            if (m->name.rfind(u"REG_", 0) == 0) chained.insert(m->name);
            prev = m;
        }
    }
    EXPECT_EQ(chained, live);
    for (const auto &n : live) macro_table_find(n, MacroFind::Delete);
}
