// Psect placement at the end of pass 1: -P options, automatic placement by
// class with chains, default catenation, merged local psects, and the
// segments, selectors and linker symbols that placement leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "classes.h"
#include "io.h"
#include "linktest.h"
#include "segments.h"

namespace place_test {

using namespace objb;

namespace {

// A psect of a test module: its size in TEXT bytes, PSECT flags and,
// when given, XPSECT attributes (the name is filled in).
struct Ps {
    std::string name;
    uint32_t size = 0;
    uint16_t flags = F_GLOBAL;
    std::optional<XPsect> x = std::nullopt;
};
using Mod = std::vector<Ps>;

XPsect in_class(const std::string &cls, uint16_t align = 0, const std::string &chained = "") {
    XPsect x;
    x.cls = cls;
    x.align = align;
    if (!chained.empty()) x.chained = chained;
    return x;
}

ObjModule build(const Mod &psects) {
    ObjModule m;
    m.ident("QEL14", Version{3, 5});
    for (const Ps &p : psects) {
        m.psect(p.name, p.flags);
        if (p.x) {
            XPsect x = *p.x;
            x.name = p.name;
            m.xpsect(x);
        }
        for (uint32_t at = 0; at < p.size; at += 256) m.text(at, p.name, Bytes(std::min(p.size - at, 256u), 0));
    }
    return m.end(), m;
}

struct Where {
    std::string psect;
    uint32_t link, load;
};

class Placement : public LinkFixture {
protected:
    void link_mods(const std::vector<Mod> &mods, const std::vector<std::string> &options) {
        std::vector<std::pair<std::string, ObjModule>> files;
        for (size_t i = 0; i < mods.size(); ++i) files.push_back({"m" + std::to_string(i) + ".obj", build(mods[i])});
        link(files, options);
    }
    // A psect by name: a module's own psect first (psects of ranged classes
    // are kept per module), else the global one.
    static PsectRecord *find(const std::string &name) {
        for (const InputRecord &m : g_link.records)
            for (LinkSymbol *p : m.psects)
                if (name == p->name) return p->rec ? p->rec : p->link->rec;
        return psect(name.c_str());
    }
    void expect_places(const std::vector<Where> &want, const std::string &what) {
        for (const Where &w : want) {
            PsectRecord *r = find(w.psect);
            ASSERT_NE(r, nullptr) << what << ": " << w.psect;
            EXPECT_EQ(r->link, w.link) << what << ": link of " << w.psect;
            EXPECT_EQ(r->load, w.load) << what << ": load of " << w.psect;
        }
    }
};

TEST_F(Placement, WhereEachPsectGoes) {
    struct Case {
        const char *what;
        std::vector<Mod> mods;
        std::vector<std::string> options;
        std::vector<Where> want;
        std::vector<unsigned> messages;
        bool note_default = false;   // show message 526
    };
    const Mod abc = {{"a", 4}, {"b", 6}, {"c", 2}};
    const Case cases[] = {
        {"fixed addresses, catenation and a separate load address", {abc}, {"-Pa=100h,b", "-Pc=20h/300h"},
         {{"a", 0x100, 0x100}, {"b", 0x104, 0x104}, {"c", 0x20, 0x300}}, {}},
        {"default catenation follows the last item", {abc}, {"-Pa=100h"},
         {{"a", 0x100, 0x100}, {"b", 0x104, 0x104}, {"c", 0x10A, 0x10A}}, {526, 526}, true},
        {"downward: a ends at 1000h and b lies below it", {abc}, {"-Pa=-1000h,b"},
         {{"a", 0xFFC, 0xFFC}, {"b", 0xFF6, 0xFF6}}, {}},
        {"a class kind carries over to the next item", {abc}, {"-ACODE=100h-1FFh", "-Pa=CODE,b"},
         {{"a", 0x100, 0x100}, {"b", 0x104, 0x104}}, {}},
        {"downward into a class takes its top", {abc}, {"-ACODE=100h-1FFh", "-Pa=-CODE"},
         {{"a", 0x1FC, 0x1FC}}, {}},
        {"the overlaid psect is as large as its largest part",
         {{{"ov", 10, F_GLOBAL | F_OVERLAID}}, {{"ov", 6, F_GLOBAL | F_OVERLAID}, {"nx", 2}}}, {"-Pov=0,nx"},
         {{"ov", 0, 0}, {"nx", 10, 10}}, {}},
        {"a misaligned explicit address", {{{"b", 4, F_GLOBAL, in_class("", 4)}}}, {"-Pb=3"},
         {{"b", 3, 3}}, {455, 456}},
        {"class placement: larger first, aligned",
         {{{"c1", 5, F_GLOBAL, in_class("CODE")}, {"c2", 4, F_GLOBAL, in_class("CODE", 8)},
           {"c3", 0x10, F_GLOBAL, in_class("CODE")}}},
         {"-ACODE=0-0FFh"}, {{"c3", 0, 0}, {"c1", 0x10, 0x10}, {"c2", 0x18, 0x18}}, {}},
        // NARROW has less room, so n1 goes first and leaves w1 no block
        // large enough.
        {"the class with less room is filled first",
         {{{"w1", 0x90, F_GLOBAL, in_class("WIDE")}, {"n1", 0x40, F_GLOBAL, in_class("NARROW")}}},
         {"-AWIDE=0-0FFh", "-ANARROW=80h-0FFh"}, {{"n1", 0x80, 0x80}, {"w1", 0, 0}}, {1347}},
        {"a psect with no room is still catenated, without 526",
         {{{"big", 0x20, F_GLOBAL, in_class("CODE")}, {"plain", 4}}}, {"-ACODE=0-0Fh"},
         {{"big", 0, 0}, {"plain", 0x20, 0x20}}, {1347, 526}, true},
        // Forward, m1 takes the only block that m2's class has; in reverse
        // order m2 takes it and m1 goes to B's second range.
        {"a chain that fits only in reverse order",
         {{{"P", 0x10, F_GLOBAL, in_class("A")}, {"m1", 0x40, F_GLOBAL, in_class("B", 0, "P")},
           {"m2", 0x40, F_GLOBAL, in_class("C", 0, "P")}}},
         {"-AA=300h-30Fh", "-AB=1C0h-1FFh,240h-27Fh", "-AC=1C0h-1FFh"},
         {{"P", 0x300, 0x300}, {"m2", 0x1C0, 0x1C0}, {"m1", 0x240, 0x240}}, {}},
        // A boundary of 100h keeps the chain in one page: the first page
        // has room for P but not for its member.
        {"a chain stays within its parent's boundary",
         {{{"P", 0x80, F_GLOBAL, [] { XPsect x = in_class("CODE"); x.boundary = 0x100; return x; }()},
           {"m", 0x60, F_GLOBAL, in_class("CODE", 0, "P")}}},
         {"-ACODE=0-0BFh,100h-1FFh"}, {{"P", 0x100, 0x100}, {"m", 0x180, 0x180}}, {}},
    };
    for (const Case &c : cases) {
        default_placement_noted = c.note_default;
        link_mods(c.mods, c.options);
        EXPECT_EQ(messages, c.messages) << c.what << "\n" << err_;
        expect_places(c.want, c.what);
    }
}

TEST_F(Placement, OptionErrors) {
    struct Case {
        std::vector<std::string> options;
        std::vector<unsigned> messages;
    };
    const Case cases[] = {
        {{"-Pa=0,a"}, {493}},                   // placed twice
        {{"-Pnope=0"}, {450}},
        {{"-Pa=TINY"}, {450}},                  // no such class or psect
        {{"-Pabs=0"}, {492}},
        {{"-Pa=0x,b", "-Pc=0"}, {451}},         // ends all -P processing
        {{"-Pa=0+0x", "-Pc=0"}, {452}},
        {{"-Pa=0%0x"}, {453, 494}},
        {{"-Pa=./."}, {454}},
        {{"-Pa=0;b"}, {494}},
        {{"-P,a", "-Pc=0"}, {494}},             // an empty item ends processing
        {{"-SNORANGE=10h", "-Pa=NORANGE"}, {1315}},
        {{"-ATINY=0-1", "-Pa=TINY"}, {1346}},
    };
    const Mod mod = {{"a", 4}, {"b", 4}, {"c", 4}, {"abs", 2, F_GLOBAL | F_ABSOLUTE}};
    for (const Case &c : cases) {
        link_mods({mod}, c.options);
        std::string what;
        for (const std::string &o : c.options) what += o + " ";
        EXPECT_EQ(messages, c.messages) << what << "\n" << err_;
    }
    // After 451 the options that follow place nothing: c is catenated.
    link_mods({mod}, {"-Pa=0x,b", "-Pc=100h"});
    EXPECT_NE(find("c")->link, 0x100u);
}

TEST_F(Placement, LocalPsectsShareOneUpToTheirBoundary) {
    auto local = [](const std::string &sym, uint32_t size) {
        ObjModule m;
        XPsect x;
        x.name = "lp";
        x.boundary = 0x100;
        x.cls = "LOCAL";
        m.ident("QEL14", Version{3, 5}).psect("lp", 0).xpsect(x).text(0, "lp", Bytes(size, 0));
        m.sym(sym, 2, F_GLOBAL, "lp");
        return m.end(), m;
    };
    link({{"a.obj", local("la", 0xC0)}, {"b.obj", local("lb", 0x40)}, {"c.obj", local("lc", 1)}});
    // LOCAL has no ranges, so the two merged psects follow the others and
    // each is reported (2110); the merging itself does not depend on that.
    EXPECT_EQ(messages, (std::vector<unsigned>{2110, 2110})) << err_;
    ASSERT_EQ(merged_psects().size(), 2u);
    LinkSymbol *first = merged_psects()[0], *second = merged_psects()[1];
    EXPECT_EQ(pass1_size(g_link.records[0].psects[0]), 0xC0u);
    // b's part follows a's inside the first; c's does not fit and has its own.
    EXPECT_EQ(global("la")->link, first);
    EXPECT_EQ(global("la")->value, 2u);
    EXPECT_EQ(global("lb")->link, first);
    EXPECT_EQ(global("lb")->value, 0xC2u);
    EXPECT_EQ(global("lc")->link, second);
    EXPECT_EQ(global("lc")->value, 0x102u);  // final: the second is linked at 100h
    EXPECT_EQ(first->rec->link, 0u);
    EXPECT_EQ(second->rec->link, 0x100u);
    // Later lookups of a module's psect find the psect it went into.
    EXPECT_EQ(g_link.records[1].psects[0]->link, first);
}

TEST_F(Placement, SymbolsSelectorsAndSpaceTops) {
    XPsect aligned;
    aligned.align = 0x100;
    XPsect data = in_class("DATA");
    data.space = 1;
    link_mods({{{"t", 0x20}, {"u", 4}, {"v", 4}, {"s", 2, F_GLOBAL, aligned}, {"d", 0x10, F_GLOBAL, data}}},
              {"-ADATA=20h-7Fh", "-Pt=100h/2100h", "-Pu=200h", "-Pv=300h/.", "-Ps=2300h"});
    EXPECT_TRUE(messages.empty()) << err_;
    // Bound to their psect, whose link address the final values hold.
    struct Sym {
        const char *name;
        uint32_t value;
        const char *psect;
    };
    const Sym syms[] = {
        {"__Lt", 0x100, "t"}, {"__Ht", 0x120, "t"}, {"__Bt", 0x2100, "t"}, {"__Lu", 0x200, "u"}, {"__Hu", 0x204, "u"},
        {"__S1", 0x30, ""},
    };
    for (const Sym &s : syms) {
        LinkSymbol *sym = global(s.name);
        ASSERT_NE(sym, nullptr) << s.name;
        EXPECT_EQ(sym_kind(sym), KIND_LABEL) << s.name;
        EXPECT_EQ(sym->value, s.value) << s.name;
        EXPECT_STREQ(sym->link->name, s.psect) << s.name;
    }
    EXPECT_EQ(global("__Bu"), nullptr);  // loaded where it is linked
    EXPECT_EQ(global("__Bv"), nullptr);  // "/." links and loads alike
    EXPECT_EQ(find("v")->load, 0x300u);
    EXPECT_EQ(find("d")->link, 0x20u);
    // The selector of a segment: its load address over the psect's alignment.
    EXPECT_EQ(psect("s")->selector, 0x23u);

    link_mods({{{"s", 2, F_GLOBAL, aligned}}}, {"-GA/10h", "-Ps=2300h"});
    EXPECT_EQ(psect("s")->selector, 0x230u);
    link_mods({{{"s", 2, F_GLOBAL, aligned}}}, {"-GA?", "-Ps=2300h"});
    EXPECT_EQ(messages, std::vector<unsigned>{435});
    EXPECT_EQ(psect("s")->selector, 0u);
}

TEST_F(Placement, BoundsZeroSizesAndLimits) {
    ObjModule m = v3();
    XPsect bounded;
    bounded.name = "q";
    bounded.boundary = 0x10;
    XPsect zero = in_class("CODE");
    zero.name = "z";
    m.psect("ab", F_GLOBAL | F_ABSOLUTE | F_OVERLAID).psectbound("ab", F_GLOBAL | F_ABSOLUTE | F_OVERLAID, 0x40, 0x60)
        .psect("z", F_GLOBAL).xpsect(zero)
        .psect("q", F_GLOBAL).xpsect(bounded).text(0, "q", Bytes(0x20, 0))
        .psect("r", F_GLOBAL).psectlim("r", 0x80).text(0, "r", Bytes(4, 0))
        .end();
    link({{"a.obj", m}}, {"-ACODE=0-0FFh", "-Pr=100h"});
    // q exceeds its boundary (no output object), r its limit.
    EXPECT_EQ(messages, (std::vector<unsigned>{497, 498})) << err_;
    EXPECT_TRUE(io_output_suppressed());
    // The bounds place ab and are taken out of free memory; a psect of no
    // size goes to 0 and takes nothing.
    EXPECT_EQ(psect("ab")->link, 0x40u);
    EXPECT_EQ(psect("ab")->load, 0x40u);
    EXPECT_EQ(find("z")->link, 0u);
    std::vector<std::pair<uint32_t, uint32_t>> free;
    for (const FreeRange &r : master_list().ordered()) free.push_back({r.link, r.length});
    EXPECT_EQ(free, (std::vector<std::pair<uint32_t, uint32_t>>{{0x60, 0xA0}, {0, 0x40}}));
}

TEST_F(Placement, SameInputsSameAddresses) {
    auto layout = [this] {
        link_mods({{{"P", 0x10, F_GLOBAL, in_class("A")}, {"m1", 0x40, F_GLOBAL, in_class("B", 0, "P")},
                    {"m2", 0x40, F_GLOBAL, in_class("C", 0, "P")}, {"x", 0x30, F_GLOBAL, in_class("B")},
                    {"y", 0x30, F_GLOBAL, in_class("B")}, {"free", 7}}},
                  {"-AA=300h-30Fh", "-AB=1C0h-1FFh,240h-2FFh", "-AC=1C0h-1FFh"});
        std::map<std::string, std::pair<uint32_t, uint32_t>> at;
        for (const char *n : {"P", "m1", "m2", "x", "y", "free"}) at[n] = {find(n)->link, find(n)->load};
        return at;
    };
    const auto first = layout();
    EXPECT_EQ(layout(), first);
    // Equal sizes: the psect made later goes first.
    EXPECT_LT(first.at("y").first, first.at("x").first);
}

}  // namespace

// A global psect of a class with ranges is kept as one copy per module; its
// __L and __H symbols bound where those copies went.
TEST_F(Placement, LinkerSymbolsOfAPsectKeptPerModule) {
    const Ps part1{"mt", 0x10, F_GLOBAL, in_class("CODE")};
    const Ps part2{"mt", 0x20, F_GLOBAL, in_class("CODE")};
    link_mods({{part1}, {part2}}, {"-ACODE=100h-1FFh"});
    EXPECT_TRUE(messages.empty()) << err_;
    ASSERT_NE(global("__Lmt"), nullptr);
    ASSERT_NE(global("__Hmt"), nullptr);
    EXPECT_EQ(global("__Lmt")->value, 0x100u);
    EXPECT_EQ(global("__Hmt")->value, 0x130u);
    EXPECT_EQ(global("__Bmt"), nullptr);  // loaded where it is linked
}

// An overlaid psect declared by XPSECT before its PSECT record keeps its
// class, so it is placed in the class's ranges and not catenated.
TEST_F(Placement, OverlaidPsectWhoseAttributesComeFirst) {
    ObjModule m;
    XPsect x = in_class("STACK");
    x.name = "ov";
    m.ident("QEL14", Version{3, 5}).xpsect(x).psect("ov", F_GLOBAL | F_OVERLAID).text(0, "ov", Bytes(4, 0)).end();
    default_placement_noted = true;
    link({{"a.obj", m}}, {"-ASTACK=40h-7Fh"});
    EXPECT_TRUE(messages.empty()) << err_;
    ASSERT_NE(psect("ov"), nullptr);
    EXPECT_EQ(psect("ov")->link, 0x40u);
}

// A chain as long as a link can hold psects (each chained to the one before)
// is placed in one pass, on the heap rather than the process stack, and in
// time that grows with its length; so are its cycle check, chain totals,
// segments and the undoing of a chain that does not fit. A chain cut by a
// cycle deep down is reported once.
TEST_F(Placement, LongChains) {
    constexpr int n = 12000;
    Mod mod;
    mod.push_back({"p0", 2, F_GLOBAL, in_class("CODE")});
    for (int i = 1; i < n; ++i)
        mod.push_back({"p" + std::to_string(i), 2, F_GLOBAL, in_class("CODE", 0, "p" + std::to_string(i - 1))});
    link_mods({mod}, {"-ACODE=0-0FFFFh"});
    EXPECT_TRUE(messages.empty()) << err_;
    for (int i : {0, 1, n / 2, n - 1}) {
        const PsectRecord *r = find("p" + std::to_string(i));
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->link, uint32_t(2 * i)) << i;
        EXPECT_EQ(r->placement_state, 3) << i;
    }
    EXPECT_EQ(find("p0")->chain_total, uint32_t(2 * n));
    ASSERT_EQ(segments().size(), 1u);
    EXPECT_EQ(segments()[0].size, uint32_t(2 * n));

