#include "io.h"

#include <cstring>

#include "alert.h"
#include "stringcache.h"

const ByteOrder kLittleEndian = {{0, 1, 2, 3}, {0, 1}};

namespace {

struct OutRecord {
    unsigned type = 0;
    unsigned cursor = 0;
    uint8_t body[REC_MAX_BODY] = {};
};

struct IoState {
    ByteOrder order = kLittleEndian;
    bool ident_seen = false;
    uint16_t version = 0;
    const char *machine = "";
    IdentHooks hooks{false, nullptr};
    IoConfig config;
    FILE *out = nullptr;
    const char *out_name = "";
    bool suppressed = false;
    bool write_failed = false;
    OutRecord rec;
    PendingText text;
};

IoState &io() {
    static IoState state;
    return state;
}

bool output_open() { return io().out && !io().suppressed; }

void write_failed() {
    io().write_failed = true;
    alert_report(413, io().out_name);
}

bool write_bytes(const uint8_t *p, size_t n) {
    if (n == 0) return true;
    if (std::fwrite(p, 1, n, io().out) != n) {
        write_failed();
        return false;
    }
    return true;
}

bool write_record(unsigned type, unsigned length, const uint8_t *body) {
    uint8_t header[REC_HEADER_SIZE] = {static_cast<uint8_t>(length & 0xFF),
                                       static_cast<uint8_t>((length >> 8) & 0xFF),
                                       static_cast<uint8_t>(type)};
    return write_bytes(header, REC_HEADER_SIZE) && write_bytes(body, length);
}

const char *const kTypeNames[] = {"?",        "TEXT",     "PSECT",    "RELOC",     "SYM",       "START",
                                  "END",      "IDENT",    "XPSECT",   "SEGMENT",   "XSYM",      "SIGNAT",
                                  "FNINFO",   "FNCONF",   "SEGSTART", "PSECTLIM",  "LISTRELOC", "LISTTEXT",
                                  "LISTFIX",  "CONDSKIP", "RESERVE",  "SPACELIM",  "FNGROUP",   "PSECTBOUND"};

}  // namespace

IoInput g_in;

const char *rec_type_name(unsigned type) { return type <= REC_LAST ? kTypeNames[type] : "?"; }

// ---- Byte order -------------------------------------------------------------

uint32_t get16(const uint8_t *p) {
    const ByteOrder &o = io().order;
    return static_cast<uint32_t>(p[o.map2[0]]) | static_cast<uint32_t>(p[o.map2[1]]) << 8;
}

uint32_t get32(const uint8_t *p) {
    const ByteOrder &o = io().order;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(p[o.map4[k]]) << (8 * k);
    return v;
}

void put16(uint8_t *p, uint32_t v) {
    const ByteOrder &o = io().order;
    p[o.map2[0]] = static_cast<uint8_t>(v);
    p[o.map2[1]] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t *p, uint32_t v) {
    const ByteOrder &o = io().order;
    for (int k = 0; k < 4; ++k) p[o.map4[k]] = static_cast<uint8_t>(v >> (8 * k));
}

// A 3-byte field uses entries 1 to 3 of the 4-byte map when entry 0 is not
// 0, else entries 0 to 2. Mixed orders can name position 3, which a 3-byte
// field lacks; the field is therefore read and written through four bytes
// of which the fourth stays outside the field.
uint32_t get24(const uint8_t *p) {
    const ByteOrder &o = io().order;
    const uint8_t *e = o.map4[0] != 0 ? o.map4 + 1 : o.map4;
    uint8_t f[4] = {p[0], p[1], p[2], 0};
    uint32_t v = 0;
    for (int k = 0; k < 3; ++k) v |= static_cast<uint32_t>(f[e[k]]) << (8 * k);
    return v;
}

void put24(uint8_t *p, uint32_t v) {
    const ByteOrder &o = io().order;
    const uint8_t *e = o.map4[0] != 0 ? o.map4 + 1 : o.map4;
    uint8_t f[4] = {p[0], p[1], p[2], 0};
    for (int k = 0; k < 3; ++k) f[e[k]] = static_cast<uint8_t>(v >> (8 * k));
    std::memcpy(p, f, 3);
}

const ByteOrder &io_byte_order() { return io().order; }
void io_set_byte_order(const ByteOrder &order) { io().order = order; }

bool byte_order_valid(const ByteOrder &order) {
    unsigned seen4 = 0, seen2 = 0;
    for (uint8_t m : order.map4)
        if (m < 4) seen4 |= 1u << m;
    for (uint8_t m : order.map2)
        if (m < 2) seen2 |= 1u << m;
    return seen4 == 0xF && seen2 == 0x3;
}

// ---- Body cursor -------------------------------------------------------------

uint32_t BodyCursor::byte() {
    if (remaining() < 1) {
        short_read = true;
        pos = length;
        return 0;
    }
    return data[pos++];
}

