// The run-time routines of the C library, built for the host and checked
// against the host's own arithmetic: integer division and remainder of every
// sign combination, variable shifts, and both float forms against values
// computed on the host and rounded to the target's format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rt_host_fp.h"

// The integer routines as they stand in lib/rt, under host names (the 8x8
// products, written in assembly, are proven on the simulator: mul88all.c). char and
// short have the target's widths on the host; int and long are wider there,
// which the routines' results do not depend on once cut to the target width.
namespace {
// The 24-bit routines work in a 32-bit host type; only the low 24 bits of
// their results count.
#define DM_HOST_U24 uint32_t
#define DM_HOST_S24 int32_t
#define __lbdiv host_lbdiv
#define __lbmod host_lbmod
#define __abdiv host_abdiv
#define __abmod host_abmod
#define __lwdiv host_lwdiv
#define __lwmod host_lwmod
#define __awdiv host_awdiv
#define __awmod host_awmod
#define __ltdiv host_ltdiv
#define __ltmod host_ltmod
#define __atdiv host_atdiv
#define __atmod host_atmod
#define __lldiv host_lldiv
#define __llmod host_llmod
#define __aldiv host_aldiv
#define __almod host_almod
#define __bmul host_bmul
#define __wmul host_wmul
#define __bshl host_bshl
#define __abshr host_abshr
#define __lbshr host_lbshr
#include "lbdiv.c"
#include "lbmod.c"
#include "abdiv.c"
#include "abmod.c"
#include "lwdiv.c"
#include "lwmod.c"
#include "awdiv.c"
#include "awmod.c"
#include "ltdiv.c"
#include "ltmod.c"
#include "atdiv.c"
#include "atmod.c"
#include "lldiv.c"
#include "llmod.c"
#include "aldiv.c"
#include "almod.c"
#include "bmul.c"
#include "wmul.c"
#include "bshl.c"
#include "abshr.c"
#include "lbshr.c"
}  // namespace

using rthost::FloatForm;

TEST(RunTime, ByteDivisionEveryPair) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const auto ua = static_cast<unsigned char>(a), ub = static_cast<unsigned char>(b);
            const auto sa = static_cast<signed char>(a), sb = static_cast<signed char>(b);
            ASSERT_EQ(host_bmul(ua, ub), static_cast<unsigned char>(a * b)) << a << "*" << b;
            if (b == 0) {
                // a divisor of 0: all ones, and the dividend as remainder
                ASSERT_EQ(host_lbdiv(ua, 0), 0xFF);
                ASSERT_EQ(host_lbmod(ua, 0), ua);
                continue;
            }
            ASSERT_EQ(host_lbdiv(ua, ub), ua / ub) << a << "/" << b;
            ASSERT_EQ(host_lbmod(ua, ub), ua % ub) << a << "%" << b;
            // -128 / -1 wraps to -128 on the target
            ASSERT_EQ(host_abdiv(sa, sb), static_cast<signed char>(sa / sb)) << int(sa) << "/" << int(sb);
            ASSERT_EQ(host_abmod(sa, sb), static_cast<signed char>(sa % sb)) << int(sa) << "%" << int(sb);
        }
    }
}

