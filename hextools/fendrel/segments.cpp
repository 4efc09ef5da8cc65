// fendrel's outputs built from the object's segments or from 512-byte
// blocks: the A format (descriptors, per-segment relocations, symbols), the
// X format (extended header and segment table) and the D format (directory,
// half-page blocks, memory map); the segment descriptor table stored into
// the image, and the symbol records of XSYM entries.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "alert.h"
#include "fendrel.h"
#include "qel_version.h"

namespace {

// The texts the D directory carries.
const std::string kProductName = std::string("KORRIN ") + QEL_VERSION_NUMBER;
const std::string kNotice = "Load image written by fendrel";

// The end of the stored data: the high mark of the last page that holds any.
uint32_t stored_end() {
    uint32_t end = 0;
    for (int index : fs.image.sorted_pages()) {
        const ImagePage &p = fs.image.page(index);
        if (p.has_data()) end = uint32_t(std::min<uint64_t>(p.high, 0xFFFFFFFFu));
    }
    return end;
}

uint32_t file_size(const LoadSegment &s, uint32_t end) {
    return s.base >= end ? 0 : std::min(s.size, end - s.base);
}

void round_sizes() {
    for (LoadSegment &s : fs.segments) s.size = (s.size + 15) & ~15u;
}

}  // namespace

bool segment_record(const uint8_t *body, unsigned length) {
    BodyCursor cur(body, length, fs.order);
    while (!cur.at_end()) {
        LoadSegment s;
        const unsigned at = cur.pos;
        s.size = cur.u32();
        s.base = cur.u32();
        s.selector = uint16_t(cur.u16());
        cur.seek(at + 12);
        s.link = cur.u32();
        const std::string name = cur.name_string();
        if (cur.short_read) break;
        if (fs.segments.size() == kMaxSegments) {
            alert_report(421);
            return false;
        }
        if (name == "_TEXT" || name == "text" || (!name.empty() && name.substr(1) == "text")) {
            s.kind = 1;
            s.flags = 8;
        } else {
            s.kind = 2;
            s.flags = name == "stack" ? 16 : 0;
        }
        if (!fs.opt.x_text.empty() && fs.opt.x_text[0] == '3') s.flags |= 0x40;
        s.flags |= 0x8000;
        fs.segments.push_back(std::move(s));
    }
    return true;
}

void xsym_symbol(uint32_t value, uint16_t flags, uint16_t selector, const std::string &psect,
                 const std::string &name) {
    uint32_t kind = 3;
    if (psect.empty())
        kind = 1;
    else if (psect == "_TEXT" || psect == "text" || psect == "ltext")
        kind = 2;
    else if (psect == "bss" || psect == "lbss")
        kind = 4;
    if (flags & 0x10) kind += 0x20;
    FieldBuffer r;
    r.u16(kind).u16(selector).u32(value);
    fs.sym_entries.insert(fs.sym_entries.end(), r.data().begin(), r.data().end());
    std::vector<uint8_t> &names = fs.opt.x_format ? fs.sym_entries : fs.sym_names;
    names.insert(names.end(), name.begin(), name.end());
    names.push_back(0);
    fs.xsym_table_size += 8 + uint32_t(name.size()) + 1;
    ++fs.symbol_count;
}

void store_segment_table() {
    const uint32_t at = linker_symbol("atxsegadr_");
    for (size_t i = 0; i < fs.segments.size(); ++i) {
        const LoadSegment &s = fs.segments[i];
        FieldBuffer d;
        d.u32(s.base).u32(s.size).u16(s.selector).u16(s.kind == 1 ? 1 : 0);
        const uint64_t where = uint64_t(at) + 12 * i;
        if (where + d.size() > 0x100000000ULL) {
            alert_report(3312, at);
            fs.stopped = true;
            return;
        }
        if (!fs.image.store(uint32_t(where), d.data().data(), uint32_t(d.size()))) {
            fs.stopped = true;
            return;
        }
    }
}

void write_a_image() {
    round_sizes();
    const uint32_t n = uint32_t(fs.segments.size());
    const uint32_t end = stored_end();
    const unsigned w = linker_symbol("is386") ? 4 : 2;
    std::vector<uint16_t> kinds;
    std::vector<int64_t> data_positions;
    FieldBuffer descriptors;
    int64_t r = 0;
    for (const LoadSegment &s : fs.segments) {
        const uint32_t fsize = file_size(s, end);
        const uint32_t count = uint32_t(s.relocs.size());
        const int64_t position = int64_t(s.base) + 32 + 32 * int64_t(n) + r;
        descriptors.u16(s.kind).u16(s.selector).u32(uint32_t(position)).u32(fsize).u32(s.size);
        descriptors.u32(w * count).u32(count).zeros(8);
        kinds.push_back(fsize < s.size ? 3 : s.kind);
        data_positions.push_back(position);
        r += int64_t(w) * count;
    }
    if (!out_write_at(32, descriptors.data())) return;
    int64_t reached = 32 + 32 * int64_t(n);
    for (size_t i = 0; i < fs.segments.size(); ++i) {
        const LoadSegment &s = fs.segments[i];
        const uint32_t fsize = file_size(s, end);
        if (fsize && !image_write_range(s.base, fsize, data_positions[i] - s.base)) return;
        if (fsize) reached = std::max(reached, out_position());
        FieldBuffer offsets;
        for (uint32_t offset : s.relocs) {
            if (w == 4)
                offsets.u32(offset);
            else
                offsets.u16(offset);
        }
        if (!out_write_at(reached, offsets.data())) return;
        reached += int64_t(offsets.size());
    }
    const int64_t symbols = reached;
    if (!out_write_at(symbols, fs.sym_entries) || !out_write(fs.sym_names.data(), fs.sym_names.size())) return;

    uint32_t flags = linker_symbol("is386") ? 8 : 4;
    if (linker_symbol("large_code")) flags += 2;
    if (linker_symbol("large_data")) flags += 1;
    FieldBuffer h;
    h.u16('Z' | 'V' << 8).u16(32 * n + 32).u16(n).u16(0).u32(*fs.start);
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == 1) {
            h.put16_at(10, fs.segments[i].selector);
            break;
        }
    h.u16(flags).u16(fs.opt.a_number).u32(uint32_t(symbols)).u32(fs.symbol_count).zeros(8);
    out_write_at(0, h.data());
}

