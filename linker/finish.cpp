#include "finish.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "alert.h"
#include "io.h"
#include "link.h"
#include "options.h"
#include "psect.h"
#include "segments.h"
#include "sym.h"
#include "symfile.h"
#include "text.h"

namespace {

// The psect of empty name: global, overlaid and absolute.
LinkSymbol *absolute_psect() { return sym_enter("", SYM_PSECT | SYM_GLOBAL); }

bool is_symbol(const LinkSymbol *s) { return s && sym_namespace(s->flags) == 0; }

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
// way. Every kind-8 symbol passed on the way is settled with it, so that no
// chain is walked twice. A chain that never leaves kind 8 (it cycles) is
// reported for each symbol on it as its turn comes; `endless` holds them.
void resolve_relative(LinkSymbol *s, std::unordered_set<const LinkSymbol *> &endless) {
    std::vector<LinkSymbol *> path;
    std::unordered_set<const LinkSymbol *> seen;
    LinkSymbol *cur = s;
    while (cur && sym_kind(cur) == KIND_RELATIVE) {
        if (endless.count(cur) || !seen.insert(cur).second) {
            endless.insert(path.begin(), path.end());
            alert_report(479, s->name);
            return;
        }
        path.push_back(cur);
        cur = cur->link;
    }
    if (!cur) return;
    uint32_t sum = cur->value;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        LinkSymbol *p = *it;
        sum += p->value;
        p->value = sum;
        p->flags = (p->flags & ~(SYM_KIND | SYM_SIGNATURE)) | sym_kind(cur) | (cur->flags & SYM_SIGNATURE);
        p->link = cur->link;
        p->signature = cur->signature;
        p->state = cur->state;
    }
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
    std::unordered_set<const LinkSymbol *> endless;
    for (LinkSymbol *s : sym_slots())
        if (is_symbol(s) && sym_kind(s) == KIND_RELATIVE) resolve_relative(s, endless);
}

// The global table in slot order: a PSECT record for every psect that is
// not part of another, every symbol to the symbol writer.
void write_table() {
    for (LinkSymbol *s : sym_slots()) {
        if (!s) continue;
        if (s->flags & SYM_PSECT) {
            // A symbols-only object (-F) keeps no PSECT records.
            if (s->link || g_opt.binary || g_opt.symbols_only) continue;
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
    if (g_opt.binary) return;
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

// With -G: a SEGMENT record entry per segment that holds anything.
void write_segments() {
    if (g_opt.binary) return;
    for (const Segment &seg : segments()) {
        if (seg.size == 0) continue;
        const size_t length = std::strlen(seg.name);
        if (length + 17 > REC_MAX_BODY) continue;
        uint8_t entry[REC_MAX_BODY];
        put32(entry, seg.size);
        put32(entry + 4, seg.load);
        put16(entry + 8, seg.selector);
        put16(entry + 10, 0);
        put32(entry + 12, seg.link);
        std::memcpy(entry + 16, seg.name, length + 1);
        rec_add(REC_SEGMENT, entry, static_cast<unsigned>(length + 17));
    }
}

// Segments of one space whose load addresses overlap, each pair reported
// once in the order of the segments. Sorted by space and load address, a
// segment is compared only with those that start before its end, each of
// which overlaps it.
void check_overlaps() {
    const std::vector<Segment> &all = segments();
    std::vector<size_t> order;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].size != 0) order.push_back(i);
    std::sort(order.begin(), order.end(), [&all](size_t x, size_t y) {
        return std::tie(all[x].space, all[x].load, x) < std::tie(all[y].space, all[y].load, y);
    });
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t k = 0; k < order.size(); ++k) {
        const Segment &a = all[order[k]];
        const uint64_t a_end = uint64_t{a.load} + a.size;
        for (size_t n = k + 1; n < order.size(); ++n) {
            const Segment &b = all[order[n]];
            if (b.space != a.space || b.load >= a_end) break;
            pairs.emplace_back(std::min(order[k], order[n]), std::max(order[k], order[n]));
        }
    }
    std::sort(pairs.begin(), pairs.end());
    for (auto [i, j] : pairs) {
        const Segment &a = all[i], &b = all[j];
        alert_report(596, a.name, a.load, a.load + a.size - 1, b.name, b.load, b.load + b.size - 1);
    }
}

}  // namespace

void finish_pass1() {
    if (!g_opt.relocatable) final_values();
    if (!g_opt.no_symbols) write_table();
    if ((g_opt.relocatable || g_opt.symbols_only) && !g_opt.no_symbols) write_signatures();
    rec_flush();
    if (!g_opt.relocatable) sym_finish_lines();
    if (g_opt.selector_expr_given) {
        write_segments();
        rec_flush();
    }
    check_overlaps();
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