    // One byte short (a shorter chain: each psect of a chain that does not
    // fit is tried again as the head of its own): the head is refused and
    // goes after the others by default, the rest of the chain fits.
    mod.resize(300);
    link_mods({mod}, {"-ACODE=0-" + std::to_string(2 * 300 - 2)});
    EXPECT_EQ(messages, std::vector<unsigned>{1347}) << err_;
    EXPECT_EQ(find("p0")->placement_state, 1);
    EXPECT_EQ(find("p1")->link, 0u);

    // The same at the full length: a failure deep down is taken back once,
    // not once per level of the chain (that took minutes).
    mod.resize(1);
    for (int i = 1; i < n; ++i)
        mod.push_back({"p" + std::to_string(i), 2, F_GLOBAL, in_class("CODE", 0, "p" + std::to_string(i - 1))});
    link_mods({mod}, {"-ACODE=0-" + std::to_string(2 * n - 2)});
    EXPECT_EQ(messages, std::vector<unsigned>{1347}) << err_;
    EXPECT_EQ(find("p0")->placement_state, 1);
    EXPECT_EQ(find("p1")->link, 0u);
    EXPECT_EQ(find("p" + std::to_string(n - 1))->placement_state, 3);

    // A chain whose last psect is larger than any range of its class: each
    // psect is refused as the head of a chain (and placed by default
    // afterwards) without the chain below it being tried again each time.
    const int m = 4000;
    mod.resize(m - 1);
    mod.push_back({"p" + std::to_string(m - 1), 0x2002, F_GLOBAL, in_class("CODE", 0, "p" + std::to_string(m - 2))});
    link_mods({mod}, {"-ACODE=0-1FFFh", "--emax=100000"});
    EXPECT_EQ(messages, std::vector<unsigned>(m, 1347)) << err_.substr(0, 2000);
    for (int i : {0, 1, m - 1}) EXPECT_EQ(find("p" + std::to_string(i))->placement_state, 1) << i;

