#include "segments.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "alert.h"
#include "classes.h"
#include "io.h"
#include "options.h"
#include "psect.h"
#include "rangetext.h"
#include "stringcache.h"
#include "sym.h"

namespace {

std::vector<Segment> &segs() {
    static std::vector<Segment> s;
    return s;
}

// The segments a psect may join, by space, delta, class and the load
// address just past their end: each key holds its segments in their order,
// so the first of them is the one a search from the front would find.
// Placement grows only the last segment besides the joins made here, so
// bringing the index up to date looks at the segments from the last one it
// saw onwards.
struct JoinKey {
    uint8_t space;
    uint8_t delta;
    std::string cls;
    uint32_t end;
    bool operator==(const JoinKey &) const = default;
};
struct JoinKeyHash {
    size_t operator()(const JoinKey &k) const {
        return std::hash<std::string>()(k.cls) ^ (std::hash<uint64_t>()((uint64_t{k.end} << 16) | (k.space << 8) | k.delta) * 31);
    }
};
struct JoinIndex {
    std::unordered_map<JoinKey, std::set<size_t>, JoinKeyHash> by_key;
    std::vector<std::optional<JoinKey>> key_of;   // the key each segment is filed under
};
JoinIndex &join_index() {
    static JoinIndex j;
    return j;
}

JoinKey join_key(const Segment &s) {
    return {s.space, s.delta, s.class_name, static_cast<uint32_t>(s.load + s.size)};
}

// Files segment i again under its present key when that changed.
void refile(size_t i) {
    JoinIndex &j = join_index();
    JoinKey now = join_key(segs()[i]);
    if (j.key_of[i] && *j.key_of[i] == now) return;
    if (j.key_of[i]) {
        auto it = j.by_key.find(*j.key_of[i]);
        it->second.erase(i);
        if (it->second.empty()) j.by_key.erase(it);
    }
    j.by_key[now].insert(i);
    j.key_of[i] = std::move(now);
}

void sync_join_index() {
    JoinIndex &j = join_index();
    const size_t seen = j.key_of.size();
    j.key_of.resize(segs().size());
    for (size_t i = seen ? seen - 1 : 0; i < segs().size(); ++i) refile(i);
}

uint32_t units_of(const PsectRecord *r) { return (r->size + r->scale - 1) / (r->scale ? r->scale : 1); }

const char *class_name_of(const PsectRecord *r) { return r->cls ? r->cls->name : ""; }

// The -G expression, read left to right with an accumulator: A (load), K
// (link), N (segment number), and +, -, * (or x), / with a number.
bool selector_expression(const std::string &text, uint32_t load, uint32_t link, uint32_t n, uint32_t &out) {
    uint32_t acc = 0;
    const char *p = text.c_str();
    while (*p) {
        const char c = *p++;
        switch (c) {
        case 'A': case 'a': acc = load; continue;
        case 'K': case 'k': acc = link; continue;
        case 'N': case 'n': acc = n; continue;
        case '+': case '-': case '*': case 'x': case 'X': case '/': break;
        default: return false;
        }
        uint32_t v = 0;
        if (mc_parse_number(&p, &v) != 0) return false;
        switch (c) {
        case '+': acc += v; break;
        case '-': acc -= v; break;
        case '/':
            if (v == 0) return false;
            acc /= v;
            break;
        default: acc *= v; break;
        }
    }
    out = acc;
    return true;
}

// Defines a linker symbol unless it is defined already: in the absolute
// psect with the value, then bound to `owner`. With `only_referenced` a
// name nobody refers to is not made. Returns the symbol defined, if any.
LinkSymbol *define_linker_symbol(const std::string &name, uint32_t value, LinkSymbol *owner, bool only_referenced) {
    const char *n = sc_intern(name.c_str());
    LinkSymbol *s = sym_lookup(n, 0);
    if (s ? sym_kind(s) != KIND_UNDEFINED : only_referenced) return nullptr;
    sym_define(n, sym_lookup("", SYM_PSECT), value, SYM_GLOBAL | KIND_LABEL);
    s = sym_lookup(n, 0);
    s->link = owner;
    return s;
}

}  // namespace

void segments_init() {
    segs().clear();
    join_index() = JoinIndex{};
}

std::vector<Segment> &segments() { return segs(); }

unsigned placement_space_of(const PsectRecord *r) {
    if (r->placement_space || !r->cls || !r->cls->rec) return r->placement_space;
    return r->cls->rec->space;
}

uint32_t seg_selector(unsigned n, const PsectRecord *r, uint32_t load, uint32_t link) {
    if (r->selector) return r->selector;
    if (!g_opt.selector_expr_given) return r->alignment ? load / r->alignment : load;
    uint32_t v = 0;
    if (!selector_expression(g_opt.selector_expr, load, link, n, v)) {
        alert_report_once(435, g_opt.selector_expr);
        return 0;
    }
    return v;
}