uint32_t BodyCursor::u16() {
    if (remaining() < 2) {
        short_read = true;
        pos = length;
        return 0;
    }
    uint32_t v = get16(data + pos);
    pos += 2;
    return v;
}

uint32_t BodyCursor::u24() {
    if (remaining() < 3) {
        short_read = true;
        pos = length;
        return 0;
    }
    uint32_t v = get24(data + pos);
    pos += 3;
    return v;
}

uint32_t BodyCursor::u32() {
    if (remaining() < 4) {
        short_read = true;
        pos = length;
        return 0;
    }
    uint32_t v = get32(data + pos);
    pos += 4;
    return v;
}

const char *BodyCursor::name() {
    if (pos >= length) {
        short_read = true;
        return "";
    }
    const char *s = reinterpret_cast<const char *>(data + pos);
    size_t n = strnlen(s, length - pos);
    if (n == length - pos) short_read = true;  // no NUL inside the body
    pos += static_cast<unsigned>(n) + 1;
    if (pos > length) pos = length;
    return s;
}

void BodyCursor::skip(unsigned n) {
    if (remaining() < n) {
        short_read = true;
        pos = length;
        return;
    }
    pos += n;
}

// ---- Reading -----------------------------------------------------------------

HeaderResult rec_read_header() {
    uint8_t h[REC_HEADER_SIZE];
    g_in.length = 0;
    g_in.type = 0;
    size_t got = g_in.stream ? std::fread(h, 1, REC_HEADER_SIZE, g_in.stream) : 0;
    if (got != REC_HEADER_SIZE) {
        g_in.eof = true;
        alert_report(505);
        return HeaderResult::EndOfFile;
    }
    ++g_in.count;
    g_in.length = h[0] + 256u * h[1];
    g_in.type = h[2];
    if (g_in.type == 0 || g_in.type > REC_LAST) {
        alert_report(380, g_in.type);
        return HeaderResult::Bad;
    }
    if (g_in.length > REC_MAX_BODY) {
        alert_report(506, 3, g_in.length);
        return HeaderResult::Bad;
    }
    return HeaderResult::Ok;
}

bool rec_read_body(RecBody &body) {
    unsigned want = g_in.length > REC_MAX_BODY ? REC_MAX_BODY : g_in.length;
    size_t got = g_in.stream ? std::fread(body.bytes, 1, want, g_in.stream) : 0;
    body.length = static_cast<unsigned>(got);
    std::memset(body.bytes + got, 0, sizeof body.bytes - got);
    if (got != g_in.length) {
        g_in.eof = true;
        alert_report(1044);
        return false;
    }
    return true;
}

void rec_skip_body() {
    uint8_t scratch[REC_BUF_SIZE];
    unsigned left = g_in.length;
    while (left > 0) {
        unsigned want = left > sizeof scratch ? static_cast<unsigned>(sizeof scratch) : left;
        size_t got = g_in.stream ? std::fread(scratch, 1, want, g_in.stream) : 0;
        if (got != want) {
            g_in.eof = true;
            alert_report(1044);
            return;
        }
        left -= want;
    }
}

uint16_t io_version() { return io().version; }
void io_set_version(uint16_t version) { io().version = version; }
const char *io_machine() { return io().machine; }
void io_set_ident_hooks(const IdentHooks &hooks) { io().hooks = hooks; }

void ident_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    IoState &s = io();
    if (body.length < 6) {
        alert_report(2101);
        return;
    }
    ByteOrder order;
    std::memcpy(order.map4, body.bytes, 4);
    std::memcpy(order.map2, body.bytes + 4, 2);
    BodyCursor cur(body);
    cur.skip(6);
    const char *machine = cur.name();
    uint16_t version = 0;
    unsigned nul = 6 + static_cast<unsigned>(std::strlen(machine));
    if (body.length >= nul + 3) version = static_cast<uint16_t>(body.bytes[nul + 1] << 8 | body.bytes[nul + 2]);

    if (!s.ident_seen) {
        if (!byte_order_valid(order)) {
            alert_report(2101);
            return;
        }
        s.ident_seen = true;
        s.order = order;
        if (s.hooks.print_map_lines) {
            if (version != 0) std::printf("Object code version is %d.%d\n\n", version >> 8, version & 0xFF);
            const char *shown = s.hooks.machine_override ? s.hooks.machine_override : machine;
            std::printf("Machine type is %s\n\n", shown);
        }
        if (!s.config.binary) rec_write(REC_IDENT, body.length, body.bytes);
        if (version > (3 << 8 | 10)) alert_report(504, 3, 10);
    } else {
        for (int k = 0; k < 4; ++k)
            if (order.map4[k] != s.order.map4[k]) alert_report(503);
        for (int k = 0; k < 2; ++k)
            if (order.map2[k] != s.order.map2[k]) alert_report(503);
    }
    s.version = version;
    s.machine = sc_intern(machine);
}