TEST(RunTime, WordAndLongDivisionSignsAndEdges) {
    const int16_t words[] = {0, 1, -1, 2, -2, 7, -7, 100, -100, 255, 256, -256, 12345, -12345, 32767, -32768};
    for (int16_t a : words) {
        for (int16_t b : words) {
            const auto ua = static_cast<uint16_t>(a), ub = static_cast<uint16_t>(b);
            EXPECT_EQ(static_cast<uint16_t>(host_wmul(ua, ub)), static_cast<uint16_t>(uint32_t{ua} * ub));
            if (b == 0) {
                EXPECT_EQ(static_cast<uint16_t>(host_lwdiv(ua, 0)), 0xFFFFu);
                EXPECT_EQ(static_cast<uint16_t>(host_lwmod(ua, 0)), ua);
                continue;
            }
            const int expect_q = (a == -32768 && b == -1) ? -32768 : a / b;
            EXPECT_EQ(static_cast<int16_t>(host_awdiv(a, b)), expect_q) << a << "/" << b;
            EXPECT_EQ(static_cast<int16_t>(host_awmod(a, b)), (a == -32768 && b == -1) ? 0 : a % b) << a << "%" << b;
            EXPECT_EQ(static_cast<uint16_t>(host_lwdiv(ua, ub)), ua / ub) << ua << "/" << ub;
            EXPECT_EQ(static_cast<uint16_t>(host_lwmod(ua, ub)), ua % ub) << ua << "%" << ub;
        }
    }
    // 24 bits: operands sign-extended from bit 23, results compared in 24 bits.
    const int32_t triples[] = {1, -1, 3, -3, 255, -256, 65537, -65537, 8388607, -8388608, 12345, -7, 4000000};
    for (int32_t a : triples) {
        for (int32_t b : triples) {
            const uint32_t ua = static_cast<uint32_t>(a) & 0xFFFFFF, ub = static_cast<uint32_t>(b) & 0xFFFFFF;
            EXPECT_EQ(host_ltdiv(ua, ub) & 0xFFFFFF, ua / ub) << ua << "/" << ub;
            EXPECT_EQ(host_ltmod(ua, ub) & 0xFFFFFF, ua % ub) << ua << "%" << ub;
            const int32_t q = (a == -8388608 && b == -1) ? a : a / b;
            EXPECT_EQ(host_atdiv(a, b) & 0xFFFFFF, static_cast<uint32_t>(q) & 0xFFFFFF) << a << "/" << b;
            EXPECT_EQ(host_atmod(a, b) & 0xFFFFFF, static_cast<uint32_t>(a % b) & 0xFFFFFF) << a << "%" << b;
        }
    }
    const int32_t longs[] = {1, -1, 3, -3, 65537, -65537, 2000000000, -2000000000, INT32_MAX, INT32_MIN, 12345, -7};
    for (int32_t a : longs) {
        for (int32_t b : longs) {
            const auto ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
            EXPECT_EQ(static_cast<uint32_t>(host_lldiv(ua, ub)), ua / ub) << ua << "/" << ub;
            EXPECT_EQ(static_cast<uint32_t>(host_llmod(ua, ub)), ua % ub) << ua << "%" << ub;
            if (a == INT32_MIN && b == -1) continue;
            EXPECT_EQ(static_cast<int32_t>(host_aldiv(a, b)), a / b) << a << "/" << b;
            EXPECT_EQ(static_cast<int32_t>(host_almod(a, b)), a % b) << a << "%" << b;
        }
    }
}

TEST(RunTime, ShiftsByAnyCount) {
    for (int n = 0; n < 256; ++n) {
        const auto c = static_cast<unsigned char>(n);
        EXPECT_EQ(host_bshl(0x81, c), n < 8 ? static_cast<unsigned char>(0x81 << n) : 0) << n;
        EXPECT_EQ(host_lbshr(0x81, c), n < 8 ? 0x81 >> n : 0) << n;
        EXPECT_EQ(host_abshr(-100, c), n < 8 ? (-100 >> n) : -1) << n;
        EXPECT_EQ(host_abshr(100, c), n < 8 ? (100 >> n) : 0) << n;
    }
}

namespace {

uint32_t bits32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// A host value in the 24-bit form: 15 fraction bits, rounded to nearest,
// ties to even; exact values of the host are first taken as doubles.
uint32_t bits24(double v) {
    if (v == 0) return std::signbit(v) ? 0x800000 : 0;
    const uint32_t sign = v < 0 ? 0x800000 : 0;
    int e;
    double m = std::frexp(std::fabs(v), &e);  // m in [0.5, 1)
    double scaled = std::ldexp(m, 16);          // 16 significant bits
    double r = std::nearbyint(scaled);          // ties to even (default mode)
    if (r >= 65536.0) {
        r /= 2;
        ++e;
    }
    const int biased = e - 1 + 127;
    return sign | (static_cast<uint32_t>(biased) << 15) | (static_cast<uint32_t>(r) & 0x7FFF);
}
double from24(uint32_t u) {
    const int e = (u >> 15) & 0xFF;
    if (e == 0) return (u & 0x800000) ? -0.0 : 0.0;
    const double m = 1.0 + (u & 0x7FFF) / 32768.0;
    const double v = std::ldexp(m, e - 127);
    return (u & 0x800000) ? -v : v;
}

// Deterministic operands: small and large magnitudes, both signs, near ties.
std::vector<double> operands() {
    std::vector<double> v = {1.0, -1.0, 0.5, 3.0, -3.0, 10.0, 0.1, -0.1, 1234.5678, -98765.4321, 1e-10, 3e10,
                             1.0000305, 65535.0, 0.333333, 2.0, -2.5, 7.75, 1e15, -1e-15};
    uint32_t x = 12345;
    for (int i = 0; i < 60; ++i) {
        x = x * 1103515245u + 12345u;
        const double m = 1.0 + (x >> 8) / 16777216.0;
        const int e = static_cast<int>((x >> 3) % 40) - 20;
        v.push_back(((x & 1) ? -1.0 : 1.0) * std::ldexp(m, e));
    }
    return v;
}

}  // namespace

