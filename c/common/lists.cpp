#include "lists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "alert.h"
#include "alloc.h"
#include "check.h"

namespace {

constexpr const char *kModule = "lists";
constexpr uint32_t kMaxAddress = 0xFFFFFFFF;
constexpr unsigned kMsgBadAllocList = 1314;
constexpr unsigned kMsgBadCount = 448;
// Rows of the program's unit table that psect totals count.
constexpr int kUnitRows = 5;

InternedString intern_or_null(const char *s) { return s ? sc_intern(s) : nullptr; }

uint64_t range_size(const MemRange *r) { return uint64_t(r->hi) - r->lo + 1; }

MemRange *new_range(uint32_t lo, uint32_t hi, MemRange *next) {
    MemRange *r = alloc_new<MemRange>();
    r->lo = lo;
    r->hi = hi;
    r->next = next;
    return r;
}

// Builds a list whose ranges arrive sorted and disjoint, each kept as it is.
struct ListBuilder {
    MemRange *head = nullptr;
    MemRange **tail = &head;
    void push(uint64_t lo, uint64_t hi) {
        *tail = new_range(uint32_t(lo), uint32_t(hi), nullptr);
        tail = &(*tail)->next;
    }
};

// Places one piece [plo, phi] in the list: each change to the piece or the
// list starts the walk again from the first range.
void add_piece(MemRange **mrp, uint32_t plo, uint32_t phi, bool merge) {
restart:
    MemRange **link = mrp;
    for (MemRange *c = *mrp; c; link = &c->next, c = c->next) {
        if (c->lo <= plo && c->hi >= phi) return;  // already held
        if (merge && c->lo <= c->hi) {
            if (c->lo > plo && c->lo - 1 == phi) {  // the piece ends just below c
                phi = c->hi;
                goto restart;
            }
            if (c->hi != kMaxAddress && c->hi + 1 == plo && c->hi < phi) {  // starts just above c
                plo = c->lo;
                goto restart;
            }
        }
        if (c->lo > plo && c->lo <= phi && c->hi > phi) {  // c overlaps the top of the piece
            phi = c->lo - 1;
            goto restart;
        }
        if (c->lo < plo && c->hi >= plo && c->hi < phi) {  // c overlaps its bottom
            plo = c->hi + 1;
            goto restart;
        }
        if (c->lo <= phi && c->hi >= plo) {  // c lies inside the piece
            QEL_CHECK(c->lo >= plo && c->hi <= phi, kModule);
            *link = c->next;
            std::free(c);
            goto restart;
        }
        if (c->lo > phi) {  // c lies above the piece
            *link = new_range(plo, phi, c);
            return;
        }
    }
    *link = new_range(plo, phi, nullptr);
}

MemRange *available_list(const MemClass *mc) { return mr_subtract(mc->lists[MC_RANGES], mc->lists[MC_RESERVED]); }

MemRange *free_list(const MemClass *mc) {
    MemRange *avail = available_list(mc);
    MemRange *result = mr_subtract(avail, mc->lists[MC_USED]);
    mr_free(avail);
    return result;
}

bool valid_list(int list) { return list >= 0 && list < MC_LIST_COUNT; }

// The first free range whose size is extreme by `better` (the first of equals).
template <typename Better>
bool pick_free(const MemClass *mc, MemRange *out, Better better) {
    if (!mc) return false;
    MemRange *list = free_list(mc);
    const MemRange *best = nullptr;
    for (const MemRange *r = list; r; r = r->next)
        if (!best || better(range_size(r), range_size(best))) best = r;
    if (best) *out = MemRange{best->lo, best->hi, nullptr};
    mr_free(list);
    return best != nullptr;
}

}  // namespace

// ---- Range lists ----

void mr_add(MemRange **mrp, uint32_t lo, uint32_t hi, uint32_t chunk, bool merge) {
    QEL_CHECK(mrp, kModule);
    const int64_t size = int64_t(hi) - int64_t(lo) + 1;
    QEL_CHECK(size >= 0, kModule);
    if (size == 0) return;  // the empty range [lo, lo - 1]
    if (chunk == 0 || chunk >= size) {
        add_piece(mrp, lo, hi, merge);
        return;
    }
    for (uint64_t p = lo; p <= hi; p += chunk) add_piece(mrp, uint32_t(p), uint32_t(std::min<uint64_t>(p + chunk - 1, hi)), merge);
}

