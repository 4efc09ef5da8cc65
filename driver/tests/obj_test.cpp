// The scan of object files and libraries: symbols, function information,
// byte order, malformed input and the link order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "alert.h"
#include "obj.h"
#include "objbuilder.h"
#include "testsupport.h"

namespace ob = objb;
using qeltest::ScratchDir;

namespace {

std::vector<std::string> names_of(Vector *v) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < vec_size(v); ++i) out.emplace_back(static_cast<const char *>(vec_get(v, i)));
    return out;
}

class ObjScan : public testing::Test {
protected:
    void SetUp() override {
        alert_set_limit(UINT32_MAX);  // the tests report far more errors than a run may
        obj_reset();
    }
    void TearDown() override { obj_reset(); }

    std::string put(const std::string &name, const ob::Bytes &bytes) {
        const auto p = dir_ / name;
        ob::write_file(p, bytes);
        return p.string();
    }
    // Runs `f` and keeps the message numbers it reported.
    void capture(const std::function<void()> &f) {
        testing::internal::CaptureStderr();
        f();
        msgs_ = qeltest::message_numbers(testing::internal::GetCapturedStderr());
    }
    // Reads bytes as one object module (or as a library).
    ObjModule *read(const ob::Bytes &bytes, bool library = false) {
        const std::string path = put(library ? "in.lib" : "in.obj", bytes);
        ObjModule *m = nullptr;
        capture([&] {
            std::FILE *f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            m = library ? obj_read_library(f, "in.lib") : obj_read_object(f, "in.obj");
            std::fclose(f);
        });
        return m;
    }
    // Scans the named files of the scratch directory (or other paths as given).
    std::vector<std::string> scan(const std::vector<std::string> &files) {
        Vector *list = vec_new();
        for (const std::string &f : files) vec_push(list, const_cast<char *>(sc_intern((dir_ / f).c_str())));
        capture([&] { obj_scan(list); });
        std::vector<std::string> out;
        for (const std::string &n : names_of(list)) out.push_back(n.substr(n.rfind('/') + 1));
        vec_free(list);
        return out;
    }

    std::map<std::string, ObjSymbol *> symbols() {
        std::map<std::string, ObjSymbol *> out;
        Vector *all = obj_symbols();
        for (unsigned i = 0; i < vec_size(all); ++i) {
            auto *s = static_cast<ObjSymbol *>(vec_get(all, i));
            out[s->name] = s;
        }
        vec_free(all);
        return out;
    }

    ScratchDir dir_;
    std::vector<unsigned> msgs_;
};

using U = std::vector<unsigned>;

TEST_F(ObjScan, GlobalDefinitionsAndReferences) {
    ob::ObjModule a, b;
    a.ident()
        .sym("_f", 0x10, ob::F_GLOBAL | ob::K_LABEL, "text")
        .sym("_c", 4, ob::F_GLOBAL | ob::K_COMMON, "bss")
        .sym("_d", 0x20, ob::F_GLOBAL | ob::K_DEFINITION, "text")
        .sym("_local", 1, ob::K_LABEL, "text")        // not global
        .sym("_stack", 1, ob::F_GLOBAL | ob::K_STACK)  // kind not read
        .sym("_ext", 0, ob::F_GLOBAL | ob::K_EXTERN)
        .sym("_main", 0, ob::F_GLOBAL | ob::K_EXTERN)
        .sym("noline", 0, ob::F_GLOBAL | ob::K_EXTERN)
        .sym("_late", 0, ob::F_GLOBAL | ob::K_EXTERN)
        .end();
    b.ident().sym("_f", 0x99, ob::F_GLOBAL, "other").sym("_late", 7, ob::F_GLOBAL, "data").end();
    put("a.obj", a.bytes());
    put("b.obj", b.bytes());
    scan({"a.obj", "b.obj"});
    EXPECT_EQ(msgs_, U{});

    auto syms = symbols();
    ASSERT_EQ(syms.size(), 7u);
    EXPECT_FALSE(syms.count("_local") || syms.count("_stack"));
    ObjModule *ma = syms["_f"]->module;
    ASSERT_NE(ma, nullptr);
    EXPECT_STREQ(sc_basename(ma->name), "a.obj");
    // The second definition of _f changes nothing.
    EXPECT_EQ(syms["_f"]->value, 0x10u);
    EXPECT_STREQ(syms["_f"]->psect, "text");
    EXPECT_EQ(syms["_c"]->flags, 0x12);
    EXPECT_EQ(syms["_d"]->flags, 0x17);
    EXPECT_EQ(syms["_d"]->module, ma);
    EXPECT_EQ(syms["_ext"]->flags, OBJ_SYM_REFERENCE);
    EXPECT_EQ(vec_size(ma->defined), 3u);
    ObjModule *mb = syms["_late"]->module;
    ASSERT_NE(mb, nullptr);
    EXPECT_EQ(vec_size(mb->defined), 1u);
    EXPECT_EQ(syms["_late"]->value, 7u);

    Vector *undefined = obj_codegen_undefined();
    EXPECT_EQ(names_of(undefined), std::vector<std::string>{"_ext"});
    vec_free(undefined);
}