    // The same where the last psect is small but no range holds it at its
    // alignment (the range starts one past an aligned address).
    mod.back() = {"p" + std::to_string(m - 1), 2, F_GLOBAL, in_class("CODE", 0x2000, "p" + std::to_string(m - 2))};
    link_mods({mod}, {"-ACODE=1-1FFFh", "--emax=100000"});
    EXPECT_EQ(messages, std::vector<unsigned>(m, 1347)) << err_.substr(0, 2000);
    EXPECT_NE(err_.find("largest free block 1FFF)"), std::string::npos) << err_.substr(0, 2000);

    // The same where the last psect is longer than the block of its
    // parent's boundary: every psect above it is refused, and it is placed
    // on its own.
    XPsect bounded = in_class("CODE", 0, "p" + std::to_string(m - 3));
    bounded.boundary = 0x10;
    mod[m - 2].x = bounded;
    mod.back() = {"p" + std::to_string(m - 1), 0x11, F_GLOBAL, in_class("CODE", 0, "p" + std::to_string(m - 2))};
    link_mods({mod}, {"-ACODE=0-1FFFh", "--emax=100000"});
    EXPECT_EQ(messages, std::vector<unsigned>(m - 1, 1347)) << err_.substr(0, 2000);
    EXPECT_EQ(find("p" + std::to_string(m - 1))->placement_state, 3);

