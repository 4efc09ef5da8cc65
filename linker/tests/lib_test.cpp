// Object libraries: which modules a link takes, how the taken modules are
// read in every pass, and libraries whose directory cannot be trusted.
#include <gtest/gtest.h>

#include "lib.h"
#include "linktest.h"

namespace lib_test {

using namespace objb;

namespace {

struct LibModule {
    std::string name;
    std::vector<std::string> defines, references;
};

// A module of two bytes of "text" that defines and references names.
ObjModule module_of(const std::vector<std::string> &defines, const std::vector<std::string> &references) {
    ObjModule m;
    m.ident("QEL14", Version{3, 5}).psect("text", F_GLOBAL).text(0, "text", Bytes(2, 0));
    for (const std::string &d : defines) m.sym(d, 0, F_GLOBAL, "text");
    for (const std::string &r : references) m.sym(r, 0, F_GLOBAL | K_EXTERN);
    return m.end(), m;
}

Bytes library_of(const std::vector<LibModule> &modules) {
    ObjLibrary lib;
    for (const LibModule &m : modules) lib.add(m.name, module_of(m.defines, m.references));
    return lib.bytes();
}

class Library : public LinkFixture {
protected:
    std::vector<bool> taken() const { return lib_taken(library_index); }
    unsigned library_index = 1;
};

TEST_F(Library, ModulesTakenForUndefinedSymbols) {
    struct Case {
        const char *what;
        std::vector<LibModule> library;
        std::vector<std::string> options;
        bool library_first;
        std::vector<bool> taken;
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        {"a later module supplies what an earlier one needs", {{"A", {"a"}, {"x"}}, {"B", {"x"}, none}}, {}, false,
         {true, true}},
        {"an earlier module is taken in the next scan", {{"B", {"x"}, none}, {"A", {"a"}, {"x"}}}, {}, false,
         {true, true}},
        {"the first of two definitions", {{"X1", {"x", "a"}, none}, {"X2", {"x"}, none}}, {}, false, {true, false}},
        {"a module that defines nothing needed", {{"A", {"a"}, none}, {"Z", {"z"}, none}}, {}, false, {true, false}},
        {"an empty symbol list", {{"E", none, none}, {"A", {"a"}, none}}, {}, false, {false, true}},
        {"-U pulls a module", {{"A", {"a"}, none}, {"U", {"u"}, none}}, {"-Uu"}, false, {true, true}},
        {"a library before the module that needs it", {{"A", {"a"}, none}}, {}, true, {false}},
    };
    for (const Case &c : cases) {
        write_file(dir_ / "lib.lib", library_of(c.library));
        module_of({"main"}, {"a"}).write(dir_ / "main.obj");
        library_index = c.library_first ? 0 : 1;
        link_files(c.library_first ? std::vector<std::string>{"lib.lib", "main.obj"}
                                   : std::vector<std::string>{"main.obj", "lib.lib"},
                   c.options);
        EXPECT_TRUE(messages.empty()) << c.what << "\n" << err_;
        EXPECT_EQ(taken(), c.taken) << c.what;
        // Passes 1 and 2 read the taken modules: each adds its two bytes.
        const size_t modules = 1 + std::count(c.taken.begin(), c.taken.end(), true);
        EXPECT_EQ(pass1_size("text"), 2 * modules) << c.what;
        EXPECT_EQ(sym_kind(global("a")), c.library_first ? KIND_UNDEFINED : KIND_LABEL) << c.what;
    }
}

TEST_F(Library, EmptyLibraryAndManyScans) {
    write_file(dir_ / "empty.lib", Bytes{0, 0, 0, 0});
    module_of({"main"}, {"a"}).write(dir_ / "main.obj");
    link_files({"main.obj", "empty.lib"});
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_TRUE(taken().empty());

    // Each module needs the one listed before it: one module per scan.
    auto chain = [&](int n) {
        std::vector<LibModule> mods;
        for (int k = n; k >= 1; --k)
            mods.push_back({"M" + std::to_string(k), {k == 1 ? "a" : "s" + std::to_string(k)},
                            k == n ? std::vector<std::string>{} : std::vector<std::string>{"s" + std::to_string(k + 1)}});
        write_file(dir_ / "chain.lib", library_of(mods));
        link_files({"main.obj", "chain.lib"});
        const std::vector<bool> t = taken();
        return std::count(t.begin(), t.end(), true);
    };
    EXPECT_EQ(chain(9), 9);  // ten scans
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_EQ(chain(10), 10);  // eleven scans
    EXPECT_EQ(messages, std::vector<unsigned>{522});
}

TEST_F(Library, MessagesNameTheLibraryModule) {
    write_file(dir_ / "lib.lib", library_of({{"A", {"a", "x"}, {}}}));
    module_of({"main"}, {"a"}).write(dir_ / "main.obj");
    module_of({"x"}, {}).write(dir_ / "late.obj");
    link_files({"main.obj", "lib.lib", "late.obj"});
    EXPECT_EQ(messages, std::vector<unsigned>{482}) << err_;
    EXPECT_NE(err_.find("lib.lib: A"), std::string::npos) << err_;
}

// Libraries whose directory points outside the file: one message, nothing
// taken, and the link goes on with the next input.
TEST_F(Library, DirectoriesThatCannotBeTrusted) {
    const Bytes good = library_of({{"A", {"a"}, {}}});
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    // head 4, entry: list size 2, count 2, length 4, 4 unused, "A\0", {0,"a\0"}
    struct Case {
        const char *what;
        Bytes file;
        unsigned message;
    };
    const Case cases[] = {
        {"a short head", Bytes{5, 0}, 507},
        {"a short directory", Bytes(good.begin(), good.begin() + 10), 507},
        {"a directory too small for its entry", patched(0, {8, 0}), 3800},
        {"a module name that does not end", patched(0, {13, 0}), 3800},
        {"a symbol list past the directory", patched(4, {9, 0}), 3800},
        {"more symbols than the list holds", patched(6, {2, 0}), 3800},
        {"a module longer than the file", patched(8, {0, 0, 1, 0}), 3800},
    };
    for (const Case &c : cases) {
        write_file(dir_ / "bad.lib", c.file);
        module_of({"main"}, {"a"}).write(dir_ / "main.obj");
        module_of({"z"}, {}).write(dir_ / "z.obj");
        link_files({"main.obj", "bad.lib", "z.obj"});
        EXPECT_EQ(messages, std::vector<unsigned>{c.message}) << c.what << "\n" << err_;
        EXPECT_TRUE(taken().empty()) << c.what;
        EXPECT_EQ(sym_kind(global("z")), KIND_LABEL) << c.what;
        EXPECT_EQ(pass1_size("text"), 4u) << c.what;
    }

    // A module that runs on past its length into the next one is reported
    // once, not in every pass.
    ObjModule open_ended;
    open_ended.ident("QEL14", Version{3, 5}).psect("text", F_GLOBAL).text(0, "text", Bytes(2, 0)).sym("a", 0, F_GLOBAL, "text");
    ObjLibrary lib;
    lib.add("A", open_ended.bytes(), {{"a", true}}).add("B", module_of({"q"}, {}));
    lib.write(dir_ / "open.lib");
    link_files({"main.obj", "open.lib"});
    EXPECT_EQ(messages, std::vector<unsigned>{2106}) << err_;
    EXPECT_EQ(taken(), (std::vector<bool>{true, false}));
}

}  // namespace

}  // namespace lib_test
