// The image edits of moskel: masks, fills, finds (with replace and delete),
// serial codes and strings.
#include <cctype>
#include <cstring>

#include "alert.h"
#include "moskel.h"

namespace {

constexpr const char *kMaskSyntax = "=hexcode@start-end";
constexpr const char *kFillSyntax = "=hexcode@start-end[,data]";
constexpr const char *kFindSyntax = "=findcode[Mbitmask]@start-end[/align][w][tTitle]([,REPLACE=...]|[,DELETE])";
constexpr const char *kSerialSyntax = "=value[+/-incr]@address[+/-interval][r<repetitions>]";
constexpr const char *kStringSyntax = "@address[tCode]=\"Some string\"";

unsigned digit_run(const char *p) {
    unsigned n = 0;
    while (hex_value(p[n]) >= 0) ++n;
    return n;
}

// Position of the first of two characters in s, or npos.
size_t first_of(std::string_view s, char a, char b) {
    size_t i = s.find(a), j = s.find(b);
    return i < j ? i : j;
}

// "=code@start-end": the code bytes and the scaled range. `ok` false on a
// missing or unreadable part (941 left to the caller); 951 for start > end.
struct CodeRange {
    bool ok = false;
    bool range_ok = true;
    std::vector<uint8_t> code;
    bool code_ok = false;
    uint32_t start = 0, end = 0;
    const char *after_end = nullptr;
};

CodeRange code_range(const char *arg, const char *option) {
    CodeRange r;
    const char *eq = std::strchr(arg, '=');
    const char *at = std::strchr(arg, '@');
    if (!eq || !at) return r;
    const char *dash = std::strchr(at + 1, '-');
    if (!dash) return r;
    uint32_t start, end;
    if (!scan_hex(at + 1, start) || !scan_hex(dash + 1, end, &r.after_end)) return r;
    if (digit_run(eq + 1) == 0) {
        // No code digits at all: an unreadable code.
        return r;
    }
    r.ok = true;
    unsigned digits;
    r.code_ok = read_code(eq + 1, option, r.code, digits);
    if (!scale(start, false, option) || !scale(end, true, option)) {
        r.range_ok = false;
        return r;
    }
    r.start = start;
    r.end = end;
    if (start > end) {
        alert_report(951);
        r.range_ok = false;
    }
    return r;
}

uint32_t code_value(const std::vector<uint8_t> &bytes) {
    uint32_t v = 0;
    for (uint8_t b : bytes) v = (v << 8) | b;
    return v;
}

// Exactly `digits` hexadecimal digits at p, read into v.
bool exact_digits(const char *p, unsigned digits, uint32_t &v) {
    if (digit_run(p) != digits) return false;
    v = 0;
    for (unsigned i = 0; i < digits; ++i) v = (v << 4) | unsigned(hex_value(p[i]));
    return true;
}

}  // namespace

void option_mask(const char *arg) {
    if (ms.masks.size() >= kMaxMasks) {
        alert_report(1198, "-MASK", kMaxMasks);
        return;
    }
    CodeRange r = code_range(arg, "-MASK");
    if (!r.ok) {
        alert_report(941, "-MASK", "-MASK", kMaskSyntax);
        return;
    }
    if (!r.code_ok || !r.range_ok) return;
    ms.masks.push_back(MaskSpec{r.start, r.end, r.code});
}

void option_fill(const char *arg) {
    if (ms.fills.size() >= kMaxFills) {
        alert_report(1198, "-FILL", kMaxFills);
        return;
    }
    CodeRange r = code_range(arg, "-FILL");
    if (!r.ok) {
        alert_report(941, "-FILL", "-FILL", kFillSyntax);
        return;
    }
    FillSpec f{r.start, r.end, r.code, false};
    if (const char *comma = std::strchr(arg, ',')) {
        if (comma[1] == '\0') {
            alert_report(924, "-FILL");
            return;
        }
        if (!word_is(comma + 1, "data", 4)) {
            alert_report(930, "-FILL");
            return;
        }
        f.data_only = true;
    }
    if (!r.code_ok || !r.range_ok) return;
    // Every filled byte is kept in the image: a range far beyond any chip's
    // memory would only exhaust the host's.
    if (uint64_t(f.end) - f.start + 1 > kMaxFillBytes) {
        alert_report(3310, "-FILL", f.start, f.end, kMaxFillBytes);
        return;
    }
    ms.fills.push_back(std::move(f));
}

