#include "evaluate.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "alert.h"
#include "expand.h"
#include "options.h"
#include "ppalert.h"
#include "prexel.h"
#include "scanner.h"
#include "streams.h"

namespace {

enum Op : int {
    kEnd = 0, kVal = 1, kId = 2, kPlus = 3, kMinus = 4, kMul = 5, kDiv = 6, kMod = 7,
    kShl = 8, kShr = 9, kAnd = 10, kOr = 11, kXor = 12, kEq = 13, kNe = 14, kLt = 15,
    kLe = 16, kGe = 17, kGt = 18, kLogAnd = 19, kLogOr = 20, kQuest = 21, kColon = 22,
    kComma = 23, kUPlus = 24, kUMinus = 25, kCompl = 26, kNot = 27, kLParen = 28,
    kRParen = 29, kNone = 30,
};

struct OpInfo {
    const char *name;
    uint8_t byte;  // level * 8; 1: must follow a value; 2: a value has ended after it
};

const OpInfo kOps[] = {
    {"end of expression", 0x01}, {"val", 0x02}, {"id", 0x00}, {"+", 0x69}, {"-", 0x69},
    {"*", 0x71}, {"/", 0x71}, {"%", 0x71}, {"<<", 0x61}, {">>", 0x61}, {"&", 0x49},
    {"|", 0x39}, {"^", 0x41}, {"==", 0x51}, {"!=", 0x51}, {"<", 0x59}, {"<=", 0x59},
    {">=", 0x59}, {">", 0x59}, {"&&", 0x31}, {"||", 0x29}, {"?", 0x21}, {":", 0x21},
    {",", 0x19}, {"unary +", 0x78}, {"unary -", 0x78}, {"~", 0x78}, {"!", 0x78},
    {"(", 0x80}, {")", 0x0B}, {"(none)", 0x13},
};

// Type words of sizeof and the marks of pointers.
struct TypeWord {
    const char16_t *name;
    int bits;
};
const TypeWord kTypeWords[] = {
    {u"char", 0x1}, {u"int", 0x2}, {u"float", 0x4}, {u"double", 0x8},
    {u"short", 0x10}, {u"long", 0x20}, {u"signed", 0x40}, {u"unsigned", 0x80},
};
constexpr int kPointerMark = 0x100;
constexpr int kFunctionMark = 0x200;
constexpr int kExclusive[] = {0x4 | 0x8 | 0x10 | 0x20, 0x1 | 0x2 | 0x4 | 0x8, 0x4 | 0x8 | 0x40 | 0x80, 0x1 | 0x10 | 0x20};

struct Value {
    uint32_t v;
    bool is_unsigned;
};

struct StackedOp {
    int op;
    uint8_t byte;
    uint8_t skip;
};

constexpr int kOpStackSize = 128;
constexpr int kValueStackSize = 127;

class Evaluator {
public:
    int32_t run();

private:
    StackedOp ops_[kOpStackSize];
    int nops_ = 0;
    Value values_[kValueStackSize];
    int nvalues_ = 0;
    bool value_ended_ = false;
    bool failed_ = false;