    // A chain of psects without a class whose last psect another module
    // chains the first to: the cycle is cut once, where it closes.
    Mod plain;
    plain.push_back({"q0", 2});
    for (int i = 1; i < n; ++i)
        plain.push_back({"q" + std::to_string(i), 2, F_GLOBAL, in_class("", 0, "q" + std::to_string(i - 1))});
    link_mods({plain, {{"q0", 0, F_GLOBAL, in_class("", 0, "q" + std::to_string(n - 1))}}}, {});
    EXPECT_EQ(messages, std::vector<unsigned>{2107}) << err_;
}

// Chains whose psects each fit alone but not together: every psect of the
// chain is refused as the head of its own, and a psect with two chained
// psects at each level retries them in reverse order, which doubles the
// search per level. Both end at once where the unplaced psects of a chain
// need more of a class than its free ranges hold; the addresses and the
// messages are those of the whole search.
TEST_F(Placement, ChainsTooLargeTogether) {
    const auto p = [](const char *stem, int i) { return stem + std::to_string(i); };
    // A chain of 3,000 psects whose last two take 0x1800 bytes each of a
    // class of 0x2000: all but the last are refused (and placed by default).
    constexpr int n = 3000;
    Mod chain;
    chain.push_back({"p0", 2, F_GLOBAL, in_class("CODE")});
    for (int i = 1; i < n; ++i)
        chain.push_back({p("p", i), i < n - 2 ? 2u : 0x1800u, F_GLOBAL, in_class("CODE", 0, p("p", i - 1))});
    link_mods({chain}, {"-ACODE=0-1FFFh", "--emax=100000"});
    EXPECT_EQ(messages, std::vector<unsigned>(n - 1, 1347)) << err_.substr(0, 2000);
    EXPECT_NE(err_.find("for psect \"p0\" in class \"CODE\" (largest free block 2000)"), std::string::npos)
        << err_.substr(0, 2000);
    EXPECT_EQ(find(p("p", n - 1))->placement_state, 3);
    EXPECT_EQ(find(p("p", n - 2))->placement_state, 1);

    // The same where the last of the chain and one more psect, 9 bytes
    // each, are chained to a psect with a boundary of 10h: each fits in the
    // block it leaves, the two with their parent do not.
    chain.resize(n - 2);
    XPsect bounded = in_class("CODE", 0, p("p", n - 4));
    bounded.boundary = 0x10;
    chain[n - 3].x = bounded;
    chain.push_back({p("p", n - 2), 9, F_GLOBAL, in_class("CODE", 0, p("p", n - 3))});
    chain.push_back({"q", 9, F_GLOBAL, in_class("CODE", 0, p("p", n - 3))});
    link_mods({chain}, {"-ACODE=0-1FFFh", "--emax=100000"});
    EXPECT_EQ(messages, std::vector<unsigned>(n - 2, 1347)) << err_.substr(0, 2000);
    for (const std::string &name : {p("p", n - 2), std::string("q")}) EXPECT_EQ(find(name)->placement_state, 3) << name;
    EXPECT_EQ(find(p("p", n - 3))->placement_state, 1);

    // A spine of 40 psects, each with a one-byte psect and the next of the
    // spine chained to it, in two classes over the same memory: the head
    // (class A) fits, the last of the spine (class B) fits alone, not once
    // the head is placed. The search below the head ends at once; as the
    // head of its own the spine below it fits.
    constexpr int levels = 40;
    Mod spine;
    spine.push_back({"s0", 0x1000, F_GLOBAL, in_class("CODE")});
    for (int i = 1; i < levels; ++i) {
        spine.push_back({p("l", i), 1, F_GLOBAL, in_class("DATA", 0, p("s", i - 1))});
        spine.push_back({p("s", i), i < levels - 1 ? 1u : 0x1800u, F_GLOBAL, in_class("DATA", 0, p("s", i - 1))});
    }
    link_mods({spine}, {"-ACODE=0-1FFFh", "-ADATA=0-1FFFh"});
    EXPECT_EQ(messages, std::vector<unsigned>{1347}) << err_;
    EXPECT_NE(err_.find("for psect \"s0\""), std::string::npos) << err_;
    for (int i : {1, levels - 1}) EXPECT_EQ(find(p("s", i))->placement_state, 3) << i;
    EXPECT_EQ(find(p("l", 1))->placement_state, 3);
}

