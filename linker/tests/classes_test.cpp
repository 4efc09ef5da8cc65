// Classes and free address ranges: the class options, the range operations
// and the master list with its TOP marks and reserved areas.
#include <gtest/gtest.h>

#include "classes.h"
#include "linktest.h"
#include "options.h"
#include "testsupport.h"

namespace classes_test {

using namespace objb;

namespace {

struct R {
    uint32_t link, length, extension, load;
    bool operator==(const R &) const = default;
};

std::vector<R> ranges_of(const RangeList &list) {
    std::vector<R> v;
    for (const FreeRange &r : list.ordered()) v.push_back({r.link, r.length, r.extension, r.load});
    return v;
}

void PrintTo(const R &r, std::ostream *os) {
    *os << std::hex << "{" << r.link << "," << r.length << "," << r.extension << "," << r.load << "}";
}

// Class options applied to a fresh table; the messages they report.
class ClassOptions : public ::testing::Test {
protected:
    void SetUp() override {
        g_link = LinkState();
        g_opt = LinkOptions();
        sym_init();
        psect_init();
        classes_init();
    }
    template <typename Fn>
    std::vector<unsigned> reported(Fn fn) {
        testing::internal::CaptureStderr();
        fn();
        return message_numbers(testing::internal::GetCapturedStderr());
    }
    static PsectRecord *cls(const char *name) { return sym_lookup(name, SYM_CLASS)->rec; }
};

TEST_F(ClassOptions, RangesOfTheClassOption) {
    struct Case {
        const char *text;
        std::vector<R> ranges;
        std::vector<unsigned> messages;
    };
    const Case cases[] = {
        {"C=0-7FFhx4", {{0, 0x800, 0, 0}, {0x800, 0x800, 0, 0x800}, {0x1000, 0x800, 0, 0x1000}, {0x1800, 0x800, 0, 0x1800}}, {}},
        {"C=0-0FFh/1000hx2", {{0, 0x100, 0, 0x1000}, {0, 0x100, 0, 0x1100}}, {}},
        // A top owns the addresses above the range; copies step by the top.
        {"C=0-0FFh-1FFhx2", {{0, 0x100, 0x100, 0}, {0x200, 0x100, 0x100, 0x200}}, {}},
        {"C=10h-1Fh,0x20-0x2F,48-63d,100o-107q", {{16, 16, 0, 16}, {32, 16, 0, 32}, {48, 16, 0, 48}, {64, 8, 0, 64}}, {}},
        // The same range again is not added, also with a load address.
        {"C=0-0FFh,0-255,10h-1Fh", {{0, 0x100, 0, 0}}, {}},
        {"C=0-0FFh/200h,0-0FFh/200h", {{0, 0x100, 0, 0x200}}, {}},
        {"C=0-0FFhx0", {}, {}},
        {"C=", {}, {442}},
        {"C=100h-0FFh", {}, {445}},     // runs backwards
        {"C=0-0FFh-0F0h", {}, {446}},    // top below the end
        {"C=0-0FFh/zz", {}, {447, 449}},
        {"C=0-1x100000", {}, {448}},
        // Copies that would pass the top of the address space stop there.
        {"C=0-7FFFFFFFhx3", {{0, 0x80000000, 0, 0}, {0x80000000, 0x80000000, 0, 0x80000000}}, {448}},
        {"C=0-0FFh junk", {{0, 0x100, 0, 0}}, {449}},
    };
    for (const Case &c : cases) {
        SetUp();
        EXPECT_EQ(reported([&] { class_range_option(c.text); }), c.messages) << c.text;
        LinkSymbol *s = sym_lookup("C", SYM_CLASS);
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_EQ(ranges_of(s->rec->ranges), c.ranges) << c.text;
        EXPECT_TRUE(s->flags & SYM_RANGES) << c.text;
        ASSERT_EQ(class_list().size(), 1u);
    }
}

TEST_F(ClassOptions, DeltaAndBounds) {
    EXPECT_FALSE(delta_mode());
    EXPECT_EQ(reported([] { class_delta_option("CODE=0"); }), std::vector<unsigned>{440});
    EXPECT_EQ(reported([] { class_delta_option("CODE=zz"); }), std::vector<unsigned>{440});
    EXPECT_FALSE(delta_mode());
    EXPECT_EQ(reported([] { class_delta_option("CODE=2"); }), std::vector<unsigned>{});
    EXPECT_TRUE(delta_mode());
    EXPECT_EQ(cls("CODE")->delta, 2u);

    // The smallest boundary, the largest alignment and limit are kept.
    EXPECT_TRUE(reported([] {
                    class_bounds_option("CODE=100h,4,800h");
                    class_bounds_option("CODE=80h,2,400h");
                }).empty());
    EXPECT_EQ(cls("CODE")->boundary, 0x80u);
    EXPECT_EQ(cls("CODE")->alignment, 4u);
    EXPECT_EQ(cls("CODE")->limit, 0x800u);
    // A value that cannot be read repeats the one read before it; empty
    // fields change nothing.
    EXPECT_TRUE(reported([] { class_bounds_option("DATA=10h,zz"); }).empty());
    EXPECT_EQ(cls("DATA")->boundary, 0x10u);
    EXPECT_EQ(cls("DATA")->alignment, 0x10u);
    EXPECT_TRUE(reported([] { class_bounds_option("DATA=,,20h"); }).empty());
    EXPECT_EQ(cls("DATA")->limit, 0x20u);
    EXPECT_EQ(cls("DATA")->boundary, 0x10u);
    EXPECT_EQ(reported([] { class_bounds_option("DATA=0"); }), std::vector<unsigned>{438});
    EXPECT_EQ(reported([] { class_bounds_option("DATA"); }), std::vector<unsigned>{437});
}

TEST_F(ClassOptions, RemovingAnIntervalFromRanges) {
    struct Case {
        uint32_t low, high;
        std::vector<R> after;
    };
    // One range 10-FF (link 1010) with an extension to 17F.
    const Case cases[] = {
        {0x20, 0x30, {{0x1030, 0xD0, 0x80, 0x30}, {0x1010, 0x10, 0, 0x10}}},  // inside: the top part comes first
        {0x00, 0x20, {{0x1020, 0xE0, 0x80, 0x20}}},                           // covers the bottom
        {0x80, 0x200, {{0x1010, 0x70, 0, 0x10}}},                             // covers the top
        {0x00, 0x100, {{0x1010, 0, 0, 0x10}}},                                // covers it all
        {0x140, 0x150, {{0x1010, 0xF0, 0x40, 0x10}}},                         // starts in the extension
        {0x200, 0x210, {{0x1010, 0xF0, 0x80, 0x10}}},                         // elsewhere
        {0x20, 0x20, {{0x1010, 0xF0, 0x80, 0x10}}},                           // empty
    };
    LinkSymbol *c = sym_enter("CODE", SYM_CLASS | SYM_GLOBAL);
    for (const Case &k : cases) {
        RangeList list;
        add_range(list, c->rec, 0x1010, 0xF0, 0x80, 0x10, false);
        sub_range(list, k.low, k.high, 0);
        EXPECT_EQ(ranges_of(list), k.after) << std::hex << k.low << "-" << k.high;
        sub_range(list, 0, 0x1000, 1);  // another space: untouched
        EXPECT_EQ(ranges_of(list), k.after);
    }

    // In delta mode the interval counts in bytes and the ranges in the
    // class's units.
    class_delta_option("CODE=2");
    RangeList list;
    add_range(list, c->rec, 0, 0x100, 0, 0, false);
    sub_range(list, 0, 0x20, 0);
    EXPECT_EQ(ranges_of(list), (std::vector<R>{{0x10, 0xF0, 0, 0x10}}));
}

// The master list after a link of modules that give the classes their
// spaces, limit a space and reserve areas.
class MasterList : public LinkFixture {};

TEST_F(MasterList, TopMarksLimitsAndReservedAreas) {
    ObjModule m = v3();
    m.psect("c", F_GLOBAL).xpsect({.name = "c", .space = 0, .cls = "CODE"})
        .psect("d", F_GLOBAL).xpsect({.name = "d", .space = 1, .cls = "BANK"})
        .psect("e", F_GLOBAL).xpsect({.name = "e", .space = 1, .cls = "COMMON"})
        .spacelim(0, 0x800)
        .reserve(1, 0x10, 0x10)     // link 10-1F of BANK, loaded at 1010
        .end();
    link({{"a.obj", m}}, {"-ACODE=0-0FFFh,900h-9FFh/2000h", "-ABANK=0-7Fh/1000h", "-ACOMMON=70h-8Fh/1070h", "-AOTHER=0-0FFh"});
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_EQ(cls("BANK")->space, 1u);
    build_master_list();
    const RangeList &master = master_list();
    std::vector<R> got = ranges_of(master);
    // CODE is cut at the space limit and its range at 900 is dropped. BANK
    // loses its reserved area (the part above it comes first). BANK's end
    // lies inside COMMON, and OTHER's end (space 0) inside CODE: COMMON and
    // CODE are filled from their tops.
    const std::vector<R> want = {
        {0, 0x800, 0, 0}, {0x20, 0x60, 0, 0x1020}, {0, 0x10, 0, 0x1000}, {0x70, 0x20, 0, 0x1070}, {0, 0x100, 0, 0},
    };
    EXPECT_EQ(got, want);
    ASSERT_EQ(master.size(), 5u);
    const uint32_t tops[] = {RANGE_TOP, 0, 0, RANGE_TOP, 0};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(master.ordered()[i].flags, tops[i]) << i;

    // Link addresses map to loads by the list as built; an end address
    // maps with its range.
    EXPECT_EQ(map_link_to_load(0x10, 1), 0x1010u);
    EXPECT_EQ(map_link_to_load(0x80, 1), 0x1080u);
    EXPECT_EQ(map_link_to_load(0x950, 0), 0x950u);  // the dropped range maps nothing
    EXPECT_EQ(map_link_to_load(0x5000, 1), 0x5000u);
}

TEST(ClassRun, AClassWithoutEqualsEndsTheLink) {
    qeltest::ScratchDir dir;
    ObjModule m;
    m.ident().end();
    m.write(dir / "a.obj");
    qeltest::RunOptions o;
    o.cwd = dir.path();
    qeltest::RunResult r = qeltest::run_program(qeltest::stage_program("brolk"), {"-ACODE", "a.obj"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{441});
    EXPECT_FALSE(std::filesystem::exists(dir / "l.obj"));
}

}  // namespace

}  // namespace classes_test
