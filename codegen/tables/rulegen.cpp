#include "rulegen.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "alert.h"
#include "format.h"
#include "targetnames.h"

namespace rulegen {

using namespace ruletab;

namespace {

// Messages of the generator.
enum : unsigned {
    kMsgSyntax = 3551,        // malformed line
    kMsgUnknownOperator = 3552,
    kMsgUnknownGoal = 3553,
    kMsgUnknownPredicate = 3554,
    kMsgUnknownRegister = 3555,
    kMsgUnknownEscape = 3556,
    kMsgUnknownFlag = 3557,
    kMsgBadTemplate = 3558,
    kMsgUnreachable = 3559,
    kMsgProbe = 3560,
    kMsgGoalDecl = 3561,
    kMsgUnknownAttribute = 3562,
    kMsgTooMany = 3563,
    kMsgUnknownLabel = 3564,
    kMsgUnknownMode = 3565,
    kMsgOperandCount = 3569,
};

struct SourceRule {
    unsigned line = 0;
    std::string goal;
    std::string label;
    bool chain = false;
    std::string chain_from;     // chain rule: the goal it covers the node through
    int op = -1;                // operator rule: the operator code
    std::string left, right;    // child goals: a goal name, "@label", or empty (none)
    bool range = false;
    int32_t low = 0, high = 0;
    uint32_t mode = 0;
    std::vector<uint32_t> preds;
    uint32_t left_reg = 0, right_reg = 0, result = 0, mark = 0, scratch = 0, clobber = 0;
    uint32_t flags = 0;
    bool has_main = false, has_second = false;
    std::string main_text, second_text;
    std::vector<std::string> operands;
    bool has_operands = false;
    std::vector<int> also_ops;
    std::vector<std::string> also_goals;
};

struct GoalDecl {
    std::string name;
    unsigned number = 0;   // 0 until assigned
    unsigned line = 0;
};

class Generator {
public:
    Generator(const char *file, const OperatorLookup &ops) : file_(file), ops_(ops) {
        alert_set_position(file_, &line_, nullptr, nullptr);
    }
    ~Generator() { alert_set_position(nullptr, nullptr, nullptr, nullptr); }

    bool run(std::string_view source, Tables &out);

private:
    const char *file_;
    const OperatorLookup &ops_;
    unsigned line_ = 0;
    bool failed_ = false;
    std::vector<GoalDecl> goals_;
    std::vector<SourceRule> rules_;   // rule n at index n - 1

    template <typename... Args>
    void fail_at(unsigned line, unsigned number, const Args &...args) {
        unsigned saved = line_;
        line_ = line;
        alert_report(number, args...);
        line_ = saved;
        failed_ = true;
    }

    void parse_line(std::string_view text);
    void parse_goal(std::string_view rest);
    void parse_rule(std::string_view rest);
    void parse_attribute(SourceRule &r, std::string_view key, std::string_view rest);
    bool parse_strings(std::string_view rest, std::vector<std::string> &out);
    uint32_t parse_register(std::string_view name);
    const GoalDecl *find_goal(std::string_view name) const;
    uint32_t child_goal(const SourceRule &r, const std::string &child);
    void build(Tables &out);
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits off the first blank-separated word.
std::string_view next_word(std::string_view &s) {
    s = trim(s);
    size_t n = 0;
    while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n]))) ++n;
    std::string_view w = s.substr(0, n);
    s = trim(s.substr(n));
    return w;
}

bool is_ident(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

bool parse_int(std::string_view s, int64_t &v) {
    s = trim(s);
    if (s.empty()) return false;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    uint64_t acc = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) d = std::tolower(c) - 'a' + 10;
        else return false;
        acc = acc * base + static_cast<unsigned>(d);
        if (acc > 0x1'0000'0000ull) return false;
    }
    v = neg ? -static_cast<int64_t>(acc) : static_cast<int64_t>(acc);
    return true;
}

}  // namespace

// ---- template check -------------------------------------------------------

