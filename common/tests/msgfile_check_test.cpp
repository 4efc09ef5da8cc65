// Every message number that the sources report has a description in
// dat/en_msgs.txt whose conversions fit the call's arguments, and the
// German and French files give every English number a text with the same
// severity and conversions.
//
// The scan reads every .cpp and .h under the source tree (build directories,
// hidden directories and tests/ directories aside: tests may report numbers of
// their own message files) for calls alert_report(<number>, ...) and
// alert_report_once(<number>, ...). Comments and literals are skipped; a call
// whose number is not a literal, or whose argument list cannot be read, is
// skipped too, and its arguments are only counted when that is certain.
#include <gtest/gtest.h>

#include <regex>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "format.h"
#include "testsupport.h"

namespace {
namespace fs = std::filesystem;

struct ReportCall {
    unsigned number;
    int args;  // arguments after the number; -1 when they cannot be counted
    int line;
};

bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Scanner {
public:
    explicit Scanner(const std::string &text) : t_(text) {}

    std::vector<ReportCall> calls() {
        std::vector<ReportCall> out;
        while (i_ < t_.size()) {
            if (skip_comment_or_literal()) continue;
            if (!ident_char(t_[i_]) || (i_ > 0 && ident_char(t_[i_ - 1]))) {
                ++i_;
                continue;
            }
            size_t start = i_;
            while (i_ < t_.size() && ident_char(t_[i_])) ++i_;
            std::string_view word(t_.data() + start, i_ - start);
            if (word != "alert_report" && word != "alert_report_once") continue;
            int line = line_of(start);
            std::vector<std::string> args;
            if (!read_arguments(args) || args.empty()) continue;
            std::string num = trim(args[0]);
            size_t digits = 0;
            while (digits < num.size() && std::isdigit(static_cast<unsigned char>(num[digits]))) ++digits;
            if (digits == 0 || digits > 6 || num.find_first_not_of("uUlL", digits) != std::string::npos) continue;
            int count = static_cast<int>(args.size()) - 1;
            for (size_t k = 1; k < args.size(); ++k)
                if (!countable(args[k])) count = -1;
            out.push_back({static_cast<unsigned>(std::stoul(num.substr(0, digits))), count, line});
        }
        return out;
    }

private:
    static std::string trim(const std::string &s) {
        size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    }

    // An argument that may hide commas of its own (a template argument list,
    // a pack expansion) makes the count uncertain.
    static bool countable(const std::string &arg) {
        if (arg.find("...") != std::string::npos || trim(arg).empty()) return false;
        for (size_t k = 0; k < arg.size(); ++k)
            if (arg[k] == '<' && (k + 1 >= arg.size() || (arg[k + 1] != '<' && arg[k + 1] != '=')) &&
                (k == 0 || arg[k - 1] != '<'))
                return false;
        return true;
    }

    int line_of(size_t pos) const {
        int n = 1;
        for (size_t k = 0; k < pos; ++k) n += t_[k] == '\n';
        return n;
    }

    // Skips a comment, string, character or raw string literal at i_; false
    // when there is none there.
    bool skip_comment_or_literal() {
        char c = t_[i_];
        char next = i_ + 1 < t_.size() ? t_[i_ + 1] : 0;
        if (c == '/' && next == '/') {
            size_t nl = t_.find('\n', i_);
            i_ = nl == std::string::npos ? t_.size() : nl;
            return true;
        }
        if (c == '/' && next == '*') {
            size_t end = t_.find("*/", i_ + 2);
            i_ = end == std::string::npos ? t_.size() : end + 2;
            return true;
        }
        if (c == '"' && i_ > 0 && t_[i_ - 1] == 'R' && (i_ < 2 || !ident_char(t_[i_ - 2]) || raw_prefix())) {
            size_t open = t_.find('(', i_);
            if (open == std::string::npos) {
                i_ = t_.size();
                return true;
            }
            std::string close(1, ')');
            close.append(t_, i_ + 1, open - i_ - 1).push_back('"');
            size_t end = t_.find(close, open);
            i_ = end == std::string::npos ? t_.size() : end + close.size();
            return true;
        }
        if (c == '"' || (c == '\'' && !digit_separator())) {
            for (++i_; i_ < t_.size() && t_[i_] != c && t_[i_] != '\n'; ++i_)
                if (t_[i_] == '\\') ++i_;
            ++i_;
            return true;
        }
        return false;
    }

    bool raw_prefix() const {  // u8R, uR, UR, LR
        size_t k = i_ - 1;
        size_t s = k;
        while (s > 0 && ident_char(t_[s - 1])) --s;
        std::string_view w(t_.data() + s, k - s);
        return w == "u8" || w == "u" || w == "U" || w == "L";
    }

    bool digit_separator() const {  // 1'000 or 0xFF'FF, not u'x'
        size_t s = i_;
        while (s > 0 && ident_char(t_[s - 1])) --s;
        return s < i_ && std::isdigit(static_cast<unsigned char>(t_[s]));
    }

    // After the name: "(" and the arguments split at top-level commas.
    bool read_arguments(std::vector<std::string> &args) {
        while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
        if (i_ >= t_.size() || t_[i_] != '(') return false;
        ++i_;
        int depth = 0;
        std::string cur;
        while (i_ < t_.size()) {
            size_t before = i_;
            if (skip_comment_or_literal()) {
                cur.append(t_, before, i_ - before);
                continue;
            }
            char c = t_[i_++];
            if (c == '(' || c == '[' || c == '{') ++depth;
            if ((c == ')' || c == ']' || c == '}') && depth-- == 0) {
                if (c != ')') return false;
                if (!trim(cur).empty() || !args.empty()) args.push_back(cur);
                return true;
            }
            if (c == ',' && depth == 0) {
                args.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        return false;  // the file ended inside the call
    }

    const std::string &t_;
    size_t i_ = 0;
};

struct MsgLine {
    std::string severity;
    std::string text;
    int line;
};

// The conversions of a message text as written ("%0*lX", "%s", "%m"), in
// order; "%%" is no conversion.
std::vector<std::string> conversions(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::strchr("-+ #0123456789*.hlLjztqI", text[j])) ++j;
        if (j < text.size()) ++j;  // the conversion letter (or whatever stands there)
        out.emplace_back(text.substr(i, j - i));
        i = j - 1;
    }
    return out;
}

// Reads a message file the way the message system does, noting every line
// that it would reject and every number given twice.
std::map<unsigned, MsgLine> read_messages(const fs::path &path, std::vector<std::string> &problems) {
    std::map<unsigned, MsgLine> out;
    std::string all = qeltest::read_file(path);
    std::string name = path.filename().string();
    int n = 0;
    size_t start = 0;
    while (start < all.size()) {
        size_t nl = all.find('\n', start);
        std::string l = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        start = nl == std::string::npos ? all.size() : nl + 1;
        ++n;
        if (!l.empty() && l[0] == '#') continue;
        std::string where = name + ":" + std::to_string(n);
        size_t a = l.find_first_of(" \t");
        size_t b = a == std::string::npos ? a : l.find_first_of(" \t", a + 1);
        if (l.size() > 255 || a == 0 || a == std::string::npos || b == std::string::npos || b + 1 >= l.size() ||
            l.find_first_not_of("0123456789") != a || b == a + 1) {
            problems.push_back(where + ": malformed line");
            continue;
        }
        unsigned number = static_cast<unsigned>(std::stoul(l.substr(0, a)));
        char sev = l[a + 1];
        if (number > 10000 || !(std::strchr("FfEeMm-", sev) || std::isdigit(static_cast<unsigned char>(sev))))
            problems.push_back(where + ": bad number or severity");
        if (out.count(number)) problems.push_back(where + ": number " + std::to_string(number) + " given twice");
        out[number] = {l.substr(a + 1, b - a - 1), l.substr(b + 1), n};
    }
    return out;
}

bool skipped_dir(const fs::path &p) {
    std::string name = p.filename().string();
    return name.empty() || name[0] == '.' || name.rfind("build", 0) == 0 || name == "tests";
}
}  // namespace

