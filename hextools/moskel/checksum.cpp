// Checksums of moskel: the -CK option, the reservation of the destinations
// and the computation in sweeps.
#include <cstdlib>
#include <cstring>

#include "alert.h"
#include "moskel.h"

namespace {

constexpr const char *kCkSyntax = "=start-end@dest[+offset][wWidth][tCode][gAlgorithm]";

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char *first_of(const char *s, char a, char b) {
    const char *p = std::strchr(s, a);
    return p ? p : std::strchr(s, b);
}

// The working registers of one computation.
struct Sum {
    int algorithm;
    uint32_t acc = 0, poly = 0, sum2 = 0, count = 0;

    void xor_poly() {
        if (poly <= 0xFFFF && (acc & 1)) acc ^= poly;
    }
    void move() {
        switch (algorithm) {
        case 5:
            acc <<= 1;
            if (acc & (1u << 24)) acc |= 1;
            break;
        case 6:
            acc = (acc << 1) | (acc >> 31);
            break;
        default:  // -5, -6
            acc >>= 1;
            break;
        }
    }
    static uint32_t fold8(uint32_t x) { return (x & 0xFF) + ((x >> 8) & 0xFF); }
    static uint32_t fold16(uint32_t x) { return (x & 0xFFFF) + (x >> 16); }

    void step(uint32_t b, uint32_t a) {
        switch (algorithm) {
        case 1: acc += b; break;
        case -1: acc -= b; break;
        case 2: acc += b << (8 * (a % 2)); break;
        case -2: acc -= b << (8 * (a % 2)); break;
        case 3: acc += b << (8 * (a % 3)); break;
        case -3: acc -= b << (8 * (a % 3)); break;
        case 4: acc += b << (8 * (a % 4)); break;
        case -4: acc -= b << (8 * (a % 4)); break;
        case 5:
        case -5:
            acc |= b << 16;
            for (int i = 0; i < 8; ++i) {
                xor_poly();
                move();
            }
            break;
        case 6:
        case -6: {
            const bool odd = a % 2 != 0;
            const unsigned even_shift = algorithm == 6 ? 24 : 16, odd_shift = algorithm == 6 ? 16 : 24;
            if (!odd) {
                acc |= b << even_shift;
                break;
            }
            acc |= b << odd_shift;
            for (int i = 0; i < 16; ++i) {
                xor_poly();
                move();
            }
            break;
        }
        case 7:
        case -7:
            ++count;
            acc += b;
            sum2 += acc;
            if (algorithm == 7 && count == 256) {
                acc = fold8(acc);
                sum2 = fold8(sum2);
                count = 0;
            }
            break;
        case 8:
        case -8:
            acc += b << (8 * (a % 2));
            if (a % 2) {
                ++count;
                sum2 += acc;
                if (algorithm == 8 && count == 256) {
                    acc = fold16(acc);
                    sum2 = fold16(sum2);
                    count = 0;
                }
            }
            break;
        default:
            break;  // an unknown algorithm adds nothing
        }
    }

    void finish() {
        switch (algorithm) {
        case 5:
        case 6:
        case -5:
        case -6:
            for (int i = 0; i < 15; ++i) {
                xor_poly();
                move();
            }
            break;
        case 7:
            if (count) {
                acc = fold8(acc);
                sum2 = fold8(sum2);
            }
            acc = fold8(acc);
            sum2 = fold8(sum2);
            acc = (sum2 << 8) | (acc & 0xFF);
            break;
        case -7:
            acc = (sum2 << 8) | (acc & 0xFF);
            break;
        case 8:
            if (count) {
                acc = fold16(acc);
                sum2 = fold16(sum2);
            }
            acc = fold16(acc);
            sum2 = fold16(sum2);
            acc = (sum2 << 16) | (acc & 0xFFFF);
            break;
        case -8:
            acc = (sum2 << 16) | (acc & 0xFFFF);
            break;
        default:
            break;
        }
    }
};

// One computation; true when the result was stored.
bool compute(ChecksumSpec &ck) {
    Sum s{ck.algorithm};
    switch (std::abs(ck.algorithm)) {
    case 5:
    case 6: s.poly = ck.offset; break;
    case 7:
    case 8: break;
    default: s.acc = ck.offset; break;
    }
    bool unused = false;
    const ImagePage *page = ms.image.first_at_or_after(ck.start & ~(kPageSize - 1));
    unsigned i = page && page->base <= ck.start ? ck.start % kPageSize : 0;
    for (; page; page = ms.image.next(page), i = 0) {
        if (page->base > ck.end) break;
        bool ended = false;
        for (; i < kPageSize; ++i) {
            const uint32_t a = page->base + i;
            if (a > ck.end) {
                ended = true;
                break;
            }
            if (ck.even_only && a % 2) continue;
            const Cell &c = page->cells[i];
            s.step(c.value, a);
            if (c.kind == KIND_UNUSED || c.kind == KIND_DELETED) unused = true;
            if (c.kind == KIND_RESERVED) return false;  // another result is still to come
            if (a >= ck.end) {
                ended = true;
                break;
            }
        }
        if (ended) break;
    }
    s.finish();
    if (unused) alert_report(963);
    uint32_t result = s.acc;
    if (ck.width < 4) result &= (1u << (8 * ck.width)) - 1;
    ck.offset = result;
    ck.state = ChecksumSpec::DONE;
    for (unsigned j = 0; j < ck.width; ++j) {
        const unsigned k = ck.big_endian ? ck.width - 1 - j : j;
        store_byte(uint8_t(result >> (8 * k)), ck.dest + j * (ck.trailing_bytes + 1), KIND_CHECKSUM);
    }
    return true;
}

}  // namespace