bool check_template(std::string_view t, std::string &why, unsigned *bad_escape) {
    static const char kLetters[] = "ABCDEGHIKMNOPQSTVWXYZ";
    size_t i = 0, n = t.size();
    auto selector = [&](char letter) -> bool {
        if (i < n && (t[i] == 'N' || t[i] == 'L' || t[i] == 'R')) {
            ++i;
            return true;
        }
        if (i < n && t[i] == 'J') {
            ++i;
            size_t start = i;
            while (i < n && (t[i] == '0' || t[i] == '1')) ++i;
            if (i == start) {
                why = "J without a path of 0 and 1";
                return false;
            }
            if (i < n && t[i] == 'N') ++i;
            return true;
        }
        why = fmt("placeholder %c without a node selector", letter);
        return false;
    };
    while (i < n) {
        char c = t[i];
        if (c == ';') {
            if (i + 1 < n && t[i + 1] == ';') {
                i += 2;
                continue;
            }
            return true;  // the register part of an operand text follows
        }
        bool tilde = false;
        if (c == '~') {
            if (i + 1 < n && t[i + 1] == '~') {
                i += 2;
                continue;
            }
            ++i;
            tilde = true;
            if (i < n && t[i] == '!') ++i;
            while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
            if (i < n && t[i] == '/') {
                ++i;
                size_t start = i;
                while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
                if (i == start) {
                    why = "~ with '/' but no divisor";
                    return false;
                }
            }
            if (i < n && (t[i] == 'G' || t[i] == 'X' || t[i] == 'Y')) {
                c = t[i];  // the indirect name form of a register letter
            } else {
                if (i < n && t[i] == 'U') {
                    ++i;
                    continue;
                }
                if (!selector('~')) return false;
                continue;
            }
        }
        if (!std::isupper(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (!tilde && (c == 'L' || c == 'R' || c == 'U')) {
            ++i;
            continue;
        }
        if (!std::strchr(kLetters, c)) {
            ++i;
            continue;
        }
        ++i;
        switch (c) {
        case 'E': {
            size_t start = i;
            unsigned code = 0;
            while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) {
                code = code * 10 + static_cast<unsigned>(t[i] - '0');
                if (code > 100000) code = 100000;
                ++i;
            }
            if (i == start) {
                why = "escape E without a number";
                return false;
            }
            if (!qeltarget::escape_known(code)) {
                why = fmt("unknown escape E%u", code);
                if (bad_escape) *bad_escape = code;
                return false;
            }
            if (!selector('E')) return false;
            continue;
        }
        case 'Z':
            if (i < n && t[i] == '=') {
                ++i;
                if (i < n && t[i] == '-') ++i;
                size_t start = i;
                while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
                if (i == start) {
                    why = "Z= without a number";
                    return false;
                }
                continue;
            }
            if (i < n && t[i] == '+') {
                while (i < n && t[i] != '\n' && t[i] != ';') ++i;
                continue;
            }
            if (i < n && t[i] == '-') {
                ++i;
                if (i < n && t[i] == '!') ++i;
                continue;
            }
            break;
        case 'I':
            if (i < n && std::strchr("+-<>", t[i])) {
                ++i;
                if (!selector('I')) return false;
                continue;
            }
            if (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) {
                while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
                if (i < n && (t[i] == 'N' || t[i] == 'L' || t[i] == 'R')) ++i;
                continue;
            }
            break;
        default:
            break;
        }
        // Modifier, "/n" and the selector.
        while (i < n && std::strchr("+-!<>=0123456789", t[i])) ++i;
        if (i < n && t[i] == '/') {
            ++i;
            size_t start = i;
            while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
            if (i == start) {
                why = fmt("placeholder %c with '/' but no divisor", c);
                return false;
            }
        }
        if (c == 'D' && i < n && t[i] == 'D') {
            ++i;
            continue;
        }
        if ((c == 'D' || c == 'K' || c == 'M') &&
            !(i < n && (t[i] == 'N' || t[i] == 'L' || t[i] == 'R' || t[i] == 'J')))
            continue;
        if (!selector(c)) return false;
    }
    return true;
}

// ---- parsing --------------------------------------------------------------

bool Generator::run(std::string_view source, Tables &out) {
    size_t pos = 0;
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        ++line_;
        std::string_view text = source.substr(pos, end - pos);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        parse_line(text);
        pos = end + 1;
    }
    line_ = 0;
    if (!failed_) build(out);
    return !failed_;
}