MemRange *mr_subtract(const MemRange *a, const MemRange *b) {
    ListBuilder out;
    const MemRange *first_b = b;
    for (; a; a = a->next) {
        while (first_b && first_b->hi < a->lo) first_b = first_b->next;
        uint64_t cur = a->lo;
        for (const MemRange *q = first_b; q && q->lo <= a->hi; q = q->next) {
            if (q->lo > cur) out.push(cur, q->lo - 1);
            cur = std::max<uint64_t>(cur, uint64_t(q->hi) + 1);
        }
        if (cur <= a->hi) out.push(cur, a->hi);
    }
    return out.head;
}

MemRange *mr_intersect(const MemRange *a, const MemRange *b) {
    ListBuilder out;
    const MemRange *first_b = b;
    for (; a; a = a->next) {
        while (first_b && first_b->hi < a->lo) first_b = first_b->next;
        for (const MemRange *q = first_b; q && q->lo <= a->hi; q = q->next)
            out.push(std::max(a->lo, q->lo), std::min(a->hi, q->hi));
    }
    return out.head;
}

MemRange *mr_copy(const MemRange *list) {
    ListBuilder out;
    for (; list; list = list->next) out.push(list->lo, list->hi);
    return out.head;
}

void mr_free(MemRange *list) { mr_free_size(list); }

uint64_t mr_free_size(MemRange *list) {
    uint64_t total = 0;
    while (list) {
        MemRange *next = list->next;
        total += range_size(list);
        std::free(list);
        list = next;
    }
    return total;
}

void mr_print_bounds(const MemRange *list, const char *name) {
    const char *s = name ? name : "";
    for (int i = 0; list; list = list->next, ++i) {
        std::fputs(fmt("\tGLOBAL\t__L%s%d\n", s, i).c_str(), stdout);
        std::fputs(fmt("__L%s%d\tEQU\t%lu\n", s, i, list->lo).c_str(), stdout);
        std::fputs(fmt("\tGLOBAL\t__H%s%d\n", s, i).c_str(), stdout);
        std::fputs(fmt("__H%s%d\tEQU\t%lu\n", s, i, uint64_t(list->hi) + 1).c_str(), stdout);
    }
}

// ---- Spaces ----

MemSpace *ms_new(MemSpace **mspp, int32_t number, const char *name, const char *description, int unit) {
    QEL_CHECK(mspp, kModule);
    const char *key = name ? name : "";
    MemSpace **link = mspp;
    for (; *link; link = &(*link)->next)
        if (std::strcmp((*link)->name, key) == 0) return *link;
    MemSpace *space = alloc_new<MemSpace>();
    space->name = sc_intern(key);
    space->number = number;
    space->description = intern_or_null(description);
    space->unit = unit;
    *link = space;
    return space;
}

MemSpace *ms_find(MemSpace *list, const char *name) {
    if (!name) return nullptr;
    for (; list; list = list->next)
        if (strcasecmp(list->name, name) == 0) return list;
    return nullptr;
}

MemClass *ms_find_class(MemSpace *space, const char *name) {
    if (!name) return nullptr;
    for (; space; space = space->next)
        for (MemClass *mc = space->classes; mc; mc = mc->next)
            if (std::strcmp(mc->name, name) == 0) return mc;
    return nullptr;
}

void ms_add_range(MemSpace *space, int list, uint32_t lo, uint32_t hi, uint32_t chunk) {
    if (!space) return;
    for (MemClass *mc = space->classes; mc; mc = mc->next) mc_add_range(mc, list, lo, hi, chunk);
}

void ms_clear_ranges(MemSpace *space) {
    if (!space) return;
    for (MemClass *mc = space->classes; mc; mc = mc->next) mc_clear_lists(mc);
    space->cleared = 1;
}

void ms_free_classes(MemSpace *space) {
    if (!space) return;
    ms_clear_ranges(space);
    mc_free_classes(space->classes);
    space->classes = nullptr;
}

void ms_clear_used(MemSpace *space) {
    if (!space) return;
    for (MemClass *mc = space->classes; mc; mc = mc->next) {
        mr_free(mc->lists[MC_USED]);
        mc->lists[MC_USED] = nullptr;
    }
}

void ms_unlink_class(MemSpace *space, MemClass *mc) {
    if (!space || !mc) return;
    for (MemClass **link = &space->classes; *link; link = &(*link)->next) {
        if (*link == mc) {
            *link = mc->next;
            mc->next = nullptr;
            return;
        }
    }
}