TEST(MessageFiles, ScannerFindsNumberedCallsOnly) {
    const std::string src = R"src(
        alert_report(100, name);  // alert_report(900, x)
        /* alert_report(901) */ const char *s = "alert_report(902, a)";
        alert_report_once( 101u , fmt("%s, %d", a, b), f(g(1, 2)), v[i, j] );
        alert_report(n, x);
        int alert_report(unsigned number, const Args &...args);
        alert_report(102, std::pair<int, int>(1, 2).first);
        auto r = R"x(alert_report(903, ")" )x"; int big = 1'000; char q = '\''; auto h = 0xFF'FF + u'x';
        alert_report(103);
        obj.alert_report(104, 'a', "b,c");
        alert_report(105, a < b ? 1 : 2, x << 2);
        alert_report(106, args...);
        alert_report(107, unterminated
    )src";
    std::vector<ReportCall> calls = Scanner(src).calls();
    std::vector<std::tuple<unsigned, int, int>> got;
    for (const ReportCall &c : calls) got.emplace_back(c.number, c.args, c.line);
    std::vector<std::tuple<unsigned, int, int>> want = {
        {100, 1, 2}, {101, 3, 4}, {102, -1, 7}, {103, 0, 9}, {104, 2, 10}, {105, -1, 11}, {106, -1, 12}};
    EXPECT_EQ(got, want);
}

