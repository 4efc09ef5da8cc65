// The printf feature list of function-list mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "genmar.h"
#include "printflist.h"
#include "symtypes.h"
#include "testsupport.h"

namespace {

Symbol *function(const char *name, uint32_t mask, uint32_t flags = 0) {
    Symbol *s = symLookup(name);
    s->kind = 'F';
    s->printfMask = mask;
    s->flags = flags;
    return s;
}

}  // namespace

TEST(PrintfList, ChainOrderAndTheUsedResult) {
    symReset();
    // "_printf" lies on chain 73, "_uprintf" on chain 6: the list follows
    // the chains, not the order the symbols were made in.
    function("_printf", 0x80);
    function("_uprintf", 0x5, 0x20);
    function("_puts", 0);
    Symbol *data = symLookup("_buffer");
    data->printfMask = 0x80;  // not a function: never listed
    testing::internal::CaptureStdout();
    listPrintfFunctions();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "_uprintf\t16777221\n_printf\t128\n");
    symReset();
}

TEST(PrintfList, GenmarListsTheMasksOfAllModules) {
    qeltest::ScratchDir dir;
    const std::string head = "Version 3.2 Zarvo Software Intermediate Code\n";
    const std::string decl = "[v _printf `(i 0 e1v`*Cuc ]\n";
    qeltest::write_file(dir / "a.tov", head + decl + "[p f _printf 128 ]\n");
    qeltest::write_file(dir / "b.tov", head + decl + "[p f _printf 1024 ]\n");
    qeltest::write_file(dir / "none.tov", head + decl);
    auto genmar = qeltest::stage_program("genmar");
    qeltest::RunOptions opts;
    opts.cwd = dir.path();
    auto r = qeltest::run_program(genmar, {"-F", "-Alist.txt", "a.tov", "b.tov"}, opts);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qeltest::read_file(dir / "list.txt"), "_printf\t1152\n");
    r = qeltest::run_program(genmar, {"-F", "-Alist.txt", "none.tov"}, opts);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qeltest::read_file(dir / "list.txt"), "");
}