// Three large psects chained below a one-byte head of another class, in
// ranges that hold them just, or one unit short: in number side by side
// (the sum of the ranges holds them all the same), at their alignment, or
// only where one runs on into a range's extension. A chain one unit short
// is refused from its head and its first large psect (with the largest
// free block of the head's class); the other two then fit.
TEST_F(Placement, LargePsectsSideBySideInTheRanges) {
    struct Case {
        const char *what;
        std::vector<std::string> big;   // -ABIG=..., -SBIG=...
        uint32_t size;
        uint16_t align;
        bool fits;
    };
    const Case cases[] = {
        {"two in one range, one in the other", {"-ABIG=0-0FFFh,2000h-27FFh"}, 0x800, 0, true},
        {"one unit short of two in the first", {"-ABIG=0-0FFEh,2000h-27FFh"}, 0x800, 0, false},
        {"three aligned links in the range", {"-ABIG=0-210h"}, 0x10, 0x100, true},
        {"the third aligned link one unit short", {"-ABIG=0-20Eh"}, 0x10, 0x100, false},
        {"the first link of the range not aligned", {"-ABIG=1-2FFh"}, 0x10, 0x100, false},
        {"two where the second runs into the extension, one more range", {"-ABIG=0-0BFFh-13FFh,2000h-27FFh"}, 0x800,
         0, true},
    };
    for (const Case &c : cases) {
        const Mod mod = {{"h", 1, F_GLOBAL, in_class("CODE")},
                         {"a", c.size, F_GLOBAL, in_class("BIG", c.align, "h")},
                         {"b", c.size, F_GLOBAL, in_class("BIG", c.align, "a")},
                         {"c", c.size, F_GLOBAL, in_class("BIG", c.align, "b")}};
        std::vector<std::string> options = {"-ACODE=3000h-30FFh"};
        options.insert(options.end(), c.big.begin(), c.big.end());
        link_mods({mod}, options);
        if (c.fits) {
            EXPECT_TRUE(messages.empty()) << c.what << ": " << err_;
            for (const char *name : {"h", "a", "b", "c"}) EXPECT_EQ(find(name)->placement_state, 3) << c.what << name;
        } else {
            EXPECT_EQ(messages, (std::vector<unsigned>{1347, 1347})) << c.what << ": " << err_;
            EXPECT_NE(err_.find("for psect \"h\" in class \"CODE\" (largest free block 100)"), std::string::npos)
                << c.what << ": " << err_;
            for (const char *name : {"b", "c"}) EXPECT_EQ(find(name)->placement_state, 3) << c.what << name;
        }
    }
}