TEST_F(ObjScan, FunctionInformation) {
    ob::ObjModule m;
    m.ident()
        .fn_argcall("_f", "_g")
        .fn_indcall("_f", 3)
        .fn_addrtaken("_h")
        .fn_sizes("_f", 5, 2)
        .fn_root("_main")
        .fn_indarg("_f", 4)
        .fn_setlink(1, 2)
        .fn_levelroot("_isr", "_r")
        .fn_call("_f", "_g")
        .fn_call("_main", "_f")
        .fn_sizes("_main", 0x12345678, 0)
        .end();
    read(m.bytes());
    EXPECT_EQ(msgs_, U{});
    Vector *sizes = obj_fn_sizes();
    ASSERT_EQ(vec_size(sizes), 2u);
    auto *s0 = static_cast<ObjFnSize *>(vec_get(sizes, 0));
    auto *s1 = static_cast<ObjFnSize *>(vec_get(sizes, 1));
    EXPECT_STREQ(s0->name, "_f");
    EXPECT_EQ(s0->auto_size, 5u);
    EXPECT_EQ(s0->arg_size, 2u);
    EXPECT_STREQ(s1->name, "_main");
    EXPECT_EQ(s1->auto_size, 0x12345678u);
    Vector *calls = obj_fn_calls();
    ASSERT_EQ(vec_size(calls), 2u);
    auto *c1 = static_cast<ObjCallEdge *>(vec_get(calls, 1));
    EXPECT_STREQ(c1->caller, "_main");
    EXPECT_STREQ(c1->callee, "_f");
}

TEST_F(ObjScan, BadFunctionInformationCodeDropsTheRestOfItsRecordOnly) {
    for (uint8_t code : {0, 10}) {
        obj_reset();
        ob::ObjModule m;
        m.ident().fn_sizes("_a", 1, 1).fn_raw({code, 'x', 0}).fn_sizes("_b", 1, 1);
        m.record(ob::FNINFO, {5, '_', 'c', 0, 1, 0, 0, 0, 2, 0, 0, 0}).end();
        read(m.bytes());
        EXPECT_EQ(msgs_, U{375});
        Vector *sizes = obj_fn_sizes();
        ASSERT_EQ(vec_size(sizes), 2u) << unsigned{code};
        EXPECT_STREQ(static_cast<ObjFnSize *>(vec_get(sizes, 1))->name, "_c");
    }
}

TEST_F(ObjScan, FieldsFollowTheFirstIdentsByteOrder) {
    ob::ObjModule big(ob::ByteOrder::big()), second(ob::ByteOrder::big());
    big.ident().sym("_v", 0x01020304, ob::F_GLOBAL, "data").fn_sizes("_f", 0x0A0B0C0D, 0x102).end();
    // A module that claims little-endian maps but is written big-endian:
    // every map byte differs, and it is still read with the first maps.
    second.ident_maps(ob::ByteOrder::little(), "QEL14", ob::Version{3, 10}).fn_sizes("_g", 0x11223344, 1).end();
    put("big.obj", big.bytes());
    put("second.obj", second.bytes());
    scan({"big.obj", "second.obj"});
    EXPECT_EQ(msgs_, U(6, 503));
    EXPECT_EQ(symbols()["_v"]->value, 0x01020304u);
    Vector *sizes = obj_fn_sizes();
    ASSERT_EQ(vec_size(sizes), 2u);
    EXPECT_EQ(static_cast<ObjFnSize *>(vec_get(sizes, 0))->auto_size, 0x0A0B0C0Du);
    EXPECT_EQ(static_cast<ObjFnSize *>(vec_get(sizes, 0))->arg_size, 0x102u);
    EXPECT_EQ(static_cast<ObjFnSize *>(vec_get(sizes, 1))->auto_size, 0x11223344u);
}

