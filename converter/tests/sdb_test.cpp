#include <sstream>

#include "convtest.h"

namespace {

class DravinDebugReader : public ConverterTest {
protected:
    // Writes <name>.sdb and reads it as the module <name>.obj.
    DebugSymbol *read(const std::string &text, const std::string &name = "m") {
        qeltest::write_file(dir_ / (name + ".sdb"), text);
        return sdb_read((dir_ / (name + ".obj")).string());
    }
    static DebugSymbol *entry(DebugSymbol *scope, const std::string &name) {
        for (DebugSymbol *e : scope->entries)
            if (e->name == name) return e;
        return nullptr;
    }
    static std::string printed(const TypeChain &t) {
        std::string s;
        type_print(t, s);
        return s;
    }
    static std::string kinds(const TypeChain &t) {
        std::string s;
        for (const TypeElement &e : t) s += std::to_string(e.kind);
        return s;
    }
    static const char *kHeader;
};
const char *DravinDebugReader::kHeader = "[p GLOBOPT QEL14 ]\n[d version 1.1 ]\n[d chip QL14D84 ]\n";

TEST_F(DravinDebugReader, TypeTokens) {
    ASSERT_TRUE(read(kHeader));
    struct Case {
        const char *token;
        const char *kinds;   // innermost first
        const char *printed;
        uint32_t size;
    } cases[] = {
        {"`*Dc", "173", "*const const i1", 2},   // pointer to const char
        {"`*c", "13", "*i1", 1},
        {"`*.cuc", "13", "*u1", 1},
        {"`[10i", "16", "[10]i2", 20},
        {"`[i", "16", "[0]i2", 0},
        {"`[10Di", "176", "[10]const const i2", 0},  // the qualifier inside has no size
        {"`R(v", "12", "(v", 0},                     // the reentrant mark of a function
        {"`DVi", "17", "const volatile const i2", 0},  // a qualifier outermost has no size
    };
    for (const Case &c : cases) {
        TypeChain t;
        ASSERT_TRUE(parse_type(c.token, t)) << c.token;
        EXPECT_EQ(kinds(t), c.kinds) << c.token;
        EXPECT_EQ(printed(t), c.printed) << c.token;
        EXPECT_EQ(machine_type_size(t, static_cast<int>(t.size()) - 1), c.size) << c.token;
    }
    TypeChain q;
    parse_type("`DVi", q);
    EXPECT_EQ(q[1].name, "DV");
    EXPECT_EQ(q[1].v1, 0x80002u);
    TypeChain none;
    EXPECT_FALSE(parse_type("`9x", none));
    EXPECT_FALSE(parse_type("`nosuch", none));
}

TEST_F(DravinDebugReader, ScopesRecordsAndLines) {
    DebugSymbol *m = read(std::string(kHeader) +
                          "\"3 m.c\n"
                          "[v T1 `i 3a t 6 ]\n"
                          "[v _arr `T1 1 e 6 0 ]\n"
                          "[v _fwd `S4 1 e 4 0 ]\n"
                          "[s S4 tag 4 `i 1 a 2 0 `uc 1 f 1 2 :3:1\n`uc 1 g 1 2 :4:4\n]\n"
                          "[e E5 col `uc\nred 0\nblue -1\n]\n"
                          "\"3 m.c\n"
                          "[v _a `i 1 a 2 0 ]\n"
                          "\"7\n"
                          "[v _f `(v 1 e 0 0 ]\n"
                          "{\n"
                          "\"8\n"
                          "[v _x `i 1 a 2 1 ]\n"
                          "[v _x `i 1 a 2 1 ]\n"
                          "[v _w `i 1 a 2 w ]\n"
                          "\"9\n"
                          "} 5 7 9 11 13\n");
    ASSERT_TRUE(m);
    EXPECT_TRUE(messages().empty()) << captured_messages();
    EXPECT_EQ(m->kind, uint32_t{SK_MODULE});
    EXPECT_EQ(m->first_line, 1u);
    EXPECT_EQ(m->last_line, 9u);
    // One filename entry for the two markers of m.c; the auto at module level is dropped.
    int files = 0;
    for (DebugSymbol *e : m->entries) files += e->kind == SK_FILENAME;
    EXPECT_EQ(files, 1);
    EXPECT_EQ(entry(m, "_a"), nullptr);
    // The typedef of an array carries its count; a use of it is a copy.
    DebugSymbol *t1 = entry(m, "T1");
    EXPECT_EQ(printed(t1->type), "[3]i2");
    EXPECT_EQ(printed(entry(m, "_arr")->type), "[3]i2");
    // A forward struct is filled by its record: one entry, with its bit fields (width first).
    DebugSymbol *s4 = entry(m, "S4");
    ASSERT_TRUE(s4);
    EXPECT_EQ(entry(m, "_fwd")->type[0].ref, s4);
    ASSERT_EQ(s4->members.size(), 3u);
    EXPECT_EQ(s4->members[1].bit_width, 3u);
    EXPECT_EQ(s4->members[1].bit_offset, 1u);
    EXPECT_EQ(s4->members[2].bit_offset, 4u);
    DebugSymbol *e5 = entry(m, "E5");
    ASSERT_EQ(e5->enumerators.size(), 2u);
    EXPECT_EQ(e5->enumerators[1].value, -1);
    EXPECT_EQ(e5->size, 1u);
    // The function body: the duplicate auto is one entry, a register name makes a reg.
    DebugSymbol *f = entry(m, "_f");
    DebugSymbol *body = nullptr;
    for (DebugSymbol *e : m->entries)
        if (e->kind == SK_FUNC) body = e;
    ASSERT_TRUE(body);
    EXPECT_EQ(body->function, f);
    EXPECT_EQ(body->entries.size(), 2u);
    EXPECT_EQ(entry(body, "_w")->kind, uint32_t{SK_REG});
    EXPECT_EQ(entry(body, "_w")->value, 1u);
    EXPECT_EQ(body->first_line, 7u);
    EXPECT_EQ(body->last_line, 9u);
    EXPECT_EQ(body->slots[0], 5u);
    EXPECT_EQ(body->slots[3], 11u);
    EXPECT_EQ(f->size, 0u);  // the number after the body is the auto area, not the function's size
    EXPECT_EQ(global_find("_x"), entry(body, "_x"));
}

TEST_F(DravinDebugReader, RedefinitionsInFakedBlocks) {
    const std::string text = std::string(kHeader) +
                             "\"1 m.c\n[v _f `(v 1 e 0 0 ]\n{\n"
                             "\"2\n[v _x `i 1 a 2 0 ]\n"
                             "\"3\n[v _x `i 1 a 2 4 ]\n[v _x `i 1 a 2 6 ]\n"
                             "\"5\n}\n";
    run().fake_blocks = true;
    DebugSymbol *m = read(text);
    DebugSymbol *body = m->entries.back();
    ASSERT_EQ(body->kind, uint32_t{SK_FUNC});
    ASSERT_EQ(body->entries.size(), 2u);
    DebugSymbol *fake = body->entries[1];
    EXPECT_EQ(fake->kind, uint32_t{SK_BLOCK});
    EXPECT_TRUE(fake->flags & DS_TRANSPARENT);
    EXPECT_EQ(fake->entries.size(), 2u);  // the third definition joins the second
    EXPECT_EQ(fake->last_line, 5u);

    SetUp();
    m = read(text);
    EXPECT_EQ(m->entries.back()->entries.size(), 3u);  // without -k: side by side
}

std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\n";
    return s;
}

