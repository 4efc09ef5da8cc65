// The byte-level side of fendrel's binary outputs: fields in the target byte
// order, writes at file positions, the fill pattern and image ranges.
#include <algorithm>
#include <cstring>

#include "alert.h"
#include "fendrel.h"

void put_field(uint8_t *p, unsigned width, uint32_t value, bool mirror) {
    for (unsigned i = 0; i < width; ++i) {
        const unsigned significance = mirror ? width - 1 - i : i;
        unsigned position = i;
        if (width == 2) position = fs.order.map2[significance];
        if (width == 4) position = fs.order.map4[significance];
        if (width == 1) position = 0;
        p[position] = uint8_t(value >> (8 * i));
    }
}

FieldBuffer &FieldBuffer::u8(uint32_t v) {
    b_.push_back(uint8_t(v));
    return *this;
}

FieldBuffer &FieldBuffer::u16(uint32_t v) {
    b_.resize(b_.size() + 2);
    put_field(b_.data() + b_.size() - 2, 2, v, fs.opt.reverse_order);
    return *this;
}

FieldBuffer &FieldBuffer::u32(uint32_t v) {
    b_.resize(b_.size() + 4);
    put_field(b_.data() + b_.size() - 4, 4, v, fs.opt.reverse_order);
    return *this;
}

FieldBuffer &FieldBuffer::zeros(size_t n) {
    b_.resize(b_.size() + n);
    return *this;
}

FieldBuffer &FieldBuffer::text(const std::string &s, size_t width) {
    const size_t n = std::min(s.size(), width);
    b_.insert(b_.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
    return zeros(width - n);
}

FieldBuffer &FieldBuffer::bytes(const uint8_t *p, size_t n) {
    b_.insert(b_.end(), p, p + n);
    return *this;
}

void FieldBuffer::put16_at(size_t at, uint32_t v) { put_field(b_.data() + at, 2, v, fs.opt.reverse_order); }

namespace {

bool write_failed() {
    alert_report(413, fs.opt.output);
    fs.stopped = true;
    return false;
}

}  // namespace

bool out_write_at(int64_t position, const uint8_t *bytes, size_t count) {
    FILE *out = fs.output.stream();
    if (fs.stopped || !out) return false;
    if (position < 0 || fseeko(out, off_t(position), SEEK_SET) != 0) return write_failed();
    if (count && std::fwrite(bytes, 1, count, out) != count) return write_failed();
    return true;
}

bool out_write_at(int64_t position, const std::vector<uint8_t> &bytes) {
    return out_write_at(position, bytes.data(), bytes.size());
}

bool out_write(const uint8_t *bytes, size_t count) {
    FILE *out = fs.output.stream();
    if (fs.stopped || !out) return false;
    if (count && std::fwrite(bytes, 1, count, out) != count) return write_failed();
    return true;
}

bool out_extend(int64_t size) {
    FILE *out = fs.output.stream();
    if (fs.stopped || !out) return false;
    if (fseeko(out, 0, SEEK_END) != 0) return write_failed();
    if (int64_t(ftello(out)) >= size) return true;
    const uint8_t zero = 0;
    return out_write_at(size - 1, &zero, 1);
}

int64_t out_position() {
    FILE *out = fs.output.stream();
    return out ? int64_t(ftello(out)) : 0;
}

uint8_t fill_byte(uint32_t address) {
    const uint32_t f = fs.opt.fill_value;
    const uint32_t by4 = f >> (8 * fs.order.map4[address % 4]);
    if (by4) return uint8_t(by4);
    const uint32_t by2 = f >> (8 * fs.order.map2[address % 2]);
    if (by2) return uint8_t(by2);
    return uint8_t(f);
}

bool write_fill(uint32_t from, uint32_t to) {
    if (from >= to) return true;
    if (fs.stopped) return false;
    // A zero fill is what a hole in the file reads as: the file only has
    // to reach the end of the gap.
    if (fs.opt.fill_value == 0) return out_extend(int64_t(to) - fs.base);
    uint8_t chunk[4096];
    for (uint64_t a = from; a < to;) {
        const unsigned n = unsigned(std::min<uint64_t>(sizeof chunk, to - a));
        for (unsigned i = 0; i < n; ++i) chunk[i] = fill_byte(uint32_t(a + i));
        if (!out_write_at(int64_t(a) - fs.base, chunk, n)) return false;
        a += n;
    }
    return true;
}

bool image_write_range(uint32_t start, uint32_t length, int64_t offset) {
    const uint64_t end = uint64_t(start) + length;
    std::optional<uint64_t> written;  // end of the previous piece of this call
    for (int index : fs.image.sorted_pages()) {
        ImagePage *page = &fs.image.page(index);
        if (!page->has_data() || page->high <= start) continue;
        if (page->low >= end) break;
        const uint32_t number = page->number;
        const uint64_t from = std::max<uint64_t>(page->low, start);
        const uint64_t to = std::min<uint64_t>(page->high, end);
        if (from >= to) continue;
        if (fs.opt.fill && written && *written < from) {
            uint8_t chunk[kPageBytes];
            for (uint64_t a = *written; a < from;) {
                const unsigned n = unsigned(std::min<uint64_t>(sizeof chunk, from - a));
                for (unsigned i = 0; i < n; ++i) chunk[i] = fill_byte(uint32_t(a + i));
                if (!out_write_at(int64_t(a) + offset, chunk, n)) return false;
                a += n;
            }
        }
        page = fs.image.select(number);
        if (!page) {
            fs.stopped = true;
            return false;
        }
        const uint64_t page_start = uint64_t(number) * kPageBytes;
        if (!out_write_at(int64_t(from) + offset, page->data() + (from - page_start), size_t(to - from))) return false;
        written = to;
    }
    return true;
}