TEST_F(ObjScan, IdentWithoutUsableMapsIsReportedAndIgnored) {
    ob::ObjModule m;
    m.record(ob::IDENT, {0, 1, 2}).record(ob::IDENT, {0, 0, 2, 3, 0, 1, 'Q', 0}).ident().end();
    read(m.bytes());
    EXPECT_EQ(msgs_, (U{2101, 2101}));
}

TEST_F(ObjScan, RelocationExpressionsNameReferences) {
    ob::ObjModule m;
    m.ident()
        .reloc(0, ob::R_SYM | 2, "_plain")  // a name, not an expression
        .reloc(2, ob::R_EXPR | 2, ob::Expr().sym("_early").text("msg").sym("_x").push(3).add().sym("_x").add())
        // The range check does not end the expression: the walk goes on to opcode 0.
        .reloc(4, ob::R_PCEXPR | 1, ob::Expr().sym("_a").range().text("m").psect("p").sym("_y").defined("_z"))
        .reloc(5, ob::R_BITEXPR | 0xC1, ob::Expr().text("m").pc_sym("_pc").sym_sel("_sel").sym("_w"))
        .reloc(6, ob::R_PSECT | 1, "text")
        .end();
    ObjModule *mod = read(m.bytes());
    EXPECT_EQ(msgs_, U{});
    std::vector<std::string> refs;
    for (unsigned i = 0; i < vec_size(mod->referenced); ++i)
        refs.emplace_back(static_cast<ObjSymbol *>(vec_get(mod->referenced, i))->name);
    EXPECT_EQ(refs, (std::vector<std::string>{"_x", "_y", "_w"}));
    EXPECT_EQ(symbols()["_x"]->flags, OBJ_SYM_REFERENCE);
}

TEST_F(ObjScan, UnknownOpcodeIsReportedAndReadWithoutOperand) {
    ob::ObjModule m;
    m.ident().reloc(0, ob::R_EXPR | 1, ob::Expr().text("m").op(33).op(200).sym("_after")).end();
    ObjModule *mod = read(m.bytes());
    EXPECT_EQ(msgs_, (U{512, 512}));
    EXPECT_EQ(vec_size(mod->referenced), 1u);
}