TEST_F(DravinDebugReader, DamagedFilesGiveMessagesAndStop) {
    struct Case {
        std::string text;
        std::vector<unsigned> messages;
    } cases[] = {
        {std::string(kHeader) + "[v _x `i 1 q 2 0 ]\n", {629}},
        {std::string(kHeader) + "[v _x `i 1 e 2 0 x\n", {627}},
        {std::string(kHeader) + "oops [v _x `i 1 e 2 0 ]\n", {631}},
        {"[q GLOBOPT QEL14 ]\n", {630}},
        {"[p GLOBOPT QEL14 qel12 ]\n", {637}},
        {std::string(kHeader) + nested(5000), {3602}},
        {std::string(kHeader) + "[s S1 . 4 `i", {}},          // ends inside a record
        {std::string(kHeader) + "[e E1 tag `", {}},
        {std::string(kHeader) + "[v", {629, 627}},
    };
    for (const Case &c : cases) {
        SetUp();
        read(c.text);
        EXPECT_EQ(messages(), c.messages) << c.text.substr(0, 80);
    }
}

TEST_F(DravinDebugReader, SelfReferencingAndTruncatedTypes) {
    DebugSymbol *m = read(std::string(kHeader) +
                          "[s S1 . 4 `S1 1 self 4 0 ]\n"
                          "[v T2 `T2 1 t 2 ]\n"
                          "[v _p `* 1 e 2 0 ]\n"
                          "[v _q `[ 1 e 2 0 ]\n"
                          "[v _r `D 1 e 2 0 ]\n");
    ASSERT_TRUE(m);
    DebugSymbol *s1 = entry(m, "S1");
    EXPECT_EQ(s1->members[0].type[0].ref, s1);
    EXPECT_TRUE(type_same(s1, s1));
    for (const char *name : {"_p", "_q", "_r", "T2"}) {
        DebugSymbol *e = entry(m, name);
        ASSERT_TRUE(e) << name;
        std::string s;
        type_print(e->type, s);
        machine_type_size(e->type, static_cast<int>(e->type.size()) - 1);
        type_hash(e->type, static_cast<int>(e->type.size()) - 1);
    }
}