void Generator::parse_line(std::string_view text) {
    std::string_view t = trim(text);
    if (t.empty() || t[0] == '#') return;
    bool indented = std::isspace(static_cast<unsigned char>(text[0]));
    std::string_view rest = t;
    std::string_view key = next_word(rest);
    if (!indented && key == "goal") {
        parse_goal(rest);
        return;
    }
    if (!indented && key == "rule") {
        parse_rule(rest);
        return;
    }
    if (!indented) {
        fail_at(line_, kMsgSyntax, std::string(t).c_str());
        return;
    }
    if (rules_.empty()) {
        fail_at(line_, kMsgSyntax, std::string(t).c_str());
        return;
    }
    parse_attribute(rules_.back(), key, rest);
}

const GoalDecl *Generator::find_goal(std::string_view name) const {
    for (const GoalDecl &g : goals_)
        if (g.name == name) return &g;
    return nullptr;
}

void Generator::parse_goal(std::string_view rest) {
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) rest = trim(rest.substr(0, hash));
    std::string_view name = next_word(rest);
    if (!is_ident(name)) {
        fail_at(line_, kMsgGoalDecl, std::string(name).c_str(), "is not a name");
        return;
    }
    if (find_goal(name)) {
        fail_at(line_, kMsgGoalDecl, std::string(name).c_str(), "is declared twice");
        return;
    }
    GoalDecl g{std::string(name), 0, line_};
    if (!rest.empty()) {
        if (rest[0] != '=') {
            fail_at(line_, kMsgSyntax, std::string(rest).c_str());
            return;
        }
        int64_t v;
        if (!parse_int(rest.substr(1), v) || v < kFirstGoal || v > kLastGoal) {
            fail_at(line_, kMsgGoalDecl, std::string(name).c_str(), "needs a number from 93 to 259");
            return;
        }
        for (const GoalDecl &o : goals_)
            if (o.number == static_cast<unsigned>(v)) {
                fail_at(line_, kMsgGoalDecl, std::string(name).c_str(), "takes a number already taken");
                return;
            }
        g.number = static_cast<unsigned>(v);
    }
    goals_.push_back(g);
}