// Two psects chained to one with a boundary of 10h, of a class of two
// ranges: in one block of the boundary (the second ends at its last byte)
// the chain fits, in two blocks it does not. The two are placed first
// (their class has the least room) or, with the chain in space 1, after it.
TEST_F(Placement, ChainedPsectsInOneBlockOfTheirParent) {
    struct Case {
        const char *what;
        const char *gap;
        uint8_t space;
        bool fits;
    };
    const Case cases[] = {
        {"one block, placed first", "-AGAP=1001h-1006h,1008h-100Fh", 0, true},
        {"two blocks, placed first", "-AGAP=1001h-1006h,1101h-1108h", 0, false},
        {"one block, placed after", "-AGAP=1001h-1006h,1008h-100Fh", 1, true},
        {"two blocks, placed after", "-AGAP=1001h-1006h,1101h-1108h", 1, false},
    };
    for (const Case &c : cases) {
        XPsect head = in_class("CODE"), parent = in_class("BND", 0, "h");
        head.space = parent.space = c.space;
        const Mod mod = {{"h", 1, F_GLOBAL, head},
                         {"p", 1, F_GLOBAL, parent},
                         {"m1", 6, F_GLOBAL, in_class("GAP", 0, "p")},
                         {"m2", 8, F_GLOBAL, in_class("GAP", 0, "p")}};
        link_mods({mod}, {"-ACODE=0-0FFh", "-ABND=1000h-10FFh", "-SBND=10h", c.gap});
        if (c.fits) {
            EXPECT_TRUE(messages.empty()) << c.what << ": " << err_;
            for (const char *name : {"h", "p", "m1", "m2"}) EXPECT_EQ(find(name)->placement_state, 3) << c.what << name;
            EXPECT_EQ(find("p")->load & ~0xFu, 0x1000u) << c.what;
        } else {
            EXPECT_EQ(messages, (std::vector<unsigned>{1347, 1347})) << c.what << ": " << err_;
            EXPECT_NE(err_.find("for psect \"h\" in class \"CODE\" (largest free block 100)"), std::string::npos)
                << c.what << ": " << err_;
            for (const char *name : {"m1", "m2"}) EXPECT_EQ(find(name)->placement_state, 3) << c.what << name;
        }
    }
}