TEST_F(ObjScan, MalformedRecords) {
    const ob::Bytes sym_ok = ob::ObjModule().sym("_kept", 1, ob::F_GLOBAL, "t").bytes();
    // After a broken header or body the module ends; after a broken entry the
    // rest of its record is dropped and reading goes on (here to an END).
    auto framing = [&](const ob::Bytes &tail) {
        ob::Bytes b = sym_ok;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    auto entry = [&](const ob::Bytes &record) {
        ob::Bytes b = framing(record);
        const ob::Bytes end = ob::ObjModule().end().bytes();
        b.insert(b.end(), end.begin(), end.end());
        return b;
    };
    struct Case {
        const char *what;
        ob::Bytes bytes;
        U messages;
    } cases[] = {
        {"end of file before END", sym_ok, {505}},
        {"header cut short", framing({2, 0}), {505}},
        {"type 0", framing({0, 0, 0}), {380}},
        {"type 24", framing({0, 0, 24, 6, 0, 0}), {380}},
        {"body of 510 bytes", framing({0xFE, 0x01, 1}), {506}},
        {"body cut short", framing({9, 0, 4, 1, 2, 3}), {1044}},
        {"SYM name without its end", entry({8, 0, 4, 0, 0, 0, 0, 0x10, 0, 0, '_'}), {2103}},
        {"SYM entry cut in its flags", entry({5, 0, 4, 0, 0, 0, 0, 0x10}), {2103}},
        {"RELOC name without its end", entry({5, 0, 3, 0, 0, 0x21, '_', 'x'}), {2103}},
        {"expression without opcode 0", entry({6, 0, 3, 0, 0, 0x32, 1, 4, 13}), {2103}},
        {"expression constant cut short", entry({6, 0, 3, 0, 0, 0x32, 3, 1, 2}), {2103}},
        {"expression name without its end", entry({6, 0, 3, 0, 0, 0x32, 32, '_', 'x'}), {2103}},
        {"FNINFO sizes cut short", entry({6, 0, 12, 5, 'f', 0, 1, 0, 0}), {2103}},
    };
    for (const Case &c : cases) {
        obj_reset();
        read(c.bytes);
        EXPECT_EQ(msgs_, c.messages) << c.what;
        auto syms = symbols();
        ASSERT_TRUE(syms.count("_kept")) << c.what;
        EXPECT_FALSE(obj_symbol_undefined(syms["_kept"])) << c.what;
    }
    // A body of exactly 509 bytes is read.
    obj_reset();
    read(ob::ObjModule().record(ob::TEXT, ob::Bytes(509, 0)).sym("_next", 0, ob::F_GLOBAL, "t").end().bytes());
    EXPECT_EQ(msgs_, U{});
    EXPECT_EQ(symbols().count("_next"), 1u);
}

TEST_F(ObjScan, LibraryModulesAreReadUnderTheirNames) {
    ob::ObjModule a, b;
    a.ident().sym("_a", 0, ob::F_GLOBAL, "text").sym("_b", 0, ob::F_GLOBAL | ob::K_EXTERN).end();
    b.ident().sym("_b", 4, ob::F_GLOBAL, "text").fn_sizes("_b", 1, 2).end();
    ObjModule *lib = read(ob::ObjLibrary().add("a.obj", a).add("b.obj", b).bytes(), true);
    EXPECT_EQ(msgs_, U{});
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(lib->is_library);
    auto syms = symbols();
    ASSERT_NE(syms["_b"]->module, nullptr);
    EXPECT_STREQ(syms["_b"]->module->name, "b.obj");
    EXPECT_EQ(syms["_b"]->module->library, lib);
    EXPECT_EQ(syms["_a"]->module->library, lib);
    EXPECT_EQ(vec_size(obj_fn_sizes()), 1u);
}

TEST_F(ObjScan, MalformedLibraries) {
    ob::ObjModule a, b;
    a.ident().sym("_a", 0, ob::F_GLOBAL, "text").end();
    b.ident().sym("_b", 0, ob::F_GLOBAL, "text").end();
    const ob::Bytes good = ob::ObjLibrary().add("a.obj", a).add("b.obj", b).bytes();
    const unsigned dir = good[0] | good[1] << 8;
    const auto a_len = static_cast<uint8_t>(a.bytes().size());
    // Head, then the first directory entry: list size at 4, symbol count at
    // 6, module length at 8, name at 16.
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        ob::Bytes l = good;
        std::copy(bytes.begin(), bytes.end(), l.begin() + at);
        return l;
    };
    // A directory that ends inside the first module name.
    ob::Bytes unended = {14, 0, 1, 0};
    unended.insert(unended.end(), good.begin() + 4, good.begin() + 4 + 14);
    unended.insert(unended.end(), good.begin() + 4 + dir, good.end());

    struct Case {
        const char *what;
        ob::Bytes bytes;
        U messages;
        bool record;  // a library record is returned
        std::vector<std::string> defined;
    } cases[] = {
        {"head cut short", ob::Bytes(good.begin(), good.begin() + 3), {300}, false, {}},
        {"directory cut short", ob::Bytes(good.begin(), good.begin() + 4 + dir - 1), {300}, true, {}},
        {"more modules than entries", patched(2, {3, 0}), {3800}, true, {"_a", "_b"}},
        {"first length past the end", patched(8, {0xFF, 0xFF, 0, 0}), {3800}, true, {}},
        {"second module past the end", patched(8, {static_cast<uint8_t>(a_len + 5), 0, 0, 0}), {3800}, true,
         {"_a"}},
        {"symbol list past the directory", patched(4, {0xFF, 0x00}), {3800}, true, {}},
        {"module name not ended", unended, {3800}, true, {}},
        {"module without END", ob::ObjLibrary().add("x", ob::Bytes{0, 0, 5}, {}).bytes(), {505}, true, {}},
        {"empty library", {0, 0, 0, 0}, {}, true, {}},
    };
    for (const Case &c : cases) {
        obj_reset();
        ObjModule *lib = read(c.bytes, true);
        EXPECT_EQ(msgs_, c.messages) << c.what;
        EXPECT_EQ(lib != nullptr, c.record) << c.what;
        std::vector<std::string> defined;
        for (auto &[name, s] : symbols())
            if (!obj_symbol_undefined(s)) defined.push_back(name);
        EXPECT_EQ(defined, c.defined) << c.what;
    }
}

