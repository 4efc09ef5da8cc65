// fendrel's output pass: the registry of output formats, the record loop
// that every page-by-page format shares, Intel HEX and Motorola S-records.
#include <algorithm>
#include <cstring>
#include <string>

#include "alert.h"
#include "fendrel.h"

namespace {

// ---- Record writers -------------------------------------------------------------------

struct Writer {
    FILE *out = nullptr;
    uint32_t upper = 0;     // Intel HEX: upper 16 address bits of the last extended record
    bool reach_reported = false;
    std::string line;

    void hex_byte(unsigned b) {
        static const char kDigits[] = "0123456789ABCDEF";
        line += kDigits[(b >> 4) & 0xF];
        line += kDigits[b & 0xF];
    }
    void flush() {
        std::fputs(line.c_str(), out);
        line.clear();
    }
};

// An Intel HEX record of any type; the checksum is the two's complement of the byte sum.
void intel_record(Writer &w, unsigned type, uint32_t address, const uint8_t *data, unsigned length, bool newline) {
    unsigned sum = length + ((address >> 8) & 0xFF) + (address & 0xFF) + type;
    w.line += ':';
    w.hex_byte(length);
    w.hex_byte(address >> 8);
    w.hex_byte(address);
    w.hex_byte(type);
    for (unsigned i = 0; i < length; ++i) {
        w.hex_byte(data[i]);
        sum += data[i];
    }
    w.hex_byte(0x100 - (sum & 0xFF));
    if (newline) w.line += '\n';
    w.flush();
}

void intel_data(Writer &w, uint32_t a, const uint8_t *data, unsigned length) {
    const uint32_t upper = a & 0xFFFF0000u;
    if (upper != w.upper) {
        uint32_t value;
        if (fs.opt.intel_linear) {
            value = upper >> 16;
        } else {
            // Type-02 records reach 1 MB; past that the address would be lost.
            if (upper > 0xF0000u && !w.reach_reported) {
                alert_report(3306, a);
                w.reach_reported = true;
            }
            value = (upper >> 4) & 0xFFFF;
        }
        const uint8_t v[2] = {uint8_t(value >> 8), uint8_t(value)};
        intel_record(w, fs.opt.intel_linear ? 0x04 : 0x02, 0, v, 2, true);
        w.upper = upper;
    }
    intel_record(w, 0x00, a, data, length, true);
}

void intel_end(Writer &w, uint32_t start) {
    const uint32_t s = fs.start_segment;
    if (s * 16 != w.upper) {
        if (fs.opt.intel_linear && s == 0) {
            w.line += ":020000040000FA\n";
            w.flush();
        } else {
            const uint8_t v[2] = {uint8_t(s >> 8), uint8_t(s)};
            intel_record(w, 0x02, 0, v, 2, true);
            w.upper = s * 16;
        }
    }
    intel_record(w, 0x01, start, nullptr, 0, false);
}

// An S-record: the count covers the address, the data and the checksum; the
// checksum is the one's complement of the sum of count, address and data.
void srecord(Writer &w, char type, unsigned address_bytes, uint32_t address, const uint8_t *data, unsigned length,
             bool newline) {
    const unsigned count = length + address_bytes + 1;
    unsigned sum = count;
    w.line += 'S';
    w.line += type;
    w.hex_byte(count);
    for (unsigned i = address_bytes; i-- > 0;) {
        const unsigned b = (address >> (8 * i)) & 0xFF;
        w.hex_byte(b);
        sum += b;
    }
    for (unsigned i = 0; i < length; ++i) {
        w.hex_byte(data[i]);
        sum += data[i];
    }
    w.hex_byte(~sum & 0xFF);
    if (newline) w.line += '\n';
    w.flush();
}

void motorola_begin(Writer &w) {
    // The count is one byte: a longer input name is cut to what it can hold.
    const std::string &name = fs.opt.input;
    const unsigned length = unsigned(std::min<size_t>(name.size(), 252));
    srecord(w, '0', 2, 0, reinterpret_cast<const uint8_t *>(name.data()), length, true);
}

void motorola_data(Writer &w, uint32_t a, const uint8_t *data, unsigned length) {
    if (a < 0x10000)
        srecord(w, '1', 2, a, data, length, true);
    else if (a < 0x1000000)
        srecord(w, '2', 3, a, data, length, true);
    else
        srecord(w, '3', 4, a, data, length, true);
}

void motorola_end(Writer &w, uint32_t start) {
    if (start <= 0xFFFF)
        srecord(w, '9', 2, start, nullptr, 0, false);
    else if (start <= 0xFFFFFF)
        srecord(w, '8', 3, start, nullptr, 0, false);
    else
        srecord(w, '7', 4, start, nullptr, 0, false);
}

// ---- Format registry ------------------------------------------------------------------

struct FormatRow {
    OutFormat format;
    const char *name;        // the option that selects it
    bool binary;
    unsigned max_record;     // longest record before -n lowers it
    void (*begin)(Writer &);  // after the header, before the records (may be null)
    void (*data)(Writer &, uint32_t address, const uint8_t *bytes, unsigned length);
    void (*end)(Writer &, uint32_t start);
};

// Formats without writers are listed with null operations; a run that
// chooses one is refused before any file is made.
const FormatRow kFormats[] = {
    {OutFormat::INTEL, "-I", false, 32, nullptr, intel_data, intel_end},
    {OutFormat::MOTOROLA, "-M", false, 32, motorola_begin, motorola_data, motorola_end},
    {OutFormat::TEK, "-T", false, 30, nullptr, nullptr, nullptr},
    {OutFormat::TEK_EXT, "-TE", false, 32, nullptr, nullptr, nullptr},
    {OutFormat::BINARY, "-B", true, 1024, nullptr, nullptr, nullptr},
    {OutFormat::TAGGED, "-UB", true, 255, nullptr, nullptr, nullptr},
    {OutFormat::A_FORMAT, "-A", true, 1024, nullptr, nullptr, nullptr},
    {OutFormat::D_FORMAT, "-D", true, 1024, nullptr, nullptr, nullptr},
    {OutFormat::E_FORMAT, "-E", true, 1024, nullptr, nullptr, nullptr},
    {OutFormat::H_FORMAT, "-H", true, 1024, nullptr, nullptr, nullptr},
    {OutFormat::P_FORMAT, "-P", true, 1024, nullptr, nullptr, nullptr},
    {OutFormat::U_FORMAT, "-U", true, 1024, nullptr, nullptr, nullptr},
    {OutFormat::X_FORMAT, "-x", true, 1024, nullptr, nullptr, nullptr},
};

const FormatRow &row(OutFormat f) {
    for (const FormatRow &r : kFormats)
        if (r.format == f) return r;
    return kFormats[0];
}

// The bytes of one record at address a, position p of the current page.
// Bytes past the page's end come from the next listed page when its data
// reaches that far (their stored flags are then cleared there), else 0xFF.
bool record_bytes(const std::vector<int> &pages, size_t k, uint32_t a, uint32_t p, unsigned length,
                  std::vector<uint8_t> &out) {
    out.resize(length);
    ImagePage &page = fs.image.page(pages[k]);
    const unsigned inside = p < kPageBytes ? std::min<unsigned>(length, kPageBytes - p) : 0;
    if (inside) std::memcpy(out.data(), page.data() + p, inside);
    if (inside == length) return true;
    const uint32_t page_number = page.number;
    ImagePage *next = nullptr;
    if (k + 1 < pages.size()) {
        ImagePage &candidate = fs.image.page(pages[k + 1]);
        if (candidate.has_data()) next = fs.image.select(candidate.number);
        if (!next && fs.stopped) return false;
    }
    for (unsigned i = inside; i < length; ++i) {
        const uint64_t x = uint64_t(a) + i;
        if (next && next->low <= x && x - uint64_t(next->number) * kPageBytes < kPageBytes) {
            const uint32_t q = uint32_t(x - uint64_t(next->number) * kPageBytes);
            out[i] = next->data()[q];
            next->flags()[q] = 0;
        } else {
            out[i] = 0xFF;
        }
    }
    return fs.image.select(page_number) != nullptr;
}

}  // namespace