uint64_t ms_size(const MemSpace *space) {
    uint64_t total = 0;
    if (space)
        for (const MemClass *mc = space->classes; mc; mc = mc->next) total += mc_size(mc);
    return total;
}

bool ms_has_address(const MemSpace *space, uint32_t address) {
    if (!space) return false;
    for (const MemClass *mc = space->classes; mc; mc = mc->next)
        if (mc_has_address(mc, address)) return true;
    return false;
}

bool ms_list_has_address(const MemSpace *list, int32_t number, uint32_t address) {
    for (; list; list = list->next)
        if ((number == -1 || list->number == number) && ms_has_address(list, address)) return true;
    return false;
}

void ms_used_to_reserved(MemSpace *space) {
    if (!space) return;
    for (const MemClass *from = space->classes; from; from = from->next)
        for (const MemRange *r = from->lists[MC_USED]; r; r = r->next)
            for (MemClass *to = space->classes; to; to = to->next) mr_add(&to->lists[MC_RESERVED], r->lo, r->hi, 0, true);
    ms_clear_used(space);
}

void ms_remove(MemSpace **list, MemSpace *space) {
    if (!list || !space) return;
    for (MemSpace **link = list; *link; link = &(*link)->next) {
        if (*link == space) {
            *link = space->next;
            std::free(space);
            return;
        }
    }
}

void ms_replace(MemSpace **list, MemSpace *old, MemSpace *replacement) {
    if (!list || !old || !replacement || old == replacement) return;
    for (MemSpace **link = list; *link; link = &(*link)->next) {
        if (*link == old) {
            replacement->next = old->next;
            *link = replacement;
            std::free(old);
            return;
        }
    }
}

MemSpace *ms_copy_all(const MemSpace *list) {
    MemSpace *head = nullptr;
    MemSpace **tail = &head;
    for (; list; list = list->next) {
        MemSpace *copy = alloc_new<MemSpace>();
        *copy = *list;
        copy->next = nullptr;
        copy->classes = mc_copy_classes(list->classes, copy);
        *tail = copy;
        tail = &copy->next;
    }
    return head;
}

void ms_free_all(MemSpace **list) {
    if (!list) return;
    while (MemSpace *space = *list) {
        *list = space->next;
        mc_free_classes(space->classes);
        std::free(space);
    }
}

// ---- Classes ----

MemClass *ms_class(MemSpace *ms, const char *name, int unit, uint32_t offset, uint32_t n) {
    QEL_CHECK(ms, kModule);
    const char *key = name ? name : "";
    MemClass **link = &ms->classes;
    for (; *link; link = &(*link)->next)
        if (std::strcmp((*link)->name, key) == 0) return *link;
    MemClass *mc = alloc_new<MemClass>();
    mc->name = sc_intern(key);
    mc->unit = unit;
    mc->offset = offset;
    mc->n = n;
    mc->space = ms;
    *link = mc;
    return mc;
}

void mc_add_range(MemClass *mc, int list, uint32_t lo, uint32_t hi, uint32_t chunk) {
    if (!mc || !valid_list(list)) return;
    mr_add(&mc->lists[list], lo, hi, chunk, chunk == 0);
}

void mc_add_repeated(MemClass *mc, int list, uint32_t lo, uint32_t hi, uint32_t step) {
    if (!mc || !valid_list(list)) return;
    // The limit is taken once: additions to list 0 itself do not move it.
    const uint32_t top = mc_top(mc);
    uint64_t start = lo, end = hi;
    while (start < top) {
        mr_add(&mc->lists[list], uint32_t(start), uint32_t(std::min<uint64_t>(end, kMaxAddress)), step, false);
        if (step == 0) break;
        start += step;
        end += step;
    }
}

uint32_t mc_low(const MemClass *mc) {
    if (!mc) return kMaxAddress;
    MemRange *avail = available_list(mc);
    const uint32_t low = avail ? avail->lo : kMaxAddress;
    mr_free(avail);
    return low;
}

uint32_t mc_high(const MemClass *mc) {
    if (!mc) return 0;
    MemRange *avail = available_list(mc);
    uint32_t high = 0;
    for (const MemRange *r = avail; r; r = r->next) high = r->hi;
    mr_free(avail);
    return high;
}