void Generator::parse_rule(std::string_view rest) {
    rules_.emplace_back();
    SourceRule &r = rules_.back();
    r.line = line_;
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos) {
        fail_at(line_, kMsgSyntax, std::string(rest).c_str());
        return;
    }
    r.goal = std::string(trim(rest.substr(0, colon)));
    std::string_view pat = trim(rest.substr(colon + 1));
    if (!find_goal(r.goal)) fail_at(line_, kMsgUnknownGoal, r.goal.c_str());
    if (pat.empty()) {
        fail_at(line_, kMsgSyntax, std::string(rest).c_str());
        return;
    }
    if (is_ident(pat) && find_goal(pat)) {
        r.chain = true;
        r.chain_from = std::string(pat);
        return;
    }
    // The operator: its first character always, then up to '(' '[' or a blank.
    size_t n = 1;
    while (n < pat.size() && pat[n] != '(' && pat[n] != '[' && !std::isspace(static_cast<unsigned char>(pat[n]))) ++n;
    std::string_view opname = pat.substr(0, n);
    pat = trim(pat.substr(n));
    r.op = ops_(opname);
    if (r.op < 0 || r.op > static_cast<int>(kLastOperator)) {
        fail_at(line_, kMsgUnknownOperator, std::string(opname).c_str());
        r.op = -1;
        return;
    }
    if (!pat.empty() && pat[0] == '[') {
        size_t close = pat.find(']');
        std::string_view body = close == std::string_view::npos ? pat : pat.substr(1, close - 1);
        size_t dots = body.find("..");
        int64_t lo, hi;
        if (opname != "CONST" || close == std::string_view::npos || dots == std::string_view::npos ||
            !parse_int(body.substr(0, dots), lo) || !parse_int(body.substr(dots + 2), hi) ||
            lo < INT32_MIN || hi > UINT32_MAX || (hi > INT32_MAX && lo >= 0) ||
            static_cast<int32_t>(lo) > static_cast<int32_t>(static_cast<uint32_t>(hi))) {
            fail_at(line_, kMsgSyntax, std::string(pat).c_str());
            return;
        }
        r.range = true;
        r.low = static_cast<int32_t>(lo);
        r.high = static_cast<int32_t>(static_cast<uint32_t>(hi));
        r.flags |= qeltarget::kFlagRange;
        pat = trim(pat.substr(close + 1));
    }
    if (!pat.empty()) {
        if (pat[0] != '(' || pat.back() != ')') {
            fail_at(line_, kMsgSyntax, std::string(pat).c_str());
            return;
        }
        std::string_view inner = pat.substr(1, pat.size() - 2);
        size_t comma = inner.find(',');
        r.left = std::string(trim(inner.substr(0, comma)));
        if (comma != std::string_view::npos) r.right = std::string(trim(inner.substr(comma + 1)));
        if (r.left == "-") r.left.clear();
        if (r.right == "-") r.right.clear();
        for (const std::string *c : {&r.left, &r.right}) {
            if (c->empty()) continue;
            std::string_view v = *c;
            if (v[0] == '@') v.remove_prefix(1);
            if (!is_ident(v)) fail_at(line_, kMsgSyntax, c->c_str());
            else if ((*c)[0] != '@' && !find_goal(v)) fail_at(line_, kMsgUnknownGoal, c->c_str());
        }
    }
}

