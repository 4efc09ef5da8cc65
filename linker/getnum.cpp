#include "getnum.h"

#include <cctype>

namespace {
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}
}  // namespace

bool get_num(const char **cursor, uint32_t *result) {
    const char *p = *cursor;
    unsigned radix = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        radix = 16;
        p += 2;
    }
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
    const char *first = p;
    while (std::isxdigit(static_cast<unsigned char>(*p))) ++p;
    const char *last = p;  // one past the digits
    switch (*p) {
    case 'H': case 'h':
        radix = 16;
        ++p;
        break;
    case 'O': case 'o': case 'Q': case 'q':
        radix = 8;
        ++p;
        break;
    default:
        if (radix == 0) {
            radix = 10;
            if (last - first > 1 && (last[-1] == 'D' || last[-1] == 'd')) --last;
        }
        break;
    }
    *cursor = p;
    uint32_t value = 0;
    for (const char *q = first; q < last; ++q) {
        int d = digit_value(*q);
        if (d >= static_cast<int>(radix)) return false;
        value = value * radix + static_cast<uint32_t>(d);
    }
    *result = value;
    return true;
}