TEST(RunTime, Float32MatchesTheHost) {
    const FloatForm &f = rthost::f32;
    for (double da : operands()) {
        for (double db : operands()) {
            const float a = static_cast<float>(da), b = static_cast<float>(db);
            const uint32_t ua = bits32(a), ub = bits32(b);
            EXPECT_EQ(f.add(ua, ub), bits32(a + b)) << a << " + " << b;
            EXPECT_EQ(f.sub(ua, ub), bits32(a - b)) << a << " - " << b;
            EXPECT_EQ(f.mul(ua, ub), bits32(a * b)) << a << " * " << b;
            EXPECT_EQ(f.div(ua, ub), bits32(a / b)) << a << " / " << b;
            EXPECT_EQ(f.ge(ua, ub), a >= b) << a << " >= " << b;
            EXPECT_EQ(f.eq(ua, ub), a == b) << a << " == " << b;
        }
    }
    // Zeros of both signs are equal; x - x is +0; a zero divisor gives infinity.
    EXPECT_EQ(f.eq(0x80000000u, 0), 1);
    EXPECT_EQ(f.ge(0x80000000u, 0), 1);
    EXPECT_EQ(f.sub(bits32(3.5f), bits32(3.5f)), 0u);
    EXPECT_EQ(f.div(bits32(-2.0f), 0), 0xFF800000u);
    // Too large gives infinity; too small for a normal value gives zero.
    EXPECT_EQ(f.mul(bits32(1e30f), bits32(-1e30f)), 0xFF800000u);
    EXPECT_EQ(f.mul(bits32(1e-30f), bits32(1e-30f)), 0u);
    EXPECT_EQ(f.add(bits32(3e38f), bits32(3e38f)), 0x7F800000u);
    // Conversions: to float rounded, back truncated toward zero.
    const int32_t ints[] = {0, 1, -1, 7, -7, 100, 16777217, -16777219, 2147483647, INT32_MIN, 123456789};
    for (int32_t i : ints) {
        EXPECT_EQ(f.from_long(i), bits32(static_cast<float>(i))) << i;
        EXPECT_EQ(f.from_ulong(static_cast<uint32_t>(i)), bits32(static_cast<float>(static_cast<uint32_t>(i)))) << i;
    }
    EXPECT_EQ(f.from_schar(-128), bits32(-128.0f));
    const float reals[] = {0.0f, 0.99f, -0.99f, 1.5f, -1.5f, 32767.9f, -32768.0f, 123456.7f, -2147483520.0f, 4e9f};
    for (float r : reals) {
        if (r > -2147483648.0f && r < 2147483648.0f) {
            EXPECT_EQ(f.to_long(bits32(r)), static_cast<int32_t>(r)) << r;
        }
        if (r >= 0) {
            EXPECT_EQ(f.to_ulong(bits32(r)), static_cast<uint32_t>(r)) << r;
        }
        if (r > -32769.0f && r < 32768.0f) {
            EXPECT_EQ(f.to_int(bits32(r)), static_cast<int16_t>(r)) << r;
        }
    }
}

TEST(RunTime, Float24MatchesTheHostRoundedToTheTargetForm) {
    const FloatForm &f = rthost::f24;
    for (double da : operands()) {
        for (double db : operands()) {
            const uint32_t ua = bits24(da), ub = bits24(db);
            const double a = from24(ua), b = from24(ub);  // exact in a double
            EXPECT_EQ(f.add(ua, ub), bits24(a + b)) << a << " + " << b;
            EXPECT_EQ(f.sub(ua, ub), bits24(a - b)) << a << " - " << b;
            EXPECT_EQ(f.mul(ua, ub), bits24(a * b)) << a << " * " << b;
            EXPECT_EQ(f.div(ua, ub), bits24(a / b)) << a << " / " << b;
            EXPECT_EQ(f.ge(ua, ub), a >= b) << a << " >= " << b;
            EXPECT_EQ(f.eq(ua, ub), a == b) << a << " == " << b;
        }
    }
    EXPECT_EQ(f.mul(bits24(1e30), bits24(1e30)), 0x7F8000u);
    EXPECT_EQ(f.div(bits24(-1e-30), bits24(1e30)), 0x800000u);
    const int32_t ints[] = {0, 1, -1, 255, -256, 32767, -32768, 65537, 1000003, -8388607};
    for (int32_t i : ints) EXPECT_EQ(f.from_long(i), bits24(i)) << i;
    EXPECT_EQ(f.to_long(bits24(-1234.75)), -1234);
    EXPECT_EQ(f.to_int(bits24(0.75)), 0);
    EXPECT_EQ(f.to_ulong(bits24(65280.0)), 65280u);
}

// The rounded results that floats.c expects of the target are the host's
// results in the 24-bit form.
#include "../../tests/e2e/programs/float_cases.h"

TEST(RunTime, FloatProgramExpectsTheHostsRoundedResults) {
    const auto host = [](double a, char op, double b) {
        const double x = from24(bits24(a)), y = from24(bits24(b));
        return bits24(op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y);
    };
#define FC(n, a, op, b, bits) EXPECT_EQ(host(a, #op[0], b), bits) << "case " << n;
    FLOAT_CASES
#undef FC
}
