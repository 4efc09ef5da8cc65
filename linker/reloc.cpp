#include "reloc.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "alert.h"
#include "io.h"
#include "link.h"
#include "options.h"
#include "psect.h"
#include "sym.h"
#include "text.h"

namespace {

struct RelocState {
    LinkSymbol *target = nullptr;       // psect or symbol named by the entry being applied
    LinkSymbol *expr_symbol = nullptr;  // psect of the last named operand of an expression
    std::string name_text;              // opcode 19
    bool list_mode = false;
};
RelocState g_rel;

constexpr size_t kNameTextMax = 255;

bool is_expression_kind(unsigned kind) { return kind == 0x30 || kind == 0x70 || kind == 0xF0; }

// The psect of a symbol, or none (undefined, or relative to a symbol).
LinkSymbol *psect_of(const LinkSymbol *s) { return s->link && s->link->rec ? s->link : nullptr; }

uint32_t read_field(const uint8_t *p, unsigned bytes) {
    switch (bytes) {
    case 1: return p[0];
    case 2: return get16(p);
    case 3: return get24(p);
    default: return get32(p);
    }
}

void write_field(uint8_t *p, unsigned bytes, uint32_t v) {
    switch (bytes) {
    case 1: p[0] = static_cast<uint8_t>(v); break;
    case 2: put16(p, v); break;
    case 3: put24(p, v); break;
    default: put32(p, v); break;
    }
}

// A value cut to a field narrower than 32 bits, with the field's top bit
// copied into the bits above.
uint32_t sign_extend(uint32_t v, uint32_t mask) {
    if (mask == 0xFFFFFFFF) return v;
    v &= mask;
    if (v & ~(mask >> 1)) v |= ~mask;
    return v;
}

void range_message(uint32_t offset, unsigned type, uint32_t n, unsigned bytes) {
    const TextState &ts = text_state();
    const uint32_t address = ts.link_address + offset;
    const char *library = g_link.current_library ? g_link.current_library : "";
    const char *colon = g_link.current_library ? ":" : "";
    const char *module = g_link.current_name ? g_link.current_name : "";
    const char *plural = bytes == 1 ? "" : "s";
    if (g_rel.target) {
        const LinkSymbol *psect = sym_namespace(g_rel.target->flags) == SYM_PSECT ? g_rel.target : psect_of(g_rel.target);
        if (psect && (psect->state & STATE_NO_RANGE)) return;
        reloc_line_lookup(offset);
        alert_report(1356, (type & 0x20) ? "symbol" : "psect", g_rel.target->name, n, bytes, plural, address,
                     ts.delta, address / ts.delta, library, colon, module, g_in.count, offset);
    } else if (!g_rel.expr_symbol || !(g_rel.expr_symbol->state & STATE_NO_RANGE)) {
        reloc_line_lookup(offset);
        alert_report(1357, n, bytes, plural, address, ts.delta, address / ts.delta, library, colon, module,
                     g_in.count, offset);
    }
}

// ---- Expression machine ------------------------------------------------------------

bool has_name_operand(unsigned op) {
    return op == 16 || op == 20 || op == 32 || op == 80 || op == 96 || op == 144 || op == 160;
}

// Passes over the rest of an expression up to and past its opcode 0.
// False when the body ends first.
bool skip_expression(BodyCursor &cur) {
    while (!cur.at_end()) {
        unsigned op = cur.byte();
        if (op == 0) return true;
        if (op == 3) cur.u32();
        else if (has_name_operand(op) || op == 19) cur.name();
        if (cur.short_read) return false;
    }
    return false;
}

class Machine {
public:
    Machine(uint32_t offset, unsigned type) : offset_(offset), type_(type) {}

    // Runs to opcode 0; the value, or none.
    std::optional<uint32_t> run(BodyCursor &cur, bool &broken);

private:
    bool need(unsigned n) {
        if (sp_ >= n) return true;
        alert_report(513);
        return false;
    }
    bool push(uint32_t v) {
        if (sp_ == RELOC_STACK_LIMIT) {
            alert_report(2121, RELOC_STACK_LIMIT);
            return false;
        }
        stack_[sp_++] = v;
        return true;
    }
    uint32_t pop() { return stack_[--sp_]; }
    uint32_t &top() { return stack_[sp_ - 1]; }
    uint32_t pc() const { return text_state().link_address + offset_; }
    // One opcode; false when the expression can yield no value.
    bool step(unsigned op, BodyCursor &cur);
    bool binary(unsigned op);
    void range_check();