TEST_F(ObjScan, FilesThatCannotBeOpenedAreLeftOut) {
    put("a.obj", ob::ObjModule().ident().end().bytes());
    EXPECT_EQ(scan({"missing.obj", "a.obj"}), std::vector<std::string>{"a.obj"});
    EXPECT_EQ(msgs_, U{141});
    EXPECT_EQ(scan({}), std::vector<std::string>{});
    EXPECT_EQ(msgs_, U{});
    EXPECT_EQ(vec_size(obj_fn_calls()), 0u);
    EXPECT_EQ(vec_size(obj_fn_sizes()), 0u);
}

// A module that defines `defines` and references `uses` through relocation
// expressions that name them.
ob::Bytes module(const std::vector<std::string> &defines, const std::vector<std::string> &uses) {
    ob::ObjModule m;
    m.ident();
    for (const std::string &d : defines) m.sym(d, 0, ob::F_GLOBAL, "text");
    for (const std::string &u : uses) m.reloc(0, ob::R_EXPR | 2, ob::Expr().text(u).sym(u));
    return m.end().bytes();
}

std::vector<std::pair<std::string, std::vector<std::string>>> g_orders;
bool record_order(const char *library, Vector *names) {
    std::string lib = library;
    g_orders.emplace_back(lib.substr(lib.rfind('/') + 1), names_of(names));
    return true;
}

TEST_F(ObjScan, ModulesThatOthersNeedComeFirst) {
    // a needs b and c, b needs c; d stands alone.
    put("a.obj", module({"_a"}, {"_b", "_c"}));
    put("b.obj", module({"_b"}, {"_c"}));
    put("c.obj", module({"_c"}, {}));
    put("d.obj", module({"_d"}, {"_nowhere"}));  // a reference that no module defines is no edge...
    put("e.obj", module({"_e"}, {"_e"}));  // ...and neither is one to the module itself
    EXPECT_EQ(scan({"d.obj", "e.obj", "a.obj", "b.obj", "c.obj"}),
              (std::vector<std::string>{"c.obj", "a.obj", "b.obj", "d.obj", "e.obj"}));
    EXPECT_EQ(msgs_, U{});
}

TEST_F(ObjScan, LibraryModulesAreReorderedAndLibrariesFollowTheObjects) {
    g_orders.clear();
    ObjLibraryOrderFn old = obj_set_library_order(record_order);
    ob::ObjLibrary lib, unused;
    lib.add("m1.obj", module({"_x"}, {"_y"}), {{"_x", true}})
        .add("m2.obj", module({"_y"}, {}), {{"_y", true}})
        .add("m3.obj", module({"_z"}, {}), {{"_z", true}});
    unused.add("u.obj", module({"_u"}, {}), {{"_u", true}});
    put("o.obj", module({"_main"}, {"_x"}));
    put("p.obj", module({"_p"}, {}));
    lib.write(dir_ / "lib1.lib");
    unused.write(dir_ / "UNUSED.LIB");
    EXPECT_EQ(scan({"UNUSED.LIB", "o.obj", "lib1.lib", "p.obj"}),
              (std::vector<std::string>{"o.obj", "p.obj", "UNUSED.LIB", "lib1.lib"}));
    EXPECT_EQ(msgs_, U{});
    ASSERT_EQ(g_orders.size(), 1u);
    EXPECT_EQ(g_orders[0].first, "lib1.lib");
    EXPECT_EQ(g_orders[0].second, (std::vector<std::string>{"m2.obj", "m1.obj"}));
    obj_set_library_order(old);
}

}  // namespace