uint64_t mc_size(const MemClass *mc) { return mc ? mr_free_size(available_list(mc)) : 0; }

int mc_contains(const MemRange *pair, const MemClass *mc) {
    if (!pair || !mc) return 0;
    MemRange *avail = available_list(mc);
    int found = 0;
    for (const MemRange *r = avail; r && !found; r = r->next)
        found = r->lo <= pair->lo && pair->lo <= r->hi && r->lo <= pair->hi && pair->hi <= r->hi;
    mr_free(avail);
    return found;
}

bool mc_has_address(const MemClass *mc, uint32_t address) {
    if (!mc) return false;
    for (const MemRange *r = mc->lists[MC_RANGES]; r; r = r->next)
        if (r->lo <= address && address <= r->hi) return true;
    return false;
}

uint32_t mc_top(const MemClass *mc) {
    uint32_t top = 0;
    if (mc)
        for (const MemRange *r = mc->lists[MC_RANGES]; r; r = r->next) top = r->hi;
    return top;
}

void mc_clear_lists(MemClass *mc) {
    if (!mc) return;
    for (MemRange *&list : mc->lists) {
        mr_free(list);
        list = nullptr;
    }
}

void mc_intersect_ranges(MemClass *mc, const MemClass *other, bool take_reserved) {
    if (!mc || !other) return;
    MemRange *both = mr_intersect(mc->lists[MC_RANGES], other->lists[MC_RANGES]);
    mr_free(mc->lists[MC_RANGES]);
    mc->lists[MC_RANGES] = both;
    if (take_reserved) {
        mr_free(mc->lists[MC_RESERVED]);
        mc->lists[MC_RESERVED] = mr_copy(other->lists[MC_RESERVED]);
    }
}

bool mc_move_range(MemClass *cp, uint32_t start, uint32_t new_start, uint32_t new_end) {
    QEL_CHECK(cp, kModule);
    for (MemRange **link = &cp->lists[MC_RANGES]; *link; link = &(*link)->next) {
        MemRange *r = *link;
        if (r->lo != start) continue;
        const uint64_t end = new_end ? uint64_t(new_end) : uint64_t(new_start) + (r->hi - r->lo);
        if (end < new_start || end > kMaxAddress) return false;
        *link = r->next;
        std::free(r);
        mr_add(&cp->lists[MC_RANGES], new_start, uint32_t(end), 0, false);
        return true;
    }
    return false;
}

bool mc_smallest_free(const MemClass *mc, MemRange *out) {
    return pick_free(mc, out, [](uint64_t a, uint64_t b) { return a < b; });
}

bool mc_largest_free(const MemClass *mc, MemRange *out) {
    return pick_free(mc, out, [](uint64_t a, uint64_t b) { return a > b; });
}

bool mc_alloc(MemSpace *space, MemClass *mc, uint32_t size, int list, bool from_top, MemRange *out) {
    if (!mc || size == 0) return false;
    MemRange *spare = free_list(mc);
    if (list != MC_RESERVED && list != MC_USED && list != MC_PROBE) {
        for (const MemRange *r = spare; r; r = r->next)
            if (range_size(r) >= size) alert_report(kMsgBadAllocList, list, mc->name);
        mr_free(spare);
        return false;
    }
    const MemRange *found = nullptr;
    for (const MemRange *r = spare; r && !found; r = r->next)
        if (range_size(r) == size) found = r;
    for (const MemRange *r = spare; r && !found; r = r->next)
        if (range_size(r) > size) found = r;
    if (!found) {
        mr_free(spare);
        return false;
    }
    MemRange result{found->lo, found->hi, nullptr};
    mr_free(spare);
    if (list != MC_PROBE) {
        if (from_top)
            result.lo = result.hi - (size - 1);
        else
            result.hi = result.lo + (size - 1);
        mr_add(&mc->lists[list], result.lo, result.hi, 0, true);
        if (space)
            for (MemClass *c = space->classes; c; c = c->next) mr_add(&c->lists[list], result.lo, result.hi, 0, true);
    }
    if (out) *out = result;
    return true;
}

bool mc_alloc_bottom(MemSpace *space, MemClass *mc, uint32_t size, int list, MemRange *out) {
    return mc_alloc(space, mc, size, list, false, out);
}