    uint32_t offset_;
    unsigned type_;
    uint32_t stack_[RELOC_STACK_LIMIT] = {};
    unsigned sp_ = 0;
};

uint32_t mantissa_exponent(uint32_t v) {
    if (v <= 255) return v;
    const unsigned z = static_cast<unsigned>(std::countr_zero(v));
    if (z + 8 < 32 && (v >> (z + 8)) != 0) return 0xFFFF;
    uint32_t m = v >> z;
    if (z % 2 == 0) return m + 256 * ((32 - z) / 2);
    m *= 2;
    if (m > 255) return 0xFFFFFFFF;
    return m + 256 * ((33 - z) / 2);
}

bool Machine::binary(unsigned op) {
    if (!need(2)) return false;
    const uint32_t t = pop(), s = pop();
    uint32_t r = 0;
    switch (op) {
    case 4: r = s + t; break;
    case 5: r = t - s; break;
    case 6: r = s * t; break;
    case 7:
    case 17:
        if (s == 0) {
            alert_report(2120);
            return false;
        }
        r = op == 7 ? t / s : t % s;
        break;
    case 8: r = t << (s % 32); break;
    case 9: r = t >> (s % 32); break;
    case 10: r = s & t; break;
    case 11: r = s | t; break;
    case 12: r = s ^ t; break;
    case 15: r = (t >> (s % 32)) & ~(1u << ((s >> 16) % 32)); break;
    case 22: r = static_cast<uint32_t>(static_cast<int32_t>(t) >> (s % 32)); break;
    default: break;
    }
    return push(r);
}

// Opcode 18: the top value must not be below the one under it.
void Machine::range_check() {
    if (sp_ != 2) {
        alert_report(511);
        return;
    }
    const uint32_t mask = reloc_field(type_).mask;
    const int32_t t = static_cast<int32_t>(sign_extend(stack_[1], mask));
    const int32_t s = static_cast<int32_t>(sign_extend(stack_[0], mask));
    if (t >= s) return;
    reloc_line_lookup(offset_);
    alert_report(478, g_rel.name_text, pc(), text_state().link_address, offset_, s, t);
}

bool Machine::step(unsigned op, BodyCursor &cur) {
    switch (op) {
    case 1:
        if (!need(1)) return false;
        top() &= 0xFF;
        return true;
    case 2:
        if (!need(1)) return false;
        top() = (top() >> 8) & 0xFF;
        return true;
    case 3: {
        uint32_t v = cur.u32();
        return !cur.short_read && push(v);
    }
    case 13:
        if (!need(1)) return false;
        top() = ~top();
        return true;
    case 14:
        if (!need(1)) return false;
        top() = 0u - top();
        return true;
    case 21:
        if (!need(1)) return false;
        top() = mantissa_exponent(top());
        return true;
    case 23:
        if (!need(1)) return false;
        if (static_cast<int32_t>(top()) < 0) top() = 0u - top();
        return true;
    case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 15: case 17: case 22:
        return binary(op);
    case 19: {
        const char *text = cur.name();
        g_rel.name_text.assign(text, strnlen(text, kNameTextMax));
        return !cur.short_read;
    }
    case 16: case 80: case 144: {
        const char *name = cur.name();
        if (cur.short_read) return false;
        LinkSymbol *p = sym_enter(name, SYM_PSECT | SYM_GLOBAL);
        g_rel.expr_symbol = p;
        if (op == 144) {
            p->flags |= SYM_SIGNATURE;
            return push(p->rec->selector);
        }
        uint32_t v = psect_base(p);
        return push(op == 80 ? v - pc() : v);
    }
    case 32: case 96: case 160: {
        const char *name = cur.name();
        if (cur.short_read) return false;
        LinkSymbol *s = sym_enter(name, SYM_GLOBAL);
        LinkSymbol *r = psect_of(s);
        g_rel.expr_symbol = r;
        if (op == 160) {
            if (!r) return push(0);
            r->flags |= SYM_SIGNATURE;
            return push(r->rec->selector);
        }
        uint32_t v = r ? s->value / psect_delta(r) : s->value;
        return push(op == 96 ? v - pc() : v);
    }
    case 20: {
        const char *name = cur.name();
        if (cur.short_read) return false;
        return push(sym_lookup(name, 0) ? 1 : 0);
    }
    default:
        alert_report(512, op);  // passed over
        return true;
    }
}

std::optional<uint32_t> Machine::run(BodyCursor &cur, bool &broken) {
    for (;;) {
        if (cur.at_end()) {
            alert_report(2123);
            broken = true;
            return std::nullopt;
        }
        const unsigned op = cur.byte();
        if (op == 0) {
            if (sp_ != 1) {
                alert_report(513);
                return std::nullopt;
            }
            return stack_[0];
        }
        if (op == 18) {
            range_check();
            break;
        }
        bool ok = step(op, cur);
        if (cur.short_read) {
            alert_report(2123);
            broken = true;
            return std::nullopt;
        }
        if (!ok) break;
        if (op != 19 && sp_ == 0 && (op <= 23 || has_name_operand(op))) {
            alert_report(513);
            break;
        }
    }
    // No value: the rest of the expression is passed over.
    if (!skip_expression(cur)) {
        alert_report(2123);
        broken = true;
    }
    return std::nullopt;
}

// ---- Entries ------------------------------------------------------------------------

// An entry for the output's RELOC record, {offset, type, name}, counted
// from the first byte of the pending TEXT not yet written.
struct OutEntry {
    bool wanted = false;
    unsigned type = 0;
    const char *name = "";
};

unsigned entry_size(const char *name) { return 4 + static_cast<unsigned>(std::strlen(name)); }

// Makes room for the entry before the field is changed, so that a RELOC
// record that has to go out first takes with it only the fields before.
uint8_t *reserve_entry(const OutEntry &e) {
    return e.wanted ? rec_begin(REC_RELOC, entry_size(e.name)) : nullptr;
}

void add_entry(uint8_t *at, const OutEntry &e, uint32_t offset) {
    if (!at) return;
    const PendingText &t = text_pending();
    const unsigned n = entry_size(e.name);
    put16(at, offset - t.written_mark);
    at[2] = static_cast<uint8_t>(e.type);
    std::memcpy(at + 3, e.name, n - 3);
    rec_advance(n);
}

void final_entry(uint32_t offset, unsigned type, const char *name) {
    const unsigned kind = type & RELOC_KIND;
    const uint32_t pc = text_state().link_address + offset;
    LinkSymbol *target_psect = nullptr;  // for the loader's entry
    uint32_t value = 0;
    g_rel.target = nullptr;
    switch (kind) {
    case 0x00:
    case 0x80:
        reloc_apply(offset, type, 0, 0);
        return;
    case 0x10: case 0x40: case 0x50: case 0x90: case 0xD0: {
        LinkSymbol *p = sym_enter(name, SYM_PSECT | SYM_GLOBAL);
        g_rel.target = target_psect = p;
        if (kind == 0x90) {
            value = p->rec->selector;
        } else {
            value = psect_base(p);
            if (kind == 0x40 || kind == 0x50) value -= pc;
        }
        break;
    }
    case 0x20: case 0x60: case 0xA0: case 0xE0: {
        LinkSymbol *s = sym_enter(name, SYM_GLOBAL);
        LinkSymbol *r = psect_of(s);
        if (!r) return;  // undefined: reported after pass 1
        g_rel.target = s;
        target_psect = r;
        if (kind == 0xA0) {
            value = r->rec->selector;
        } else {
            value = s->value / psect_delta(r);
            if (kind == 0x60) value -= pc;
        }
        break;
    }
    default:
        alert_report(514, type);
        return;
    }
    OutEntry e;
    e.wanted = !(target_psect->flags & SYM_ABSOLUTE) &&
               ((g_opt.loader_reloc && type < 0x80) || (g_opt.loader_selectors && type >= 0x80));
    e.type = type & ~0x70u;
    e.name = target_psect->name;
    uint8_t *at = reserve_entry(e);
    bool applied = reloc_apply(offset, type, value, target_psect->flags & 0xFFFF);
    if (kind == 0x90 || kind == 0xA0) target_psect->flags |= SYM_SIGNATURE;
    if (applied) add_entry(at, e, offset);
}

void relocatable_entry(uint32_t offset, unsigned type, const char *name) {
    g_rel.target = nullptr;
    // A defined symbol becomes its psect; the field takes the symbol's
    // offset from the current module's part, and the psect's own part below
    // makes it the offset in the whole psect.
    uint32_t value = 0;
    LinkSymbol *converted = nullptr;
    if ((type & 0x30) == 0x20) {
        LinkSymbol *s = sym_enter(name, SYM_GLOBAL);
        LinkSymbol *r = psect_of(s);
        if (r && sym_kind(s) != KIND_UNDEFINED) {
            const bool absolute = ((s->flags | r->flags) & SYM_ABSOLUTE) != 0;
            const bool selector = (type & RELOC_KIND) == 0xA0;
            type = (type & ~0x30u) | (absolute ? 0 : 0x10);
            name = r->name;
            converted = r;
            // A selector field takes no offset.
            if (!selector) value = s->value - ((r->flags & SYM_OVERLAID) ? 0 : r->rec->size);
        } else {
            g_rel.target = s;
        }
    }
    const unsigned kind = type & RELOC_KIND;
    uint32_t flags = 0;
    switch (kind) {
    case 0x00: case 0x20: case 0x60: case 0x80: case 0x90: case 0xA0:
        if (converted) g_rel.target = converted;
        else if (kind == 0x90) g_rel.target = sym_enter(name, SYM_PSECT | SYM_GLOBAL);
        if (converted) flags = converted->flags & 0xFFFF;
        break;
    case 0x10: case 0x40: case 0x50: {
        LinkSymbol *p = converted ? converted : sym_enter(name, SYM_PSECT | SYM_GLOBAL);
        g_rel.target = p;
        value += (p->flags & SYM_OVERLAID) ? 0 : p->rec->size;
        flags = p->flags & 0xFFFF;
        break;
    }
    default:
        alert_report(514, type);
        return;
    }
    const OutEntry e{kind != 0, type, name};  // absolute entries are dropped
    uint8_t *at = reserve_entry(e);
    if (reloc_apply(offset, type, value, flags)) add_entry(at, e, offset);
}

}  // namespace