int64_t write_x_image() {
    round_sizes();
    const uint32_t n = uint32_t(fs.segments.size());
    const uint32_t end = stored_end();
    uint32_t code = 0, data = 0, bss = 0;
    uint16_t first_code_selector = 0;
    bool have_code = false;
    for (const LoadSegment &s : fs.segments) {
        if (s.kind == 1) {
            code += s.size;
            if (!have_code) first_code_selector = s.selector;
            have_code = true;
        } else if (s.kind == 2 && !(s.flags & 0x10)) {
            const uint32_t stored = file_size(s, end);
            data += stored;
            bss += s.size - stored;
        }
    }
    const std::string &text = fs.opt.x_text;
    uint32_t f = 0;
    if (!text.empty() && text[0] == 'l') f += 0x40;
    if (text.size() > 1 && text[1] == 'l') f += 0x20;
    FieldBuffer h;
    h.u16(0x0206).u16(44).u32(code).u32(data).u32(bss).u32(fs.xsym_table_size).zeros(8);
    h.u8(!text.empty() && text[0] == '3' ? 0x4A : 0x69).u8(100).u16((f + 0xD807) & 0xFFFF).zeros(20);
    h.u32(96).u32(32 * n + 32).zeros(10).u8(1).u8(2).u16(first_code_selector).u16(0);
    h.zeros(96 - h.size());

    int64_t previous_position = 128 + 32 * int64_t(n);
    uint32_t previous_size = 0;
    for (size_t i = 0; i < fs.segments.size(); ++i) {
        LoadSegment &s = fs.segments[i];
        const uint32_t fsize = file_size(s, end);
        if (fsize < s.size) s.flags |= 4;
        int64_t position = 128 + 32 * int64_t(n) + s.base;
        if (s.base == 0 && i > 0) position = previous_position;
        h.u16(s.kind).u16(s.flags).u16(s.selector).u16(0).u32(uint32_t(position)).u32(fsize).u32(s.size);
        h.u32(s.link).zeros(8);
        previous_position = position;
        previous_size = s.size;
    }
    const int64_t symbols = (previous_position + previous_size + 15) & ~int64_t(15);
    h.u16(3).u16(1).u16(0).u16(0).u32(uint32_t(symbols)).u32(fs.xsym_table_size).u32(0).u32(0).zeros(8);
    if (out_write_at(0, h.data())) out_write_at(symbols, fs.sym_entries);
    return -(32 * int64_t(n) + 128);
}

void write_d_image() {
    constexpr unsigned kBlock = 512, kIndexEntries = 128, kMapEntries = 256, kMaxPagesTaken = 64;
    std::vector<uint32_t> index(kIndexEntries, 0);
    std::vector<std::pair<uint32_t, uint32_t>> map(kMapEntries, {0, 0});
    uint32_t block = 1;
    const std::vector<int> pages = fs.image.sorted_pages();
    for (size_t k = 0; k < pages.size() && k < kMaxPagesTaken; ++k) {
        ImagePage *page = &fs.image.page(pages[k]);
        if (!page->has_data()) continue;
        const uint32_t number = page->number;
        page = fs.image.select(number);
        if (!page) {
            fs.stopped = true;
            return;
        }
        const uint64_t first = uint64_t(number) * kPageBytes;
        const uint64_t low = page->low, last = page->high - 1;
        // One block per half-page that holds data; halves past the index's
        // 64K are written but have no index or map entry.
        auto half = [&](unsigned which, uint64_t from, uint64_t to) {
            const uint64_t h = first / kBlock + which;
            if (h < kIndexEntries) index[h] = block;
            if (h < kMapEntries) map[h] = {uint32_t(from), uint32_t(to)};
            out_write_at(int64_t(block) * kBlock, page->data() + which * kBlock, kBlock);
            ++block;
        };
        if (low - first < kBlock) half(0, low, std::min(last, first + kBlock - 1));
        if (last - first >= kBlock) half(1, std::max(low, first + kBlock), last);
        if (fs.stopped) return;
    }
    FieldBuffer m;
    for (const auto &[from, to] : map) m.u16(from).u16(to);
    const uint32_t map_block = block;
    if (!out_write_at(int64_t(map_block) * kBlock, m.data())) return;

    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string date = fmt("%02d%s%02d", t.tm_mday, kMonths[t.tm_mon % 12], t.tm_year % 100);
    const std::string &input = fs.opt.input;
    const std::string notice = kNotice.substr(0, 439 - 363 - 1);
    FieldBuffer d;
    for (uint32_t b : index) d.u16(b);
    d.u8(uint32_t(std::min<size_t>(input.size(), 63))).text(input, 63);
    d.u8(7).text(date, 7).u16(uint32_t(t.tm_hour * 100 + t.tm_min)).zeros(20);
    d.u8(11).text(kProductName, 11);
    d.u8(uint32_t(notice.size())).text(notice, 439 - 363);
    d.u16(map_block).u16(map_block + 1).zeros(8).u16(1);
    d.u8(uint32_t(std::min<size_t>(fs.machine.size(), 8))).text(fs.machine, 8);
    d.zeros(kBlock - d.size());
    out_write_at(0, d.data());
}