OutFormat chosen_format() {
    const FendrelOptions &o = fs.opt;
    if (o.tagged) return OutFormat::TAGGED;
    if (o.a_format) return OutFormat::A_FORMAT;
    if (o.d_format) return OutFormat::D_FORMAT;
    if (o.u_format) return OutFormat::U_FORMAT;
    if (o.x_format) return OutFormat::X_FORMAT;
    if (o.e_format || o.e_two_group) return OutFormat::E_FORMAT;
    if (o.p_format || o.n_format) return OutFormat::P_FORMAT;
    if (o.h_format) return OutFormat::H_FORMAT;
    if (o.binary) return OutFormat::BINARY;
    if (o.tek_ext) return OutFormat::TEK_EXT;
    if (o.motorola) return OutFormat::MOTOROLA;
    if (o.tek) return OutFormat::TEK;
    return OutFormat::INTEL;
}

const char *format_name(OutFormat f) { return row(f).name; }
bool format_available(OutFormat f) { return row(f).data != nullptr; }
bool format_is_binary(OutFormat f) { return row(f).binary; }

void write_image() {
    const FormatRow &format = row(chosen_format());
    Writer w;
    w.out = fs.output.stream();
    const std::vector<int> pages = fs.image.sorted_pages();
    if (!fs.start) {
        fs.start = 0;
        for (int index : pages)
            if (fs.image.page(index).has_data()) {
                fs.start = uint32_t(fs.image.page(index).low);
                break;
            }
    }
    if (format.begin) format.begin(w);

    unsigned max = format.max_record;
    if (fs.opt.record_length_given) {
        const unsigned n = fs.opt.record_length == 0 ? 16 : fs.opt.record_length;
        if (n < max) max = n;
    }
    const unsigned align = fs.opt.align;
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < pages.size() && !fs.stopped; ++k) {
        ImagePage *page = &fs.image.page(pages[k]);
        if (!page->has_data()) continue;
        page = fs.image.select(page->number);
        if (!page) return;
        uint64_t a = page->low;
        if (align && a % align) a -= a % align;
        uint64_t r = page->high - a;
        uint64_t p = a - uint64_t(page->number) * kPageBytes;
        while (r > 0) {
            if (!format.binary && (p >= kPageBytes || !page->flags()[p])) {
                ++a, ++p, --r;
                continue;
            }
            const unsigned limit = unsigned(std::min<uint64_t>(max, r));
            unsigned length = 0;
            if (format.binary) {
                length = limit;
            } else {
                while (length < limit && p + length < kPageBytes && page->flags()[p + length]) ++length;
            }
            if (align && length % align) {
                length += align - length % align;
                if (length > r) r = length;
            }
            if (!record_bytes(pages, k, uint32_t(a), uint32_t(p), length, bytes)) return;
            page = &fs.image.page(pages[k]);
            format.data(w, uint32_t(a), bytes.data(), length);
            a += length;
            p += length;
            r -= length;
        }
    }
    format.end(w, *fs.start);
    fs.image.release();
    if (!format.binary) std::fputc('\n', w.out);
}
