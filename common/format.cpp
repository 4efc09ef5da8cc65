#include "format.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Spec {
    std::string flags;
    int width = -1;       // -1: none
    int precision = -1;   // -1: none
    bool left_from_star = false;
    char conv = 0;
};

// A double as a whole number; NaN gives 0 and values out of range the
// nearest end (a plain conversion would be undefined for them).
long long whole(double d) {
    if (!(d == d)) return 0;
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<long long>(d);
}

bool is_flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Reads the length modifiers that printf accepts; the argument's own type counts.
size_t skip_length(std::string_view f, size_t i) {
    while (i < f.size()) {
        char c = f[i];
        if (c == 'h' || c == 'l' || c == 'j' || c == 'z' || c == 't' || c == 'L' || c == 'q') {
            ++i;
        } else if (c == 'I' && f.substr(i, 3) == "I64") {
            i += 3;
        } else if (c == 'I' && f.substr(i, 3) == "I32") {
            i += 3;
        } else {
            break;
        }
    }
    return i;
}

class Formatter {
public:
    Formatter(FmtArgs args, size_t max_len) : args_(args), max_(max_len) {}

    const FmtArg *next() { return pos_ < args_.size() ? &args_[pos_++] : nullptr; }

    int64_t next_int() {
        const FmtArg *a = next();
        if (!a) return 0;
        switch (a->kind) {
        case FmtArg::Kind::Signed: return a->i;
        case FmtArg::Kind::Unsigned: return a->u > INT64_MAX ? INT64_MAX : static_cast<int64_t>(a->u);
        case FmtArg::Kind::Double: return whole(a->d);
        default: return 0;
        }
    }

    void put(std::string_view s) {
        if (out_.size() >= max_) return;
        size_t room = max_ - out_.size();
        out_.append(s.substr(0, room));
    }

    void emit(const Spec &sp, const FmtArg *a);

    std::string take() { return std::move(out_); }

private:
    FmtArgs args_;
    size_t pos_ = 0;
    size_t max_;
    std::string out_;
};

std::string make_cfmt(const Spec &sp, const char *length, char conv) {
    std::string f = "%";
    f += sp.flags;
    if (sp.width >= 0) f += std::to_string(sp.width);
    if (sp.precision >= 0) {
        f += '.';
        f += std::to_string(sp.precision);
    }
    f += length;
    f += conv;
    return f;
}

template <typename T>
std::string run_snprintf(const std::string &cfmt, T value) {
    char small[128];
    int n = std::snprintf(small, sizeof small, cfmt.c_str(), value);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), cfmt.c_str(), value);
    return std::string(big.data(), static_cast<size_t>(n));
}

// A conversion of a string or a whole number without precision and with
// no flag but '-' (or '+' for a signed number), which is most of the
// assembly text: written directly, as snprintf would write it.
bool emit_plain(Formatter &out, const Spec &sp, const FmtArg &a) {
    using K = FmtArg::Kind;
    const char c = sp.conv;
    const bool left = sp.flags == "-";
    const bool plus = sp.flags == "+";
    if (sp.precision >= 0 || !(sp.flags.empty() || left || plus)) return false;
    char digits[24];
    std::string_view text;
    bool negative = false;
    if (c == 's' && a.kind == K::String) {
        if (plus) return false;
        text = a.s ? std::string_view(a.s) : std::string_view("(null)");
    } else {
        std::to_chars_result r{};
        if ((c == 'd' || c == 'i' || c == 's') && (a.kind == K::Signed || (a.kind == K::Unsigned && c != 's'))) {
            const long long v = a.kind == K::Signed ? a.i : static_cast<long long>(a.u);
            negative = v < 0;
            r = std::to_chars(digits, digits + sizeof digits, v);
        } else if ((c == 'u' || c == 'x' || c == 's') && (a.kind == K::Signed || a.kind == K::Unsigned) && !plus) {
            const unsigned long long v = a.kind == K::Signed ? static_cast<unsigned long long>(a.i) : a.u;
            r = std::to_chars(digits, digits + sizeof digits, v, c == 'x' ? 16 : 10);
        } else {
            return false;
        }
        text = std::string_view(digits, static_cast<size_t>(r.ptr - digits));
    }
    const size_t sign = plus && !negative ? 1 : 0;
    const size_t width = sp.width > 0 ? static_cast<size_t>(sp.width) : 0;
    const size_t pad = width > text.size() + sign ? width - text.size() - sign : 0;
    if (pad != 0 && !left) out.put(std::string(pad, ' '));
    if (sign != 0) out.put("+");
    out.put(text);
    if (pad != 0 && left) out.put(std::string(pad, ' '));
    return true;
}