    bool skipping() const { return nops_ > 0 && ops_[nops_ - 1].skip != 0; }
    // After an error: a newline or the end of input just read stays in the
    // input for the directive. The evaluation then ends with the value 1.
    static std::nullopt_t fail(Unit last = 1) {
        if (last == '\n' || last == 0) unget_unit();
        return std::nullopt;
    }
    std::nullopt_t error(Unit last = 1) {
        failed_ = true;
        return fail(last);
    }
    bool push_value(std::optional<Value> v);
    Value pop_value() { return nvalues_ > 0 ? values_[--nvalues_] : Value{0, false}; }
    uint32_t top_value() const { return nvalues_ > 0 ? values_[nvalues_ - 1].v : 0; }
    bool push_op(int op);
    void apply(const StackedOp &e);
    Value number(Unit u);
    uint32_t escape_or_char(Unit u);
    Value char_constant();
    std::optional<Value> defined();
    std::optional<Value> size_of();
    std::optional<int32_t> step();
};

bool Evaluator::push_value(std::optional<Value> v) {
    if (!v) return false;
    if (!value_ended_ && nvalues_ < kValueStackSize) {
        values_[nvalues_++] = *v;
        value_ended_ = true;
        return true;
    }
    alert_report(value_ended_ ? 117 : 118);
    return false;
}

bool Evaluator::push_op(int op) {
    if (nops_ == kOpStackSize) {
        alert_report(121, kOps[op].name);
        return false;
    }
    const StackedOp &top = ops_[nops_ - 1];
    uint8_t skip = top.skip;
    if ((op == kLogAnd && top_value() == 0) || (op == kLogOr && top_value() != 0)) skip = 2;
    else if (op == kQuest) skip = static_cast<uint8_t>((top.skip & ~1) + (top_value() == 0 ? 1 : 0));
    else if (op == kColon) skip = static_cast<uint8_t>((top.skip & ~1) + ((top.skip & 1) == 0 ? 1 : 0));
    uint8_t byte = op == kLParen ? 0x0B : op == kQuest ? 0x1C : kOps[op].byte;
    ops_[nops_++] = {op, byte, skip};
    return true;
}

void Evaluator::apply(const StackedOp &e) {
    const bool silent = e.skip != 0;
    if (e.op == kUPlus || e.op == kUMinus || e.op == kCompl || e.op == kNot) {
        Value a = pop_value();
        if (e.op == kUMinus) a.v = 0u - a.v;
        else if (e.op == kCompl) a.v = ~a.v;
        else if (e.op == kNot) a.v = a.v == 0;
        values_[nvalues_++] = a;
        return;
    }
    Value b = pop_value(), a = pop_value();
    Value r{0, a.is_unsigned || b.is_unsigned};
    const int32_t sa = static_cast<int32_t>(a.v), sb = static_cast<int32_t>(b.v);
    switch (e.op) {
    case kPlus: r.v = a.v + b.v; break;
    case kMinus: r.v = a.v - b.v; break;
    case kMul: r.v = a.v * b.v; break;
    case kDiv:
    case kMod:
        if (b.v == 0) {
            if (!silent) {
                if (e.op == kDiv) alert_report(175);
                alert_report(990);
            }
            r.v = 0;
        } else if (r.is_unsigned) {
            r.v = e.op == kDiv ? a.v / b.v : a.v % b.v;
        } else if (sb == -1) {
            r.v = e.op == kDiv ? 0u - a.v : 0u;  // also for the most negative value
        } else {
            r.v = static_cast<uint32_t>(e.op == kDiv ? sa / sb : sa % sb);
        }
        break;
    // A shift has the type of its left operand; a signed one shifts its sign in.
    case kShl:
        r.is_unsigned = a.is_unsigned;
        r.v = a.v << (b.v & 31);
        break;
    case kShr:
        r.is_unsigned = a.is_unsigned;
        r.v = a.is_unsigned || sa >= 0 ? a.v >> (b.v & 31) : ~(~a.v >> (b.v & 31));
        break;
    case kAnd: r.v = a.v & b.v; break;
    case kOr: r.v = a.v | b.v; break;
    case kXor: r.v = a.v ^ b.v; break;
    case kEq: r.v = a.v == b.v; break;
    case kNe: r.v = a.v != b.v; break;
    case kLt: r.v = r.is_unsigned ? a.v < b.v : sa < sb; break;
    case kLe: r.v = r.is_unsigned ? a.v <= b.v : sa <= sb; break;
    case kGt: r.v = r.is_unsigned ? a.v > b.v : sa > sb; break;
    case kGe: r.v = r.is_unsigned ? a.v >= b.v : sa >= sb; break;
    case kLogAnd: r.v = a.v != 0 && b.v != 0; break;
    case kLogOr: r.v = a.v != 0 || b.v != 0; break;
    default: break;
    }
    values_[nvalues_++] = r;
}

// A number: "0x" hexadecimal, a leading 0 octal, else decimal; digits are
// taken while they are below the radix.
Value Evaluator::number(Unit u) {
    uint32_t radix = 10, v = 0;
    if (u == '0') {
        radix = 8;
        u = next_unit();
        if (u == 'x' || u == 'X') {
            radix = 16;
            u = next_unit();
        }
    }
    for (;; u = next_unit()) {
        uint32_t d;
        if (u >= '0' && u <= '9') d = u - '0';
        else if (u >= 'a' && u <= 'f') d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F') d = u - 'A' + 10;
        else break;
        if (d >= radix) break;
        v = v * radix + d;
    }
    bool is_unsigned = (v & 0x80000000u) != 0;
    while (u == 'u' || u == 'U' || u == 'l' || u == 'L') {
        if (u == 'u' || u == 'U') is_unsigned = true;
        u = next_unit();
    }
    unget_unit();
    return {v, is_unsigned};
}

// One character of a character constant, escapes resolved.
uint32_t Evaluator::escape_or_char(Unit u) {
    if (u != '\\') return u & 0xFF;
    u = skip_separators();
    switch (u) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    case 'x': {
        uint32_t v = 0;
        for (int i = 0; i < 3; ++i) {
            u = next_unit();
            if (!std::isxdigit(u < 0x80 ? static_cast<int>(u) : 0)) {
                unget_unit();
                break;
            }
            v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<int>(u)) ? u - '0' : (u | 0x20) - 'a' + 10);
        }
        return v;
    }
    default:
        if (u >= '0' && u <= '7') {
            uint32_t v = u - '0';
            for (int i = 1; i < 3; ++i) {
                u = next_unit();
                if (u < '0' || u > '7') {
                    unget_unit();
                    break;
                }
                v = v * 8 + (u - '0');
            }
            return v;
        }
        if (u == '\n' || u == 0) {
            unget_unit();
            return '\\';
        }
        return u & 0xFF;
    }
}

