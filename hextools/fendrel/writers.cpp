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
    const char *name;         // the option that selects it
    bool binary_file;         // written byte for byte, no final newline
    bool dense;               // records cover unstored bytes too (the page's fill)
    unsigned max_record;      // longest record before -n lowers it
    int64_t (*header)();      // writes the header, returns the binary base (may be null)
    void (*whole)();          // writes the whole file: no record loop (may be null)
    void (*begin)(Writer &);  // after the header, before the records (may be null)
    void (*data)(Writer &, uint32_t address, const uint8_t *bytes, unsigned length);
    void (*end)(Writer &, uint32_t start);
};

int64_t e_headers() { return fs.opt.e_two_group ? write_two_group_header() : write_e_header(); }
int64_t p_headers() { return fs.opt.n_format ? write_n_header() : write_p_header(); }
int64_t x_header() { return write_x_image(); }

void bin_data(Writer &, uint32_t a, const uint8_t *d, unsigned n) { binary_data(a, d, n); }
void bin_end(Writer &, uint32_t) { binary_end(); }
void ub_data(Writer &, uint32_t a, const uint8_t *d, unsigned n) { tagged_data(a, d, n); }
void ub_end(Writer &, uint32_t start) { tagged_end(start); }
// Plain Tektronix records carry 16-bit addresses: an address above them is
// refused (once), never written cut to 16 bits.
void t_reach(Writer &w, uint64_t last, uint32_t address) {
    if (last <= 0xFFFF || w.reach_reported) return;
    alert_report(3320, uint32_t(std::max<uint64_t>(address, 0x10000)));
    w.reach_reported = true;
}
void t_data(Writer &w, uint32_t a, const uint8_t *d, unsigned n) {
    t_reach(w, uint64_t(a) + n - 1, a);
    tek_data(w.out, a, d, n);
}
void t_end(Writer &w, uint32_t start) {
    t_reach(w, start, start);
    tek_end(w.out, start);
}
void te_data(Writer &w, uint32_t a, const uint8_t *d, unsigned n) { tek_ext_data(w.out, a, d, n); }
void te_end(Writer &w, uint32_t start) { tek_ext_end(w.out, start); }

// One row per output format, in the order the header priority and the
// record loop test them.
const FormatRow kFormats[] = {
    {OutFormat::INTEL, "-I", false, false, 32, nullptr, nullptr, nullptr, intel_data, intel_end},
    {OutFormat::MOTOROLA, "-M", false, false, 32, nullptr, nullptr, motorola_begin, motorola_data, motorola_end},
    {OutFormat::TEK, "-T", false, false, 30, nullptr, nullptr, nullptr, t_data, t_end},
    {OutFormat::TEK_EXT, "-TE", false, false, 32, nullptr, nullptr, nullptr, te_data, te_end},
    {OutFormat::BINARY, "-B", true, true, 1024, nullptr, nullptr, nullptr, bin_data, bin_end},
    {OutFormat::TAGGED, "-UB", true, false, 255, nullptr, nullptr, nullptr, ub_data, ub_end},
    {OutFormat::A_FORMAT, "-A", true, true, 1024, nullptr, write_a_image, nullptr, nullptr, nullptr},
    {OutFormat::D_FORMAT, "-D", true, true, 1024, nullptr, write_d_image, nullptr, nullptr, nullptr},
    {OutFormat::E_FORMAT, "-E", true, true, 1024, e_headers, nullptr, nullptr, bin_data, bin_end},
    {OutFormat::H_FORMAT, "-H", true, true, 1024, write_h_header, nullptr, nullptr, bin_data, bin_end},
    {OutFormat::P_FORMAT, "-P", true, true, 1024, p_headers, nullptr, nullptr, bin_data, bin_end},
    {OutFormat::U_FORMAT, "-U", true, true, 1024, write_u_header, nullptr, nullptr, bin_data, bin_end},
    {OutFormat::X_FORMAT, "-x", true, true, 1024, x_header, nullptr, nullptr, bin_data, bin_end},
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

bool format_is_binary(OutFormat f) { return row(f).binary_file; }

uint32_t lowest_stored_address() {
    for (int index : fs.image.sorted_pages())
        if (fs.image.page(index).has_data()) return uint32_t(fs.image.page(index).low);
    return 0;
}

namespace {

// The records of every listed page that holds data.
void record_loop(const FormatRow &format, Writer &w) {
    unsigned max = format.max_record;
    if (fs.opt.record_length_given) {
        const unsigned n = fs.opt.record_length == 0 ? 16 : fs.opt.record_length;
        if (n < max) max = n;
    }
    const unsigned align = fs.opt.align;
    // A tagged data record holds its length in one byte: a record lengthened
    // to the alignment must still fit it.
    if (format.format == OutFormat::TAGGED && align) max -= max % align;
    const std::vector<int> pages = fs.image.sorted_pages();
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < pages.size() && !fs.stopped; ++k) {
        ImagePage *page = &fs.image.page(pages[k]);
        if (!page->has_data()) continue;
        page = fs.image.select(page->number);
        if (!page) {
            fs.stopped = true;
            return;
        }
        uint64_t a = page->low;
        if (align && a % align) a -= a % align;
        uint64_t r = page->high - a;
        uint64_t p = a - uint64_t(page->number) * kPageBytes;
        while (r > 0 && !fs.stopped) {
            if (!format.dense && (p >= kPageBytes || !page->flags()[p])) {
                ++a, ++p, --r;
                continue;
            }
            const unsigned limit = unsigned(std::min<uint64_t>(max, r));
            unsigned length = 0;
            if (format.dense) {
                length = limit;
            } else {
                while (length < limit && p + length < kPageBytes && page->flags()[p + length]) ++length;
            }
            if (align && length % align) {
                length += align - length % align;
                if (length > r) r = length;
            }
            if (!record_bytes(pages, k, uint32_t(a), uint32_t(p), length, bytes)) {
                fs.stopped = true;
                return;
            }
            page = &fs.image.page(pages[k]);
            format.data(w, uint32_t(a), bytes.data(), length);
            a += length;
            p += length;
            r -= length;
        }
    }
}

}  // namespace

void write_image() {
    const FendrelOptions &o = fs.opt;
    const FormatRow &format = row(chosen_format());
    Writer w;
    w.out = fs.output.stream();
    const bool late_relocs = o.p_format || (o.e_two_group && o.reloc_l);
    if (!o.a_format && !late_relocs) write_reloc_table();
    if (fs.stopped || !apply_checksums()) {
        fs.stopped = true;
        return;
    }
    if (!fs.start) fs.start = lowest_stored_address();
    if (linker_symbol("__H_TEXT") > linker_symbol("__Htext")) {
        fs.linker_symbols["__Htext"] = linker_symbol("__H_TEXT");
        fs.linker_symbols["__Ltext"] = linker_symbol("__L_TEXT");
        fs.linker_symbols["__Btext"] = linker_symbol("__B_TEXT");
    }
    if (linker_symbol("atxsegadr_") && !fs.segments.empty()) store_segment_table();
    if (fs.stopped) return;

    const uint32_t lowest = lowest_stored_address();
    fs.base = o.base_given ? int64_t(o.base) : int64_t(lowest);
    binary_reset(lowest);
    if (format.header) fs.base = format.header();
    if (format.begin) format.begin(w);
    if (format.whole)
        format.whole();
    else
        record_loop(format, w);
    if (fs.stopped) return;
    if (format.end) format.end(w, *fs.start);
    fs.image.release();
    append_symbols();
    if (late_relocs && fs.reloc_count) write_reloc_table();
    if (!format.binary_file) std::fputc('\n', w.out);
}