void option_find(const char *arg) {
    if (ms.finds.size() >= kMaxFinds) {
        alert_report(1198, "-FIND", kMaxFinds);
        return;
    }
    const std::string_view a(arg);
    CodeRange r = code_range(arg, "-FIND");
    if (!r.ok) {
        alert_report(941, "-FIND", "-FIND", kFindSyntax);
        return;
    }
    if (!r.code_ok || !r.range_ok) return;
    FindSpec f;
    f.bytes = unsigned(r.code.size());
    f.code = code_value(r.code);
    f.start = r.start;
    f.end = r.end;
    const size_t t = first_of(a, 't', 'T');
    const size_t comma = a.find(',');
    const size_t m = first_of(a, 'm', 'M');
    if (m < t && m < comma) {
        uint32_t mask;
        if (exact_digits(arg + m + 1, 2 * f.bytes, mask))
            f.mask = mask;
        else
            alert_report(1201);
    }
    f.warn = first_of(a, 'w', 'W') < t;
    if (t != std::string_view::npos) {
        std::string title = fmt("%14s", std::string(a.substr(t + 1)));
        size_t c = title.find(',');
        if (c != std::string::npos) title.resize(c);
        if (title.size() > 15) title.resize(15);
        f.title = title;
    }
    if (const char *slash = std::strchr(arg, '/')) {
        uint32_t align;
        if (!scan_hex(slash + 1, align)) {
            alert_report(941, "-FIND", "-FIND", kFindSyntax);
            return;
        }
        uint64_t scaled = uint64_t(align) * ms.unit;
        if (scaled == 0 || scaled > 0xFFFFFFFFu) {
            alert_report(1245, "-FIND /align");
            return;
        }
        f.align = uint32_t(scaled);
    }
    if (comma != std::string_view::npos) {
        const char *s = arg + comma + 1;
        if (word_is(s, "REPLACE=", 8)) {
            const char *p = s + 8;
            unsigned digits = digit_run(p);
            if (digits == 0) {
                alert_report(941, ",REPLACE", ",REPLACE", "=replacecode[Mbitmask]");
            } else if (!exact_digits(p, 2 * f.bytes, f.replace)) {
                alert_report(1201);
            } else {
                f.replace_mask = 0xFFFFFFFFu;
                p += digits;
                if (*p == 'm' || *p == 'M') {
                    uint32_t rm;
                    if (exact_digits(p + 1, 2 * f.bytes, rm))
                        f.replace_mask = rm;
                    else
                        alert_report(1201);
                }
            }
        } else if (word_is(s, "DELETE", 6)) {
            f.del = true;
            if (s[6] != '\0' && !std::isspace(static_cast<unsigned char>(s[6])))
                alert_report(941, ",DELETE", ",DELETE", "");
        }
    }
    const uint32_t shifted = f.start + f.start % f.align;
    f.start = shifted < f.start ? 0xFFFFFFFFu : shifted;
    ms.finds.push_back(std::move(f));
}

