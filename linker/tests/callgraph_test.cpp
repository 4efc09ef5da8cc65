// The call graph and the compiled stack: frame layout, frame symbols, the
// messages of the graph records, the graph in the map and its write-back
// under -R, from links run in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>

#include "callgraph.h"
#include "link.h"
#include "linktest.h"
#include "objbuilder.h"
#include "psect.h"
#include "sym.h"
#include "testsupport.h"

namespace callgraph_test {

using namespace objb;

namespace {

struct Fn {
    std::string name;
    uint32_t args, autos;
};

// A module that defines the functions in psect text, refers to the
// names given and declares their frame sizes.
ObjModule module(const std::vector<Fn> &fns, const std::vector<std::string> &refs = {}) {
    ObjModule m;
    m.ident("QEL14", Version{3, 5}).psect("text", F_GLOBAL);
    for (const Fn &f : fns) m.sym(f.name, 0, F_GLOBAL | K_LABEL, "text");
    for (const std::string &r : refs) m.sym(r, 0, F_GLOBAL | K_EXTERN);
    for (const Fn &f : fns) m.fn_sizes(f.name, f.autos, f.args);
    return m.start(0, "text");
}

class CallGraph : public LinkFixture {
protected:
    void SetUp() override { link_install_hooks(); }

    // Links the modules with the options, the map going to standard output
    // (kept in `map_`).
    void link(const std::vector<std::pair<std::string, ObjModule>> &modules, std::vector<std::string> options = {}) {
        options.insert(options.begin(), "-M");
        testing::internal::CaptureStdout();
        LinkFixture::link(modules, options);
        map_ = testing::internal::GetCapturedStdout();
    }
    void link(const ObjModule &m, std::vector<std::string> options = {}) { link({{"a.obj", m}}, std::move(options)); }

    // The map from the call graph on.
    std::string graph() const {
        size_t from = map_.find("Call graph");
        return from == std::string::npos ? std::string() : map_.substr(from);
    }
    // True when the map's call graph begins with the text.
    bool graph_is(const std::string &text) const { return graph().compare(0, text.size(), text) == 0; }

