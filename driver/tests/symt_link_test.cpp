// The symbol file as the linker writes it, read back by the driver's
// reader: brolk links hand-built modules with the options the driver gives
// it, and the driver's tables must hold what the link placed.
#include <gtest/gtest.h>

#include <string>

#include "objbuilder.h"
#include "symt.h"
#include "testsupport.h"

namespace symt_link_test {

using namespace objb;

namespace {

TEST(SymbolFileFromTheLinker, DriverReadsWhatBrolkWrites) {
    qeltest::ScratchDir dir;
    objb::ObjModule m;
    m.ident("QEL14", Version{3, 5});
    m.xpsect({.name = "text", .cls = "CODE"}).xpsect({.name = "idata", .cls = "CODE"});
    m.xpsect({.name = "bss", .cls = "BANK0"}).psect("cfg", F_GLOBAL);
    m.text(0, "text", Bytes(0x10, 0)).text(0, "idata", Bytes(8, 0)).text(0, "bss", Bytes(2, 0));
    m.text(0, "cfg", {1, 2});
    m.sym("_main", 0, F_GLOBAL, "text").sym("__end_of_main", 0x10, F_GLOBAL, "text");
    m.sym("_table", 4, F_GLOBAL, "idata").sym("_flag", 1, F_GLOBAL, "bss").sym("_port", 0x30, F_GLOBAL);
    m.sym("fast_interrupt_save", 0, F_GLOBAL, "bss").sym("l12", 3, K_LABEL, "text");
    m.start(0, "text").end().write(dir / "a.obj");

    qeltest::RunOptions o;
    o.cwd = dir.path();
    const qeltest::RunResult r =
        qeltest::run_program(qeltest::stage_program("brolk"),
                             {"-cs", "-h+l.sym", "-z", "-Ptext=7F0h", "-Pidata=1000h/100h", "-Pbss=20h", "-Pcfg=3000h",
                              "a.obj"},
                             o);
    ASSERT_EQ(r.status, 0) << r.err;

    symt_new();
    testing::internal::CaptureStderr();
    bool read;
    {
        qeltest::CurrentDir here(dir.path());  // the reader writes its function list here
        read = symt_read((dir / "l.sym").string().c_str());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(read);
    EXPECT_EQ(err, "");  // not one line it could not read

    const struct {
        const char *name;
        uint32_t value, delta;
        const char *klass;
    } symbols[] = {
        {"_main", 0x7F0, 0, "CODE"},
        {"_table", 0x1004, 0u - 0xF00, "CODE"},  // loaded 0xF00 below its link address
        {"_flag", 0x21, 0, "BANK0"},
        {"_port", 0x30, 0, "ABS"},
    };
    for (const auto &s : symbols) {
        const SymtSymbol *sym = symt_symbol(s.name);
        ASSERT_NE(sym, nullptr) << s.name;
        EXPECT_EQ(sym->value, s.value) << s.name;
        EXPECT_EQ(sym->delta, s.delta) << s.name;
        EXPECT_STREQ(sym->klass, s.klass) << s.name;
    }
    EXPECT_EQ(symt_symbol("fast_interrupt_save"), nullptr);
    EXPECT_EQ(symt_symbol("l12"), nullptr);

    // Psect bounds from the linker's __L, __H and __B symbols.
    const SymtPsect *text = symt_psect("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->low, 0x7F0u);
    EXPECT_EQ(text->size, 0x10u);
    const SymtPsect *idata = symt_psect("idata");
    ASSERT_NE(idata, nullptr);
    EXPECT_EQ(idata->low, 0x1000u);
    EXPECT_EQ(idata->base, 0x100u);

    // The function list: main from its address to its __end_of symbol.
    ASSERT_EQ(vec_size(symt_functions()), 1u);
    const auto *fn = static_cast<const SymtFunction *>(vec_get(symt_functions(), 0));
    EXPECT_STREQ(fn->name, "_main");
    EXPECT_EQ(fn->size, 0x10u);

    // Segments: their class ("ABS" for none) and load address.
    const struct {
        const char *name, *klass;
        uint32_t start, size, load;
    } segments[] = {
        {"text", "CODE", 0x7F0, 0x10, 0x7F0},
        {"idata", "CODE", 0x1000, 8, 0x100},
        {"bss", "BANK0", 0x20, 2, 0x20},
        {"cfg", "ABS", 0x3000, 2, 0x3000},
    };
    ASSERT_EQ(vec_size(symt_segments()), std::size(segments));
    for (size_t k = 0; k < std::size(segments); ++k) {
        const auto *seg = static_cast<const SymtSegment *>(vec_get(symt_segments(), static_cast<unsigned>(k)));
        EXPECT_STREQ(seg->name, segments[k].name);
        EXPECT_STREQ(seg->klass, segments[k].klass) << seg->name;
        EXPECT_EQ(seg->start, segments[k].start) << seg->name;
        EXPECT_EQ(seg->size, segments[k].size) << seg->name;
        EXPECT_EQ(seg->load, segments[k].load) << seg->name;
    }
    symt_clear();
}

}  // namespace

}  // namespace symt_link_test
