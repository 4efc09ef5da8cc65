// What the COFF-family readers share: the file header and the string table.
#include "alert.h"
#include "byteorder.h"
#include "coff.h"
#include "format.h"

namespace coff {

Header header_of(const uint8_t *p, bool magic_high_first) {
    Header h;
    h.magic = magic_high_first ? static_cast<uint16_t>(p[0] << 8 | p[1]) : get16(p);
    h.nsections = get16(p + 2);
    h.stamp = get32(p + 4);
    h.symptr = get32(p + 8);
    h.nsyms = get32(p + 12);
    h.opthdr = get16(p + 16);
    h.flags = get16(p + 18);
    return h;
}

bool StringTable::text(uint32_t offset, std::string &out) const {
    out.clear();
    if (!base || offset < first || offset >= length) return false;
    for (uint64_t i = offset; i < length && base[i]; ++i) out += static_cast<char>(base[i]);
    return true;
}

std::string StringTable::name_at(uint32_t offset, const std::string &path) const {
    std::string s;
    if (!text(offset, s)) alert_report(3607, static_cast<unsigned long>(offset), path);
    return s;
}

bool read_counted_strings(const ByteView &v, uint64_t at, StringTable &st) {
    const uint8_t *len = v.at(at, 4);
    if (!len) {
        alert_report(1037, "COFF string table size");
        return false;
    }
    st.length = get32(len);
    st.first = 4;
    if (st.length < 4) {
        alert_report(1038);
        return false;
    }
    st.base = v.at(at, st.length);
    if (!st.base) {
        alert_report(1037, "COFF string table");
        return false;
    }
    return true;
}

bool read_trailing_strings(const ByteView &v, uint64_t at, StringTable &st) {
    if (at > v.size()) {
        alert_report(1037, "COFF string table");
        return false;
    }
    st.length = v.size() - at;
    st.first = 0;
    st.base = v.at(at, st.length);
    return true;
}

std::string inline_text(const uint8_t *p, int max) {
    std::string s;
    for (int i = 0; i < max && p[i]; ++i) s += static_cast<char>(p[i]);
    return s;
}

std::string name_field(const uint8_t *field, const StringTable &st, const std::string &path) {
    if (get32(field) == 0 && get32(field + 4) != 0) return st.name_at(get32(field + 4), path);
    return inline_text(field, 8);
}

bool for_each_line_entry(const ByteView &v, const uint8_t *headers, uint32_t nsections, uint32_t entry_size,
                         const std::function<void(uint32_t, uint32_t, uint32_t)> &start,
                         const std::function<void(uint32_t, uint32_t)> &entry) {
    constexpr uint32_t kSectionHeaderSize = 40;
    for (uint32_t i = 0; i < nsections; ++i) {
        const uint8_t *s = headers + kSectionHeaderSize * i;
        const uint32_t count = get16(s + 34), at = get32(s + 28);
        if (!count) continue;
        const uint8_t *lines = v.at(at, uint64_t{entry_size} * count);
        if (!lines) {
            alert_report(1037, "COFF line number");
            return false;
        }
        start(i, count, at);
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t *l = lines + uint64_t{entry_size} * k;
            entry(get32(l), entry_size == 6 ? get16(l + 4) : get32(l + 4));
        }
    }
    return true;
}

std::string type_text(uint32_t type, const uint8_t *aux, int base_bits, int derived_bits,
                      const char *(*base_name)(uint32_t code)) {
    std::string out;
    const uint32_t t = type & 0xFFFF, field = (1u << derived_bits) - 1;
    int dims = 0;
    for (int shift = base_bits; shift < 16 && ((t >> shift) & field); shift += derived_bits) {
        switch ((t >> shift) & field) {
        case 1: out += "pointer to "; break;
        case 2:
            out += "function ";
            if (aux)
                out += fmt("[lineptr %lX, endndx %ld] ", get32(aux + 8), static_cast<long>(static_cast<int32_t>(get32(aux + 12))));
            out += "returning ";
            break;
        case 3:
            out += "array ";
            if (aux && dims < 4) {
                out += fmt("[%u] of ", get16(aux + 8 + 2 * dims));
                ++dims;
            } else {
                out += "[] of ";
            }
            break;
        default: break;
        }
    }
    const uint32_t base = t & ((1u << base_bits) - 1);
    if (const char *n = base_name(base))
        out += n;
    else
        out += fmt("type 0x%lX", static_cast<unsigned long>(base));
    if (aux && (base == 8 || base == 9 || base == 10)) out += fmt(" [%lu]", static_cast<unsigned long>(get32(aux)));
    return out;
}

bool print_entry_detail(std::FILE *out, unsigned klass, const std::string &name, uint32_t value,
                        const std::string &section, const std::string &type, const uint8_t *aux) {
    const unsigned long v = value;
    switch (klass) {
    case 2: case 3: case 6: case 127:
        std::fprintf(out, "%s = %lX: %s %s", name.c_str(), v, section.c_str(), type.c_str());
        return true;
    case 1: case 4: case 8: case 9: case 11: case 13: case 16: case 17: case 19:
        std::fprintf(out, "%s = %lX: %s", name.c_str(), v, type.c_str());
        return true;
    case 100: case 101:
        std::fprintf(out, "%s = %lX: %s", name.c_str(), v, section.c_str());
        if (aux) std::fprintf(out, ": line %u, index %lu", get16(aux + 4), static_cast<unsigned long>(get32(aux + 12)));
        return true;
    case 10: case 12: case 15: case 102:
        std::fprintf(out, "%s", name.c_str());
        if (aux)
            std::fprintf(out, ": tag %lu, size %u, index %lu", static_cast<unsigned long>(get32(aux)), get16(aux + 6),
                         static_cast<unsigned long>(get32(aux + 12)));
        return true;
    case 18:
        std::fprintf(out, "%s = %lX", name.c_str(), v);
        if (aux) std::fprintf(out, ": size %u", get16(aux + 6));
        return true;
    default:
        return false;
    }
}

}  // namespace coff