TEST(MessageFiles, ConversionsAreListedAsWritten) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"plain text", {}},
        {"%s (%0*lXh) found at %lXh", {"%s", "%0*lX", "%lX"}},
        {"100%% of %u byte%s: %m", {"%u", "%s", "%m"}},
        {"%-8.3f|%I64d|%%%d", {"%-8.3f", "%I64d", "%d"}},
        {"ends in %", {"%"}},
    };
    for (const auto &[text, want] : cases) EXPECT_EQ(conversions(text), want) << text;
}

TEST(MessageFiles, EveryReportedNumberIsDescribed) {
    const fs::path root = QEL_SOURCE_DIR;
    std::vector<std::string> problems;
    std::map<unsigned, MsgLine> en = read_messages(root / "dat/en_msgs.txt", problems);

    fs::recursive_directory_iterator it(root), end;
    for (; it != end; ++it) {
        if (it->is_directory() && skipped_dir(it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::string text = qeltest::read_file(it->path());
        std::string rel = fs::relative(it->path(), root).string();
        for (const ReportCall &c : Scanner(text).calls()) {
            std::string where = rel + ":" + std::to_string(c.line) + ": message " + std::to_string(c.number);
            auto e = en.find(c.number);
            if (e == en.end()) {
                problems.push_back(where + " has no line in en_msgs.txt");
                continue;
            }
            size_t want = fmt_signature(e->second.text).size();
            if (c.args >= 0 && want != static_cast<size_t>(c.args))
                problems.push_back(where + " passes " + std::to_string(c.args) + " arguments, its text takes " +
                                   std::to_string(want));
        }
        // Numbers kept in named constants ("constexpr unsigned kMsgOpen = 141;")
        // are reported through the name; each needs its line too.
        static const std::regex named(R"(constexpr\s+(?:unsigned|uint32_t|int)\s+(kMsg\w*)\s*=\s*(\d+)\s*;)");
        for (std::sregex_iterator m(text.begin(), text.end(), named), mend; m != mend; ++m) {
            unsigned number = static_cast<unsigned>(std::stoul((*m)[2]));
            if (!en.count(number))
                problems.push_back(rel + ": " + (*m)[1].str() + " names message " + std::to_string(number) +
                                   ", which has no line in en_msgs.txt");
        }
    }

    // Translations: each English number has a line in each language, with
    // the same severity and the same conversions written the same way. A
    // translated number that the English file lacks is reported by no program
    // and is left alone (a mistyped number shows as the right one missing).
    for (const char *lang : {"de_msgs.txt", "fr_msgs.txt"}) {
        std::map<unsigned, MsgLine> tr = read_messages(root / "dat" / lang, problems);
        for (const auto &[number, m] : tr) {
            std::string where = std::string(lang) + ":" + std::to_string(m.line) + ": message " + std::to_string(number);
            auto e = en.find(number);
            if (e == en.end()) continue;
            if (m.severity != e->second.severity)
                problems.push_back(where + " has severity " + m.severity + ", the English line " + e->second.severity);
            if (conversions(m.text) != conversions(e->second.text))
                problems.push_back(where + " does not take the English text's arguments");
        }
        for (const auto &[number, e] : en)
            if (!tr.count(number))
                problems.push_back(std::string(lang) + ": no line for message " + std::to_string(number) +
                                   " (en_msgs.txt:" + std::to_string(e.line) + ")");
    }
    for (const std::string &p : problems) ADD_FAILURE() << p;
}