bool Generator::parse_strings(std::string_view rest, std::vector<std::string> &out) {
    std::string_view s = trim(rest);
    bool any = false;
    while (!s.empty()) {
        if (s[0] != '"') return false;
        std::string text;
        size_t i = 1;
        bool closed = false;
        while (i < s.size()) {
            char c = s[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            if (i >= s.size()) return false;
            switch (s[i++]) {
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 'b': text += '\b'; break;
            case 't': text += '\t'; break;
            case '\\': text += '\\'; break;
            case '"': text += '"'; break;
            default: return false;
            }
        }
        if (!closed) return false;
        out.push_back(std::move(text));
        any = true;
        s = trim(s.substr(i));
    }
    return any;
}

uint32_t Generator::parse_register(std::string_view name) {
    unsigned n = qeltarget::reg_by_name(name);
    if (n == 0) fail_at(line_, kMsgUnknownRegister, std::string(name).c_str());
    return n;
}

void Generator::parse_attribute(SourceRule &r, std::string_view key, std::string_view rest) {
    std::string restcopy(rest);
    if (key == "label") {
        std::string_view w = next_word(rest);
        if (!is_ident(w) || !rest.empty()) fail_at(line_, kMsgSyntax, restcopy.c_str());
        else r.label = std::string(w);
    } else if (key == "mode") {
        while (!rest.empty()) {
            std::string_view w = next_word(rest);
            int bit = qeltarget::mode_bit_by_name(w);
            if (bit < 0) fail_at(line_, kMsgUnknownMode, std::string(w).c_str());
            else r.mode |= 1u << bit;
        }
    } else if (key == "if") {
        while (!rest.empty()) {
            std::string_view w = next_word(rest);
            bool neg = !w.empty() && w[0] == '!';
            if (neg) w.remove_prefix(1);
            unsigned id = qeltarget::predicate_by_name(w);
            if (id == 0) {
                fail_at(line_, kMsgUnknownPredicate, std::string(w).c_str());
                continue;
            }
            if (r.preds.size() == 4) {
                fail_at(line_, kMsgTooMany, "predicates", 4u);
                break;
            }
            r.preds.push_back(id | (neg ? kPredNegated : 0));
        }
    } else if (key == "result" || key == "scratch" || key == "left-reg" || key == "right-reg") {
        std::string_view w = next_word(rest);
        if (w.empty() || !rest.empty()) {
            fail_at(line_, kMsgSyntax, restcopy.c_str());
            return;
        }
        uint32_t n = parse_register(w);
        if (key == "result") r.result = n;
        else if (key == "scratch") r.scratch = n;
        else if (key == "left-reg") r.left_reg = n;
        else r.right_reg = n;
    } else if (key == "clobber") {
        while (!rest.empty()) {
            std::string_view w = next_word(rest);
            uint32_t n = parse_register(w);
            if (n != 0 && n < qeltarget::kFirstPseudo) r.clobber |= qeltarget::reg_mask(n);
            else if (n != 0) fail_at(line_, kMsgUnknownRegister, std::string(w).c_str());
        }
    } else if (key == "mark") {
        if (!rest.empty()) fail_at(line_, kMsgSyntax, restcopy.c_str());
        r.mark = 1;
    } else if (key == "flags") {
        while (!rest.empty()) {
            std::string_view w = next_word(rest);
            if (w.substr(0, 5) == "kind=") {
                int k = qeltarget::operand_kind_by_name(w.substr(5));
                if (k < 0) fail_at(line_, kMsgUnknownFlag, std::string(w).c_str());
                else r.flags = (r.flags & ~qeltarget::kFlagOperandKind) | static_cast<uint32_t>(k);
                continue;
            }
            uint32_t bit = qeltarget::rule_flag_by_name(w);
            if (bit == 0) fail_at(line_, kMsgUnknownFlag, std::string(w).c_str());
            r.flags |= bit;
        }
    } else if (key == "template" || key == "declare" || key == "second" || key == "after") {
        std::vector<std::string> parts;
        if (!parse_strings(rest, parts)) {
            fail_at(line_, kMsgSyntax, restcopy.c_str());
            return;
        }
        std::string joined;
        for (const std::string &p : parts) joined += p;
        bool main = key == "template" || key == "declare";
        (main ? r.main_text : r.second_text) += joined;
        (main ? r.has_main : r.has_second) = true;
    } else if (key == "operand" || key == "replace") {
        std::vector<std::string> parts;
        if (!parse_strings(rest, parts)) {
            fail_at(line_, kMsgSyntax, restcopy.c_str());
            return;
        }
        if (r.has_operands || (parts.size() != 1 && parts.size() != 2 && parts.size() != 4)) {
            fail_at(line_, kMsgOperandCount, static_cast<unsigned>(parts.size()));
            return;
        }
        r.operands = std::move(parts);
        r.has_operands = true;
    } else if (key == "also-op") {
        while (!rest.empty()) {
            std::string_view w = next_word(rest);
            int op = ops_(w);
            if (op <= 0 || op > static_cast<int>(kLastOperator)) fail_at(line_, kMsgUnknownOperator, std::string(w).c_str());
            else r.also_ops.push_back(op);
        }
    } else if (key == "also-goal") {
        while (!rest.empty()) {
            std::string_view w = next_word(rest);
            if (!find_goal(w)) fail_at(line_, kMsgUnknownGoal, std::string(w).c_str());
            else r.also_goals.emplace_back(w);
        }
    } else {
        fail_at(line_, kMsgUnknownAttribute, std::string(key).c_str());
    }
}

// ---- building -------------------------------------------------------------

uint32_t Generator::child_goal(const SourceRule &r, const std::string &child) {
    if (child.empty()) return 0;
    if (child[0] == '@') {
        for (size_t i = 0; i < rules_.size(); ++i)
            if (rules_[i].label == child.substr(1)) return kRuleGoalBase + static_cast<uint32_t>(i + 1);
        fail_at(r.line, kMsgUnknownLabel, child.c_str() + 1);
        return 0;
    }
    const GoalDecl *g = find_goal(child);
    return g ? g->number : 0;
}

namespace {

// Text pool with shared copies of equal texts.
struct PoolBuilder {
    std::string pool;
    std::map<std::string, uint32_t> seen;
    uint32_t add(const std::string &text) {
        auto it = seen.find(text);
        if (it != seen.end()) return it->second;
        uint32_t ref = static_cast<uint32_t>(pool.size()) + 1;
        pool += text;
        pool += '\0';
        seen.emplace(text, ref);
        return ref;
    }
};

}  // namespace

void Generator::build(Tables &out) {
    // Goal numbers: the declared ones stand, the others count up from 94.
    std::set<unsigned> taken;
    for (const GoalDecl &g : goals_)
        if (g.number) taken.insert(g.number);
    unsigned next = kFirstGoal + 1;
    for (GoalDecl &g : goals_) {
        if (g.number) continue;
        while (next <= kLastGoal && taken.count(next)) ++next;
        if (next > kLastGoal) {
            fail_at(g.line, kMsgTooMany, "goals", kLastGoal - kFirstGoal + 1);
            return;
        }
        g.number = next;
        taken.insert(next++);
    }
    out.goals.clear();
    for (const GoalDecl &g : goals_) out.goals[g.name] = g.number;

    // Labels.
    out.labels.clear();
    for (size_t i = 0; i < rules_.size(); ++i) {
        if (rules_[i].label.empty()) continue;
        if (!out.labels.emplace(rules_[i].label, static_cast<unsigned>(i + 1)).second)
            fail_at(rules_[i].line, kMsgGoalDecl, rules_[i].label.c_str(), "labels two rules");
    }
    if (rules_.size() > 0x7fff) {
        fail_at(rules_.back().line, kMsgTooMany, "rules", 0x7fffu);
        return;
    }

    // Rows.
    const unsigned rewrite_goal = kRewriteGoal;
    PoolBuilder pool;
    out.rules.assign(rules_.size() + 1, CodeRule{});
    out.operand_refs.clear();
    std::vector<std::vector<unsigned>> listed_goals(rules_.size() + 1);
    for (size_t i = 0; i < rules_.size(); ++i) {
        const SourceRule &r = rules_[i];
        CodeRule &row = out.rules[i + 1];
        unsigned goal = out.goals[r.goal];
        listed_goals[i + 1].push_back(goal);
        for (const std::string &g : r.also_goals) listed_goals[i + 1].push_back(out.goals[g]);
        bool rewrite = std::find(listed_goals[i + 1].begin(), listed_goals[i + 1].end(), rewrite_goal) !=
                       listed_goals[i + 1].end();
        row.w[kMode] = r.mode;
        for (size_t k = 0; k < r.preds.size(); ++k) row.w[kPred1 + k] = r.preds[k];
        row.w[kLeftReg] = r.left_reg;
        row.w[kRightReg] = r.right_reg;
        row.w[kRangeLow] = static_cast<uint32_t>(r.low);
        row.w[kRangeHigh] = static_cast<uint32_t>(r.high);
        row.w[kResult] = r.result;
        row.w[kMark] = r.mark;
        row.w[kScratch] = r.scratch;
        row.w[kClobber] = r.clobber;
        row.w[kOperator] = r.chain ? out.goals[r.chain_from] : static_cast<uint32_t>(r.op < 0 ? 0 : r.op);
        row.w[kLeftGoal] = child_goal(r, r.left);
        row.w[kRightGoal] = child_goal(r, r.right);
        row.w[kFlags] = r.flags;
        auto check = [&](const std::string &text, const char *what) {
            std::string why;
            unsigned escape = 0;
            if (check_template(text, why, &escape)) return;
            if (escape) fail_at(r.line, kMsgUnknownEscape, escape);
            else fail_at(r.line, kMsgBadTemplate, what, why.c_str());
        };
        if (r.has_main) {
            bool skip = rewrite || r.main_text.rfind("#error", 0) == 0;
            if (!skip) check(r.main_text, "template");
            row.w[kMainText] = pool.add(r.main_text);
        }
        if (r.has_second) {
            if (!rewrite) check(r.second_text, "second text");
            row.w[kSecondText] = pool.add(r.second_text);
        }
        if (r.has_operands) {
            for (const std::string &t : r.operands)
                if (!rewrite) check(t, "operand text");
            row.w[kOperandCount] = static_cast<uint32_t>(r.operands.size());
            if (r.operands.size() == 1) {
                row.w[kOperandText] = pool.add(r.operands[0]);
            } else {
                row.w[kOperandText] = static_cast<uint32_t>(out.operand_refs.size());
                for (const std::string &t : r.operands) out.operand_refs.push_back(pool.add(t));
            }
        }
    }
    if (failed_) return;
    out.pool = pool.pool;

    // Operators each goal covers: the rules' own operators, then through chain rules.
    std::map<unsigned, std::set<unsigned>> covers;
    auto rule_ops = [&](size_t n) {
        std::set<unsigned> s;
        const SourceRule &r = rules_[n - 1];
        if (r.chain) {
            const std::set<unsigned> &from = covers[out.goals[r.chain_from]];
            s.insert(from.begin(), from.end());
        } else {
            s.insert(static_cast<unsigned>(r.op));
        }
        for (int op : r.also_ops) s.insert(static_cast<unsigned>(op));
        return s;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t n = 1; n <= rules_.size(); ++n) {
            std::set<unsigned> s = rule_ops(n);
            for (unsigned g : listed_goals[n])
                for (unsigned op : s)
                    if (covers[g].insert(op).second) changed = true;
        }
    }

    // Candidate lists per key, in rule order.
    std::map<std::pair<unsigned, unsigned>, std::vector<unsigned>> keys;
    for (size_t n = 1; n <= rules_.size(); ++n) {
        std::set<unsigned> s = rule_ops(n);
        for (unsigned g : listed_goals[n])
            for (unsigned op : s) {
                std::vector<unsigned> &v = keys[{g, op}];
                if (v.empty() || v.back() != n) v.push_back(static_cast<unsigned>(n));
            }
    }

    // Reachability from the statement goal and the rewrite goal.
    std::set<unsigned> goals_seen{kStatementGoal, kRewriteGoal};
    std::vector<bool> rule_seen(rules_.size() + 1, false);
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t n = 1; n <= rules_.size(); ++n) {
            if (rule_seen[n]) continue;
            bool reach = false;
            for (unsigned g : listed_goals[n])
                if (goals_seen.count(g)) reach = true;
            if (!reach) continue;
            std::vector<unsigned> todo{static_cast<unsigned>(n)};
            while (!todo.empty()) {
                unsigned m = todo.back();
                todo.pop_back();
                if (rule_seen[m]) continue;
                rule_seen[m] = true;
                changed = true;
                const CodeRule &row = out.rules[m];
                for (uint32_t g : {row.w[kLeftGoal], row.w[kRightGoal], row.w[kOperator]}) {
                    if (g >= kFirstGoal && g <= kLastGoal) goals_seen.insert(g);
                    else if (g > kLastGoal && g - kRuleGoalBase <= rules_.size()) todo.push_back(g - kRuleGoalBase);
                }
            }
        }
    }
    for (size_t n = 1; n <= rules_.size(); ++n)
        if (!rule_seen[n]) fail_at(rules_[n - 1].line, kMsgUnreachable, rules_[n - 1].goal.c_str(), static_cast<unsigned>(n));
    if (failed_) return;

    // Lists and the index.
    out.lists.assign(1, 0);
    out.slots.assign(kAutomatonSlots, RuleSlot{0, 0, 0});
    for (const auto &[key, rules] : keys) {
        int16_t next;
        if (rules.size() == 1) {
            next = static_cast<int16_t>(-static_cast<int>(rules[0]));
        } else {
            if (out.lists.size() + rules.size() + 2 > 0x7fff) {
                fail_at(rules_[rules[0] - 1].line, kMsgTooMany, "list entries", 0x7fffu);
                return;
            }
            next = static_cast<int16_t>(out.lists.size());
            for (size_t k = 0; k < rules.size(); ++k)
                out.lists.push_back(static_cast<int16_t>(k + 1 == rules.size() ? -static_cast<int>(rules[k])
                                                                                : static_cast<int>(rules[k])));
        }
        uint32_t home = (key.first * key.second) % kAutomatonSlots;
        uint32_t slot = home;
        unsigned distance = 0;
        while (out.slots[slot].next != 0) {
            slot = slot + 1 == kAutomatonSlots ? 0 : slot + 1;
            ++distance;
        }
        if (distance > kMaxProbe) {
            fail_at(rules_[rules[0] - 1].line, kMsgProbe, key.first, key.second, distance, kMaxProbe);
            continue;
        }
        out.slots[slot] = RuleSlot{static_cast<int16_t>(key.first), static_cast<int16_t>(key.second), next};
    }
    out.lists.push_back(0);
    out.lists.push_back(0);
}