RelocField reloc_field(unsigned type) {
    const unsigned n = type & 0xF;
    if ((type & RELOC_BITS) == RELOC_BITS) return {(n + 7) / 8, (1u << n) - 1};
    return {n, n >= 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1};
}

bool reloc_apply(uint32_t offset, unsigned type, uint32_t value, uint32_t flags) {
    PendingText &t = text_pending();
    const RelocField f = reloc_field(type);
    const unsigned length = t.valid ? t.data_length : 0;
    if (static_cast<uint64_t>(offset) + f.bytes > length) {
        alert_report(508, offset, length, t.data_start);
        return false;
    }
    if (f.bytes < 1 || f.bytes > 4) {
        alert_report(509, type);
        return false;
    }
    if (offset < t.written_mark) {
        alert_report(2122, offset, t.written_mark);
        return false;
    }
    t.end_mark = std::max(t.end_mark, offset + f.bytes);
    uint8_t *p = t.bytes + t.data_start + offset;
    const uint32_t old = read_field(p, f.bytes);
    const uint32_t x = sign_extend(old, f.mask);
    uint32_t n = x + value;
    write_field(p, f.bytes, (old & ~f.mask) | (n & f.mask));
    if (f.bytes == 1 && (flags & 0x600)) n &= 0xFF;
    if (!g_rel.list_mode && (n & ~f.mask) != 0 && (n | f.mask) != 0xFFFFFFFF) range_message(offset, type, n, f.bytes);
    return true;
}

