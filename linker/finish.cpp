#include "finish.h"

#include <cstring>
#include <string>

#include "alert.h"
#include "io.h"
#include "link.h"
#include "options.h"
#include "psect.h"
#include "sym.h"
#include "symfile.h"
#include "text.h"

namespace {

// The psect of empty name: global, overlaid and absolute.
LinkSymbol *absolute_psect() { return sym_enter("", SYM_PSECT | SYM_GLOBAL); }

bool is_symbol(const LinkSymbol *s) { return s && sym_namespace(s->flags) == 0; }

uint32_t delta_of(const PsectRecord *r) { return r->delta ? r->delta : 1; }

// A linker symbol: defined in the absolute psect, so that no module offset
// is added, then bound to its psect, whose link address the final values
// add. A name already defined keeps its definition.
void define_bound(const std::string &name, uint32_t value, LinkSymbol *psect, bool only_referenced) {
    LinkSymbol *s = sym_lookup(name.c_str(), 0);
    if (only_referenced && !s) return;
    if (s && sym_kind(s) != KIND_UNDEFINED) return;
    sym_define(name.c_str(), absolute_psect(), value, SYM_GLOBAL | KIND_LABEL);
    sym_lookup(name.c_str(), 0)->link = psect;
}

void psect_symbols(PsectRecord *r) {
    LinkSymbol *p = r->owner;
    const std::string name = p->name;
    if (p->flags & SYM_CLASS) {  // a psect kept per module: only what is referenced
        define_bound("__L" + name, r->bounds_low, p, true);
        define_bound("__H" + name, r->bounds_high, p, true);
        define_bound("__B" + name, r->load - r->link, p, true);
        return;
    }
    define_bound("__L" + name, 0, p, false);
    define_bound("__H" + name, r->size, p, false);
    if (r->load != r->link || (p->state & STATE_SEPARATE_LOAD)) define_bound("__B" + name, r->load - r->link, p, false);
}

// A TEXT record without data whose offset carries a psect's size to the
// next link.
void size_record(const PsectRecord *r) {
    uint8_t body[REC_BUF_SIZE];
    size_t length = std::strlen(r->owner->name);
    if (length + 5 > REC_MAX_BODY) length = REC_MAX_BODY - 5;
    put32(body, r->size);
    std::memcpy(body + 4, r->owner->name, length);
    body[4 + length] = 0;
    rec_write(REC_TEXT, static_cast<unsigned>(length + 5), body);
}

// The undefined symbols: one message, then each symbol as a continuation.
void report_undefined() {
    unsigned left = sym_undefined_count();
    if (left == 0) return;
    const unsigned number = g_opt.undef_alt ? (left == 1 ? 594 : 595) : (left == 1 ? 499 : 500);
    if (!alert_report(number, left)) return;
    for (LinkSymbol *s : sym_slots()) {
        if (left == 0) break;
        if (!is_symbol(s) || sym_kind(s) != KIND_UNDEFINED) continue;
        alert_continue(0, "%s(%s) ", s->name, sym_origin(s));
        --left;
    }
    auto locals = [&](const InputRecord &m, unsigned input, unsigned module) {
        for (const LinkSymbol *s : m.locals) {
            if (left == 0) return;
            if (sym_kind(s) != KIND_UNDEFINED) continue;
            alert_continue(0, "%s (%s)", s->name, module_origin(input, module));
            --left;
        }
    };
    for (unsigned k = 0; k < g_link.records.size(); ++k) {
        locals(g_link.records[k], k, 0);
        const auto &mods = g_link.lib_modules[k];
        for (unsigned m = 0; m < mods.size(); ++m)
            if (mods[m]) locals(*mods[m], k, m);
    }
    alert_continue(1, "");
}

// A kind-8 symbol takes the kind, psect, signature and state of the first
// symbol of another kind along its chain, and the sum of the values on the
// way. A chain that never leaves kind 8 (it cycles) is reported.
void resolve_relative(LinkSymbol *s) {
    uint32_t sum = s->value;
    LinkSymbol *cur = s->link;
    size_t steps = 0;
    while (cur && sym_kind(cur) == KIND_RELATIVE) {
        if (cur == s || ++steps > SYM_TABLE_SLOTS) {
            alert_report(479, s->name);
            return;
        }
        sum += cur->value;
        cur = cur->link;
    }
    if (!cur) return;
    s->value = sum + cur->value;
    s->flags = (s->flags & ~(SYM_KIND | SYM_SIGNATURE)) | sym_kind(cur) | (cur->flags & SYM_SIGNATURE);
    s->link = cur->link;
    s->signature = cur->signature;
    s->state = cur->state;
}

void final_values() {
    report_undefined();
    LinkSymbol *abs = absolute_psect();
    for (LinkSymbol *s : sym_slots()) {
        if (!is_symbol(s)) continue;
        const uint32_t kind = sym_kind(s);
        if (kind == KIND_UNDEFINED) s->link = abs;
        else if (kind != KIND_RELATIVE && s->link && s->link->rec && !(s->link->flags & SYM_ABSOLUTE))
            s->value += s->link->rec->link;
    }
    for (LinkSymbol *s : sym_slots())
        if (is_symbol(s) && sym_kind(s) == KIND_RELATIVE) resolve_relative(s);
}

// The global table in slot order: a PSECT record for every psect that is
// not part of another, every symbol to the symbol writer.
void write_table() {
    for (LinkSymbol *s : sym_slots()) {
        if (!s) continue;
        if (s->flags & SYM_PSECT) {
            if (s->link || g_opt.binary) continue;
            uint32_t flags = s->flags & 0xFFFF & ~(SYM_MERGED | SYM_PSECT);
            if (!g_opt.relocatable) {
                // Every psect of a linked object is absolute and overlaid.
                if (!(flags & SYM_ABSOLUTE)) flags &= ~SYM_GLOBAL;
                flags |= SYM_OVERLAID | SYM_ABSOLUTE;
            }
            uint8_t body[REC_BUF_SIZE];
            size_t length = std::min(std::strlen(s->name), size_t{REC_MAX_BODY - 3});
            put16(body, flags);
            std::memcpy(body + 2, s->name, length);
            body[2 + length] = 0;
            rec_write(REC_PSECT, static_cast<unsigned>(length + 3), body);
            continue;
        }
        if (s->flags & SYM_CLASS) continue;
        symfile_write(s->name, s->value, s->flags & 0xFFFF, s->link);
    }
}

void write_signatures() {
    for (LinkSymbol *s : sym_slots()) {
        if (!is_symbol(s) || !(s->flags & SYM_SIGNATURE)) continue;
        const size_t length = std::strlen(s->name);
        if (length + 3 > REC_MAX_BODY) continue;
        uint8_t entry[REC_MAX_BODY];
        put16(entry, s->signature);
        std::memcpy(entry + 2, s->name, length + 1);
        rec_add(REC_SIGNAT, entry, static_cast<unsigned>(length + 3));
    }
}

}  // namespace