Segment &segment_open(PsectRecord *r, uint32_t size, uint32_t load, uint32_t link) {
    Segment s;
    s.size = size;
    s.load = load;
    s.link = link;
    s.name = r->owner ? r->owner->name : "";
    s.selector = seg_selector(static_cast<unsigned>(segs().size()), r, load, link);
    s.class_name = class_name_of(r);
    s.space = static_cast<uint8_t>(placement_space_of(r));
    s.delta = static_cast<uint8_t>(delta_of(r));
    s.sequence = sym_next_sequence();
    r->selector = s.selector;
    segs().push_back(s);
    return segs().back();
}

namespace {

void make_segment(PsectRecord *r) {
    if (r->placement_state == 2) {
        if (r->cls && r->cls->rec && r->allocated_length) {
            PsectRecord *c = r->cls->rec;
            const uint32_t end = r->link + r->allocated_length;
            if (c->bounds_low > c->bounds_high) {
                c->bounds_low = r->link;
                c->bounds_high = end;
            } else {
                if (r->link < c->bounds_low) c->bounds_low = r->link;
                if (end > c->bounds_high) c->bounds_high = end;
            }
        }
        r->placement_state = 3;
        const uint32_t units = units_of(r);
        const unsigned space = placement_space_of(r);
        const uint32_t delta = delta_of(r);
        sync_join_index();
        const auto &by_key = join_index().by_key;
        auto found = space <= UINT8_MAX && delta <= UINT8_MAX
                         ? by_key.find(JoinKey{static_cast<uint8_t>(space), static_cast<uint8_t>(delta),
                                               class_name_of(r), r->load})
                         : by_key.end();
        if (found != by_key.end()) {
            const size_t at = *found->second.begin();
            Segment &joined = segs()[at];
            joined.size += units;
            r->selector = joined.selector;
            refile(at);
        } else {
            segment_open(r, units, r->load, r->link);
        }
    }
}

}  // namespace

void make_segments(PsectRecord *r) { chain_preorder(r, make_segment); }

void psect_size_checks(PsectRecord *r) {
    const char *name = r->owner ? r->owner->name : "";
    const uint32_t delta = delta_of(r);
    if (r->boundary && r->size / delta > r->boundary) {
        alert_report(497, name, r->size / delta, r->boundary);
        io_suppress_output();
    }
    const uint64_t end = (uint64_t(r->link) + r->size) / delta;
    if (r->limit && end > r->limit) alert_report(498, name, end, r->limit);
    // Placed so high that its addresses would wrap round to 0.
    if (uint64_t(r->link) + r->size > uint64_t{UINT32_MAX} + 1) alert_report(2172, name, r->link, r->size);
}

void define_psect_symbols(PsectRecord *r) {
    LinkSymbol *p = r->owner;
    if (g_opt.symbols_only || !p || !(p->flags & SYM_GLOBAL) || !p->name[0]) return;
    const std::string n = p->name;
    if (p->flags & SYM_CLASS) {
        define_linker_symbol("__L" + n, r->bounds_low, p, true);
        define_linker_symbol("__H" + n, r->bounds_high, p, true);
        define_linker_symbol("__B" + n, r->load - r->link, p, true);
        return;
    }
    if (!r->module_copies.empty()) {
        // Its parts are the module copies: the symbols bound where they went.
        const PsectRecord *low = nullptr;
        uint32_t high = 0;
        for (const PsectRecord *c : r->module_copies) {
            if (c->placement_state == 0 || c->size == 0) continue;
            if (!low || c->link < low->link) low = c;
            high = std::max(high, c->link + c->size);
        }
        if (low) {
            LinkSymbol *absolute = sym_lookup("", SYM_PSECT);
            define_linker_symbol("__L" + n, low->link, absolute, false);
            define_linker_symbol("__H" + n, high, absolute, false);
            if (low->load != low->link) define_linker_symbol("__B" + n, low->load, absolute, false);
            return;
        }
    }
    define_linker_symbol("__L" + n, 0, p, false);
    define_linker_symbol("__H" + n, r->size, p, false);
    if (r->load != r->link || (p->state & STATE_SEPARATE_LOAD))
        define_linker_symbol("__B" + n, r->load - r->link, p, false);
}

void define_space_symbols() {
    LinkSymbol *absolute = sym_lookup("", SYM_PSECT);
    for (const SpaceTop &t : space_tops()) {
        if (LinkSymbol *s = define_linker_symbol("__S" + std::to_string(t.space), t.end, absolute, false))
            s->flags |= SYM_ABSOLUTE;
    }
}

void write_size_record(const PsectRecord *r) {
    const LinkSymbol *p = r->owner;
    if (!p || (p->flags & SYM_CLASS)) return;
    uint8_t body[REC_BUF_SIZE];
    const size_t n = std::strlen(p->name);
    if (n + 5 > REC_MAX_BODY) return;
    put32(body, r->size);
    std::memcpy(body + 4, p->name, n + 1);
    rec_write(REC_TEXT, static_cast<unsigned>(n + 5), body);
}