std::optional<uint32_t> reloc_eval(BodyCursor &cur, uint32_t offset, unsigned type, bool *broken) {
    if (g_opt.relocatable || g_opt.loader_reloc) alert_report(510);
    g_rel.name_text.clear();
    g_rel.target = nullptr;
    g_rel.expr_symbol = nullptr;
    bool cut = false;
    Machine m(offset, type);
    std::optional<uint32_t> v = m.run(cur, cut);
    if (broken) *broken = cut;
    return v;
}

void reloc_entries(const RecBody &body) {
    const TextState &ts = text_state();
    if (!ts.in_module || !text_pending().valid) {
        // No TEXT of this module to relocate (a short TEXT was reported).
        if (!ts.in_module) alert_report(2124);
        return;
    }
    LinkCursor cur(body);
    while (!cur.at_end()) {
        const uint32_t offset = cur.u16();
        const unsigned type = cur.byte();
        if (cur.short_read) {
            alert_report(2103, "RELOC");
            return;
        }
        const unsigned kind = type & RELOC_KIND;
        if (is_expression_kind(kind)) {
            bool broken = false;
            std::optional<uint32_t> v = reloc_eval(cur, offset, type, &broken);
            if (v) {
                uint32_t value = *v;
                if (kind == 0x70) value -= ts.link_address + offset;
                reloc_apply(offset, type, value, 0);
            }
            if (broken) return;
            continue;
        }
        const char *name = cur.name();
        if (cur.short_read) {
            alert_report(2103, "RELOC");
            return;
        }
        if (g_opt.relocatable) relocatable_entry(offset, type, name);
        else final_entry(offset, type, name);
    }
}

void reloc_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    reloc_entries(body);
}

void condskip_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    LinkCursor cur(body);
    std::optional<uint32_t> v = reloc_eval(cur, 0, 0x34);
    if (v && *v == 0) g_link.skip = true;
}

void reloc_set_list_mode(bool on) { g_rel.list_mode = on; }
void reloc_clear_expr_symbol() { g_rel.expr_symbol = nullptr; }

void reloc_line_lookup(uint32_t offset) {
    const std::vector<LineRecord> &lines = sym_lines();
    if (lines.empty()) return;
    const TextState &ts = text_state();
    const uint32_t key = (offset + ts.link_address) / ts.delta;
    auto it = std::upper_bound(lines.begin(), lines.end(), key,
                               [](uint32_t k, const LineRecord &l) { return k < l.address; });
    if (it == lines.begin()) return;
    --it;
    if (it + 1 == lines.end() && key > it->address) return;  // beyond the last line
    link_set_message_line(it->file, it->line);
}

void reloc_reset() { g_rel = RelocState(); }
