#include "sym.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "alert.h"
#include "check.h"
#include "io.h"
#include "link.h"
#include "options.h"
#include "psect.h"
#include "stringcache.h"

namespace {

// A global name in its namespace.
struct SlotKey {
    uint32_t ns;
    std::string_view name;
    bool operator==(const SlotKey &) const = default;
};
struct SlotKeyHash {
    size_t operator()(const SlotKey &k) const { return std::hash<std::string_view>()(k.name) ^ k.ns; }
};

// The names of a module's list, first entry of each name kept. The list
// only grows; one that does not start as it did is indexed anew.
struct ListIndex {
    size_t seen = 0;
    const LinkSymbol *first = nullptr;
    std::unordered_map<std::string_view, LinkSymbol *> names;
};
constexpr size_t kIndexedList = 32;  // shorter lists are searched in turn

struct SymState {
    std::vector<LinkSymbol *> slots = std::vector<LinkSymbol *>(SYM_TABLE_SLOTS, nullptr);
    // The probe sequence of the table, kept fast however long its runs of
    // full slots grow: the slot of every name entered, and for each full
    // slot a later slot from which to look for the next empty one.
    std::unordered_map<SlotKey, unsigned, SlotKeyHash> index;
    std::vector<unsigned> next_free;
    unsigned used = 0;
    // Name indexes of the modules' long psect and local lists (by list).
    std::unordered_map<const std::vector<LinkSymbol *> *, ListIndex> lists;
    std::deque<LinkSymbol> store;   // every symbol; addresses never move
    std::deque<std::string> names;  // their names (kept apart from the interned texts, whose one table
                                    // slows down as it fills)
    uint32_t sequence = 0;
    unsigned nundef = 0;
    unsigned longest = 0;
    std::vector<LineRecord> lines;
    std::vector<ReserveEntry> reserves;
    uint32_t reserve_sequence = 0;
    std::vector<SpaceLimit> limits;
    const char *source_file = nullptr;  // set by kind-5 entries in pass 1
    SymWriter writer = nullptr;
};

SymState &st() {
    static SymState s;
    return s;
}

void trace(const char *format, const char *name, int count = -1) {
    if (g_opt.debug < 3) return;
    if (count >= 0) std::fprintf(stderr, format, count, name);
    else std::fprintf(stderr, format, name);
}

bool same(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

LinkSymbol *new_symbol(const char *name, uint32_t flags) {
    LinkSymbol &s = st().store.emplace_back();
    s.sequence = sym_next_sequence();
    s.name = st().names.emplace_back(name).c_str();
    s.flags = flags;
    s.input_index = static_cast<uint16_t>(g_link.input_index);
    s.module_index = static_cast<uint16_t>(g_link.module_index);
    return &s;
}

// The first entry of the name in a module's list.
LinkSymbol *search_list(const std::vector<LinkSymbol *> &list, const char *name) {
    if (list.size() < kIndexedList) {
        for (LinkSymbol *s : list)
            if (same(s->name, name)) return s;
        return nullptr;
    }
    ListIndex &ix = st().lists[&list];
    if (ix.seen > list.size() || (ix.seen && ix.first != list[0])) ix = ListIndex();
    ix.first = list[0];
    for (; ix.seen < list.size(); ++ix.seen) ix.names.emplace(list[ix.seen]->name, list[ix.seen]);
    auto it = ix.names.find(name);
    return it == ix.names.end() ? nullptr : it->second;
}

// The first empty slot from slot i on (wrapping), as linear probing finds
// it; the table has one.
unsigned first_empty(unsigned i) {
    std::vector<unsigned> &next = st().next_free;
    if (next.empty()) {
        next.resize(SYM_TABLE_SLOTS);
        for (unsigned k = 0; k < SYM_TABLE_SLOTS; ++k) next[k] = k;
    }
    unsigned r = i;
    while (next[r] != r) r = next[r];
    while (next[i] != r) i = std::exchange(next[i], r);
    return r;
}

// The global slot holding the name, or the empty slot where it belongs:
// the slot that probing from the name's hash slot, one slot at a time,
// would find.
unsigned probe(const char *name, uint32_t ns) {
    SymState &t = st();
    if (auto it = t.index.find({ns, name}); it != t.index.end()) return it->second;
    if (t.used == SYM_TABLE_SLOTS) {  // the table is full: the link ends
        alert_report(434, SYM_TABLE_SLOTS);
        program_exit(1);
    }
    return first_empty(sym_hash(name));
}

// A new symbol takes an empty slot.
void occupy(unsigned slot, LinkSymbol *s, uint32_t ns) {
    SymState &t = st();
    t.slots[slot] = s;
    t.index.emplace(SlotKey{ns, s->name}, slot);
    first_empty(slot);  // makes the table of next slots
    t.next_free[slot] = slot + 1 == SYM_TABLE_SLOTS ? 0 : slot + 1;
    ++t.used;
}

// A psect merged into another stands for that one; an appended psect that
// has its own addresses stands for itself again.
LinkSymbol *psect_result(LinkSymbol *s) {
    if (sym_namespace(s->flags) != SYM_PSECT || !s->link) return s;
    return s->rec && s->rec->own_address ? s : s->link;
}

bool has_version3() { return io_version() >= (3 << 8); }

uint32_t offset_of(const LinkSymbol *psect) { return psect && psect->rec ? psect->rec->size : 0; }

// Defines S anew (value, psect, kind, where).
void define(LinkSymbol *s, LinkSymbol *psect, uint32_t value, uint32_t kind) {
    s->value = value;
    s->link = psect;
    if (kind != KIND_COMMON && kind != KIND_RELATIVE && psect && !(psect->flags & SYM_OVERLAID))
        s->value += offset_of(psect);
    s->flags = (s->flags & ~SYM_KIND) | kind;
    s->input_index = static_cast<uint16_t>(g_link.input_index);
    s->module_index = static_cast<uint16_t>(g_link.module_index);
}

void define_common(const char *name, LinkSymbol *s, LinkSymbol *psect, uint32_t value) {
    if (value > s->value) s->value = value;
    // A common symbol made by this very declaration has no psect yet.
    if (!s->link) s->link = psect;
    else if (s->link != psect) alert_report(481, name);
}

void define_in_pass(const char *name, LinkSymbol *psect, uint32_t value, uint32_t flags, bool pass1) {
    LinkSymbol *s = sym_enter(name, flags);
    const uint32_t c = s->flags, e = c & SYM_KIND, d = flags & SYM_KIND;
    if (e == KIND_COMMON && d == KIND_COMMON) {
        define_common(name, s, psect, value);
        return;
    }
    bool fresh = e == KIND_UNDEFINED || (e == KIND_COMMON && d != KIND_COMMON) || (e == d && !(c & SYM_GLOBAL));
    if (fresh) {
        if (e == KIND_UNDEFINED) {
            if (st().nundef) --st().nundef;
            if (pass1) trace("nundef--: %s\n", s->name);
            else trace("nundef-- == %d: %s\n", s->name, static_cast<int>(st().nundef));
            if (!(flags & SYM_GLOBAL)) s->flags &= ~SYM_GLOBAL;
        }
    } else if (pass1 && !(s->state & STATE_PASS1)) {
        fresh = true;  // pass 1 knows the module offsets that pass 0 lacked
    }
    if (fresh) {
        define(s, psect, value, d);
        if (pass1) s->state |= STATE_PASS1;
        return;
    }
    if (d == KIND_COMMON || !(s->flags & SYM_GLOBAL)) return;
    uint32_t v = value;
    if (d != KIND_RELATIVE && psect && !(psect->flags & SYM_OVERLAID)) v += offset_of(psect);
    if (v != s->value || psect != s->link) alert_report_once(482, name, sym_origin(s));
}

// A SYM or XSYM entry.
struct SymEntry {
    uint32_t value;
    uint32_t flags;
    const char *psect;
    const char *name;
};

bool next_entry(LinkCursor &cur, SymEntry &e) {
    if (cur.at_end()) return false;
    e.value = cur.u32();
    e.flags = cur.u16();
    e.psect = cur.name();
    e.name = cur.name();
    if (cur.short_read) {
        alert_report(2103, "SYM");
        return false;
    }
    return true;
}

// The psect of a kind 0, 2 or 7 entry, with the value in its units.
LinkSymbol *entry_psect(const SymEntry &e, uint32_t &value) {
    LinkSymbol *p = sym_enter(e.psect, SYM_PSECT | SYM_GLOBAL);
    if (p->rec && p->rec->delta) value *= p->rec->delta;
    return p;
}

// Kinds 0, 2, 7 and 8 in passes 0 and 1; false for the other kinds.
bool define_entry(const SymEntry &e, bool pass1) {
    uint32_t kind = e.flags & SYM_KIND, flags = e.flags & 0x1F;
    const bool global = (flags & SYM_GLOBAL) != 0;
    uint32_t value = e.value;
    switch (kind) {
    case KIND_LABEL:
    case KIND_COMMON:
    case KIND_DEFINITION: {
        if (kind == KIND_LABEL && !global) return true;
        if (kind == KIND_DEFINITION) flags = (flags & SYM_GLOBAL) | KIND_LABEL;
        LinkSymbol *p = entry_psect(e, value);
        define_in_pass(e.name, p, value, flags, pass1);
        return true;
    }
    case KIND_RELATIVE: {
        if (!global) return true;
        LinkSymbol *t = sym_enter(e.psect, SYM_GLOBAL);
        if (t->link && t->link->rec && t->link->rec->delta) value *= t->link->rec->delta;
        define_in_pass(e.name, t, value, flags, pass1);
        return true;
    }
    default:
        return false;
    }
}

// Reads the SYM body and hands each whole entry to fn.
template <typename Fn>
void each_entry(Fn fn) {
    RecBody body;
    if (!rec_read_body(body)) return;
    LinkCursor cur(body);
    SymEntry e;
    while (next_entry(cur, e)) fn(e);
}

// Kinds above 8 are refused (passes 0 and 1).
bool known_kind(const SymEntry &e) {
    uint32_t kind = e.flags & SYM_KIND;
    if (kind <= KIND_RELATIVE) return true;
    alert_report(515, kind);
    return false;
}

void must_be_local(const SymEntry &e) {
    if (e.flags & SYM_GLOBAL) alert_report_once(483, e.name);
}

}  // namespace

// ---- Table -----------------------------------------------------------------------

void sym_init() {
    st() = SymState();
}

unsigned sym_hash(const char *name) {
    uint32_t h = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(name);
    for (unsigned i = 0; p[i]; ++i) h += static_cast<uint32_t>(p[i]) << (i % 16);
    return h % SYM_TABLE_SLOTS;
}

uint32_t sym_next_sequence() { return ++st().sequence; }

LinkSymbol *sym_lookup(const char *name, uint32_t flags) {
    const uint32_t ns = sym_namespace(flags);
    InputRecord *m = current_module();
    if (m && ns == SYM_PSECT) {
        if (LinkSymbol *s = search_list(m->psects, name)) return psect_result(s);
    }
    if (m && ns == 0) {
        if (LinkSymbol *s = search_list(m->locals, name)) return s;
    }
    return st().slots[probe(name, ns)];
}

LinkSymbol *sym_enter(const char *name, uint32_t flags) {
    const uint32_t ns = sym_namespace(flags);
    const uint32_t upper = flags & ~SYM_KIND;
    InputRecord *m = current_module();
    if (m && ns == SYM_PSECT) {
        if (LinkSymbol *s = search_list(m->psects, name)) return psect_result(s);
        if (!(flags & SYM_GLOBAL)) {
            LinkSymbol *s = new_symbol(name, upper);
            s->rec = psect_new(s, (flags & SYM_BIT) != 0);
            m->psects.push_back(s);
            return s;
        }
    }
    if (m && ns == 0 && has_version3()) {
        if (LinkSymbol *s = search_list(m->locals, name)) return s;
        if (!(flags & SYM_GLOBAL)) {
            LinkSymbol *s = new_symbol(name, flags);
            if ((flags & SYM_KIND) == KIND_UNDEFINED) {
                ++st().nundef;
                trace("nundef++: %s\n", s->name);
            }
            m->locals.push_back(s);
            return s;
        }
    }
    unsigned slot = probe(name, ns);
    LinkSymbol *s = st().slots[slot];
    if (s) {
        s->flags |= upper;
        return psect_result(s);
    }
    s = new_symbol(name, 0);
    occupy(slot, s, ns);
    unsigned length = static_cast<unsigned>(std::strlen(name));
    if (length > st().longest) st().longest = length;
    if (ns != 0) {
        s->rec = psect_new(s, (flags & SYM_BIT) != 0);
        s->rec->bounds_low = 1;
        s->rec->bounds_high = 0;
    } else {
        s->flags = KIND_UNDEFINED;
        ++st().nundef;
        trace("nundef++: %s\n", s->name);
    }
    s->flags |= upper;
    return psect_result(s);
}

void sym_define(const char *name, LinkSymbol *psect, uint32_t value, uint32_t flags) {
    define_in_pass(name, psect, value, flags, false);
}

void sym_redefine(const char *name, LinkSymbol *psect, uint32_t value, uint32_t flags) {
    define_in_pass(name, psect, value, flags, true);
}

void sym_define_undefined(LinkSymbol *s, LinkSymbol *psect, uint32_t value) {
    if (sym_kind(s) != KIND_UNDEFINED) return;
    if (st().nundef) --st().nundef;
    trace("nundef--: %s\n", s->name);
    define(s, psect, value, KIND_LABEL);
}

std::string sym_origin(const LinkSymbol *s) { return module_origin(s->input_index, s->module_index); }

std::span<LinkSymbol *const> sym_slots() { return st().slots; }
unsigned sym_undefined_count() { return st().nundef; }
unsigned sym_longest_name() { return st().longest; }
const std::vector<LineRecord> &sym_lines() { return st().lines; }
void sym_finish_lines() {
    for (LineRecord &l : st().lines) {
        const PsectRecord *r = l.psect ? l.psect->rec : nullptr;
        if (r) l.address += r->link / (r->delta ? r->delta : 1);
    }
    std::stable_sort(st().lines.begin(), st().lines.end(), [](const LineRecord &a, const LineRecord &b) {
        return a.address != b.address ? a.address < b.address : a.line < b.line;
    });
}

const std::vector<ReserveEntry> &sym_reserves() { return st().reserves; }
const std::vector<SpaceLimit> &sym_space_limits() { return st().limits; }

uint32_t sym_space_limit(uint8_t space) {
    for (const SpaceLimit &l : st().limits)
        if (l.space == space) return l.limit;
    return 0;
}

bool sym_compiler_generated(const char *name) {
    if (!name[0] || !std::strchr("klfLSuh", name[0])) return false;
    for (const char *p = name + 1; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

void sym_set_writer(SymWriter writer) { st().writer = writer; }
void sym_module_start() { st().source_file = nullptr; }
void sym_clear_source_file() { st().source_file = nullptr; }

// ---- Records -----------------------------------------------------------------------

void sym_record_pass0() {
    each_entry([](const SymEntry &e) {
        if (!known_kind(e) || define_entry(e, false)) return;
        if ((e.flags & SYM_KIND) == KIND_UNDEFINED) sym_enter(e.name, e.flags & 0x1F);
        else must_be_local(e);  // kinds 1, 3, 4 and 5
    });
}

void sym_record_pass1() {
    each_entry([](const SymEntry &e) {
        if (!known_kind(e) || define_entry(e, true)) return;
        switch (e.flags & SYM_KIND) {
        case KIND_LINE:
            if (st().source_file) {
                LinkSymbol *p = sym_enter(e.psect, SYM_PSECT | SYM_GLOBAL);
                uint32_t line = static_cast<uint32_t>(std::strtoul(e.name, nullptr, 10));
                st().lines.push_back({line, p, e.value + offset_of(p), st().source_file});
            }
            must_be_local(e);
            break;
        case KIND_FILE:
            st().source_file = sc_intern(e.name);
            break;
        case KIND_STACK:
        case KIND_REGISTER:
            must_be_local(e);
            break;
        default:  // kind 6
            break;
        }
    });
}

void sym_record_pass2() {
    each_entry([](const SymEntry &e) {
        uint32_t kind = e.flags & SYM_KIND;
        const bool global = (e.flags & SYM_GLOBAL) != 0;
        if (kind >= KIND_RELATIVE) return;
        if ((kind == KIND_LABEL && global) || kind == KIND_COMMON || kind == KIND_UNDEFINED ||
            kind == KIND_DEFINITION)
            return;  // global symbols are written from the table after placement
        LinkSymbol *p = e.psect[0] ? sym_enter(e.psect, SYM_PSECT | SYM_GLOBAL) : nullptr;
        uint32_t value = e.value;
        if (p && p->rec && p->rec->delta) value *= p->rec->delta;
        if (p && (kind == KIND_LABEL || kind == KIND_LINE)) {
            if (!(p->flags & SYM_OVERLAID)) value += offset_of(p);
            if (!g_opt.relocatable && !(p->flags & SYM_ABSOLUTE) && p->rec) value += p->rec->link;
        }
        if (g_opt.no_symbols || g_opt.no_locals) return;
        if (g_opt.no_generated && sym_compiler_generated(e.name)) return;
        if (st().writer) st().writer(e.name, value, e.flags & 0xFFFF, p);
    });
}

void signat_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    LinkCursor cur(body);
    while (!cur.at_end()) {
        uint32_t signature = cur.u16();
        const char *name = cur.name();
        if (cur.short_read) {
            alert_report(2103, "SIGNAT");
            return;
        }
        LinkSymbol *s = sym_enter(name, SYM_GLOBAL);
        if (!(s->flags & SYM_SIGNATURE)) {
            s->signature = static_cast<uint16_t>(signature);
            s->flags |= SYM_SIGNATURE;
        } else if (s->signature != signature) {
            alert_report(480, name, sym_origin(s), signature, static_cast<uint32_t>(s->signature));
        }
    }
}

void reserve_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    LinkCursor cur(body);
    while (!cur.at_end()) {
        if (cur.remaining() < 9) {
            alert_report(2103, "RESERVE");
            return;
        }
        ReserveEntry r;
        r.space = static_cast<uint8_t>(cur.byte());
        r.address = cur.u32();
        r.size = cur.u32();
        r.sequence = ++st().reserve_sequence;
        st().reserves.push_back(r);
    }
}

void spacelim_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    LinkCursor cur(body);
    uint8_t space = static_cast<uint8_t>(cur.byte());
    uint32_t limit = cur.u32();
    if (cur.short_read) {
        alert_report(2103, "SPACELIM");
        return;
    }
    for (SpaceLimit &l : st().limits) {
        if (l.space == space) {
            if (limit < l.limit) l.limit = limit;
            return;
        }
    }
    st().limits.push_back({space, limit});
}
