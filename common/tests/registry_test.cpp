#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "alert.h"
#include "registry.h"
#include "testsupport.h"

namespace {
// Points the settings at a scratch configuration directory for one test.
class ScratchSettings {
public:
    ScratchSettings() {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        if (old) old_ = old;
        had_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    ~ScratchSettings() {
        if (had_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::path file() const { return dir_ / "korrin/settings"; }

private:
    qeltest::ScratchDir dir_;
    std::string old_;
    bool had_ = false;
};
}  // namespace

TEST(Language, TableLookups) {
    struct Case {
        const char *name;
        int id;
    } cases[] = {{"fr", 12}, {"FR", 12}, {"Deutsch", 7}, {"german", 7}, {"english", 9}, {"ENGLISH", 9},
                 {"de", 7},  {"Fran\xE7" "ais", 12}, {"Français", 12}, {"French", 12}, {"klingon", 255},
                 {"e", 255}, {"", 255}};
    for (const Case &c : cases) EXPECT_EQ(lang_id(c.name), c.id) << c.name;
    EXPECT_STREQ(lang_code(7), "de");
    EXPECT_STREQ(lang_code(255), "en");
    EXPECT_STREQ(lang_code(3), "en");
}

TEST(Settings, StoredValuesAndTheirTypes) {
    ScratchSettings s;
    int v = -1;
    EXPECT_EQ(registry_get_product_dword("language", &v), REGISTRY_NOT_FOUND);
    EXPECT_EQ(lang_get(), 9);

    EXPECT_EQ(lang_set(12), 0);
    EXPECT_EQ(registry_set_instdir("/opt/x y"), 0);
    EXPECT_EQ(registry_set_product_dword("Language", 7), 0);  // names ignore letter case
    EXPECT_EQ(lang_get(), 7);
    RegistryString r = registry_get_string("instdir");
    EXPECT_EQ(r.error, 0);
    EXPECT_STREQ(r.text, "/opt/x y");
    std::free(r.text);
    std::string text = qeltest::read_file(s.file());
    EXPECT_NE(text.find("language number 7\ninstdir string /opt/x y\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("language number 12"), std::string::npos) << text;

    // Values of the wrong type or unreadable as numbers; other lines survive a write.
    qeltest::write_file(s.file(), "# kept\nlanguage string 7\nother number x\n");
    EXPECT_EQ(registry_get_product_dword("language", &v), REGISTRY_WRONG_TYPE);
    EXPECT_EQ(lang_get(), 9);
    EXPECT_EQ(registry_get_product_dword("other", &v), REGISTRY_BAD_DATA);
    EXPECT_EQ(registry_get_string("other").error, REGISTRY_WRONG_TYPE);
    EXPECT_EQ(registry_set_product_dword("language", -3), 0);
    EXPECT_EQ(registry_get_product_dword("language", &v), 0);
    EXPECT_EQ(v, -3);
    EXPECT_EQ(qeltest::read_file(s.file()), "# kept\nlanguage number -3\nother number x\n");
    EXPECT_NE(registry_set_instdir("two\nlines"), 0);
}
