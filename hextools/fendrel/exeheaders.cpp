// fendrel's executable layouts for other hosts: the "MZ" header (-E) and its
// two-group variant (-8), the program header with symbols and a delta
// relocation table (-P), the 32-byte headers -N and -H, and the three-section
// COFF executable (-U, -UT). Each writer puts its header at offset 0 and
// returns the binary base: the image address that lands at file offset 0.
#include <algorithm>
#include <ctime>

#include "alert.h"
#include "fendrel.h"

namespace {

uint32_t sym(const char *name) { return linker_symbol(name); }

int64_t g_symbol_position = 0;  // file offset of the -U or -P symbol table

// The headers that assume an image from address 0 say when it is not.
void check_origin() {
    const uint32_t low = lowest_stored_address();
    if (low != 0) alert_report(412, low);
}

struct Extras {
    int64_t min, max;
};

// Memory the loader gives beyond the image, in 16-byte units.
Extras e_extras() {
    const uint32_t hbss = sym("__Hbss"), hdata = sym("__Hdata");
    uint32_t m = fs.opt.e_number_given ? hbss + fs.opt.e_number : 0x10000;
    if (m > 0xFFFFF) m = 0xFFFF0;
    Extras e;
    e.max = (int64_t(m) - int64_t(hdata) + 15) / 16 + 2;
    e.min = (int64_t(int32_t(hbss - hdata)) + 4096) / 16;
    if (e.min > e.max) e.min = e.max;
    return e;
}

bool write_header(const FieldBuffer &h) { return out_write_at(0, h.data()); }

}  // namespace

int64_t write_e_header() {
    check_origin();
    const uint32_t count = uint32_t(fs.relocs.size());
    uint32_t h = 256;
    if (fs.dos_header_table) {
        const uint32_t needed = (count + 3) / 4 * 16 + 64;
        if (needed > 255) h = needed;
    }
    const uint32_t data_end = sym("__Bdata") + sym("__Hdata") - sym("__Ldata");
    const uint32_t text_end = sym("__Btext") + sym("__Htext") - sym("__Ltext");
    const uint32_t total = std::max(data_end, text_end) + h;
    const Extras extra = e_extras();
    const bool stack = sym("__Bstack") != 0;
    FieldBuffer f;
    f.u16('M' | 'Z' << 8)
        .u16(total % 512)
        .u16((total + 511) / 512)
        .u16(fs.dos_header_table ? count : 0)
        .u16(h / 16)
        .u16(uint32_t(extra.min))
        .u16(uint32_t(extra.max))
        .u16((stack ? sym("__Bstack") : sym("__Bdata")) / 16)
        .u16(stack ? sym("__Hstack") : sym("__Hbss") + 0x800)
        .u16(0)
        .u16(*fs.start)
        .u16(0)
        .u16(fs.dos_header_table ? 64 : 0)
        .zeros(38);
    if (!out_extend(total)) return -int64_t(h);
    write_header(f);
    return -int64_t(h);
}

int64_t write_two_group_header() {
    check_origin();
    const Extras extra = e_extras();
    const uint32_t c = (sym("__Bdata") + 15) / 16;
    const uint32_t d = (sym("__Bbss") + 4 * uint32_t(fs.relocs.size()) - sym("__Bdata") + 19) / 16;
    FieldBuffer f;
    f.u8(1).u16(c).u16(0).u16(c).u16(c);
    f.u8(2).u16(d).u16(0).u16(d + uint32_t(extra.min)).u16(d + uint32_t(extra.max));
    f.zeros(110);
    write_header(f);
    return -128;
}

int64_t write_p_header() {
    check_origin();
    if (fs.opt.p_number_given) {
        // The number replaces the image's bytes at 2: no conflict to report.
        uint8_t field[4];
        put_field(field, 4, fs.opt.p_number, fs.opt.reverse_order);
        if (!fs.image.store(2, field, 4, true)) fs.stopped = true;
    }
    const uint32_t htext = sym("__Htext"), lbss = sym("__Lbss");
    FieldBuffer f;
    f.u16(0x601A).u32(htext).u32(lbss - htext).u32(sym("__Hbss") - lbss).u32(14 * fs.symbol_count).zeros(10);
    g_symbol_position = int64_t(uint32_t(sym("__Bdata") + sym("__Hdata") + 28));
    fs.reloc_position = uint32_t(g_symbol_position) + 14 * fs.symbol_count;
    write_header(f);
    return -28;
}