Value Evaluator::char_constant() {
    scanner_set_raw(true);
    uint32_t v = 0;
    Unit u = skip_separators();
    if (u == '\'') {
        scanner_set_raw(false);
        return {0, false};
    }
    bool first = true;
    for (;; u = skip_separators()) {
        if (u == '\'') break;
        if (u == '\n' || u == 0) {
            unget_unit();
            break;
        }
        uint32_t c = escape_or_char(u);
        if (!first && !skipping()) alert_report(174, fmt("%c", static_cast<char>(c)));
        v = first ? c : v * 256 + c;
        first = false;
    }
    scanner_set_raw(false);
    return {v, false};
}

// defined NAME or defined ( NAME ): the name is not expanded.
std::optional<Value> Evaluator::defined() {
    Unit u = skip_blanks();
    const bool paren = u == '(';
    if (paren) u = skip_blanks();
    if (!is_letter_unit(u)) {
        alert_report(127);
        return fail(u);
    }
    uint32_t found = lookup_macro_at(u) != nullptr;
    if (paren) {
        u = skip_blanks();
        if (u != ')') {
            alert_report(127);
            return fail(u);
        }
    }
    return Value{found, false};
}

std::optional<Value> Evaluator::size_of() {
    Unit u = skip_blanks();
    if (u != '(') {
        alert_report(134);
        return fail(u);
    }
    int bits = 0;
    for (;;) {
        u = expand_at(skip_blanks());
        if (may_paste_after(char_class(u)) && paste_tokens(u)) continue;
        if (u == ')') break;
        if (is_letter_unit(u)) {
            std::u16string_view word = token_text();
            const TypeWord *w = nullptr;
            for (const TypeWord &t : kTypeWords)
                if (word == t.name) w = &t;
            if (!w) {
                alert_report(130, alert_narrow(word));
                return fail();
            }
            bits |= w->bits;
        } else if (u == '(') {
            if ((u = skip_blanks()) != '*' || (u = skip_blanks()) != ')') {
                alert_report(134);
                return fail(u);
            }
            u = skip_blanks();
            if (u == '(') {
                if ((u = skip_blanks()) != ')') {
                    alert_report(134);
                    return fail(u);
                }
            } else {
                unget_unit();
            }
            bits |= kFunctionMark;
        } else if (u == '*' && !(bits & kPointerMark)) {
            bits |= kPointerMark;
            if ((u = skip_blanks()) != ')') {
                alert_report(134);
                return fail(u);
            }
            break;
        } else {
            alert_report(134);
            return fail(u);
        }
    }
    bool conflict = false;
    for (int group : kExclusive)
        if ((bits & group) & ((bits & group) - 1)) conflict = true;
    if (conflict) {
        if ((bits & 0x10) && (bits & 0x20)) {
            bits = kTypeShortLong | (bits & (kPointerMark | kFunctionMark));
        } else {
            alert_report(131);
            return fail();
        }
    }
    if (bits & kFunctionMark) {
        bits = kPointerMark | kFunctionMark;
    } else {
        bits &= ~(0x40 | 0x80);
        if (bits & (0x10 | 0x20)) bits &= ~0x2;
    }
    if ((bits & ~kPointerMark) == 0) {
        alert_report(132);
        return fail();
    }
    const int type = bits & ~kPointerMark;
    for (const SizeEntry &e : size_table) {
        if (e.bits == 0) break;
        if (e.bits == type) return Value{static_cast<uint32_t>(static_cast<int32_t>((bits & kPointerMark) ? e.pointer_size : e.size)), true};
    }
    alert_report(133, fmt("%#x", type));
    return fail();
}