void finish_check_psect(PsectRecord *r) {
    const uint32_t delta = delta_of(r);
    const char *name = r->owner ? r->owner->name : "";
    if (r->boundary && r->size / delta > r->boundary) {
        alert_report(497, name, r->size / delta, r->boundary);
        io_suppress_output();
    }
    if (r->limit && (r->link + r->size) / delta > r->limit) alert_report(498, name, (r->link + r->size) / delta, r->limit);
}

void finish_psect(PsectRecord *r) {
    LinkSymbol *p = r->owner;
    if (p && g_opt.relocatable) {
        if (!(p->flags & SYM_CLASS)) size_record(r);
    } else if (p && !g_opt.symbols_only && (p->flags & SYM_PSECT) && (p->flags & SYM_GLOBAL) && p->name[0]) {
        psect_symbols(r);
    }
    r->size = 0;
}

void finish_pass1() {
    if (!g_opt.relocatable) final_values();
    if (!g_opt.no_symbols) write_table();
    if ((g_opt.relocatable || g_opt.symbols_only) && !g_opt.no_symbols) write_signatures();
    rec_flush();
    if (!g_opt.relocatable) sym_finish_lines();
}

void finish_end_of_pass1() {
    for (PsectRecord *r : psect_all()) {
        finish_check_psect(r);
        finish_psect(r);
    }
    finish_pass1();
}

void finish_pass2() {
    text_flush_all();
    rec_flush();
    if (!g_opt.relocatable && !g_opt.binary && !g_opt.symbols_only && !text_state().start_seen) {
        alert_report(528);
        uint8_t body[5] = {0, 0, 0, 0, 0};
        rec_write(REC_START, 5, body);
    }
    if (!g_opt.binary) {
        uint8_t body[2];
        put16(body, 0);
        rec_write(REC_END, 2, body);
    }
}