RuleTables Tables::view() const {
    return RuleTables{rules.data(),
                      static_cast<unsigned>(rules.empty() ? 0 : rules.size() - 1),
                      lists.data(),
                      static_cast<unsigned>(lists.size()),
                      slots.data(),
                      pool.data(),
                      static_cast<unsigned>(pool.size()),
                      operand_refs.data(),
                      static_cast<unsigned>(operand_refs.size())};
}

bool generate(std::string_view source, const char *file, const OperatorLookup &ops, Tables &out) {
    Generator g(file, ops);
    return g.run(source, out);
}

// ---- C++ output -----------------------------------------------------------

std::string emit_cpp(const Tables &t) {
    std::string s;
    s += "// Generated from the rule source by qel_rulegen; do not edit.\n";
    s += "#include \"ruletables.h\"\n\nnamespace ruletab {\nnamespace {\n\n";
    s += fmt("const CodeRule kRules[%u] = {\n", static_cast<unsigned>(t.rules.size()));
    for (const CodeRule &r : t.rules) {
        s += "    {{";
        for (unsigned k = 0; k < kWords; ++k) s += fmt(k ? ", 0x%X" : "0x%X", r.w[k]);
        s += "}},\n";
    }
    s += "};\n\n";
    s += fmt("const int16_t kLists[%u] = {", static_cast<unsigned>(t.lists.size()));
    for (size_t i = 0; i < t.lists.size(); ++i) s += fmt(i % 16 ? " %d," : "\n    %d,", t.lists[i]);
    s += "\n};\n\n";
    s += fmt("const RuleSlot kSlots[%u] = {\n", kAutomatonSlots);
    // Empty slots are left to zero initialisation up to the last used one.
    size_t last = 0;
    for (size_t i = 0; i < t.slots.size(); ++i)
        if (t.slots[i].next) last = i + 1;
    for (size_t i = 0; i < last; ++i)
        s += fmt("    {%d, %d, %d},\n", t.slots[i].goal, t.slots[i].op, t.slots[i].next);
    s += "};\n\n";
    s += "const char kPool[] =";
    if (t.pool.empty()) s += " \"\"";
    std::string chunk;
    for (size_t i = 0; i < t.pool.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t.pool[i]);
        if (c == '\\' || c == '"') chunk += fmt("\\%c", c);
        else if (c >= 0x20 && c < 0x7f && c != '?') chunk += static_cast<char>(c);
        else chunk += fmt("\\%03o", c);
        if (c == 0 || chunk.size() > 70) {
            s += "\n    \"" + chunk + "\"";
            chunk.clear();
        }
    }
    if (!chunk.empty()) s += "\n    \"" + chunk + "\"";
    s += ";\n\n";
    s += fmt("const uint32_t kOperandRefs[%u] = {", static_cast<unsigned>(t.operand_refs.size() + 1));
    for (uint32_t r : t.operand_refs) s += fmt(" %u,", r);
    s += " 0};\n\n}  // namespace\n\n";
    s += fmt(
        "const RuleTables kRuleTables = {kRules, %u, kLists, %u, kSlots, kPool, %u, kOperandRefs, %u};\n\n",
        static_cast<unsigned>(t.rules.size() - 1), static_cast<unsigned>(t.lists.size()),
        static_cast<unsigned>(t.pool.size()), static_cast<unsigned>(t.operand_refs.size()));
    s += "}  // namespace ruletab\n";
    return s;
}

}  // namespace rulegen
