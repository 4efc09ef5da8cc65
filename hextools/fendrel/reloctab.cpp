// fendrel's relocation tables: the RELOC entries of the linked object
// collected in the first pass, and written in one of four layouts: segment
// and offset pairs after an executable header, two classes after the
// two-group header, distance bytes after the program header, or a table of
// 16-bit words stored into the image itself.
#include <algorithm>

#include "alert.h"
#include "fendrel.h"

namespace {

constexpr uint32_t kMaxRelocs = 65535;
constexpr size_t kTwoClassLimit = 7500;

uint16_t psect_class(const std::string &name) {
    if (name == "text" || name == "_TEXT" || name == "ltext") return 1;
    if (name == "data" || name == "bss") return 2;
    return 0;
}

void put_le16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Segment and offset of a fix-up in the 16-byte paragraphs of an executable.
void segment_offset(FieldBuffer &f, uint32_t address) { f.u16(address & 0xF).u16((address >> 4) & 0xFFFF); }

void dos_header_layout() {
    fs.dos_header_table = true;
    FieldBuffer f;
    for (const RelocEntry &r : fs.relocs) segment_offset(f, r.address);
    out_write_at(64, f.data());
}

void two_class_layout() {
    std::vector<RelocEntry> entries = fs.relocs;
    if (entries.size() > kTwoClassLimit) alert_report(428, uint32_t(entries.size()), uint32_t(kTwoClassLimit));
    std::sort(entries.begin(), entries.end(), [](const RelocEntry &a, const RelocEntry &b) {
        return a.cls != b.cls ? a.cls < b.cls : a.address < b.address;
    });
    if (!entries.empty() && entries.front().cls != 1) alert_report(429, entries.front().address, 1);
    size_t first = 0;
    while (first < entries.size() && entries[first].cls == 1) ++first;
    std::vector<uint8_t> out;
    auto group = [&](size_t from, size_t to) {
        put_le16(out, uint32_t(to - from));
        for (size_t i = from; i < to; ++i) {
            put_le16(out, entries[i].address & 0xF);
            put_le16(out, (entries[i].address >> 4) & 0xFFFF);
        }
    };
    group(0, first);
    if (first < entries.size() && entries[first].cls != 2) alert_report(429, entries[first].address, 2);
    group(first, entries.size());
    out_write_at(int64_t(fs.reloc_position) + 128, out);
}

void delta_layout() {
    std::vector<uint32_t> addresses;
    for (const RelocEntry &r : fs.relocs) addresses.push_back(r.address);
    std::sort(addresses.begin(), addresses.end());
    if (addresses.empty()) return;
    FieldBuffer f;
    f.u32(addresses.front());
    std::vector<uint8_t> distances;
    uint32_t previous = addresses.front();
    for (size_t i = 1; i < addresses.size(); ++i) {
        uint32_t d = addresses[i] - previous;
        // A second fix-up of one address has no distance to write: a 0
        // would end the table there.
        if (d == 0) continue;
        while (d > 254) {
            distances.push_back(1);
            d -= 254;
        }
        distances.push_back(uint8_t(d));
        previous = addresses[i];
    }
    const bool even = distances.size() % 2 == 0;
    distances.push_back(0);
    if (even) distances.push_back(0);
    f.bytes(distances.data(), distances.size());
    out_write_at(int64_t(fs.reloc_position), f.data());
}

void image_layout() {
    std::vector<uint8_t> table;
    put_le16(table, uint32_t(fs.relocs.size()));
    for (const RelocEntry &r : fs.relocs) {
        put_le16(table, r.address & 0xFFFF);
        if (fs.opt.reloc_l) put_le16(table, r.address >> 16);
    }
    if (uint64_t(fs.reloc_position) + table.size() > 0x100000000ULL) {
        alert_report(3312, fs.reloc_position);
        fs.stopped = true;
        return;
    }
    if (!fs.image.store(fs.reloc_position, table.data(), uint32_t(table.size()))) fs.stopped = true;
}

}  // namespace

void collect_relocs(const uint8_t *body, unsigned length) {
    const FendrelOptions &o = fs.opt;
    LoadSegment *segment = nullptr;
    if (o.a_format && o.reloc_l)
        for (LoadSegment &s : fs.segments)
            if (s.base <= fs.text_address && uint64_t(fs.text_address) < uint64_t(s.base) + s.size) {
                segment = &s;
                break;
            }
    BodyCursor cur(body, length, fs.order);
    while (!cur.at_end()) {
        const uint32_t offset = cur.u16();
        const uint32_t type = cur.byte();
        const std::string name = cur.name_string();
        if (cur.short_read) break;
        const uint32_t address = fs.text_address + offset;
        if (!o.reloc_l && address > 0xFFFE) alert_report(418, address, "a relocation table of 16-bit addresses (give -L)");
        if (o.p_format) {
            if (type != 4) continue;
        } else if (type != (o.reloc_l ? 0x82u : 2u)) {
            alert_report(419, type, address);
        }
        if (fs.reloc_count == kMaxRelocs) {
            // The tables count their entries in 16 bits: the rest are left out.
            if (!fs.reloc_count_full) alert_report(420, kMaxRelocs);
            fs.reloc_count_full = true;
            continue;
        }
        if (segment)
            segment->relocs.push_back(address - segment->base);
        else if (o.reloc)
            fs.relocs.push_back({address, uint16_t(o.e_two_group && o.reloc_l ? psect_class(name) : 0)});
        ++fs.reloc_count;
    }
}

void write_reloc_table() {
    const FendrelOptions &o = fs.opt;
    if (!o.reloc) return;
    if (fs.reloc_position == 0 && o.reloc_l && o.reloc_symbol == "Dos_hdr") {
        // The table goes into the file after the executable header; any
        // other output has its own bytes there.
        if (chosen_format() != OutFormat::E_FORMAT) {
            alert_report(410);
            return;
        }
        dos_header_layout();
    } else if (o.e_two_group && o.reloc_l) {
        two_class_layout();
    } else if (o.p_format) {
        delta_layout();
    } else {
        image_layout();
    }
}
