#include "wstr.h"

void wstr_from_bytes_n(Unit *out, const char *bytes, size_t n) {
    size_t i = 0;
    for (; i < n && bytes[i]; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
    for (; i < n; ++i) out[i] = 0;
}

void wstr_from_bytes(Unit *out, const char *bytes) {
    do {
        *out++ = static_cast<unsigned char>(*bytes);
    } while (*bytes++);
}

void wstr_to_bytes(char *out, const Unit *units) {
    for (;; ++units) {
        char c = static_cast<char>(*units & 0xFF);
        *out++ = c;
        if (c == 0) return;
    }
}

int32_t wstr_atoi(const Unit *units) {
    uint32_t v = 0;
    for (; *units >= '0' && *units <= '9'; ++units) v = v * 10 + (*units - '0');
    return static_cast<int32_t>(v);
}

const Unit *wstr_rchr(const Unit *units, Unit u) {
    const Unit *found = nullptr;
    for (; *units; ++units)
        if (*units == u) found = units;
    return found;
}

int wstr_cmp_bytes(const Unit *units, const char *bytes) {
    for (;; ++units, ++bytes) {
        int a = *units, b = static_cast<unsigned char>(*bytes);
        if (a != b) return a - b;
        if (a == 0) return 0;
    }
}

UnitString units_from_bytes(std::string_view bytes) {
    UnitString s;
    s.reserve(bytes.size());
    for (char c : bytes) s.push_back(static_cast<unsigned char>(c));
    return s;
}

std::string bytes_from_units(std::u16string_view units) {
    std::string s;
    s.reserve(units.size());
    for (Unit u : units)
        if (is_output_unit(u)) s.push_back(static_cast<char>(u));
    return s;
}