void option_checksum(const char *arg, MemoryKind forced) {
    if (ms.checksums.size() >= kMaxChecksums) {
        alert_report(1198, "-CK", kMaxChecksums);
        return;
    }
    auto bad = [] { alert_report(941, "-CK", "-CK", kCkSyntax); };
    const char *eq = std::strchr(arg, '=');
    if (!eq) return bad();
    const char *dash = std::strchr(eq + 1, '-');
    if (!dash) return bad();
    const char *at = std::strchr(dash + 1, '@');
    if (!at) return bad();
    ChecksumSpec ck;
    ck.forced = forced;
    if (!scan_hex(eq + 1, ck.start) || !scan_hex(dash + 1, ck.end) || !scan_hex(at + 1, ck.dest)) return bad();
    if (!scale(ck.start, false, "-CK") || !scale(ck.end, true, "-CK") || !scale(ck.dest, false, "-CK")) return;
    const char *controls = at + 1;
    if (const char *plus = std::strchr(controls, '+')) {
        if (!scan_hex(plus, ck.offset)) return bad();
    }
    if (const char *w = first_of(controls, 'w', 'W')) {
        char *end;
        const long width = std::strtol(w + 1, &end, 10);
        const bool ok = end != w + 1;
        if (!ok || width == 0 || width < -4 || width > 4) {
            alert_report(948);
        } else {
            ck.width = unsigned(width < 0 ? -width : width);
            ck.big_endian = width > 0;
        }
    }
    if (const char *t = first_of(controls, 't', 'T')) {
        if (!scan_hex(t + 1, ck.trailing)) return bad();
        unsigned digits = 0;
        while (hex_digit(t[1 + digits]) >= 0) ++digits;
        ck.trailing_bytes = digits / 2;
    }
    if (const char *g = first_of(controls, 'g', 'G')) {
        long long algorithm;
        if (!scan_int(g + 1, algorithm)) return bad();
        if (algorithm == 0 || algorithm < -8 || algorithm > 8) {
            alert_report(1240, algorithm);
            ck.algorithm = 0;
        } else {
            ck.algorithm = int(algorithm);
        }
    }
    if (first_of(controls, 'v', 'V')) ck.even_only = true;
    if (ck.algorithm == 7 || ck.algorithm == -7) ck.width = 2;
    if (ck.algorithm == 8 || ck.algorithm == -8) ck.width = 4;
    if (ck.start > ck.end) alert_report(949);
    const uint64_t area = uint64_t(ck.width) * (1 + ck.trailing_bytes);
    if (!address_room(ck.dest, area, "-CK")) return;
    ms.checksums.push_back(ck);
}

void checksums_reserve() {
    for (const ChecksumSpec &ck : ms.checksums) {
        uint32_t a = ck.dest;
        for (unsigned j = 0; j < ck.width; ++j) {
            store_byte(0, a++, KIND_RESERVED | ck.forced);
            for (unsigned k = ck.trailing_bytes; k >= 1; --k)
                store_byte(k <= 4 ? uint8_t(ck.trailing >> (8 * (k - 1))) : 0, a++, KIND_TRAILING | ck.forced);
        }
    }
}

void checksums_compute() {
    for (bool progress = true; progress;) {
        progress = false;
        for (ChecksumSpec &ck : ms.checksums)
            if (ck.state != ChecksumSpec::DONE && compute(ck)) progress = true;
    }
    for (const ChecksumSpec &ck : ms.checksums)
        if (ck.state != ChecksumSpec::DONE) alert_report(945, ck.start, ck.end);
}