// ---- Writing -----------------------------------------------------------------

void io_configure(const IoConfig &config) { io().config = config; }
const IoConfig &io_config() { return io().config; }

void io_set_output(FILE *out, const char *name) {
    io().out = out;
    io().out_name = name ? name : "";
}
FILE *io_output() { return io().out; }
void io_suppress_output() { io().suppressed = true; }
bool io_output_suppressed() { return io().suppressed; }

void rec_write(unsigned type, unsigned length, const uint8_t *body) {
    if (!output_open()) return;
    write_record(type, length, body);
}

void rec_flush() {
    IoState &s = io();
    OutRecord &r = s.rec;
    if (r.type != 0 && r.cursor != 0 && output_open()) {
        bool keep = !s.config.symbols_only || r.type == REC_SYM || r.type == REC_XSYM || r.type == REC_SIGNAT;
        if (keep) {
            // The fields of a RELOC record belong to the TEXT record before it.
            if (r.type == REC_RELOC) text_flush();
            write_record(r.type, r.cursor, r.body);
        }
    }
    r.cursor = 0;
    r.type = 0;
}

uint8_t *rec_begin(unsigned type, unsigned n) {
    if (n > REC_MAX_BODY) {
        alert_report(2102, type);
        return nullptr;
    }
    OutRecord &r = io().rec;
    if (r.type != type || r.cursor + n > REC_MAX_BODY) {
        rec_flush();
        r.type = type;
    }
    return r.body + r.cursor;
}

void rec_advance(unsigned n) {
    OutRecord &r = io().rec;
    r.cursor = r.cursor + n > REC_MAX_BODY ? REC_MAX_BODY : r.cursor + n;
}

void rec_add(unsigned type, const uint8_t *entry, unsigned n) {
    uint8_t *at = rec_begin(type, n);
    if (!at) return;
    std::memcpy(at, entry, n);
    rec_advance(n);
}

// ---- Pending TEXT ------------------------------------------------------------

PendingText &text_pending() { return io().text; }

bool text_parse(const RecBody &body, TextView &view) {
    unsigned name_length = 0;
    if (body.length > 4) name_length = static_cast<unsigned>(strnlen(reinterpret_cast<const char *>(body.bytes + 4), body.length - 4));
    if (body.length < name_length + 5) {
        alert_report(516, body.length, 4, name_length);
        return false;
    }
    view.offset = get32(body.bytes);
    view.psect = reinterpret_cast<const char *>(body.bytes + 4);
    view.data = body.bytes + 5 + name_length;
    view.data_length = body.length - name_length - 5;
    return true;
}

bool text_load(const RecBody &body) {
    PendingText &t = io().text;
    TextView view;
    t.valid = false;
    if (!text_parse(body, view)) return false;
    std::memcpy(t.bytes, body.bytes, body.length);
    t.bytes[body.length] = 0;
    t.data_start = static_cast<unsigned>(view.data - body.bytes);
    t.data_length = view.data_length;
    t.written_mark = t.end_mark = 0;
    t.written_count = 0;
    t.valid = true;
    return true;
}

uint32_t text_address() { return get32(io().text.bytes); }
void text_set_address(uint32_t address) { put32(io().text.bytes, address); }

void text_flush() {
    IoState &s = io();
    PendingText &t = s.text;
    if (!t.valid || s.config.symbols_only || !output_open() || t.end_mark <= t.written_mark) return;
    unsigned count = t.end_mark - t.written_mark;
    const uint8_t *from = t.bytes + t.data_start + t.written_mark;
    uint32_t address = text_address();
    if (!s.config.binary) {
        uint8_t body[REC_BUF_SIZE];
        unsigned head = t.data_start;  // address field and psect name
        std::memcpy(body, t.bytes, head);
        std::memcpy(body + head, from, count);
        write_record(REC_TEXT, head + count, body);
    } else if (address < s.config.binary_base) {
        alert_report(989, s.config.binary_base);
    } else if (std::fseek(s.out, static_cast<long>(address - s.config.binary_base), SEEK_SET) != 0) {
        alert_report(417, s.out_name);
    } else {
        write_bytes(from, count);
    }
    text_set_address(address + count);
    t.written_mark = t.end_mark;
    t.written_count += count;
}

void text_flush_all() {
    PendingText &t = io().text;
    if (!t.valid) return;
    t.end_mark = t.data_length;
    text_flush();
}

void io_close_output() {
    IoState &s = io();
    if (!s.out) return;
    bool failed = std::ferror(s.out) != 0;
    if (std::fclose(s.out) != 0) failed = true;
    if (failed && !s.write_failed) write_failed();
    s.out = nullptr;
}

void io_reset() {
    io() = IoState();
    g_in = IoInput();
}
