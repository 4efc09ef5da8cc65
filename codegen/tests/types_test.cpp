// Type nodes, type strings and type questions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alert.h"
#include "genmar.h"
#include "symtypes.h"

namespace {

std::vector<std::string> g_out;
void keepLine(const char *line) { g_out.emplace_back(line); }

struct TypeRun {
    explicit TypeRun(uint32_t mFlags = 0) {
        gen_reset();
        symReset(mFlags);
        g_out.clear();
        alert_set_limit(100000);
        alert_set_output_hook(keepLine);
    }
    ~TypeRun() { alert_set_output_hook(nullptr); }
    std::string output() const {
        std::string all;
        for (const std::string &l : g_out) {
            all += l;
        }
        return all;
    }
};

// The chain of a type as kinds and qualifier bits, outermost first.
std::string shape(TypeNode *t) {
    std::string s;
    for (; t != nullptr; t = t->inner) {
        switch (t->kind) {
        case TK_POINTER:
            s += '*';
            break;
        case TK_FUNCTION:
            s += '(';
            break;
        case TK_ARRAY:
            s += '[';
            break;
        case TK_QUALIFIER:
            s += 'Q';
            s += std::to_string(t->qualifiers);
            s += ':';
            break;
        default:
            s += t->name != nullptr ? t->name : "?";
            break;
        }
    }
    return s;
}

}  // namespace

TEST(TypeStringsToNodes, Table) {
    struct Case {
        const char *text;
        const char *shape;
        uint32_t size;
        uint8_t arith;
    };
    const Case cases[] = {
        {"i", "i", 2, AC_SIGNED},
        {"uc", "uc", 1, AC_UNSIGNED},
        {"V*uc", "Q2:*uc", 2, AC_UNSIGNED},
        {"*Vuc", "*Q2:uc", 2, AC_UNSIGNED},
        {"(i", "(i", 2, AC_NONE},
        {"*(v", "*(v", 1, AC_UNSIGNED},
        {"DVi", "Q524290:i", 2, AC_SIGNED},
        {"VDVi", "Q524290:i", 2, AC_SIGNED},
        {"Ci", "Q524288:i", 2, AC_SIGNED},
        {"Qi", "i", 2, AC_SIGNED},
        {"b", "b", 0, AC_BIT},
        {"um", "um", 3, AC_UNSIGNED},
    };
    for (const Case &c : cases) {
        TypeRun run;
        TypeNode *t = parseTypeString(c.text);
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(shape(t), c.shape) << c.text;
        EXPECT_EQ(typeSize(t), c.size) << c.text;
        EXPECT_EQ(typeArith(t), c.arith) << c.text;
        EXPECT_EQ(run.output(), "") << c.text;
    }
}

TEST(TypeStringsToNodes, TagsAndErrors) {
    TypeRun run;
    TypeNode *s = parseTypeString("S12");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, TK_STRUCT);
    EXPECT_STREQ(s->name, symFind("S12")->asmName);
    EXPECT_EQ(parseTypeString("S12"), s);
    EXPECT_EQ(parseTypeString("*S12")->inner, s);
    // An enumeration tag before its record is the "v" type.
    EXPECT_EQ(parseTypeString("E3"), typeVoid());
    for (const char *bad : {"", "5i", "*", "V*", "*.i"}) {
        EXPECT_EQ(parseTypeString(bad), nullptr) << bad;
    }
    EXPECT_NE(run.output().find("(1097)"), std::string::npos);
}

TEST(TypeNodes, DerivedSizesAndQualifiers) {
    TypeRun run;
    TypeNode *l = typeLong();
    TypeNode *arr = typeDerive(l, TK_ARRAY);
    setArrayCount(arr, 10);
    EXPECT_EQ(typeSize(arr), 40u);
    EXPECT_EQ(typeSize(typeDerive(typeNamed("c"), TK_FUNCTION)), 1u);
    EXPECT_EQ(typeSize(typeVoid()), 0u);
    // An array over a const element: the qualifier moves above the array.
    TypeNode *constC = typeQualify(typeNamed("c"), 0x80000);
    TypeNode *carr = typeDerive(constC, TK_ARRAY);
    EXPECT_EQ(carr->kind, TK_QUALIFIER);
    EXPECT_EQ(carr->inner->kind, TK_ARRAY);
    EXPECT_EQ(carr->inner->inner, typeNamed("c"));
    EXPECT_EQ(setArrayCount(carr, 3), 3u);
    EXPECT_EQ(typeSize(carr), 3u);
    EXPECT_EQ(typeQualify(constC, 0x80000), constC);
    TypeNode *both = typeQualify(constC, 0x2);
    EXPECT_NE(both, constC);
    EXPECT_EQ(both->qualifiers, 0x80002u);
    EXPECT_EQ(typeStripQual(constC, 0x80000), typeNamed("c"));
    EXPECT_EQ(typeStripQual(both, 0x2)->qualifiers, 0x80000u);
    // Pointers: to data 2 bytes before the pointer graph is complete, 1 after.
    EXPECT_EQ(typeDerive(l, TK_POINTER)->size, 2u);
    gen.pointGraphCompleted = true;
    EXPECT_EQ(typeDerive(l, TK_POINTER)->size, 1u);
    gen.pointGraphCompleted = false;
    EXPECT_TRUE(typeIsInteger(typeNamed("b")));
    EXPECT_FALSE(typeIsInteger(typeDerive(l, TK_POINTER)));
    EXPECT_EQ(typeArith(typeNamed("f")), AC_FLOAT);
    EXPECT_EQ(typeInner(l), typeVoid());
    EXPECT_NE(run.output().find("(1095)"), std::string::npos);
    EXPECT_EQ(minIntSize(200), 1u);
    EXPECT_EQ(minIntSize(40000), 2u);
    EXPECT_EQ(minIntSize(70000), 3u);
    EXPECT_EQ(minIntSize(0xffffffffu), 4u);
}

