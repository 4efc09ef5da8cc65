#include "text.h"

#include <cstring>

#include "alert.h"
#include "classes.h"
#include "io.h"
#include "options.h"
#include "psect.h"
#include "sym.h"

namespace {

TextState g_text;

// Writes a START or SEGSTART record {address, psect name} at once.
void write_start(unsigned type, uint32_t address, const char *psect) {
    uint8_t body[REC_BUF_SIZE];
    size_t length = std::strlen(psect);
    if (length + 5 > REC_MAX_BODY) length = REC_MAX_BODY - 5;
    put32(body, address);
    std::memcpy(body + 4, psect, length);
    body[4 + length] = 0;
    rec_write(type, static_cast<unsigned>(length + 5), body);
}

// A START or SEGSTART record {address, psect name}.
struct StartRecord {
    RecBody body;
    uint32_t address = 0;
    const char *name = "";
    LinkSymbol *psect = nullptr;
};

// Reads the record; false when its body is unusable or a raw image is
// written (nothing to do then).
bool read_start(StartRecord &s) {
    if (!rec_read_body(s.body)) return false;
    LinkCursor cur(s.body);
    s.address = cur.u32();
    s.name = cur.name();
    if (cur.short_read) {
        alert_report(2103, rec_type_name(g_in.type));
        return false;
    }
    if (g_opt.binary) return false;
    s.psect = sym_enter(s.name, SYM_PSECT | SYM_GLOBAL);
    return true;
}

}  // namespace

const TextState &text_state() { return g_text; }

uint32_t psect_delta(const LinkSymbol *psect) {
    return psect && psect->rec ? delta_of(psect->rec) : 1;
}

uint32_t psect_base(const LinkSymbol *psect) {
    const PsectRecord *r = psect->rec;
    if (!r) return 0;
    uint32_t base = r->link + ((psect->flags & SYM_OVERLAID) ? 0 : r->size);
    return base / psect_delta(psect);
}

void text_begin(const RecBody &body) {
    text_flush_all();
    rec_flush();
    g_text.in_module = true;
    g_text.psect = nullptr;
    if (!text_load(body)) return;  // 516: the RELOC entries that follow are dropped
    const PendingText &t = text_pending();
    const char *name = reinterpret_cast<const char *>(t.bytes + 4);
    uint32_t offset = text_address();
    text_measure(offset, name, t.data_length);

    LinkSymbol *p = sym_enter(name, SYM_PSECT | SYM_GLOBAL);
    g_text.psect = p;
    g_text.delta = psect_delta(p);
    // A psect that found no room has no address of its own: its bytes would
    // land on psects that did, so they are left out (the link has failed).
    if (!g_opt.relocatable && (p->state & STATE_NO_RANGE)) {
        text_pending().valid = false;
        return;
    }
    uint32_t address = offset;
    if (!(p->flags & SYM_OVERLAID)) address += p->rec->size;
    g_text.link_address = address;
    if (!g_opt.relocatable && !(p->flags & SYM_BOUNDS)) {
        g_text.link_address = address + p->rec->link;
        address += p->rec->load;
    }
    text_set_address(address);
}

void text_record() {
    RecBody body;
    if (rec_read_body(body)) {
        text_begin(body);
        return;
    }
    // A cut record: what was pending goes out; the RELOC entries that
    // follow have nothing to change.
    text_flush_all();
    rec_flush();
    g_text.in_module = true;
    g_text.psect = nullptr;
    text_pending().valid = false;
}

void start_record() {
    if (g_text.start_seen) alert_report(501);
    g_text.start_seen = true;
    StartRecord s;
    if (!read_start(s)) return;
    const PsectRecord *r = s.psect->rec;
    const uint32_t delta = psect_delta(s.psect);
    uint32_t address = s.address + r->size / delta;
    if (!g_opt.relocatable) address += r->link / delta;
    write_start(REC_START, address, s.name);
}

void segstart_record() {
    g_text.start_seen = true;
    StartRecord s;
    if (!read_start(s)) return;
    uint32_t address = s.address;
    if (!g_opt.relocatable) {
        address += s.psect->rec->selector;
        s.psect->flags |= SYM_SIGNATURE;  // the selector is used
    }
    write_start(REC_SEGSTART, address, s.name);
}

void text_module_start() {
    g_text.in_module = false;
}

void text_reset() { g_text = TextState(); }