int32_t Evaluator::run() {
    ops_[0] = {kNone, 0x13, 0};
    nops_ = 1;
    for (;;) {
        std::optional<int32_t> r = step();
        if (r) return *r;
        if (failed_) return 1;
    }
}

// Reads one token and acts on it: the result once the expression has
// ended; nothing to go on (failed_ tells an error).
std::optional<int32_t> Evaluator::step() {
    Unit u = expand_at(skip_blanks());
    int token;
    if (u == '\n' || u == 0) {
        unget_unit();
        token = kEnd;
    } else {
        const int cls = char_class(u);
        if (may_paste_after(cls) && paste_tokens(u)) return std::nullopt;
        if (cls == kClassOther) {
            if (!skipping()) {
                const bool printable = u < 0x80 && (std::isprint(static_cast<int>(u)) || u == '\t');
                if (printable) alert_report(124, fmt("%c", static_cast<char>(u)));
                else alert_report(125, fmt("%#x", static_cast<unsigned>(u)));
            }
            return error(u);
        }
        if (cls == kClassQuote) {
            if (u == '"') {
                alert_report(126);
                return error();
            }
            if (!push_value(char_constant())) return error();
            return std::nullopt;
        }
        if (cls == kClassLetter) {
            std::u16string_view id = token_text();
            std::optional<Value> v = id == u"defined" ? defined() : id == u"sizeof" ? size_of() : Value{0, false};
            if (!push_value(v)) return error();
            return std::nullopt;
        }
        if (cls == kClassDigit) {
            if (!push_value(number(u))) return error();
            return std::nullopt;
        }
        token = cls;
        if (u == '!' || u == '=' || u == '<' || u == '>' || u == '&' || u == '|' || u == '\\') {
            const Unit second = skip_separators();
            if (u == '!' && second == '=') token = kNe;
            else if (u == '=' && second == '=') token = kEq;
            else if (u == '<' && second == '<') token = kShl;
            else if (u == '<' && second == '=') token = kLe;
            else if (u == '>' && second == '>') token = kShr;
            else if (u == '>' && second == '=') token = kGe;
            else if (u == '&' && second == '&') token = kLogAnd;
            else if (u == '|' && second == '|') token = kLogOr;
            else if (u == '\\' && second == '\n') return std::nullopt;  // continuation
            else if (u == '\\' || u == '=') {
                alert_report(u == '=' ? 128 : 129);
                return error(second);
            } else {
                unget_unit();
            }
        }
    }
    if (!value_ended_ && (token == kMinus || token == kPlus)) token = token == kMinus ? kUMinus : kUPlus;
    if (token > kNone) {
        alert_report(119);
        return error();
    }
    const uint8_t byte = kOps[token].byte;
    if (((byte & 1) != 0) != value_ended_) {
        alert_report(120, kOps[token].name);
        return error();
    }
    value_ended_ = (byte & 2) != 0;
    const bool prefix = token == kUPlus || token == kUMinus || token == kCompl || token == kNot || token == kLParen;
    while (!prefix && ops_[nops_ - 1].byte >= byte) {
        const StackedOp top = ops_[nops_ - 1];
        if (top.op == kNone) {
            if (token == kEnd) return static_cast<int32_t>(top_value());
            return std::nullopt;  // a ")" without "(" is dropped
        }
        --nops_;
        if (top.op == kLParen) {
            if (token != kRParen) {
                alert_report(122, kOps[token].name);
                return error();
            }
            return std::nullopt;
        }
        if (top.op == kColon) {
            const StackedOp &beneath = ops_[nops_ - 1];
            if (beneath.op != kQuest) {
                alert_report(123, kOps[beneath.op].name);
                return error();
            }
            --nops_;
            Value c = pop_value(), b = pop_value(), a = pop_value();
            Value r = a.v != 0 ? b : c;
            r.is_unsigned = c.is_unsigned || (a.v != 0 && b.is_unsigned);
            values_[nvalues_++] = r;
            continue;
        }
        if (top.op == kQuest) {
            // A "?" whose ":" never came: reading on would make no progress.
            alert_report(1424);
            return error();
        }
        apply(top);
    }
    if (!push_op(token)) return error();
    return std::nullopt;
}

}  // namespace

int32_t eval_if() {
    Evaluator e;
    return e.run();
}
