// fendrel's first pass: the linked object read record by record into the
// memory image, with the start address, byte order, machine name, linker
// symbol values and the symbol lines of the outputs that ask for them.
#include <cstring>
#include <string>

#include "alert.h"
#include "fendrel.h"
#include "ihex.h"

namespace {

// The linker symbols the header formats read.
const char *const kLinkerSymbols[] = {
    "__Htext", "__Hdata", "__Hbss", "__Ldata", "__Hstack", "__Bstack", "__Bdata", "__H_TEXT", "__Bbss",
    "__Ltext", "__Lbss",  "__Btext", "large_code", "large_data", "is386", "atxsegadr_", "__L_TEXT", "__B_TEXT",
};

void set_linker_symbol(const std::string &name, uint32_t value) {
    for (const char *n : kLinkerSymbols)
        if (name == n) fs.linker_symbols[n] = value;
}

void put(OutFile &f, const std::string &s) { std::fputs(s.c_str(), f.stream()); }

void sym_record(const RecBody &body) {
    // The layout symbols are taken whatever the output: every header
    // format reads them.
    const FendrelOptions &o = fs.opt;
    // Lines of the symbol file are written whole, and only where no output
    // takes the symbols instead.
    const bool lines = fs.symbols.is_open() && !o.motorola_symbols && !o.tagged;
    BodyCursor cur(body, fs.order);
    while (!cur.at_end()) {
        const uint32_t value = cur.u32();
        const uint16_t flags = uint16_t(cur.u16());
        const std::string psect = cur.name_string();
        const std::string name = cur.name_string();
        if (cur.short_read) break;
        if (o.reloc && name == o.reloc_symbol) fs.reloc_position = value;
        set_linker_symbol(name, value);
        if (o.motorola_symbols)
            put(fs.output, fmt("SA %s %lX 0 -17 1 1\n", name, value));
        else if (o.tagged)
            tagged_symbol(value, flags, psect, name);
        else if (o.u_format)
            u_symbol(value, flags, psect, name);
        else if (o.p_format && o.symbols_in_p)
            p_symbol(value, psect, name);
        else if (lines)
            put(fs.symbols, fmt("%04lx %s\n", value, name));
    }
}

void xsym_record(const RecBody &body) {
    const FendrelOptions &o = fs.opt;
    BodyCursor cur(body, fs.order);
    while (!cur.at_end()) {
        const uint32_t value = cur.u32();
        const uint16_t flags = uint16_t(cur.u16());
        const uint16_t selector = uint16_t(cur.u16());
        const std::string psect = cur.name_string();
        const std::string name = cur.name_string();
        if (cur.short_read) break;
        set_linker_symbol(name, value);
        if (o.x_format || o.a_format) xsym_symbol(value, flags, selector, psect, name);
    }
}

bool text_record(const RecBody &body) {
    BodyCursor cur(body, fs.order);
    const uint32_t address = cur.u32();
    cur.name();  // the psect: the object is absolute
    if (cur.short_read) return true;
    fs.text_address = address;
    const uint32_t count = cur.remaining();
    if (count == 0) return true;
    if (uint64_t(address) + count > 0x100000000ULL) {
        alert_report(3307, address);
        return true;
    }
    // With --image the bytes come from that file alone.
    if (!fs.opt.image_file.empty()) return true;
    if (!fs.image.store(address, body.bytes + cur.pos, count)) {
        fs.stopped = true;
        return false;
    }
    return true;
}

}  // namespace

bool read_object(const std::vector<uint8_t> &object) {
    RecordReader in(std::span<const uint8_t>(object), REC_MAX_BODY_WIDE);
    RecBody body;
    for (;;) {
        RecStatus st = in.next_header();
        if (st == RecStatus::End || st == RecStatus::ShortHeader || st == RecStatus::Failed) {
            alert_report(422);
            return false;
        }
        if (st == RecStatus::BadType) {
            alert_report(423, in.type());
            return false;
        }
        if (st == RecStatus::TooLong) {
            alert_report(424, in.length());
            return false;
        }
        if (in.read_body(body) != RecStatus::Ok) {
            alert_report(425);
            return false;
        }
        switch (in.type()) {
        case REC_TEXT:
            if (!text_record(body)) return false;
            break;
        case REC_RELOC: collect_relocs(body.bytes, body.length); break;
        case REC_SYM: sym_record(body); break;
        case REC_START: fs.start = BodyCursor(body, fs.order).u32(); break;
        case REC_IDENT: {
            IdentInfo info;
            if (!ident_parse(body.span(), info)) {
                alert_report(3309);
                return false;
            }
            fs.order = info.order;
            fs.machine = info.machine;
            fs.image.set_fill(fs.opt.fill_value, fs.order);
            if (fs.opt.tagged) tagged_header();
            break;
        }
        case REC_SEGMENT:
            if (fs.opt.segments_table && !segment_record(body.bytes, body.length)) {
                fs.stopped = true;
                return false;
            }
            break;
        case REC_XSYM:
            if (fs.opt.segments_table) xsym_record(body);
            break;
        case REC_SEGSTART: fs.start_segment = BodyCursor(body, fs.order).u32(); break;
        case REC_END: return !fs.stopped;
        default: break;
        }
    }
}

uint32_t linker_symbol(const char *name) {
    auto it = fs.linker_symbols.find(name);
    return it == fs.linker_symbols.end() ? 0 : it->second;
}

bool read_image_file(const std::string &name) {
    std::string text;
    FILE *f = std::fopen(name.c_str(), "rb");
    bool read = f != nullptr;
    if (f) {
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        read = !std::ferror(f);
        std::fclose(f);
    }
    if (!read) {
        alert_report(141, "image", name);
        return false;
    }
    const IhexResult r = ihex_read(text, [](uint32_t address, const uint8_t *bytes, unsigned count) {
        if (!fs.stopped && !fs.image.store(address, bytes, count)) fs.stopped = true;
    });
    switch (r.fault) {
    case IhexFault::NONE: return true;
    case IhexFault::RECORD: alert_report(3321, name, r.line); break;
    case IhexFault::ADDRESS: alert_report(3322, name, r.line); break;
    case IhexFault::NO_END: alert_report(966, name); break;
    }
    return false;
}
