#include "io.h"

#include <cstring>

#include "alert.h"
#include "stringcache.h"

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
    RecordReader reader{static_cast<std::FILE *>(nullptr)};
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
    RecordWriter w(io().out, REC_BUF_SIZE);
    if (!w.write(type, {body, length})) {
        write_failed();
        return false;
    }
    return true;
}

}  // namespace

IoInput g_in;


// ---- Byte order -------------------------------------------------------------

uint32_t get16(const uint8_t *p) { return io().order.get16(p); }
uint32_t get24(const uint8_t *p) { return io().order.get24(p); }
uint32_t get32(const uint8_t *p) { return io().order.get32(p); }
void put16(uint8_t *p, uint32_t v) { io().order.put16(p, v); }
void put24(uint8_t *p, uint32_t v) { io().order.put24(p, v); }
void put32(uint8_t *p, uint32_t v) { io().order.put32(p, v); }

const ByteOrder &io_byte_order() { return io().order; }
void io_set_byte_order(const ByteOrder &order) { io().order = order; }

// ---- Reading -----------------------------------------------------------------

// The reader of the current input; a new one for every input and library
// module (whose record count starts at 0).
RecordReader &reader() {
    IoState &s = io();
    if (g_in.count == 0) s.reader = RecordReader(g_in.stream);
    return s.reader;
}

HeaderResult rec_read_header() {
    RecordReader &in = reader();
    RecStatus st = in.next_header();
    g_in.length = in.length();
    g_in.type = in.type();
    if (st == RecStatus::End || st == RecStatus::ShortHeader) {
        g_in.eof = true;
        rec_report(st, in);
        return HeaderResult::EndOfFile;
    }
    ++g_in.count;
    if (st != RecStatus::Ok) {
        rec_report(st, in);
        return HeaderResult::Bad;
    }
    return HeaderResult::Ok;
}

bool rec_read_body(RecBody &body) {
    RecStatus st = reader().read_body(body);
    if (st != RecStatus::Ok) {
        g_in.eof = true;
        rec_report(st, io().reader);
        return false;
    }
    return true;
}

void rec_skip_body() {
    RecStatus st = reader().skip_body();
    if (st != RecStatus::Ok) {
        g_in.eof = true;
        rec_report(st, io().reader);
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
    LinkCursor cur(body);
    cur.skip(6);
    const char *machine = cur.name();
    uint16_t version = 0;
    unsigned nul = 6 + static_cast<unsigned>(std::strlen(machine));
    if (body.length >= nul + 3) version = static_cast<uint16_t>(body.bytes[nul + 1] << 8 | body.bytes[nul + 2]);

    if (!s.ident_seen) {
        if (!order.valid()) {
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

bool io_finish_output() {
    IoState &s = io();
    if (!s.out) return !s.write_failed;
    const bool failed = std::fflush(s.out) != 0 || std::ferror(s.out) != 0;
    if (failed && !s.write_failed) write_failed();
    s.out = nullptr;
    return !s.write_failed;
}

void io_reset() {
    io() = IoState();
    g_in = IoInput();
}