TEST(TypeNodes, FloatWidthsFollowTheFlags) {
    {
        TypeRun run(MF_IEEE_FLT);
        EXPECT_EQ(typeSize(typeNamed("f")), 4u);
        EXPECT_EQ(typeSize(typeNamed("d")), 4u);
    }
    {
        TypeRun run(MF_IEEE_DBL);
        EXPECT_EQ(typeSize(typeNamed("f")), 3u);
        EXPECT_EQ(typeSize(typeNamed("d")), 4u);
    }
    EXPECT_EQ(basicTypes[8].size, 3u);
}

TEST(TypeQuestions, ResultTypesAndEquality) {
    TypeRun run;
    struct Case {
        const char *a;
        const char *b;
        const char *result;
    };
    const Case cases[] = {
        {"ui", "c", "l"}, {"uc", "i", "i"}, {"ui", "i", "l"}, {"ul", "ul", "ul"}, {"uc", "c", "i"}, {"ul", "c", "l"},
    };
    for (const Case &c : cases) {
        TypeNode *r = arithResultType(typeNamed(c.a), typeNamed(c.b));
        ASSERT_NE(r, nullptr) << c.a << " " << c.b;
        EXPECT_STREQ(r->name, c.result) << c.a << " " << c.b;
    }
    EXPECT_STREQ(basicTypeFor(2, AC_SIGNED)->name, "i");
    EXPECT_STREQ(basicTypeFor(3, AC_FLOAT)->name, "f");
    EXPECT_STREQ(basicTypeFor(3, AC_SIGNED)->name, "m");
    // No such type: the error, and int in its place rather than nothing.
    TypeNode *none = basicTypeFor(5, AC_SIGNED);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none->name, "i");
    EXPECT_NE(run.output().find("(3510)"), std::string::npos) << run.output();
    EXPECT_TRUE(alert_failed());

    TypeNode *a0 = typeDerive(typeNamed("i"), TK_ARRAY);
    TypeNode *a10 = typeDerive(typeNamed("i"), TK_ARRAY);
    TypeNode *a5 = typeDerive(typeNamed("i"), TK_ARRAY);
    setArrayCount(a10, 10);
    setArrayCount(a5, 5);
    EXPECT_TRUE(typesEqual(a0, a10));
    EXPECT_FALSE(typesEqual(a5, a10));
    EXPECT_TRUE(typesEqual(parseTypeString("*Ci"), parseTypeString("*Di")));
    EXPECT_FALSE(typesEqual(parseTypeString("*i"), parseTypeString("*Ci")));
    EXPECT_TRUE(typesEqual(parseTypeString("x"), parseTypeString("i")));
}

TEST(TypeText, Forms) {
    TypeRun run;
    EXPECT_STREQ(typeText(parseTypeString("*Cc")), "PTR const char ");
    TypeNode *arr = typeDerive(typeNamed("ui"), TK_ARRAY);
    setArrayCount(arr, 10);
    EXPECT_STREQ(typeText(arr), "unsigned int [10]");
    TypeNode *f = typeDerive(typeNamed("l"), TK_FUNCTION);
    vec_push(f->members, typeNamed("i"));
    vec_push(f->members, parseTypeString("*c"));
    EXPECT_STREQ(typeText(f), "FTN(int ,PTR char ,)long ");
    f->flags |= TF_VARIADIC;
    EXPECT_STREQ(typeText(f), "FTN(int ,PTR char ,...)long ");
    EXPECT_STREQ(typeText(parseTypeString("CVi")), " int ");
    EXPECT_STREQ(typeText(parseTypeString("XVi")), "Q_02000  int ");
    EXPECT_STREQ(typeText(typeNamed("ux")), "unsigned ux");
    EXPECT_STREQ(typeText(typeNamed("d")), "double ");
    EXPECT_STREQ(typeText(nullptr), "(NOTYPE)");
    // A text longer than the buffer is cut at the last piece that fits.
    TypeNode *deep = typeNamed("c");
    for (int i = 0; i < 400; ++i) {
        deep = typeDerive(deep, TK_POINTER);
    }
    std::string text = typeText(deep);
    EXPECT_EQ(text.size(), 1020u);
    EXPECT_EQ(text.substr(0, 8), "PTR PTR ");
}
