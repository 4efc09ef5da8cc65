#include <gtest/gtest.h>

#include "icwriter.h"

namespace {

std::string written(void (*fill)(IcWriter &)) {
    std::string text;
    IcWriter w;
    icw_open_string(w, &text);
    fill(w);
    return text;
}

// A declaration of a name and a type (built at run time, so the compiler's
// string-copy checks see no constants).
[[gnu::noinline]] void put(std::string &field, std::string_view value) { field.assign(value); }

IcVar make_var(std::string_view name, std::string_view type) {
    IcVar v;
    v.name.assign(name);
    v.type.assign(type);
    return v;
}

}  // namespace

TEST(Writer, HeaderAndMarkers) {
    std::string text = written([](IcWriter &w) {
        icw_header(w);
        icw_marker(w, 3, "a.c");
        icw_marker(w, 3, "a.c");   // unchanged: nothing
        icw_marker(w, 4, "a.c");   // line only
        icw_marker(w, 4, "b.h");   // file changed
        icw_marker(w, 9, "");      // file not known: nothing
        icw_full_marker(w, 2, "a.c");
    });
    EXPECT_EQ(text, "Version 3.2 Zarvo Software Intermediate Code\n\"3 a.c\n\"4\n\"4 b.h\n\"2 a.c\n");
}

TEST(Writer, ShroudedMarkers) {
    std::string text = written([](IcWriter &w) {
        w.shroud = true;
        icw_marker(w, 3, "a.c");
        icw_marker(w, 8, "a.c");
        icw_full_marker(w, 2, "a.c");
    });
    EXPECT_EQ(text, "\"1 a.c\n");
}

TEST(Writer, DeclarationRecords) {
    std::string text = written([](IcWriter &w) {
        const long values[] = {0, 5, -1};
        icw_enum(w, 2, values);
        const std::string names[] = {"red", "", "blue"};
        icw_enum_names(w, 2, "", names);
        const IcMember members[] = {{3, "`uc", "1"}, {-1, "`*S1", "1"}, {-1, "`i", "-> 4 `ux"}};
        icw_struct(w, false, 1, members);
        const std::string member_names[] = {"f", "next", "v"};
        icw_struct_names(w, 1, "node", member_names);
        icw_struct(w, true, 7, {});
    });
    EXPECT_EQ(text,
              "[c E2 0 5 -1 .. ]\n"
              "[n E2 . red . blue  ]\n"
              "[s S1 :3 `uc 1 `*S1 1 `i -> 4 `ux ]\n"
              "[n S1 node f next v ]\n"
              "[u S7 ]\n");
}

TEST(Writer, VarRecords) {
    std::string text = written([](IcWriter &w) {
        IcVar f = make_var("_f", "`(i");
        put(f.count, "0");
        f.function = true;
        f.param_count = 2;
        f.varargs = true;
        f.param_types = {"`*Cc", "`i"};
        icw_var(w, f);
        IcVar a = make_var("_a", "`i");
        put(a.count, "-> 0 `x");
        icw_var(w, a);
        IcVar p = make_var("_p", "`uc");
        p.cls = 'R';
        p.reg_param = 1;
        icw_var(w, p);
        IcVar g = make_var("_g", "`(v");
        g.function = true;
        g.reg_args = true;
        icw_var(w, g);
        IcVar port = make_var("_port", "`Vuc");
        port.absolute = true;
        port.address = 6;
        icw_var(w, port);
        IcVar hi = make_var("_hi", "`uc");
        hi.cls = 's';
        hi.rel_symbol = "_w";
        hi.address = 1;
        icw_var(w, hi);
        IcVar local = make_var("F12", "`i");
        local.cls = 's';
        local.source_name = "count";
        icw_var(w, local);
    });
    EXPECT_EQ(text,
              "[v _f `(i 0 e2v`*Cc`i ]\n"
              "[v _a `i -> 0 `x e ]\n"
              "[v _p `uc 1 R1 ]\n"
              "[v _g `(v 1 ef ]\n"
              "[v _port `Vuc 1 e@6 ]\n"
              "[v _hi `uc 1 s@_w+1 ]\n"
              "[v F12 `i 1 s count ]\n");
}

TEST(Writer, CodeRecords) {
    std::string text = written([](IcWriter &w) {
        icw_block(w, true);
        icw_func_label(w, "_main");
        icw_func_start(w);
        IcExpr e;
        e.op(OP_ASSIGN).name("_x").constant(1, "`i");
        icw_statement(w, e.text);
        const IcCase cases[] = {{"-> 1 `i", 3}, {"-> 2 `i", 4}};
        icw_switch(w, "_x", cases, 5);
        icw_label(w, 3);
        icw_end_label(w, 2);
        icw_init_begin(w, "_t");
        icw_init_element(w, ":U ..");
        icw_init_element(w, "-> 97 `c");
        icw_init_element(w, "..");
        icw_init_end(w);
        icw_asm_lines(w, "movlw 1\r\n\nnop");
        icw_source_line(w, "a.c", 7, "x = 1;\n");
        icw_source_line(w, "a.c", 8, std::string(260, 'y') + "\n");
        icw_unique_label(w, "__u", 4);
        icw_pragma(w, "w simple");
        const uint8_t bytes[] = {97, 200, 0};
        icw_string_data(w, 1, "C", bytes);
        icw_block(w, false);
    });
    EXPECT_EQ(text,
              "{\n[e :U _main ]\n[f ]\n"
              "[e = _x -> 1 `i ]\n"
              "[e [\\ _x , $ -> 1 `i 3\n , $ -> 2 `i 4\n 5 ]\n"
              "[e :U 3 ]\n[e :UE 2 ]\n"
              "[i _t\n:U ..\n-> 97 `c\n..\n]\n"
              "[; movlw 1 ;#\n[; nop ;#\n"
              "[; ;a.c: 7: x = 1;\n"
              "[; ;a.c: 8: " + std::string(250, 'y') + "\n"
              "[; GLOBAL __u4 ;#\n[; __u4: ;#\n"
              "[p w simple ]\n"
              "[a 1C 97 200 0 ]\n"
              "}\n");
}

TEST(Writer, ExpressionPieces) {
    IcExpr e;
    e.op(OP_CALL).name("_f").op(OP_ARGS2).op(OP_COMMA).string_ref(3, "C").enum_const(2, 1);
    EXPECT_EQ(e.text, "( _f (2 , :s 3C . `E2 1");
    EXPECT_EQ(ic_type_text(true, 3, "CV", "S4"), "`(**CVS4");
    EXPECT_EQ(ic_type_text(false, 1, "", "c"), "`*c");
    EXPECT_EQ(ic_name_numbered(5) + ic_name_shrouded(6) + ic_name_source("x") + ic_tag_struct(1) + ic_tag_enum(2),
              "F5_6_xS1E2");
}

TEST(Writer, FileSinkReportsFailure) {
    FILE *full = fopen("/dev/full", "w");
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full";
    }
    IcWriter w;
    icw_open_file(w, full);
    icw_header(w);
    EXPECT_FALSE(icw_close(w));
    fclose(full);
}