// Many one-byte psects at an alignment of 4 in one class: each leaves a gap
// of 3 that no later one can use. They go to the next aligned address from
// the bottom, or from the top down in a range filled from its top (another
// class's range ends inside it), where every gap left above comes before
// the rest of the range in the free list. One more than the class holds is
// refused with the largest block left, a gap.
TEST_F(Placement, ManyAlignedPsectsLeaveGaps) {
    constexpr int n = 2000;
    Mod mod;
    for (int i = 0; i < n; ++i) mod.push_back({"a" + std::to_string(i), 1, F_GLOBAL, in_class("CODE", 4)});
    const auto at = [](int i) { return find("a" + std::to_string(i))->link; };
    // Placed last made first.
    link_mods({mod}, {"-ACODE=0-0FFFFh"});
    EXPECT_TRUE(messages.empty()) << err_;
    for (int i : {0, 1, n / 2, n - 1}) EXPECT_EQ(at(i), uint32_t(4 * (n - 1 - i))) << i;

    link_mods({mod}, {"-ACODE=0-0FFFFh", "-AOTHER=0-0FFh"});
    EXPECT_TRUE(messages.empty()) << err_;
    for (int i : {0, 1, n / 2, n - 1}) EXPECT_EQ(at(i), uint32_t(0xFFFC - 4 * (n - 1 - i))) << i;

    link_mods({mod}, {"-ACODE=0-" + std::to_string(4 * (n - 1) - 1), "-AOTHER=0-0FFh"});
    EXPECT_EQ(messages, std::vector<unsigned>{1347}) << err_;
    EXPECT_NE(err_.find("largest free block 3)"), std::string::npos) << err_;
    EXPECT_EQ(find("a0")->placement_state, 1);
    EXPECT_EQ(at(1), 0u);
    EXPECT_EQ(at(n - 1), uint32_t(4 * (n - 1) - 4));
}