TEST_F(DravinDebugReader, MachineSelection) {
    struct Case {
        std::string processor;
        std::string header;
        const char *machine;  // null: none
        std::vector<unsigned> messages;
    } cases[] = {
        {"", "[p ]\n", nullptr, {669}},
        {"", "[p GLOBOPT ]\n", nullptr, {669}},
        {"", "[p HOLTEK GLOBOPT ]\n", "Holtek", {}},
        {"", "[p holtek ]\n", "Holtek", {637}},
        {"", "[p NOSUCH ]\n", nullptr, {668}},
        {"QL12C20", "[p HOLTEK ]\n", "Qel10/12/16", {637}},
        {"RZT14E02", "[p ]\n", "Qel10/12/16", {}},
        {"ql18f452", "[p ]\n", "Qel18", {}},
        {"dsQEL30F", "[p ]\n", "dsQel", {}},
        {"QL32MX", "[p ]\n", "MIPS", {}},
        {"AT91M40", "[p ]\n", "ARM", {}},
        {"ht48", "[p ]\n", "Holtek", {}},
        {"QL14EC13", "[p GLOBOPT FORCEBANK QEL14E ]\n", "Qel10/12/16", {}},
    };
    for (const Case &c : cases) {
        SetUp();
        run().processor = c.processor;
        DebugSymbol *m = read(c.header);
        EXPECT_EQ(m != nullptr, c.machine != nullptr) << c.processor << c.header;
        if (c.machine) {
            EXPECT_STREQ(machine()->name, c.machine) << c.processor << c.header;
        }
        EXPECT_EQ(messages(), c.messages) << c.processor << c.header;
    }
}

// Every chip the driver knows is known to the converter by its part number.
TEST_F(DravinDebugReader, EveryChipOfTheChipFileSelectsTheQelMachine) {
    std::istringstream ini(qeltest::read_file(std::string(QEL_SOURCE_DIR) + "/dat/korrin.ini"));
    std::string line;
    int chips = 0;
    while (std::getline(ini, line)) {
        if (line.size() < 3 || line[0] != '[' || line.back() != ']') continue;
        ++chips;
        SetUp();
        run().processor = line.substr(1, line.size() - 2);
        EXPECT_TRUE(machine_select("")) << run().processor;
        ASSERT_TRUE(machine()) << run().processor;
        EXPECT_EQ(machine()->id, M_QEL) << run().processor;
    }
    EXPECT_GT(chips, 10);
}

TEST_F(DravinDebugReader, LocationsOnTheQelMachine) {
    uint32_t code = db_add_segment("CODE", 0, 0, 0, 1);
    db_add_symbol("_g", 0x20, code, 0, 0);
    db_add_symbol("f@x", 0x30, code, 0, 0);
    db_add_symbol("f@s", 0x31, code, 0, 0);
    DebugSymbol *m = read(std::string(kHeader) +
                          "\"1 m.c\n[v _g `i 1 e 2 0 ]\n[v _f `(v 1 e 0 0 ]\n{\n"
                          "[v _x `i 1 a 2 0 ]\n[v F9 `i 1 s 2 s ]\n[v _y `i 1 a 2 0 ]\n}\n");
    DebugSymbol *body = m->entries.back();
    uint32_t a = 0, s = 0;
    EXPECT_TRUE(machine_resolve(entry(m, "_g"), m, a, s));
    EXPECT_EQ(a, 0x20u);
    EXPECT_EQ(s, code);
    EXPECT_TRUE(machine_resolve(entry(body, "_x"), body, a, s));
    EXPECT_EQ(a, 0x30u);
    DebugSymbol *st = entry(body, "_s");
    ASSERT_TRUE(st);
    EXPECT_TRUE(machine_resolve(st, body, a, s));
    EXPECT_EQ(a, 0x31u);
    EXPECT_EQ(st->name, "f@s");
    EXPECT_FALSE(machine_resolve(entry(body, "_y"), body, a, s));
}

}  // namespace