void Formatter::emit(const Spec &sp, const FmtArg *a) {
    using K = FmtArg::Kind;
    char c = sp.conv;
    if (!a) return;  // missing argument: nothing is printed
    if (emit_plain(*this, sp, *a)) return;
    switch (c) {
    case 'd':
    case 'i': {
        long long v = 0;
        if (a->kind == K::Signed) v = a->i;
        else if (a->kind == K::Unsigned) v = static_cast<long long>(a->u);
        else if (a->kind == K::Double) v = whole(a->d);
        else { put("?"); return; }
        put(run_snprintf(make_cfmt(sp, "ll", c), v));
        return;
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        unsigned long long v = 0;
        if (a->kind == K::Signed) v = static_cast<unsigned long long>(a->i);
        else if (a->kind == K::Unsigned) v = a->u;
        else if (a->kind == K::Double) v = static_cast<unsigned long long>(whole(a->d));
        else if (a->kind == K::Pointer) v = reinterpret_cast<uintptr_t>(a->p);
        else { put("?"); return; }
        put(run_snprintf(make_cfmt(sp, "ll", c), v));
        return;
    }
    case 'c': {
        int v = 0;
        if (a->kind == K::Signed) v = static_cast<int>(a->i);
        else if (a->kind == K::Unsigned) v = static_cast<int>(a->u);
        else if (a->kind == K::String) v = (a->s && *a->s) ? static_cast<unsigned char>(*a->s) : '?';
        else { put("?"); return; }
        if (v == 0) {
            // printf writes a NUL byte here; keep the text a C string.
            Spec s2 = sp;
            s2.conv = 's';
            put(run_snprintf(make_cfmt(s2, "", 's'), ""));
            return;
        }
        put(run_snprintf(make_cfmt(sp, "", 'c'), v));
        return;
    }
    case 's': {
        if (a->kind == K::String) {
            put(run_snprintf(make_cfmt(sp, "", 's'), a->s ? a->s : "(null)"));
        } else if (a->kind == K::Signed) {
            Spec s2 = sp; s2.precision = -1;
            put(run_snprintf(make_cfmt(s2, "ll", 'd'), static_cast<long long>(a->i)));
        } else if (a->kind == K::Unsigned) {
            Spec s2 = sp; s2.precision = -1;
            put(run_snprintf(make_cfmt(s2, "ll", 'u'), static_cast<unsigned long long>(a->u)));
        } else if (a->kind == K::Double) {
            Spec s2 = sp; s2.precision = -1;
            put(run_snprintf(make_cfmt(s2, "", 'g'), a->d));
        } else {
            put(run_snprintf(make_cfmt(sp, "", 'p'), a->p));
        }
        return;
    }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
        double v = 0;
        if (a->kind == K::Double) v = a->d;
        else if (a->kind == K::Signed) v = static_cast<double>(a->i);
        else if (a->kind == K::Unsigned) v = static_cast<double>(a->u);
        else { put("?"); return; }
        put(run_snprintf(make_cfmt(sp, "", c), v));
        return;
    }
    case 'p': {
        const void *v = nullptr;
        if (a->kind == K::Pointer) v = a->p;
        else if (a->kind == K::String) v = a->s;
        else if (a->kind == K::Unsigned) v = reinterpret_cast<const void *>(static_cast<uintptr_t>(a->u));
        else if (a->kind == K::Signed) v = reinterpret_cast<const void *>(static_cast<intptr_t>(a->i));
        put(run_snprintf(make_cfmt(sp, "", 'p'), v));
        return;
    }
    default:
        return;
    }
}

// Parses one conversion after a '%' at f[i]; returns the index after it.
// `star` is called for every "*" (to take an argument or note its kind).
template <typename StarFn>
size_t parse_spec(std::string_view f, size_t i, Spec &sp, StarFn star) {
    while (i < f.size() && is_flag(f[i])) {
        if (sp.flags.find(f[i]) == std::string::npos) sp.flags += f[i];
        ++i;
    }
    if (i < f.size() && f[i] == '*') {
        int64_t w = std::clamp<int64_t>(star(), -100000, 100000);
        if (w < 0) {
            if (sp.flags.find('-') == std::string::npos) sp.flags += '-';
            w = -w;
        }
        sp.width = static_cast<int>(w);
        ++i;
    } else {
        int w = -1;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
            w = (w < 0 ? 0 : w) * 10 + (f[i] - '0');
            if (w > 100000) w = 100000;
            ++i;
        }
        sp.width = w;
    }
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (i < f.size() && f[i] == '*') {
            int64_t p = star();
            sp.precision = p < 0 ? -1 : static_cast<int>(p > 100000 ? 100000 : p);
            ++i;
        } else {
            int p = 0;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
                p = p * 10 + (f[i] - '0');
                if (p > 100000) p = 100000;
                ++i;
            }
            sp.precision = p;
        }
    }
    i = skip_length(f, i);
    sp.conv = i < f.size() ? f[i] : 0;
    return i < f.size() ? i + 1 : i;
}

}  // namespace

std::string fmt_format(std::string_view f, FmtArgs args, size_t max_len) {
    Formatter out(args, max_len);
    size_t i = 0;
    while (i < f.size()) {
        size_t pct = f.find('%', i);
        if (pct == std::string_view::npos) {
            out.put(f.substr(i));
            break;
        }
        out.put(f.substr(i, pct - i));
        i = pct + 1;
        if (i >= f.size()) {
            break;  // a lone '%' at the end prints nothing
        }
        if (f[i] == '%') {
            out.put("%");
            ++i;
            continue;
        }
        Spec sp;
        i = parse_spec(f, i, sp, [&] { return out.next_int(); });
        switch (sp.conv) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c': case 's':
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': case 'p':
            out.emit(sp, out.next());
            break;
        case 'n':
            out.next();  // never written through
            break;
        default:
            // Unknown conversion: printed as it stands.
            out.put(f.substr(pct, i - pct));
            break;
        }
    }
    return out.take();
}

std::string fmt_signature(std::string_view f) {
    std::string sig;
    size_t i = 0;
    while (i < f.size()) {
        size_t pct = f.find('%', i);
        if (pct == std::string_view::npos || pct + 1 >= f.size()) break;
        i = pct + 1;
        if (f[i] == '%') {
            ++i;
            continue;
        }
        Spec sp;
        i = parse_spec(f, i, sp, [&] {
            sig += 'i';
            return int64_t{0};
        });
        switch (sp.conv) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c': sig += 'i'; break;
        case 's': sig += 's'; break;
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': sig += 'f'; break;
        case 'p': sig += 'p'; break;
        case 'n': sig += 'p'; break;
        default: break;
        }
    }
    return sig;
}