int64_t write_n_header() {
    check_origin();
    const uint32_t hdata = sym("__Hdata");
    uint32_t hbss = sym("__Hbss");
    if (hbss == 0 && hdata != 0) hbss = hdata;
    FieldBuffer f;
    f.u32(0x04100301)
        .u32(32)
        .u32(sym("__Htext"))
        .u32(hdata - sym("__Ldata"))
        .u32(hbss - hdata)
        .u32(0)
        .u32(hbss + (fs.opt.p_number_given ? fs.opt.p_number : 0x10000))
        .u32(0);
    g_symbol_position = int64_t(uint32_t(sym("__Bdata") + hdata + 32));
    fs.reloc_position = uint32_t(g_symbol_position);
    write_header(f);
    return -32;
}

int64_t write_h_header() {
    const uint32_t highest = fs.image.highest_end();
    FieldBuffer f;
    f.u8(0x48).u8(0x4C).text("H9.0", 4).u8(0x30).u8(0);
    f.u32(32).u32(fs.opt.fill_end > highest ? fs.opt.fill_end : highest);
    f.text(fs.machine, 15).u8(0);
    write_header(f);
    return -32;
}

int64_t write_u_header() {
    const bool tu = fs.opt.u_tag_t;
    uint32_t h = 168;
    const uint32_t btext = sym("__Btext");
    if (btext >= 168)
        h = btext;
    else if (btext != 0)
        alert_report(415, btext);
    uint32_t bdata = sym("__Bdata");
    if (tu && bdata == 0) bdata = sym("__Htext");
    const uint32_t ltext = sym("__Ltext"), ldata = sym("__Ldata"), lbss = sym("__Lbss");
    const uint32_t t = (sym("__Htext") - ltext + 3) & ~3u;
    const uint32_t d = (sym("__Hdata") - ldata + 3) & ~3u;
    const uint32_t b = (sym("__Hbss") - lbss + 3) & ~3u;
    g_symbol_position = int64_t(uint32_t(bdata + h + d));
    FieldBuffer f;
    f.u16(fs.opt.u_value).u16(3).u32(uint32_t(std::time(nullptr))).u32(uint32_t(g_symbol_position));
    f.u32(fs.symbol_count).u16(28).u16(0x0207);
    f.u16(tu ? 0x107 : 0x10B).u16(0).u32(t).u32(d).u32(b).u32(*fs.start).u32(ltext).u32(ldata);
    f.text(".text", 8).u32(ltext).u32(ltext).u32(t).u32(h).zeros(12).u32(0x20);
    f.text(".data", 8).u32(ldata).u32(ldata).u32(d).u32(bdata + h).zeros(12).u32(0x40);
    f.text(".bss", 8).u32(lbss).u32(lbss).u32(b).u32(0).zeros(12).u32(0x80);
    write_header(f);
    return int64_t(btext) - int64_t(h);
}

void u_symbol(uint32_t value, uint16_t flags, const std::string &psect, const std::string &name) {
    uint32_t section = 0xFFFF;
    const char first = psect.empty() ? '\0' : psect[0];
    if (first == 't' || first == '_')
        section = 1;
    else if (first == 'd')
        section = 2;
    else if (first == 'b')
        section = 3;
    else if (psect.empty() && (flags & 6))
        section = 0;
    FieldBuffer e;
    e.zeros(4).u32(fs.string_size).u32(value).u16(section).u16(0).u8(2).u8(0);
    fs.sym_entries.insert(fs.sym_entries.end(), e.data().begin(), e.data().end());
    fs.sym_names.insert(fs.sym_names.end(), name.begin(), name.end());
    fs.sym_names.push_back(0);
    fs.string_size += uint32_t(name.size()) + 1;
    ++fs.symbol_count;
}

void p_symbol(uint32_t value, const std::string &psect, const std::string &name) {
    uint32_t type = 0;
    const char first = psect.empty() ? '\0' : psect[0];
    if (first == 't' || first == '_')
        type = 0xA200;
    else if (first == 'b')
        type = 0xA100;
    else if (first == 'd')
        type = 0xA400;
    FieldBuffer e;
    e.text(name, 8).u16(type).u32(value);
    fs.sym_entries.insert(fs.sym_entries.end(), e.data().begin(), e.data().end());
    ++fs.symbol_count;
}

void append_symbols() {
    const FendrelOptions &o = fs.opt;
    if (o.u_format && !o.tagged) {
        if (!out_write_at(g_symbol_position, fs.sym_entries)) return;
        uint8_t size[4];
        put_field(size, 4, fs.string_size, o.reverse_order);
        if (!out_write(size, 4)) return;
        out_write(fs.sym_names.data(), fs.sym_names.size());
    } else if (o.p_format && o.symbols_in_p && fs.symbol_count) {
        out_write_at(g_symbol_position, fs.sym_entries);
    }
}
