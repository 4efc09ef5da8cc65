// Differential test against the host's C preprocessor ("cpp"), used as an
// independent reference: every source of data/cpp_corpus is preprocessed by
// both, line markers and pragma lines are removed, and the two outputs must
// hold the same tokens in the same order (white space is not compared).
//
// The corpus is C90 and keeps clear of the places where prexel departs from
// the later standards on purpose:
// - f() has no argument, and an empty last argument after "," is not counted;
// - a macro in an argument read from pushed text is expanded while the
//   arguments are collected (so an expansion holding "," adds an argument);
// - the right operand of "##" written in the body is expanded before pasting
//   when it is a macro name, and an empty argument next to "##" leaves the
//   other operand unexpanded;
// - stringising escapes every backslash and double quote of the argument;
// - identifiers are cut to 31 characters (unless -N says more);
// - in #if, "," is not an operator;
// - #line takes its operands without macro expansion;
// - trigraphs are always replaced; "0b" starts a binary number;
// - a number runs on across the end of an expansion;
// - an unknown directive is reported also inside a false group;
// - a function-like macro called on an object-like macro whose body calls
//   it on that name stays unexpanded: with "#define ID(x) x" and
//   "#define obj ID(obj)", "ID(obj)" gives "ID(obj)" where later C gives "obj".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "prexel_run.h"

using namespace prexeltest;

namespace {

const fs::path kCorpus = fs::path(QEL_TEST_DATA) / "cpp_corpus";

// The host's preprocessor, or empty when there is none.
std::string find_cpp() {
    for (const char *dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        fs::path p = fs::path(dir) / "cpp";
        if (fs::exists(p)) return p.string();
    }
    return "";
}

bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The tokens of a preprocessed text; lines starting with "#" (markers and
// pragmas) are left out.
std::vector<std::string> tokens(const std::string &text) {
    static const char *const kPunctuators[] = {"...", "<<=", ">>=", "->", "++", "--", "<<", ">>", "<=", ">=",
                                               "==",  "!=",  "&&",  "||", "*=", "/=", "%=", "+=", "-=", "&=",
                                               "^=",  "|=",  "##"};
    std::vector<std::string> r;
    size_t i = 0;
    bool line_start = true;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            line_start = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (line_start && c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        line_start = false;
        size_t start = i;
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            // A number: digits, letters, points and signs after an exponent.
            ++i;
            while (i < text.size() && (is_word(text[i]) || text[i] == '.' ||
                                       ((text[i] == '+' || text[i] == '-') &&
                                        (text[i - 1] == 'e' || text[i - 1] == 'E')))) {
                ++i;
            }
        } else if (is_word(c)) {
            while (i < text.size() && is_word(text[i])) ++i;
        } else if (c == '"' || c == '\'') {
            ++i;
            while (i < text.size() && text[i] != c && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
            if (i < text.size() && text[i] == c) ++i;
        } else {
            size_t len = 1;
            for (const char *p : kPunctuators) {
                const size_t n = std::char_traits<char>::length(p);
                if (text.compare(i, n, p) == 0 && n > len) len = n;
            }
            i += len;
        }
        r.push_back(text.substr(start, i - start));
    }
    return r;
}

std::string join(const std::vector<std::string> &t, size_t from, size_t n) {
    std::string s;
    for (size_t i = from; i < t.size() && i < from + n; ++i) s += t[i] + " ";
    return s;
}

}  // namespace

TEST(PrexelDifferential, TokensMatchTheHostPreprocessor) {
    const std::string cpp = find_cpp();
    if (cpp.empty()) GTEST_SKIP() << "no host C preprocessor (cpp) found: the differential test is skipped";
    std::vector<fs::path> sources;
    for (const auto &e : fs::directory_iterator(kCorpus))
        if (e.path().extension() == ".c") sources.push_back(e.path());
    std::sort(sources.begin(), sources.end());
    ASSERT_FALSE(sources.empty());
    for (const fs::path &src : sources) {
        const std::string name = src.filename().string();
        SCOPED_TRACE(name);
        PrexelRun p;
        fs::copy(kCorpus, p.dir.path(), fs::copy_options::recursive);
        RunResult ours = p.run({"-Iinclude", name});
        ASSERT_EQ(ours.status, 0) << ours.err;
        RunOptions in_dir;
        in_dir.cwd = p.dir.path();
        RunResult theirs = run_program(cpp, {"-P", "-undef", "-std=c89", "-nostdinc", "-Iinclude", name}, in_dir);
        ASSERT_EQ(theirs.status, 0) << theirs.err;
        const std::vector<std::string> a = tokens(ours.out), b = tokens(theirs.out);
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        EXPECT_TRUE(i == a.size() && i == b.size())
            << "first difference at token " << i << "\nprexel: " << join(a, i > 5 ? i - 5 : 0, 15)
            << "\ncpp:    " << join(b, i > 5 ? i - 5 : 0, 15);
        EXPECT_GT(a.size(), 50u);
    }
}