MemClass *mc_copy_classes(const MemClass *chain, MemSpace *space) {
    MemClass *head = nullptr;
    MemClass **tail = &head;
    for (; chain; chain = chain->next) {
        MemClass *copy = alloc_new<MemClass>();
        copy->name = chain->name;
        copy->unit = chain->unit;
        copy->offset = chain->offset;
        copy->n = chain->n;
        copy->hidden = chain->hidden;
        copy->lists[MC_RANGES] = mr_copy(chain->lists[MC_RANGES]);
        copy->lists[MC_RESERVED] = mr_copy(chain->lists[MC_RESERVED]);
        copy->space = space;
        *tail = copy;
        tail = &copy->next;
    }
    return head;
}

void mc_free_classes(MemClass *chain) {
    while (chain) {
        MemClass *next = chain->next;
        mc_clear_lists(chain);
        std::free(chain);
        chain = next;
    }
}

// ---- Range text ----

InternedString mc_ranges_text(const MemClass *mc, const char *prefix, const char *name) {
    MemRange *avail = mc ? available_list(mc) : nullptr;
    if (!avail) return sc_intern("");
    std::string text = fmt("%s%s=0%lXh-", prefix ? prefix : "", name ? name : "", avail->lo);
    uint32_t start = avail->lo;
    int run = 0;
    for (const MemRange *r = avail; r; r = r->next) {
        const MemRange *s = r->next;
        if (mc->n == 0 && s && range_size(s) == range_size(r) && r->hi != kMaxAddress && s->lo == r->hi + 1) {
            ++run;
            continue;
        }
        if (run > 0) {
            const uint32_t end = start + (r->hi - r->lo);
            if (mc->offset)
                text += fmt("0%lXh/0%lXhx%d", end, mc->offset + start, run + 1);
            else
                text += fmt("0%lXhx%d", end, run + 1);
            run = 0;
        } else {
            if (mc->n)
                text += fmt("0%lXh-0%lXh", start + mc->n - 1, r->hi);
            else
                text += fmt("0%lXh", r->hi);
            if (mc->offset) text += fmt("/0%lXh", mc->offset + start);
        }
        if (s) {
            text += fmt(",0%lXh-", s->lo);
            start = s->lo;
        }
    }
    mr_free(avail);
    return sc_intern(text.c_str());
}

InternedString mc_bank_ranges_text(const MemClass *mc, const char *prefix, const char *name, uint32_t lo,
                                   uint32_t hi) {
    if (!mc) return sc_intern("");
    MemSpace *banks = nullptr;
    MemSpace *space = ms_new(&banks, MS_OTHER, "banks", "bank classes", UNIT_BYTE);
    MemClass *bank = ms_class(space, "BANKS", UNIT_BYTE, mc->offset, mc->n);
    const MemRange window{lo, hi, nullptr};
    bank->lists[MC_RANGES] = mr_intersect(mc->lists[MC_RANGES], &window);
    bank->lists[MC_RESERVED] = mr_copy(mc->lists[MC_RESERVED]);
    InternedString text = mc_ranges_text(bank, prefix, name);
    ms_free_all(&banks);
    return text;
}

bool mc_parse_ranges(MemClass *mc, const char *text) {
    QEL_CHECK(mc, kModule);
    RangeSpec spec;
    bool ok = range_spec_read(text, RangeSpecForm::Class, spec);
    for (const RangeSpecItem &item : spec.ranges) {
        // count copies of [lo, hi], one piece per copy.
        const uint64_t size = uint64_t(item.hi) - item.lo + 1;
        const uint64_t top = item.lo + size * item.count - 1;
        if (item.count != 0 && top > kMaxAddress) {
            alert_report(kMsgBadCount, text);
            ok = false;
            continue;
        }
        if (item.count != 0) {
            // A piece of 2^32 addresses (the whole space) is entered as one.
            const uint32_t chunk = uint32_t(size);
            mr_add(&mc->lists[MC_RANGES], item.lo, uint32_t(top), chunk, chunk == 0);
        }
        mc->n = item.has_third ? item.third : 0;
    }
    if (spec.has_offset) mc->offset = spec.offset;
    return ok;
}

// ---- Psects ----

