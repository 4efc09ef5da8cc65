// The p-code library reader: modules loaded in passes, bad libraries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alert.h"
#include "genmar.h"
#include "library.h"
#include "pcodelib.h"
#include "pcreader.h"
#include "symtypes.h"
#include "testsupport.h"

namespace {

std::vector<std::string> g_msgs;
void keep(const char *line) { g_msgs.emplace_back(line); }

LibMember member(const std::string &name, std::vector<LibSymbol> symbols, const std::string &text) {
    LibMember m;
    m.name = name;
    m.symbols = std::move(symbols);
    std::vector<uint8_t> plain(text.begin(), text.end());
    m.bytes = pcode_scramble(plain);
    return m;
}

std::string defines(const std::string &name, const std::string &needs = "") {
    std::string text = "Version 3.2 Zarvo Software Intermediate Code\n";
    if (!needs.empty()) {
        text += "[v " + needs + " `(v 0 e ]\n";
    }
    text += "[v " + name + " `(v 1 e ]\n{\n[e :U " + name + " ]\n[f ]\n";
    if (!needs.empty()) {
        text += "[e ( " + needs + " .. ]\n";
    }
    text += "}\n";
    return text;
}

void writeLibrary(const std::filesystem::path &path, const std::vector<LibMember> &members) {
    std::vector<uint8_t> bytes;
    ASSERT_EQ(lib_build(members, bytes), LibBuildStatus::Ok);
    qeltest::write_bytes(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

struct LibRun {
    LibRun() {
        gen_reset();
        symReset();
        g_msgs.clear();
        alert_set_limit(100000);
        alert_set_output_hook(keep);
    }
    ~LibRun() { alert_set_output_hook(nullptr); }
    std::string messages() const {
        std::string all;
        for (const std::string &m : g_msgs) {
            all += m;
        }
        return all;
    }
    std::vector<std::string> functions() const {
        std::vector<std::string> names;
        for (Symbol *s : gen.finishedFuncs) {
            names.emplace_back(s->name);
        }
        return names;
    }
};

}  // namespace

TEST(PcodeLibraries, ModulesLoadInPassesFirstDefinitionWins) {
    qeltest::ScratchDir dir;
    // m1 needs _b, which m0 (earlier in the list) defines: m0 comes in the
    // next pass. _c is never wanted. lib2's _a comes after lib1's.
    writeLibrary(dir / "one.lpp", {member("m0", {{"_b", true}}, defines("_b")),
                                   member("m1", {{"_a", true}, {"_b", false}}, defines("_a", "_b")),
                                   member("m2", {{"_c", true}}, defines("_c"))});
    writeLibrary(dir / "two.lpp", {member("n0", {{"_a", true}, {"_z", true}}, defines("_z"))});
    qeltest::write_file(dir / "main.tov", defines("_main", "_a"));
    LibRun run;
    std::vector<std::string> files = {(dir / "main.tov").string(), (dir / "one.lpp").string(),
                                      (dir / "two.lpp").string()};
    readInputs(&files);
    EXPECT_EQ(run.messages(), "");
    EXPECT_EQ(run.functions(), (std::vector<std::string>{"_main", "_a", "_b"}));
    EXPECT_EQ(symFind("_z"), nullptr);
    EXPECT_EQ(gen.moduleCounter, 0);
}

TEST(PcodeLibraries, MissingAndBrokenLibraries) {
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "main.tov", defines("_main", "_a"));
    qeltest::write_bytes(dir / "short.lpp", {1, 0});
    // A directory that promises two modules and holds one.
    std::vector<uint8_t> bytes;
    ASSERT_EQ(lib_build({member("m", {{"_a", true}}, defines("_a"))}, bytes), LibBuildStatus::Ok);
    bytes[2] = 2;
    qeltest::write_bytes(dir / "cut.lpp", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    {
        LibRun run;
        std::vector<std::string> files = {(dir / "main.tov").string(), (dir / "none.lpp").string(),
                                          (dir / "short.lpp").string(), (dir / "cut.lpp").string()};
        readInputs(&files);
        std::string m = run.messages();
        EXPECT_NE(m.find("(140)"), std::string::npos) << m;
        EXPECT_NE(m.find("(300)"), std::string::npos) << m;
        EXPECT_NE(m.find("cut.lpp"), std::string::npos) << m;
        EXPECT_EQ(run.functions(), (std::vector<std::string>{"_main"}));
    }
    {
        LibRun run;
        gen.fnListMode = true;
        std::vector<std::string> files = {(dir / "main.tov").string(), (dir / "none.lpp").string()};
        readInputs(&files);
        EXPECT_EQ(run.messages(), "");
    }
}

TEST(PcodeLibraries, ModuleSourcesNamedBesideTheLibrary) {
    // The C library names its sources relative to its own directory, so that
    // the names hold wherever it is installed: a function's definition is
    // placed in the source beside the library. An absolute name stays.
    qeltest::ScratchDir dir;
    const std::string head = "Version 3.2 Zarvo Software Intermediate Code\n";
    auto body = [&](const std::string &marker, const std::string &name) {
        return head + "\"" + marker + "\n" + defines(name).substr(head.size());
    };
    std::filesystem::create_directories(dir / "lib");
    writeLibrary(dir / "lib" / "c.lpp", {member("m0", {{"_a", true}}, body("4 rt/fp.tpl", "_a")),
                                         member("m1", {{"_b", true}}, body("7 ../include/x.h", "_b")),
                                         member("m2", {{"_c", true}}, body("9 /elsewhere/y.h", "_c"))});
    qeltest::write_file(dir / "main.tov", head + "\"3 main.c\n[v _a `(v 0 e ]\n[v _b `(v 0 e ]\n[v _c `(v 0 e ]\n"
                                              "[v _main `(v 1 e ]\n{\n[e :U _main ]\n[f ]\n[e ( _a .. ]\n"
                                              "[e ( _b .. ]\n[e ( _c .. ]\n}\n");
    LibRun run;
    std::vector<std::string> files = {(dir / "main.tov").string(), (dir / "lib" / "c.lpp").string()};
    readInputs(&files);
    EXPECT_EQ(run.messages(), "");
    const std::string lib = (dir / "lib").generic_string();
    const std::string top = std::filesystem::path(dir / "include" / "x.h").generic_string();
    for (auto [name, file] : {std::pair{"_main", std::string("main.c")}, std::pair{"_a", lib + "/rt/fp.tpl"},
                              std::pair{"_b", top}, std::pair{"_c", std::string("/elsewhere/y.h")}}) {
        const Symbol *s = symFind(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(std::string(s->srcFile != nullptr ? s->srcFile : ""), file) << name;
    }
}