    static const FuncGraph &fn(const char *name) {
        const LinkSymbol *s = sym_lookup(name, 0);
        static const FuncGraph none;
        const FuncGraph *f = s ? callgraph_function(s) : nullptr;
        EXPECT_NE(f, nullptr) << name;
        return f ? *f : none;
    }
    static uint32_t arg_at(const char *name) { return fn(name).arg ? fn(name).arg->offset : ~0u; }
    static uint32_t auto_at(const char *name) { return fn(name).autos ? fn(name).autos->offset : ~0u; }
    std::string map_;
};

// main calls a and b, a calls c; an interrupt level calls isr. Callees of
// one function overlay each other just above it; the second root's tree
// starts above the whole of the first.
ObjModule two_roots() {
    ObjModule m;
    m.ident("QEL14", Version{3, 5}).psect("text", F_GLOBAL);
    m.xpsect({.name = "cstack", .align = 2, .cls = "BANK0"}).text(0, "cstack", {1, 2, 3});
    for (const char *f : {"_main", "_a", "_b", "_c", "intlevel1", "_isr"}) m.sym(f, 0, F_GLOBAL, "text");
    for (const char *r : {"??__a", "?a__c", "?a__isr"}) m.sym(r, 0, F_GLOBAL | K_EXTERN);
    m.fnconf("cstack", "?a_", "??_");
    m.fn_sizes("_main", 4, 0).fn_sizes("_a", 2, 1).fn_sizes("_b", 2, 2).fn_sizes("_c", 1, 1).fn_sizes("_isr", 2, 0);
    m.fn_call("_main", "_a").fn_call("_main", "_b").fn_call("_a", "_c").fn_root("_main");
    m.fn_call("intlevel1", "_isr").fn_root("intlevel1");
    return m.start(0, "text").end();
}

TEST_F(CallGraph, FramesOverlayCalleesAndStackRoots) {
    link(two_roots());
    // BANK0 has no ranges here, so cstack follows the others and is reported
    // (2110); the frames are laid out all the same.
    EXPECT_EQ(messages, std::vector<unsigned>{2110}) << err_;
    EXPECT_EQ(auto_at("_main"), 0u);
    EXPECT_EQ(arg_at("_a"), 4u);
    EXPECT_EQ(auto_at("_a"), 5u);
    EXPECT_EQ(arg_at("_b"), 4u);  // beside a, not above it
    EXPECT_EQ(auto_at("_b"), 6u);
    EXPECT_EQ(arg_at("_c"), 7u);
    EXPECT_EQ(auto_at("_c"), 8u);
    EXPECT_EQ(arg_at("_isr"), 9u);  // above main's whole tree
    EXPECT_EQ(auto_at("_isr"), 9u);

    // The frame symbols that are referenced, in the frame psect after the
    // modules' own 3 bytes rounded up to its alignment of 2.
    const std::pair<const char *, uint32_t> frames[] = {{"??__a", 4 + 4}, {"?a__c", 4 + 8}, {"?a__isr", 4 + 9}};
    for (const auto &[name, value] : frames) {
        LinkSymbol *s = sym_lookup(name, 0);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(sym_kind(s), KIND_LABEL) << name;
        EXPECT_EQ(s->value, value) << name;
        EXPECT_STREQ(s->link->name, "cstack");
    }
    EXPECT_EQ(sym_lookup("??__b", 0), nullptr);  // nobody refers to it
    EXPECT_EQ(psect("cstack")->common_size, 11u);  // the frames' part of the psect

    EXPECT_TRUE(graph_is(
              "Call graph: (short form)\n\n"
              "*_main size 0,4 offset 0\n"
              "*    _a size 1,2 offset 4\n"
              "*        _c size 1,1 offset 7\n"
              "     _b size 2,2 offset 4\n"
              "\nEstimated maximum call depth: 2\n\n"
              "*intlevel1 size 0,0 offset 9\n"
              "*    _isr size 0,2 offset 9\n"
              "\nEstimated maximum call depth: 1\n\n\n"))
        << map_;
}

// A diamond: c is called from a and from b; c calls d, whose argument
// block holds the call of e.
ObjModule diamond() {
    ObjModule m =
        module({{"_main", 0, 1}, {"_a", 0, 2}, {"_b", 0, 1}, {"_c", 0, 1}, {"_d", 1, 1}, {"_e", 0, 1}});
    m.fnconf("cstack", "?a_", "??_", 0);
    m.fn_call("_main", "_a").fn_call("_main", "_b").fn_call("_a", "_c").fn_call("_b", "_c").fn_call("_c", "_d");
    m.fn_argcall("_d", "_e");
    return m.fn_root("_main").end();
}

TEST_F(CallGraph, MapForms) {
    const std::string deepest_path =
        "*_main size 0,1 offset 0\n"
        "*    _a size 0,2 offset 1\n"
        "*        _c size 0,1 offset 3\n"
        "*            _d ARG size 1 offset 4\n"
        "*                _d size 1 offset 5\n"
        "*                _e size 0,1 offset 5\n";
    const std::string depth = "\nEstimated maximum call depth: 3\n\n\n";
    const std::pair<const char *, std::string> forms[] = {
        {"-Cs", "Call graph: (short form)\n\n" + deepest_path +
                    "     _b size 0,1 offset 1\n"
                    "         _c size 0,1 offset 3\n" +  // shown once in full
                    depth},
        {"-Cc", "Call graph (critical paths only):\n\n" + deepest_path + depth},
        {"-Cf", "Call graph: (fully expanded)\n\n" + deepest_path +
                    "     _b size 0,1 offset 1\n"
                    "         _c size 0,1 offset 3\n"
                    "             _d ARG size 1 offset 4\n"
                    "                 _d size 1 offset 5\n"
                    "                 _e size 0,1 offset 5\n" +
                    depth},
        {"-Cn", "Call graph suppressed\n\n"},
    };
    for (const auto &[option, text] : forms) {
        link(diamond(), {option});
        EXPECT_TRUE(messages.empty()) << option << err_;
        EXPECT_TRUE(graph_is(text)) << option << "\n" << map_;
    }
}

TEST_F(CallGraph, EveryFunctionIsItsOwnRootUnderK) {
    ObjModule m = module({{"_main", 0, 4}, {"_a", 1, 2}, {"_b", 2, 3}});
    m.fnconf("cstack", "?a_", "??_").fn_call("_main", "_a").fn_call("_main", "_b").fn_root("_main").end();
    link(m, {"-K"});
    EXPECT_TRUE(messages.empty()) << err_;
    // Stacked in the order their sizes came: no two blocks overlap.
    EXPECT_EQ(auto_at("_main"), 0u);
    EXPECT_EQ(arg_at("_a"), 4u);
    EXPECT_EQ(auto_at("_a"), 5u);
    EXPECT_EQ(arg_at("_b"), 7u);
    EXPECT_EQ(auto_at("_b"), 9u);
    EXPECT_EQ(psect("cstack")->common_size, 12u);
}

TEST_F(CallGraph, Recursion) {
    ObjModule m = module({{"_main", 0, 1}, {"_a", 1, 1}, {"_b", 1, 1}});
    m.fnconf("cstack", "?a_", "??_");
    m.fn_call("_main", "_a").fn_call("_a", "_b").fn_call("_b", "_a").fn_root("_main").end();
    link(m);
    EXPECT_EQ(messages, std::vector<unsigned>{471}) << err_;
    EXPECT_NE(err_.find("ARG(_a) -> _b -> ARG(_b) -> _a -> "), std::string::npos) << err_;
    EXPECT_EQ(arg_at("_b"), 3u);

    // A cycle through blocks of size 0 is passed over in silence.
    ObjModule z = module({{"_main", 0, 1}, {"_a", 0, 0}, {"_b", 0, 0}});
    z.fnconf("cstack", "?a_", "??_");
    z.fn_call("_main", "_a").fn_call("_a", "_b").fn_call("_b", "_a").fn_root("_main").end();
    link(z);
    EXPECT_TRUE(messages.empty()) << err_;
}

TEST_F(CallGraph, RootsAndLevels) {
    ObjModule m = module({{"_main", 0, 2}, {"_isr", 0, 1}, {"_f", 1, 1}, {"_g", 0, 3}});
    m.fnconf("cstack", "?a_", "??_");
    // f is called from main and from the interrupt function: 472, once.
    m.fn_call("_main", "_f").fn_call("_isr", "_f").fn_root("_main").fn_root("_isr");
    // g belongs to isr's level: main's walk passes it over.
    m.fn_call("_main", "_g").fn_call("_isr", "_g").fn_levelroot("_g", "_isr");
    link(m.end());
    EXPECT_EQ(messages, std::vector<unsigned>{472}) << err_;
    EXPECT_NE(err_.find("_f"), std::string::npos);
    EXPECT_EQ(arg_at("_isr"), 4u);  // above main's tree (main 2, f 2)
    EXPECT_EQ(arg_at("_f"), 5u);    // raised by the second root
    EXPECT_EQ(arg_at("_g"), 5u);    // only under isr
    EXPECT_EQ(psect("cstack")->common_size, 8u);
}

TEST_F(CallGraph, GroupsShareTheLargestArgumentOffset) {
    ObjModule m = module({{"_main", 0, 4}, {"_a", 1, 5}, {"_b", 2, 2}, {"_c", 1, 1}, {"_isr", 0, 1}, {"_solo", 1, 0}},
                         {"??__a", "??__solo"});
    m.fnconf("cstack", "?a_", "??_");
    m.fn_call("_main", "_a").fn_call("_main", "_b").fn_call("_b", "_c").fn_root("_main").fn_root("_isr");
    m.fngroup(3, "_a").fngroup(3, "_c").fngroup(3, "_solo").end();  // nothing calls solo
    link(m);
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_EQ(arg_at("_c"), 8u);
    EXPECT_EQ(arg_at("_a"), 8u);  // moved up from 4
    EXPECT_EQ(auto_at("_a"), 9u);
    EXPECT_EQ(sym_lookup("??__a", 0)->value, 8u);
    EXPECT_EQ(sym_lookup("??__solo", 0)->value, 8u);
    // The move reaches past main's tree: the second root is stacked again.
    EXPECT_EQ(arg_at("_isr"), 14u);
    EXPECT_EQ(psect("cstack")->common_size, 15u);
}

TEST_F(CallGraph, FunctionsNoRootReaches) {
    ObjModule m = module({{"_main", 0, 2}, {"_lost", 3, 5}, {"_empty", 0, 0}}, {"??__lost"});
    m.fnconf("cstack", "?a_", "??_").fn_root("_main");
    link(m.end());
    EXPECT_EQ(messages, std::vector<unsigned>{520}) << err_;  // not for _empty, which has no frame
    EXPECT_NE(err_.find("_lost"), std::string::npos);
    EXPECT_EQ(sym_lookup("??__lost", 0)->value, 0u);  // at the bottom of the frame
    EXPECT_EQ(psect("cstack")->common_size, 5u);      // its larger block is above main's 2

    // A function of an interrupt level that nothing calls: 473.
    ObjModule n = module({{"_main", 0, 2}, {"_isr", 0, 6}, {"intlevel1", 0, 0}});
    n.fnconf("cstack", "?a_", "??_").fn_root("_main").fn_levelroot("_isr", "intlevel1");
    link(n.end());
    EXPECT_EQ(messages, std::vector<unsigned>{473}) << err_;
}

TEST_F(CallGraph, BadRecords) {
    struct Case {
        const char *what;
        std::function<void(ObjModule &)> add;
        std::vector<unsigned> expected;
    };
    const Case cases[] = {
        {"call", [](ObjModule &m) { m.fn_call("_f", "_nope"); }, {468}},
        {"argument call", [](ObjModule &m) { m.fn_argcall("_nope", "_f"); }, {468}},
        {"indirect call", [](ObjModule &m) { m.fn_indcall("_nope", 1); }, {466}},
        {"indirect argument", [](ObjModule &m) { m.fn_indarg("_nope", 1); }, {466}},
        {"address taken", [](ObjModule &m) { m.fn_addrtaken("_nope"); }, {467}},
        {"sizes", [](ObjModule &m) { m.fn_sizes("_nope", 1, 1); }, {470}},
        {"root", [](ObjModule &m) { m.fn_root("_nope"); }, {469}},
        {"level root", [](ObjModule &m) { m.fn_levelroot("_nope", "_f"); }, {465}},
        // An unknown code ends the record: the root after it is not read.
        {"unknown code", [](ObjModule &m) { m.fn_raw({12, 'x', 0}).fn_root("_nope"); }, {375}},
        {"cut short", [](ObjModule &m) { m.fn_raw({5, '_', 'f', 0, 1, 2}); }, {2103}},
        {"frame names differ", [](ObjModule &m) { m.fnconf("cstack", "?b_", "??_"); }, {475}},
    };
    for (const Case &c : cases) {
        ObjModule m = module({{"_f", 0, 1}});
        m.fnconf("cstack", "?a_", "??_").fn_root("_f");
        c.add(m);
        link(m.end());
        EXPECT_EQ(messages, c.expected) << c.what << err_;
    }
}

// Call-graph data without a frame configuration: the graph is still shown
// in the map, nothing is laid out and nothing reported; with a frame
// configuration that names no frame psect, 474 and nothing more.
TEST_F(CallGraph, WithoutAFramePsect) {
    ObjModule m = module({{"_main", 0, 2}, {"_a", 1, 1}});
    m.fn_call("_main", "_a").fn_root("_main");
    link(ObjModule(m).end());
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_TRUE(graph_is("Call graph: (short form)\n\n"
                         "*_main size 0,2 offset 0\n"
                         "*    _a size 1,1 offset 2\n"))
        << map_;

    link(ObjModule(m).fnconf("", "?a_", "??_").end());
    EXPECT_EQ(messages, std::vector<unsigned>{474}) << err_;
    EXPECT_EQ(graph(), "");
}

TEST_F(CallGraph, DepthLimit) {
    ObjModule m = module({{"_main", 0, 1}, {"_a", 0, 1}, {"_b", 0, 1}, {"_c", 0, 1}});
    m.fnconf("cstack", "?a_", "??_", 1);
    m.fn_call("_main", "_a").fn_call("_a", "_b").fn_call("_main", "_c").fn_root("_main").end();
    link(m);
    // main at depth 0, a and c at 1, b at 2: only b is too deep.
    EXPECT_EQ(messages, std::vector<unsigned>{521}) << err_;
    EXPECT_NE(graph().find("_b size 0,1 offset 2 *** OVERDEEP ***\n"), std::string::npos) << map_;
    EXPECT_NE(graph().find("Estimated maximum call depth: 2\n"), std::string::npos) << map_;
}

// A long chain of calls: lines past the deepest indentation give their
// level, so the graph grows with the chain and not with its square.
TEST_F(CallGraph, LongChainKeepsLinesShort) {
    constexpr int n = 300;
    std::vector<Fn> fns{{"_main", 0, 1}};
    for (int i = 0; i < n; ++i) fns.push_back({"_f" + std::to_string(i), 0, 1});
    ObjModule m = module(fns);
    m.fnconf("cstack", "?a_", "??_");
    m.fn_call("_main", "_f0");
    for (int i = 1; i < n; ++i) m.fn_call("_f" + std::to_string(i - 1), "_f" + std::to_string(i));
    m.fn_root("_main").end();
    link(m);
    EXPECT_TRUE(messages.empty()) << err_;
    const std::string g = graph().substr(0, graph().find("Estimated"));
    size_t longest = 0;
    for (size_t at = 0, end; at < g.size(); at = end + 1) {
        end = std::min(g.find('\n', at), g.size());
        longest = std::max(longest, end - at);
    }
    EXPECT_LT(longest, 4u * 64 + 60) << g.substr(g.size() - 400);
    EXPECT_NE(g.find("_f63 size"), std::string::npos);
    EXPECT_NE(g.find(std::string(4 * 64, ' ') + "[65] _f64 size"), std::string::npos) << g.substr(0, 20000);
    EXPECT_NE(g.find(std::string(4 * 64, ' ') + "[300] _f299 size"), std::string::npos);
    EXPECT_NE(graph().find("Estimated maximum call depth: " + std::to_string(n) + "\n"), std::string::npos);
}

TEST_F(CallGraph, IndirectCallsThroughPointerSets) {
    ObjModule m;
    m.ident("QEL14", Version{3, 5}).psect("text", F_GLOBAL);
    for (const char *f : {"_main", "_p", "_q", "_r"}) m.sym(f, 0, F_GLOBAL, "text");
    m.signat("_p", 7).signat("_q", 7).signat("_r", 9);
    m.fnconf("cstack", "?a_", "??_");
    m.fn_sizes("_main", 2, 0).fn_sizes("_p", 3, 1).fn_sizes("_q", 1, 1).fn_sizes("_r", 4, 0);
    m.fn_addrtaken("_p").fn_addrtaken("_q").fn_indcall("_main", 7).fn_indcall("_main", 8).fn_root("_main");
    link(m.start(0, "text").end());
    EXPECT_EQ(messages, std::vector<unsigned>{520}) << err_;  // nobody takes r's address
    EXPECT_EQ(arg_at("_p"), 2u);  // both members of set 7 sit above main
    EXPECT_EQ(arg_at("_q"), 2u);
    EXPECT_TRUE(graph_is("Call graph: (short form)\n\n"
                         "*_main size 0,2 offset 0\n"
                         "*    INDIRECT 7\n"
                         "*        _p size 1,3 offset 2\n"
                         "         _q size 1,1 offset 2\n"
                         "     INDIRECT 8\n"
                         "\nEstimated maximum call depth: 1\n"
                         "\tindeterminate indirect call(s) detected -- this may increase call depth\n\n"))
        << map_;
}

// Layers of functions where each calls every function of the next layer:
// the number of paths is astronomical, the walks stay in proportion to the
// calls, and the fully expanded map falls back to the short form.
TEST_F(CallGraph, ManySharedCallees) {
    constexpr int layers = 40, width = 8;
    auto name = [](int l, int k) { return "_f" + std::to_string(l) + "_" + std::to_string(k); };
    ObjModule m;
    m.ident("QEL14", Version{3, 5}).psect("text", F_GLOBAL).sym("_main", 0, F_GLOBAL, "text");
    for (int l = 0; l < layers; ++l)
        for (int k = 0; k < width; ++k) m.sym(name(l, k), 0, F_GLOBAL, "text");
    m.fnconf("cstack", "?a_", "??_").fn_sizes("_main", 1, 0);
    for (int l = 0; l < layers; ++l)
        for (int k = 0; k < width; ++k) {
            m.fn_sizes(name(l, k), 1 + k % 2, 1);
            if (l == 0) m.fn_call("_main", name(l, k));
            else
                for (int j = 0; j < width; ++j) m.fn_call(name(l - 1, j), name(l, k));
        }
    m.fn_root("_main").start(0, "text").end();

    const auto started = std::chrono::steady_clock::now();
    link(m, {"-Cf"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(messages, std::vector<unsigned>{2160}) << err_;
    // Each layer starts above the largest frame of the layer before.
    for (int l = 0; l < layers; ++l) EXPECT_EQ(arg_at(name(l, 0).c_str()), 1u + 3u * l) << l;
    EXPECT_EQ(psect("cstack")->common_size, 1u + 3u * layers);
    // Short form: one line per call, callees in full only the first time.
    const std::string g = graph().substr(0, graph().find("Estimated"));
    EXPECT_EQ(std::count(g.begin(), g.end(), '\n'), 3 + 1 + width + (layers - 1) * width * width);
    EXPECT_NE(graph().find("Estimated maximum call depth: 40\n"), std::string::npos);
}

TEST_F(CallGraph, WrittenBackUnderR) {
    ObjModule m;
    m.ident("QEL14", Version{3, 5}).psect("text", F_GLOBAL);
    for (const char *f : {"_main", "_a", "_b"}) m.sym(f, 0, F_GLOBAL, "text");
    m.fnconf("cstack", "?a_", "??_", 5);
    m.fn_sizes("_main", 2, 0).fn_sizes("_a", 1, 1);
    m.fn_call("_main", "_a").fn_argcall("_a", "_b").fn_indcall("_main", 4).fn_indarg("_a", 5).fn_root("_main");
    link(m.end(), {"-R"});
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_EQ(graph(), "");  // laid out by the final link, not this one

    std::string text;
    ASSERT_TRUE(dump_object(read_file(dir_ / "l.obj"), text)) << text;
    // Functions in the slot order of the global table (_a, _b, _main); no
    // depth limit.
    const std::string expected =
        "FNCONF len=15 frame=\"cstack\" prefix1=\"?a_\" prefix2=\"??_\"\n"
        "FNINFO len=66\n"
        "  sizes \"_a\" autos=0x1 args=0x1\n"
        "  argcall \"_a\" \"_b\"\n"
        "  indarg \"_a\" set=5\n"
        "  sizes \"_main\" autos=0x2 args=0x0\n"
        "  call \"_main\" \"_a\"\n"
        "  indcall \"_main\" set=4\n"
        "  root \"_main\"\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

}  // namespace

}  // namespace callgraph_test
