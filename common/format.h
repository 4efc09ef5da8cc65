// Type-safe printf-style formatting.
//
// Every formatted text of the toolchain (message texts from the message
// description file, interned printf results, heap printf results) goes through
// fmt_format. The arguments are captured with their types, so a format whose
// conversions do not match them (a text from a message file, say) can never
// read past the arguments or reinterpret them: a missing argument prints
// nothing, and a conversion of the wrong kind prints the argument converted
// sensibly (a number for %s prints the number, a string for %d prints "?").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

struct FmtArg {
    enum class Kind : uint8_t { Signed, Unsigned, Double, String, Pointer };
    Kind kind = Kind::Signed;
    union {
        int64_t i;
        uint64_t u;
        double d;
        const char *s;
        const void *p;
    };

    FmtArg() : i(0) {}
    template <typename T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    FmtArg(T v) {
        if constexpr (std::is_enum_v<T>) {
            kind = Kind::Signed;
            i = static_cast<int64_t>(v);
        } else if constexpr (std::is_same_v<T, bool>) {
            kind = Kind::Signed;
            i = v ? 1 : 0;
        } else if constexpr (std::is_signed_v<T>) {
            kind = Kind::Signed;
            i = v;
        } else {
            kind = Kind::Unsigned;
            u = v;
        }
    }
    FmtArg(double v) : kind(Kind::Double), d(v) {}
    FmtArg(float v) : kind(Kind::Double), d(v) {}
    FmtArg(const char *v) : kind(Kind::String), s(v) {}
    FmtArg(char *v) : kind(Kind::String), s(v) {}
    // A std::string argument must outlive the call; it always does when the
    // FmtArg is made from the call's own arguments.
    FmtArg(const std::string &v) : kind(Kind::String), s(v.c_str()) {}
    FmtArg(std::nullptr_t) : kind(Kind::String), s(nullptr) {}
    template <typename T>
        requires(!std::is_same_v<std::remove_cv_t<T>, char>)
    FmtArg(T *v) : kind(Kind::Pointer), p(v) {}
};

using FmtArgs = std::span<const FmtArg>;

// Formats like printf. Recognised: flags "-+ #0", width and precision (also
// "*"), length modifiers hh h l ll j z t L q I64 (accepted and ignored: the
// argument's own width counts), conversions d i u o x X c s f F e E g G a A p %.
// "%m" is not special here. `max_len` bounds the result (characters past it
// are dropped).
std::string fmt_format(std::string_view format, FmtArgs args, size_t max_len = SIZE_MAX);

// Convenience form with the arguments inline.
template <typename... Args>
std::string fmt(std::string_view format, const Args &...args) {
    if constexpr (sizeof...(Args) == 0) {
        return fmt_format(format, {});
    } else {
        const FmtArg a[] = {FmtArg(args)...};
        return fmt_format(format, FmtArgs(a, sizeof...(Args)));
    }
}

// The conversions a format expects, in order, one letter each: 'i' integer
// (d i u o x X c, and the "*" of a width or precision), 'f' floating, 's'
// string, 'p' pointer. Used by the checks that compare message texts with the
// arguments their callers pass.
std::string fmt_signature(std::string_view format);
