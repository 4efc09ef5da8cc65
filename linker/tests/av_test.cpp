// The address-space map file: which section is read, its entries and the
// default, from links run in this process.
#include <gtest/gtest.h>

#include "av.h"
#include "linktest.h"

namespace av_test {

using namespace objb;

namespace {

class AvMap : public LinkFixture {
protected:
    void SetUp() override { link_install_hooks(); }

    // Links a module of machine "Qel14" with psects text (class CODE), data
    // (class BANK0) and cfg, reading the map text.
    void link_with(const std::string &map) {
        qeltest::write_file(dir_ / "av.map", map);
        ObjModule m;
        m.ident("Qel14", Version{3, 5});
        m.xpsect({.name = "text", .cls = "CODE"}).xpsect({.name = "data", .cls = "BANK0"});
        m.xpsect({.name = "cfg"}).start(0, "text").end();
        link({{"a.obj", m}}, {"-V" + (dir_ / "av.map").string()});
    }
    static std::string space(const char *psect) { return avmap_space_of(sym_lookup(psect, SYM_PSECT)); }
};

TEST_F(AvMap, SectionOfTheMachine) {
    link_with("# spaces of each machine\n"
              "\tstray\tCODE\n"                 // before any section: passed over
              "OTHER\n\ttext\tWRONG\n"
              "QEL14 text program\n"            // the machine in capitals; an entry on the section line
              "  \n"
              "\tBANK0  ram\n"
              "  # a comment inside the section\n"
              "\tnosuch\tanything\n"            // neither psect nor class: passed over
              "\t-\tabsolute\n"
              "OTHER\n\tcfg\tWRONG\n"
              "QEL14\n\tcfg\tagain\n");          // a second section of the machine is not read
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_EQ(space("text"), "program");
    EXPECT_EQ(space("data"), "ram");        // by its class
    EXPECT_EQ(space("cfg"), "absolute");    // the "-" entry
    EXPECT_STREQ(avmap_space_of(nullptr), "absolute");
    EXPECT_STREQ(avmap_lookup("CODE"), "absolute");  // a name without entry
    EXPECT_STREQ(avmap_lookup("BANK0"), "ram");

    // Without a "-" entry the first entry stands in.
    link_with("QEL14\n\tdata\tram\n\ttext\tprogram\n");
    EXPECT_EQ(space("cfg"), "ram");
    EXPECT_STREQ(avmap_space_of(nullptr), "ram");
}

TEST_F(AvMap, Errors) {
    link_with("qel14\n\ttext\n\tdata ram\n");
    EXPECT_EQ(messages, std::vector<unsigned>{463}) << err_;
    EXPECT_NE(err_.find("line 2"), std::string::npos) << err_;
    EXPECT_EQ(space("text"), "ram");  // the link goes on with what was read

    link_with("OTHER\n\ttext program\n");
    EXPECT_EQ(messages, std::vector<unsigned>{464}) << err_;
    EXPECT_EQ(space("text"), "");

    link({{"a.obj", v3().start(0, "").end()}}, {"-V" + (dir_ / "none.map").string()});
    EXPECT_EQ(messages, std::vector<unsigned>{141}) << err_;
}

}  // namespace

}  // namespace av_test