// A chain that fails only through how its last psects pack (600h, 300h,
// 300h and 300h words in ranges of 800h and 700h: each fits, no packing of
// the four does) under one-word psects that each have two ranges to go to:
// the search would try every choice above, 2^30 of them. It stops when the
// link's steps run out (3960), the chain is refused as any failed chain is,
// and the psects it tried are free again.
TEST_F(Placement, ChainSearchStopsWhenItsStepsRunOut) {
    constexpr int above = 30;
    Mod mod = {{"h", 1, F_GLOBAL, in_class("TWO")}};
    std::string parent = "h";
    for (int i = 0; i < above; ++i) {
        const std::string name = "a" + std::to_string(i);
        mod.push_back({name, 1, F_GLOBAL, in_class("TWO", 0, parent)});
        parent = name;
    }
    for (const auto &[name, size] : {std::pair{"x", 0x600}, {"y", 0x300}, {"z", 0x300}, {"w", 0x300}}) {
        mod.push_back({name, static_cast<uint32_t>(size), F_GLOBAL, in_class("BIG", 0, parent)});
        parent = name;
    }
    link_mods({mod}, {"-ATWO=2000h-20FFh,3000h-30FFh", "-ABIG=0-7FFh,1000h-16FFh"});
    ASSERT_GE(messages.size(), 2u) << err_;
    EXPECT_EQ(messages[0], 3960u) << err_;
    EXPECT_EQ(messages[1], 1347u) << err_;
    EXPECT_NE(err_.find("psect \"h\" and its chain stopped"), std::string::npos) << err_;
    for (const char *name : {"h", "a0", "x", "w"}) EXPECT_NE(find(name)->placement_state, 2) << name;
}

// The allocation list comes out in the order of its keys whatever order the
// psects were made in, also when it holds psects without a class (placed
// chains) beside psects with one.
TEST(AllocationOrder, KeysDecideWhateverTheCreationOrder) {
    struct Row {
        const char *name;
        bool placed;
        int cls;          // range total of its class, 0: no class
        bool member;
        int members;
        uint32_t chain_total;
        uint32_t sequence;
    };
    // In the expected order: placed before unplaced; the class with less
    // room first; non-members, then chains, then the larger chain total, the
    // more members and the later symbol.
    const Row rows[] = {
        {"placed chain", true, 0, false, 2, 0x10, 1},
        {"placed single", true, 0x100, false, 0, 0x40, 9},
        {"placed single, earlier", true, 0x100, false, 0, 0x40, 3},
        {"small class", false, 0x80, false, 0, 0x04, 2},
        {"large class, chain", false, 0x100, false, 1, 0x08, 4},
        {"large class, larger", false, 0x100, false, 0, 0x20, 5},
        {"large class", false, 0x100, false, 0, 0x08, 7},
        {"large class, member", false, 0x100, true, 0, 0x30, 8},
    };
    const size_t n = std::size(rows);
    std::deque<LinkSymbol> symbols;
    std::deque<PsectRecord> records;
    PsectRecord filler;
    std::map<int, LinkSymbol *> classes;
    std::vector<PsectRecord *> expected;
    for (const Row &r : rows) {
        PsectRecord &p = records.emplace_back();
        LinkSymbol &owner = symbols.emplace_back();
        owner.name = r.name;
        owner.sequence = r.sequence;
        p.owner = &owner;
        p.placement_state = r.placed ? 1 : 0;
        p.member_flag = r.member;
        p.members.assign(static_cast<size_t>(r.members), &filler);
        p.chain_total = r.chain_total;
        if (r.cls) {
            if (!classes.count(r.cls)) {
                PsectRecord &c = records.emplace_back();
                c.range_total = static_cast<uint32_t>(r.cls);
                LinkSymbol &s = symbols.emplace_back();
                s.rec = &c;
                classes[r.cls] = &s;
            }
            p.cls = classes[r.cls];
        }
        expected.push_back(&p);
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    auto names = [](const std::vector<PsectRecord *> &list) {
        std::string text;
        for (const PsectRecord *p : list) text += std::string(p->owner->name) + "; ";
        return text;
    };
    do {
        std::vector<PsectRecord *> list;
        for (size_t i : order) list.push_back(expected[i]);
        sort_allocation_list(list);
        ASSERT_EQ(names(list), names(expected));
    } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace place_test