void mc_add_psect(MemClass *mc, const char *name, int unit, const char *text, uint32_t link, uint32_t load,
                  uint32_t length) {
    if (!mc) return;
    MemPsect *ps = nullptr;
    bool all_values = false;
    if (!mc->psects) {
        ps = alloc_new<MemPsect>();
        mc->psects = ps;
        all_values = true;
    } else {
        MemPsect *found = mc_lookup_psect(mc, name);
        if (found && length && found->length) {
            // A psect listed twice keeps both extents.
            ps = alloc_new<MemPsect>();
            ps->next = found->next;
            found->next = ps;
        } else if (found) {
            ps = found;
        } else {
            ps = alloc_new<MemPsect>();
            if (!text && name) ps->text = mc_psect_base_text(mc->psects, name);
            mc_psect_append(mc->psects, ps);
        }
    }
    if (name) ps->name = sc_intern(name);
    if (ps->unit == 0) ps->unit = unit;
    if (text) ps->text = sc_intern(text);
    if (length || all_values) {
        ps->link = link;
        ps->load = load;
        ps->length = length;
    }
}

void mc_psect_append(MemPsect *chain, MemPsect *record) {
    if (!chain || !record) return;
    while (chain->next) chain = chain->next;
    chain->next = record;
}

InternedString mc_psect_base_text(const MemPsect *chain, const char *name) {
    if (!name) return nullptr;
    std::string base = name;
    size_t digits = base.size();
    while (digits > 0 && base[digits - 1] >= '0' && base[digits - 1] <= '9') --digits;
    if (digits < base.size() && digits > 0 && base[digits - 1] != '_') base.resize(digits);
    for (; chain; chain = chain->next)
        if (chain->name && std::strncmp(chain->name, base.c_str(), base.size()) == 0) return chain->text;
    return nullptr;
}

int mc_psect_unit(const MemClass *mc, const char *name) {
    if (!mc || !name) return 0;
    for (const MemPsect *ps = mc->psects; ps; ps = ps->next)
        if (ps->name && std::strncmp(ps->name, name, std::strlen(ps->name)) == 0) return ps->unit;
    return 0;
}

uint64_t mc_psect_total(const MemClass *mc) {
    uint64_t total = 0;
    if (mc)
        for (const MemPsect *ps = mc->psects; ps; ps = ps->next)
            if (ps->unit >= 0 && ps->unit < kUnitRows) total += ps->length;
    return total;
}

MemPsect *mc_find_psect(const MemClass *mc, const char *name) { return mc_lookup_psect(mc, name); }

MemPsect *mc_lookup_psect(const MemClass *mc, const char *name) {
    if (!mc || !name) return nullptr;
    for (MemPsect *ps = mc->psects; ps; ps = ps->next)
        if (ps->name && std::strcmp(ps->name, name) == 0) return ps;
    return nullptr;
}

void mc_sort_psects(MemClass *cp, int key) {
    QEL_CHECK(cp, kModule);
    if (key < 1 || key > 3) return;
    auto key_of = [key](const MemPsect *ps) { return key == 1 ? ps->link : key == 2 ? ps->load : ps->length; };
    std::vector<MemPsect *> order;
    for (MemPsect *ps = cp->psects; ps; ps = ps->next) order.push_back(ps);
    std::stable_sort(order.begin(), order.end(),
                     [&](const MemPsect *a, const MemPsect *b) { return key_of(a) < key_of(b); });
    MemPsect **link = &cp->psects;
    for (MemPsect *ps : order) {
        *link = ps;
        link = &ps->next;
    }
    *link = nullptr;
}

// ---- Helpers ----

uint32_t unit_convert(uint32_t value, int from, int to) {
    if (from == to || from < UNIT_BIT || from > UNIT_WORD || to < UNIT_BIT || to > UNIT_WORD) return value;
    switch (from * 4 + to) {
    case UNIT_BIT * 4 + UNIT_BYTE: return uint32_t((uint64_t(value) + 7) / 8);
    case UNIT_BIT * 4 + UNIT_WORD: return uint32_t((uint64_t(value) + 15) / 16);
    case UNIT_BYTE * 4 + UNIT_BIT: return value * 8;
    case UNIT_BYTE * 4 + UNIT_WORD: return uint32_t((uint64_t(value) + 1) / 2);
    case UNIT_WORD * 4 + UNIT_BIT: return value * 16;
    case UNIT_WORD * 4 + UNIT_BYTE: return value * 2;
    default: return value;
    }
}

double percent_of(uint32_t a, uint32_t b) {
    if (b == 0) return 0;
    return double(static_cast<long double>(a) / static_cast<long double>(b) * 100.0L);
}