void option_serial(const char *arg, MemoryKind forced) {
    if (ms.serials.size() >= kMaxSerials) {
        alert_report(1198, "-SERIAL", kMaxSerials);
        return;
    }
    auto bad = [] { alert_report(941, "-SERIAL", "-SERIAL", kSerialSyntax); };
    const char *eq = std::strchr(arg, '=');
    if (!eq) return bad();
    SerialSpec s;
    s.forced = forced;
    const char *end;
    if (!scan_hex(eq + 1, s.value, &end)) return bad();
    const char *digits = eq + 1;
    while (*digits == ' ' || *digits == '+' || *digits == '-') ++digits;
    unsigned n = (digit_run(digits) + 1) / 2;
    if (n < 1 || n > 8) {
        alert_report(956, 8);
        return;
    }
    s.bytes = n;
    if (*end == '+' || *end == '-') {
        if (!scan_hex(end, s.increment)) return bad();
    }
    const char *at = std::strchr(end, '@');
    if (!at) return bad();
    if (!scan_hex(at + 1, s.address)) return bad();
    if (!scale(s.address, false, "-SERIAL")) return;
    const std::string_view rest(at + 1);
    size_t r = rest.find('r');
    if (r == std::string_view::npos) r = rest.find('R');
    if (r != std::string_view::npos) {
        if (!scan_int(at + 1 + r + 1, s.repetitions)) return bad();
        if (s.repetitions < 1) return bad();
    }
    size_t sign = rest.find('+');
    if (sign == std::string_view::npos) sign = rest.find('-');
    if (sign != std::string_view::npos) {
        if (!scan_hex(at + 1 + sign, s.interval)) return bad();
        s.interval *= ms.unit;
    } else {
        s.interval = n;
    }
    // Every stored byte must lie inside the 32-bit address space.
    const int64_t step = static_cast<int32_t>(s.interval);
    const int64_t last = int64_t(s.address) + step * (s.repetitions - 1);
    if (last < 0 || last + n - 1 > 0xFFFFFFFFLL || s.repetitions > 0x100000000LL) {
        alert_report(3301, "-SERIAL", s.address);
        return;
    }
    ms.serials.push_back(s);
}

void option_string(const char *arg, bool packed, MemoryKind forced) {
    if (ms.strings.size() >= kMaxStrings) {
        alert_report(1198, "-STRING/-STRPACK", kMaxStrings);
        return;
    }
    auto bad = [] { alert_report(941, "-STRING", "-STRING", kStringSyntax); };
    const char *at = std::strchr(arg, '@');
    if (!at) return bad();
    const char *eq = std::strchr(at, '=');
    if (!eq) return bad();
    StringSpec s;
    s.packed = packed;
    s.forced = forced;
    if (!scan_hex(at + 1, s.address)) return bad();
    if (!scale(s.address, false, packed ? "-STRPACK" : "-STRING")) return;
    s.text = eq + 1;
    if (!packed) {
        const std::string_view after(at);
        size_t t = first_of(after, 't', 'T');
        if (t != std::string_view::npos && at + t < eq) {
            if (!scan_hex(at + t + 1, s.trailing)) return bad();
            s.trailing_bytes = unsigned(eq + 1 - (at + t + 1)) / 2;
        }
    }
    uint64_t count;
    const uint64_t chars = s.text.size() + 1;
    if (packed)
        count = 2 * ((chars + 1) / 2);
    else
        count = chars * (1 + s.trailing_bytes);
    if (!address_room(s.address, count, packed ? "-STRPACK" : "-STRING")) return;
    ms.strings.push_back(std::move(s));
}

// ---- Applying the edits ---------------------------------------------------------------

void fills_apply() {
    for (const FillSpec &f : ms.fills) {
        const size_t m = f.code.size();
        if (!f.data_only) {
            for (uint32_t a = f.start;; ++a) {
                store_byte(f.code[a % m], a, KIND_FILL);
                if (a == f.end) break;
            }
            continue;
        }
        const uint32_t length = ms.record_length;
        uint64_t block = f.start - f.start % length;
        while (block <= f.end) {
            // Blocks on pages that do not exist hold no data: go to the next page.
            const ImagePage *page = ms.image.first_at_or_after(uint32_t(block) & ~(kPageSize - 1));
            if (!page || page->base > f.end) break;
            if (page->base > block + length - 1) {
                block = page->base - page->base % length;
                continue;
            }
            bool data = false;
            for (uint64_t a = block; a < block + length && !data; ++a) {
                const ImagePage *p = ms.image.find(uint32_t(a));
                if (!p) continue;
                const MemoryKind k = p->cells[a % kPageSize].kind;
                data = k != KIND_UNUSED && k != KIND_FILL && k != KIND_DELETED;
            }
            if (data)
                for (uint64_t a = block; a < block + length && a <= f.end; ++a)
                    store_byte(f.code[a % m], uint32_t(a), KIND_FILL);
            block += length;
        }
    }
}

void finds_apply(FILE *log) {
    if (log) std::fputs("### OP Code find / replace / delete results ###", log);
    for (size_t i = ms.finds.size(); i-- > 0;) {
        FindSpec &f = ms.finds[i];
        const unsigned n = f.bytes;
        const int width = int(2 * n);
        const uint32_t low_mask = n <= 3 ? (1u << (8 * n)) - 1 : 0xFFFFFFFFu;
        if (log) std::fputs(fmt("\n Search results for %s (%0*lXh & %0*lXh):", f.title, width, f.code, width, f.mask).c_str(), log);
        uint64_t a = f.start;
        while (a < f.end) {
            const ImagePage *page = ms.image.find(uint32_t(a));
            if (!page) {
                // No page here: on to the first candidate on the next existing page.
                const ImagePage *next = ms.image.first_at_or_after(uint32_t(a) & ~(kPageSize - 1));
                if (!next || next->base >= f.end) break;
                a += (next->base - a + f.align - 1) / f.align * f.align;
                continue;
            }
            uint32_t value = 0;
            unsigned got = 0;
            for (; got < n && a + got <= 0xFFFFFFFFu; ++got) {
                const ImagePage *p = ms.image.find(uint32_t(a + got));
                if (!p) break;
                const Cell &c = p->cells[(a + got) % kPageSize];
                if (c.kind <= KIND_DELETED) break;
                value = (value << 8) | c.value;
            }
            value &= low_mask;
            if (got == n && (value & f.mask) == (f.code & f.mask)) {
                ++f.found;
                if (f.warn) alert_report(1212, f.title, width, value, uint32_t(a));
                if (log) std::fputs(fmt("\n  found (%0*lXh) at address %lXh", width, value, uint32_t(a)).c_str(), log);
                if (f.replace_mask != 0) {
                    const uint32_t replaced = ((value & ~f.replace_mask) | (f.replace & f.replace_mask)) & low_mask;
                    for (unsigned j = 0; j < n; ++j)
                        store_byte(j < 4 ? uint8_t(replaced >> (8 * j)) : 0, uint32_t(a + j), KIND_REPLACED);
                    if (log) std::fputs(fmt(", replaced with (%0*lXh)", width, replaced).c_str(), log);
                } else if (f.del) {
                    for (unsigned j = 0; j < n; ++j) store_byte(0, uint32_t(a + j), KIND_DELETED);
                    if (log) std::fputs(" and deleted", log);
                }
            }
            a += f.align;
        }
        if (log && f.found == 0) std::fputs("\n  No occurances found.", log);
    }
    if (log) std::fputs("\n\n", log);
}

void serials_apply() {
    for (size_t i = ms.serials.size(); i-- > 0;) {
        SerialSpec s = ms.serials[i];
        for (long long r = 0; r < s.repetitions; ++r) {
            for (unsigned k = s.bytes; k-- > 0;) {
                const uint8_t b = k < 4 ? uint8_t(s.value >> (8 * k)) : 0;
                store_byte(b, s.address + (s.bytes - 1 - k), KIND_SERIAL | s.forced);
            }
            s.address += s.interval;
            s.value += s.increment;
        }
    }
}

void strings_apply() {
    for (size_t i = ms.strings.size(); i-- > 0;) {
        const StringSpec &s = ms.strings[i];
        uint32_t a = s.address;
        const size_t chars = s.text.size() + 1;  // the terminating zero too
        if (!s.packed) {
            for (size_t c = 0; c < chars; ++c) {
                store_byte(c < s.text.size() ? uint8_t(s.text[c]) : 0, a++, KIND_STRING | s.forced);
                for (unsigned k = s.trailing_bytes; k >= 1; --k)
                    store_byte(k <= 4 ? uint8_t(s.trailing >> (8 * (k - 1))) : 0, a++, KIND_TRAILING | s.forced);
            }
            continue;
        }
        const MemoryKind kind = KIND_STRING | KIND_PACKED | s.forced;
        for (size_t c = 0; c < chars; c += 2) {
            const int c1 = static_cast<int8_t>(c < s.text.size() ? s.text[c] : 0);
            const int c2 = c + 1 < s.text.size() ? static_cast<unsigned char>(s.text[c + 1]) : 0;
            uint32_t word;
            if (c1 == 0 && c >= s.text.size())
                word = 0;
            else
                word = uint32_t(c1 * 128) | (c2 & 0x7F);
            store_byte(uint8_t(word), a++, kind);
            store_byte(uint8_t(word >> 8), a++, kind);
        }
    }
}
