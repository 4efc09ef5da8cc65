#include "place.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "alert.h"
#include "link.h"
#include "options.h"
#include "psect.h"
#include "rangetext.h"
#include "segments.h"
#include "stringcache.h"
#include "sym.h"
#include "trace.h"

namespace {

// How an item's link or load address is found.
enum class Kind : uint8_t { Unknown, Catenate, Explicit, InClass, AfterPsect, AsLink, AtLoad };

const char *kind_name(Kind k) {
    static const char *const names[] = {"Unknown", "Catenate", "Explicit", "InClass", "AfterPsect", "AsLink", "AtLoad"};
    return names[static_cast<int>(k)];
}

bool multiplied(Kind k) { return k == Kind::Explicit || k == Kind::InClass; }

// The placement cursors, shared by the -P items and default catenation.
struct Cursors {
    uint32_t link = 0;
    uint32_t load = 0;
    uint32_t last_scale = 1;
    uint32_t saved_load = 0;   // the load cursor before a "/" load spec
};

// What one -P item leaves for the next.
struct Carry {
    Kind link_kind = Kind::Unknown;
    Kind load_kind = Kind::Unknown;
    LinkSymbol *link_target = nullptr;   // class (InClass) or psect (AfterPsect)
    LinkSymbol *load_target = nullptr;   // given after "/"; null: the load side follows the link side
};

// What the unplaced psects of a chain take of each class: the units of
// every unplaced psect at or below a psect, summed per class. Kept for the
// psects below which the chain is a tree (each psect below counted once),
// during automatic placement only; a chain of which another chain has since
// placed a part no longer has a sum (`known` cleared).
struct Need {
    const PsectRecord *cls;
    uint64_t units;
};
// One of the largest unplaced psects of a class below a psect: its units
// of the class's ranges and the alignment its link is sure to have (1 where
// the bounds of its parent's boundary may move it off its own).
struct LargePsect {
    const PsectRecord *cls;
    uint32_t units;
    uint32_t align;
};
struct ChainNeeds {
    std::vector<std::vector<Need>> below;    // by record index
    std::vector<std::vector<LargePsect>> largest;   // strictly below, at most kLargest per class
    std::vector<LargePsect> scratch;
    std::vector<uint8_t> crowded;            // some psect at or below crowds its block (`crowds_block`)
    std::vector<PsectRecord *> parent;       // the psect a psect is chained to (the last, for several)
    std::vector<uint8_t> known;
    // Some psect at or below can no longer be placed (`note_doomed`), and
    // every psect a psect is chained to.
    std::vector<uint8_t> doomed;
    std::vector<std::vector<PsectRecord *>> parents;
    // The free ranges of each class as load intervals, merged, as they
    // were when the sums were made (filled when first asked for), and the
    // most any window of a number of units holds of them.
    bool have_spans = false;
    std::map<const PsectRecord *, std::vector<std::pair<uint64_t, uint64_t>>> spans;
    std::map<std::pair<const PsectRecord *, uint64_t>, uint64_t> window;
};

// The chain search tries every range for every psect of a chain, so a
// chain that fails only through how its psects pack can take a time that
// doubles per psect. A link has this many steps of the search (under a
// second); past them each chain is searched for at most kLeastSearch steps,
// enough for a chain that goes in on its first tries. A chain whose search
// runs out is refused (3960, then 1347).
constexpr uint64_t kLinkSearch = 2'000'000;
constexpr uint64_t kLeastSearch = 10'000;

struct PlaceState {
    PlaceHooks hooks;
    Cursors cur;
    Carry carry;
    uint32_t largest = 0;   // largest free block the last place_chain met
    int depth = 0;          // nesting of place_chain, for the traces
    uint64_t search_left = kLinkSearch;   // steps of the chain search the link has left (`ChainPlacer::run`)
    std::deque<LinkSymbol> made;           // symbols of merged local psects
    std::vector<LinkSymbol *> merged;
    ChainNeeds needs;
};

PlaceState &pl() {
    static PlaceState s;
    return s;
}

constexpr uint32_t kTop = 0xFFFFFFFFu;

uint32_t units_of(const PsectRecord *r) {
    const uint32_t scale = r->scale ? r->scale : 1;
    return static_cast<uint32_t>((uint64_t(r->size) + scale - 1) / scale);
}

// Power-of-two rounding: the bits of a - 1 cleared from x + a - 1.
uint32_t round_up(uint32_t x, uint32_t a) { return a ? (x + a - 1) & ~(a - 1) : x; }

// Whether x is a multiple of scale x alignment (anything is, of none).
bool multiple(uint32_t x, uint32_t scale, uint32_t alignment) {
    return !alignment || uint64_t(x) % (uint64_t(scale) * alignment) == 0;
}

const char *name_of(const PsectRecord *r) { return r->owner ? r->owner->name : ""; }
const char *class_of(const PsectRecord *r) { return r->cls ? r->cls->name : ""; }
bool align64k(const PsectRecord *r) { return r->owner && (r->owner->flags & SYM_ALIGN64K); }
bool has_ranges(const LinkSymbol *c) { return c && (c->flags & SYM_CLASS) && (c->flags & SYM_RANGES); }

// Cuts a placed psect's load interval out of the master list.
void cut_placed(const PsectRecord *r) {
    const uint32_t d = delta_of(r), units = units_of(r);
    const uint32_t low = delta_mode() ? r->load : r->load / d;
    const uint32_t high = delta_mode() ? r->load + units : (r->load + units) / d;
    sub_range(master_list(), low, high, placement_space_of(r));
}

// ---- Commons, sizes and local psects -------------------------------------------

// Common symbols go after everything else in their psect.
bool place_commons() {
    bool any = false;
    for (LinkSymbol *s : sym_slots()) {
        if (!s || sym_namespace(s->flags) || sym_kind(s) != KIND_COMMON || !s->link || !s->link->rec) continue;
        PsectRecord *p = s->link->rec;
        any = true;
        if (p->common_size == 0 && p->alignment && !align64k(p)) p->size = round_up(p->size, p->alignment);
        uint32_t a = align64k(p) ? 0 : p->alignment;
        if (s->value < a) a = s->value;
        p->common_size = round_up(p->common_size, a);
        const uint32_t requested = s->value;
        s->value = p->common_size + p->size;
        p->common_size += requested;
        p->module_size = p->common_size;
        s->flags = SYM_GLOBAL | KIND_LABEL | (s->flags & SYM_SIGNATURE);
    }
    return any;
}

// Local psects of one name, class, boundary and alignment share one psect
// as long as their sizes fit the boundary.
void merge_local(PsectRecord *r) {
    LinkSymbol *s = r->owner;
    for (LinkSymbol *e : pl().merged) {
        PsectRecord *m = e->rec;
        if (std::strcmp(e->name, s->name) != 0 || m->cls != r->cls || m->boundary != r->boundary ||
            m->alignment != r->alignment || uint64_t(m->size) + r->size > m->boundary)
            continue;
        r->link = m->size;
        m->size += r->size;
        s->link = e;
        r->placement_state = 1;
        return;
    }
    LinkSymbol &n = pl().made.emplace_back();
    n.name = s->name;
    n.sequence = s->sequence;
    n.input_index = s->input_index;
    n.module_index = s->module_index;
    n.flags = SYM_PSECT | SYM_MERGED;
    n.rec = r;
    r->owner = &n;
    s->rec = nullptr;
    s->link = &n;
    pl().merged.push_back(&n);
}

void prepare_psects() {
    const std::vector<PsectRecord *> all = psect_all();
    for (PsectRecord *r : all) {
        if (r->delta == 0) r->delta = 1;
        if (const uint32_t limit = sym_space_limit(r->space); limit && (r->limit == 0 || r->limit > limit))
            r->limit = limit;
        LinkSymbol *s = r->owner;
        if (!s || !(s->flags & SYM_PSECT) || (s->flags & (SYM_GLOBAL | SYM_CLASS)) || s->link) continue;
        if (has_ranges(r->cls)) continue;
        merge_local(r);
    }
}

// A chain of psects that leads back to itself is cut where it closes. The
// walk keeps its own stack: a chain may be as long as the psects are many.
void break_chain_cycles() {
    std::unordered_map<const PsectRecord *, int> color;  // 1 on the path, 2 done
    struct Step {
        PsectRecord *r;
        size_t next;   // the member to look at next
    };
    std::vector<Step> path;
    for (PsectRecord *root : psect_all()) {
        if (color[root] != 0) continue;
        color[root] = 1;
        path.push_back({root, 0});
        while (!path.empty()) {
            Step &top = path.back();
            PsectRecord *r = top.r;
            if (top.next == r->members.size()) {
                color[r] = 2;
                path.pop_back();
                continue;
            }
            PsectRecord *m = r->members[top.next];
            int &c = color[m];
            if (c == 1) {
                alert_report(2107, name_of(m), name_of(r));
                r->members.erase(r->members.begin() + static_cast<long>(top.next));
                continue;
            }
            ++top.next;
            if (c == 0) {
                c = 1;
                path.push_back({m, 0});   // top is not used past this point
            }
        }
    }
}

// ---- Chains -------------------------------------------------------------------

// The load bounds of a chained psect: the block of the parent's boundary
// that holds base b.
void member_bounds(const PsectRecord *r, uint64_t b, uint32_t &lo, uint32_t &hi) {
    const uint32_t d = delta_of(r), boundary = r->boundary;
    if (!boundary) {
        lo = 0;
        hi = kTop;
        return;
    }
    const uint64_t base = b & ~uint64_t(boundary - 1);
    lo = static_cast<uint32_t>(d * base);
    hi = static_cast<uint32_t>(d * (boundary + base - 1));
}

// Visits every psect once, each after the psects chained below it (a
// psect reached twice is visited the first time), on a stack of its own.
template <class Visit>
void chains_bottom_up(Visit visit) {
    struct Step {
        PsectRecord *r;
        size_t next;
    };
    std::unordered_set<const PsectRecord *> done;
    std::vector<Step> path;
    for (PsectRecord *root : psect_all()) {
        if (!done.insert(root).second) continue;
        path.push_back({root, 0});
        while (!path.empty()) {
            Step &top = path.back();
            if (top.next < top.r->members.size()) {
                PsectRecord *m = top.r->members[top.next++];
                if (done.insert(m).second) path.push_back({m, 0});   // top is not used past this point
                continue;
            }
            visit(top.r);
            path.pop_back();
        }
    }
}

// Marks the psects whose chains below are trees (see `tree_below`), from
// the bottom of each chain up, on a stack of its own.
void mark_chain_trees() {
    std::unordered_map<const PsectRecord *, uint32_t> parents;
    for (const PsectRecord *r : psect_all())
        for (const PsectRecord *m : r->members) ++parents[m];
    chains_bottom_up([&parents](PsectRecord *r) {
        bool tree = true;
        for (const PsectRecord *m : r->members) tree = tree && parents[m] == 1 && m->tree_below;
        r->tree_below = tree;
    });
}

// Takes back the tentative placement (state 2) of every psect chained below
// R. A psect that is not placed and has a tree below it has nothing placed
// below it either (its members are placed only while it is, and taking it
// back takes them back), so the walk does not go below such a psect: a
// chain that fails deep down is taken back once, not once per level.
void unroll_members(PsectRecord *r) {
    chain_preorder(r, [r](PsectRecord *m) {
        if (m == r) return true;
        if (m->placement_state == 2) {
            link_trace(1, "Unroll %s\n", name_of(m));
            m->placement_state = 0;
        } else if (m->placement_state == 0 && m->tree_below) {
            return false;
        }
        return true;
    });
}

// ---- What a chain needs of its classes ---------------------------------------

// The unit of the ranges a psect is placed in.
uint32_t range_unit_of(const PsectRecord *r) {
    return delta_mode() ? delta_of(r->cls ? r->cls->rec : nullptr) : delta_of(r);
}

// The units an unplaced psect takes of its class's ranges when placed (0
// when placed, or when its placement does not cut them: no class, or a
// placement space other than the class's).
uint64_t class_units_of(const PsectRecord *r) {
    const PsectRecord *cls = r->cls ? r->cls->rec : nullptr;
    if (r->placement_state != 0 || !cls || placement_space_of(r) != cls->space) return 0;
    const uint32_t unit = range_unit_of(r);
    return (uint64_t(units_of(r)) + unit - 1) / unit;
}

// How many of the largest psects of a class below a psect are kept.
constexpr size_t kLargest = 8;

// What a psect takes of a range at least, its alignment counted: the units
// from one aligned link to the next after it.
uint64_t footprint(const LargePsect &p) { return (uint64_t(p.units) + p.align - 1) / p.align * p.align; }

bool larger(const LargePsect &a, const LargePsect &b) {
    const uint64_t fa = footprint(a), fb = footprint(b);
    return fa != fb ? fa > fb : a.units > b.units;
}

// The alignment a placement gives a psect's link for sure: the psect's own
// where its bounds start at 0 (a bound above 0 may move it up off its
// alignment), and only powers of two (the others are not kept to).
uint32_t sure_alignment(const PsectRecord *r, bool bounded) {
    const uint32_t a = r->alignment;
    return !bounded && a > 1 && (a & (a - 1)) == 0 ? a : 1;
}

// Keeps P among the kLargest largest of its class in LIST.
void keep_largest(std::vector<LargePsect> &list, const LargePsect &p) {
    if (!p.units || !p.cls) return;
    size_t count = 0, smallest = list.size();
    for (size_t k = 0; k < list.size(); ++k) {
        if (list[k].cls != p.cls) continue;
        ++count;
        if (smallest == list.size() || larger(list[smallest], list[k])) smallest = k;
    }
    if (count < kLargest) list.push_back(p);
    else if (larger(p, list[smallest])) list[smallest] = p;
}

void add_need(std::vector<Need> &needs, const PsectRecord *cls, uint64_t units) {
    if (!units) return;
    for (Need &n : needs) {
        if (n.cls == cls) {
            n.units += units;
            return;
        }
    }
    needs.push_back({cls, units});
}

// The most units of the free ranges of class CLS (length and extension,
// where their loads overlap counted once) that any W units in a row hold,
// by the master list as it is when first asked.
uint64_t window_room(const PsectRecord *cls, uint64_t w) {
    ChainNeeds &n = pl().needs;
    const auto key = std::make_pair(cls, w);
    if (const auto it = n.window.find(key); it != n.window.end()) return it->second;
    if (!n.have_spans) {
        n.have_spans = true;
        for (const FreeRange &R : master_list().ordered())
            if (R.length) n.spans[R.owner].push_back({R.load, uint64_t(R.load) + R.length + R.extension});
        for (auto &[owner, list] : n.spans) {
            std::sort(list.begin(), list.end());
            size_t kept = 0;
            for (const auto &span : list) {
                if (kept && span.first <= list[kept - 1].second) list[kept - 1].second = std::max(list[kept - 1].second, span.second);
                else list[kept++] = span;
            }
            list.resize(kept);
        }
    }
    const std::vector<std::pair<uint64_t, uint64_t>> &list = n.spans[cls];
    std::vector<uint64_t> before(list.size() + 1, 0);   // the units of the spans before each
    for (size_t k = 0; k < list.size(); ++k) before[k + 1] = before[k] + (list[k].second - list[k].first);
    // The units of the spans below z.
    const auto below = [&list, &before](uint64_t z) {
        const size_t k = static_cast<size_t>(
            std::upper_bound(list.begin(), list.end(), z, [](uint64_t v, const auto &s) { return v < s.first; }) -
            list.begin());
        if (k == 0) return uint64_t(0);
        return before[k - 1] + (std::min(z, list[k - 1].second) - list[k - 1].first);
    };
    // A window holds the most where it starts at a span's start or ends at
    // a span's end.
    uint64_t most = 0;
    for (const auto &span : list) {
        most = std::max(most, below(span.first + w) - below(span.first));
        most = std::max(most, below(span.second) - below(span.second >= w ? span.second - w : 0));
    }
    n.window.emplace(key, most);
    return most;
}

// True when the unplaced psects chained to unplaced R cannot share the block
// of R's boundary that R starts in: wherever R goes, they must all lie in
// that block (`member_bounds`), each cut out of the ranges before the next
// is placed, and R's first unit lies in it too. Counted for the psects whose
// ranges count in R's delta (the block then holds `boundary` units of them),
// space by space.
bool crowds_block(const PsectRecord *r) {
    const PsectRecord *cls = r->cls ? r->cls->rec : nullptr;
    if (!r->boundary || r->placement_state != 0 || !cls || r->members.empty()) return false;
    const uint32_t d = delta_of(r);
    // The block's bounds are 32-bit: where they could wrap, nothing is said.
    if (uint64_t(d) * (master_list().highest_end(cls) + r->boundary) > 0xFFFFFFFFu) return false;
    struct Sum {
        unsigned space;
        uint64_t units;
    };
    std::vector<Sum> sums;
    const auto add = [&sums, d](const PsectRecord *q, uint64_t units) {
        if (!units || range_unit_of(q) != d) return;
        const unsigned space = placement_space_of(q);
        for (Sum &s : sums) {
            if (s.space == space) {
                s.units += units;
                return;
            }
        }
        sums.push_back({space, units});
    };
    add(r, std::min<uint64_t>(class_units_of(r), 1));
    for (const PsectRecord *m : r->members) add(m, class_units_of(m));
    for (const Sum &s : sums)
        if (s.units > r->boundary) return true;
    // Nor can they where no block's worth of their class's free ranges
    // holds them: each lies inside a free range of its class, within the
    // units from the block's first to its last (its bounds), class by class
    // and unit by unit.
    struct Group {
        const PsectRecord *cls;
        uint32_t unit;
        uint64_t units;
    };
    std::vector<Group> groups;
    for (const PsectRecord *m : r->members) {
        const uint64_t units = class_units_of(m);
        if (!units) continue;
        const PsectRecord *mc = m->cls->rec;
        const uint32_t unit = range_unit_of(m);
        const auto g = std::find_if(groups.begin(), groups.end(),
                                    [mc, unit](const Group &x) { return x.cls == mc && x.unit == unit; });
        if (g == groups.end()) groups.push_back({mc, unit, units});
        else g->units += units;
    }
    for (const Group &g : groups)
        if (g.units > window_room(g.cls, uint64_t(d) * (r->boundary - 1) / g.unit + 1)) return true;
    return false;
}

// The first unit of the block of unplaced R's boundary that R must lie in
// for its placed member M to be found inside R's bounds (`member_bounds`,
// and the look at a psect placed before); false when there is none. Only
// for a boundary that is a power of two, and bounds that cannot wrap.
bool block_of_placed(const PsectRecord *r, const PsectRecord *m, uint64_t &base) {
    const uint64_t d = delta_of(r), boundary = r->boundary;
    base = (m->load / d) & ~(boundary - 1);
    return int64_t(m->load) + units_of(m) - 1 <= int64_t(d * (boundary + base - 1));
}

// True when unplaced R can no longer be placed: it has a boundary, and two
// of its psects placed for good (placement ends with them where they are)
// lie in no one block of it, or one lies in none.
bool placed_members_apart(const PsectRecord *r) {
    const uint64_t boundary = r->boundary;
    if (r->placement_state != 0 || !boundary || (boundary & (boundary - 1))) return false;
    bool any = false;
    uint64_t first = 0;
    for (const PsectRecord *m : r->members) {
        if (m->placement_state != 1 && m->placement_state != 3) continue;
        if (uint64_t(delta_of(r)) * (m->load / delta_of(r) + boundary) > 0xFFFFFFFFu) return false;
        uint64_t base = 0;
        if (!block_of_placed(r, m, base)) return true;
        if (any && base != first) return true;
        any = true;
        first = base;
    }
    return false;
}

// Notes that R and every psect a chain reaches R from can no longer be
// placed: a chain is placed only with every psect below it.
void note_doomed(PsectRecord *r) {
    ChainNeeds &n = pl().needs;
    std::vector<PsectRecord *> up{r};
    while (!up.empty()) {
        PsectRecord *q = up.back();
        up.pop_back();
        if (n.doomed[q->index]) continue;
        n.doomed[q->index] = 1;
        for (PsectRecord *p : n.parents[q->index]) up.push_back(p);
    }
}

// Sums, from the bottom of each chain up, what the unplaced psects at and
// below each psect take of each class, where the chain below is a tree, and
// notes the chains with a psect whose chained psects crowd its block.
void count_chain_needs() {
    ChainNeeds &n = pl().needs;
    const std::vector<PsectRecord *> &all = psect_all();
    n.below.assign(all.size(), {});
    n.crowded.assign(all.size(), 0);
    n.known.assign(all.size(), 0);
    n.largest.assign(all.size(), {});
    n.parent.assign(all.size(), nullptr);
    n.doomed.assign(all.size(), 0);
    n.parents.assign(all.size(), {});
    for (PsectRecord *r : all) {
        for (const PsectRecord *m : r->members) {
            n.parent[m->index] = r;
            n.parents[m->index].push_back(r);
        }
    }
    for (PsectRecord *r : all)
        if (placed_members_apart(r)) note_doomed(r);
    chains_bottom_up([&n](PsectRecord *r) {
        if (!r->tree_below) return;
        std::vector<Need> &need = n.below[r->index];
        add_need(need, r->cls ? r->cls->rec : nullptr, class_units_of(r));
        bool crowded = crowds_block(r);
        std::vector<LargePsect> &largest = n.largest[r->index];
        for (const PsectRecord *m : r->members) {
            for (const Need &x : n.below[m->index]) add_need(need, x.cls, x.units);
            crowded = crowded || n.crowded[m->index];
            const uint64_t units = class_units_of(m);
            if (units <= 0xFFFFFFFFu)
                keep_largest(largest, {m->cls ? m->cls->rec : nullptr, static_cast<uint32_t>(units),
                                       sure_alignment(m, r->boundary != 0)});
            for (const LargePsect &x : n.largest[m->index]) keep_largest(largest, x);
        }
        n.crowded[r->index] = crowded;
        n.known[r->index] = 1;
    });
}

// A chain placed from R: the sums of the chains above R count psects that
// are now placed. Above a chain that is no tree, or one already cleared,
// nothing has a sum. A psect R is chained to may now have its placed
// psects in two blocks of its boundary.
void chain_placed(const PsectRecord *r) {
    ChainNeeds &n = pl().needs;
    if (r->index >= n.parent.size()) return;
    for (const PsectRecord *p = n.parent[r->index]; p && n.known[p->index]; p = n.parent[p->index])
        n.known[p->index] = 0;
    for (PsectRecord *p : n.parents[r->index])
        if (placed_members_apart(p)) note_doomed(p);
}

// The number of psects of `units` (or more) whose links are multiples of
// `align` that one range can hold at most: each starts at an aligned link
// of the range or of its extension (an alignment may move a psect placed
// from a range's start there) and ends within its room, and the next
// starts at the first aligned link after it. A range of no length holds
// none.
uint64_t slots_in(const FreeRange &R, uint64_t units, uint32_t align) {
    if (!R.length) return 0;
    const uint64_t link = R.link, end = link + R.length + R.extension;
    const uint64_t first = (link + align - 1) / align * align;
    if (first + units > end) return 0;
    return 1 + (end - first - units) / ((units + align - 1) / align * align);
}

// How many psects of `units` or more, at links that are multiples of
// `align`, the ranges of class CLS hold side by side: ranges with room for
// one are counted until they hold `count` (then at least `count`; also when
// the count takes too long a look).
uint64_t slots_of(const RangeList &ranges, const PsectRecord *cls, uint64_t units, uint32_t align, uint64_t count) {
    constexpr int kMaxLook = 64;
    RangeList::Key key, after;
    uint64_t slots = 0;
    for (int look = 0; look < kMaxLook; ++look) {
        const FreeRange *R = ranges.first_room(cls, units, align, look ? &after : nullptr, key);
        if (!R) return slots;
        slots += slots_in(*R, units, align);
        if (slots >= count) return slots;
        after = key;
    }
    return count;
}

// True when the largest unplaced psects at and below R, of one class, are
// more than the class's free ranges hold side by side: the j largest (by
// what each takes of a range, its alignment counted) each take the units
// of the smallest of them or more, at links that are multiples of the
// least alignment among them, and each lies inside one range.
bool too_many_large(const PsectRecord *r, const RangeList &ranges, bool bounded) {
    ChainNeeds &n = pl().needs;
    std::vector<LargePsect> &all = n.scratch;
    all = n.largest[r->index];
    const uint64_t own = class_units_of(r);
    if (own <= 0xFFFFFFFFu)
        keep_largest(all, {r->cls ? r->cls->rec : nullptr, static_cast<uint32_t>(own), sure_alignment(r, bounded)});
    if (all.size() < 2) return false;
    std::stable_sort(all.begin(), all.end(), [](const LargePsect &a, const LargePsect &b) {
        return a.cls != b.cls ? std::less<const PsectRecord *>()(a.cls, b.cls) : larger(a, b);
    });
    for (size_t k = 0; k < all.size();) {
        const PsectRecord *cls = all[k].cls;
        const size_t first = k;
        while (k < all.size() && all[k].cls == cls) ++k;
        // The j largest, j = 2 to all of the class; a count made for a
        // smaller j at the same size and alignment may hold the larger too.
        uint32_t units = all[first].units, align = all[first].align;
        uint32_t counted_units = 0, counted_align = 0;
        uint64_t slots = 0;
        for (size_t j = first; j < k; ++j) {
            units = std::min(units, all[j].units);
            align = std::min(align, all[j].align);
            const uint64_t count = j - first + 1;
            if (count < 2 || (units == counted_units && align == counted_align && slots >= count)) continue;
            slots = slots_of(ranges, cls, units, align, k - first);
            counted_units = units;
            counted_align = align;
            if (slots < count) return true;
        }
    }
    return false;
}

// True when no placement of R's chain can succeed: a psect at or below R
// crowds its block, the unplaced psects at and below R take more of some
// class than the sum of its free ranges holds, or the largest of them are
// more than its ranges hold side by side (`too_many_large`). The psects of a
// chain are each placed in one free range of their class, inside its length
// and extension, at a link of their alignment (unless a bound moves them
// up), and each is cut out of the list before the next is placed (the
// ranges only shrink while the chain is placed, and the pieces a range is
// cut into lie inside it), so what they take together never exceeds what
// the ranges held before, nor do more of them lie side by side in a range
// than it had room for. R's own bounds start at `lo`.
bool chain_cannot_fit(const PsectRecord *r, const RangeList &ranges, uint32_t lo) {
    const ChainNeeds &n = pl().needs;
    if (r->index >= n.known.size()) return false;
    if (n.doomed[r->index]) return true;
    if (!n.known[r->index]) return false;
    if (n.crowded[r->index]) return true;
    for (const Need &x : n.below[r->index])
        if (x.units > ranges.total_room(x.cls)) return true;
    return too_many_large(r, ranges, lo != 0);
}

// Where a psect would go in one range, in the range's units; false when it
// does not fit there.
bool fit_in_range(const FreeRange &R, const PsectRecord *r, uint32_t t, uint64_t L, uint64_t H, bool top,
                  int64_t &load, int64_t &link) {
    if (t == 0) {
        load = link = 0;
        return true;
    }
    const uint64_t room = uint64_t(R.length) + R.extension;
    if (room < t) return false;
    const uint32_t A = r->alignment;
    const bool from_top = ((top || (R.flags & RANGE_TOP) || R.extension) && R.extension < t) || R.length <= t;
    if (!from_top) {
        load = R.load;
        link = R.link;
        if (A && (link & (A - 1))) {
            const int64_t move = A - (link & (A - 1));
            if (t + move > static_cast<int64_t>(room)) return false;
            load += move;
            link += move;
        }
        if (load < static_cast<int64_t>(L)) {
            link += static_cast<int64_t>(L) - load;
            load = static_cast<int64_t>(L);
        }
    } else {
        link = int64_t(R.link) + R.length + R.extension - t;
        load = int64_t(R.load) + R.length + R.extension - t;
        // A psect must start inside the range; it may run on into the extension.
        if (load >= int64_t(R.load) + R.length) {
            load = int64_t(R.load) + R.length - 1;
            link = int64_t(R.link) + R.length - 1;
        }
        const int64_t h = static_cast<int64_t>(H);
        if (int64_t(R.load) < h && h - R.load + 1 >= t && h < load + t - 1) {
            const int64_t down = load + t - 1 - h;
            load -= down;
            link -= down;
        }
        if (A) {
            const int64_t down = link & (A - 1);
            load -= down;
            link -= down;
            if (link < R.link || load < R.load) return false;
        }
    }
    return load >= static_cast<int64_t>(L) && load + t - 1 <= static_cast<int64_t>(H) && link >= R.link &&
           uint64_t(link) + t <= uint64_t(R.link) + room;
}

// Places a psect and the psects chained below it. A chain may be as long as
// the psects are many, so the placement of each psect is a frame of a stack
// of its own rather than a call: a frame that places a member pushes the
// member's frame and goes on with the member's result. Every frame works in
// the one list of free ranges; a frame that fails takes back what it and
// its members cut from the list since its mark.
class ChainPlacer {
public:
    bool run(RangeList &ranges, LinkSymbol *p, uint32_t lo, uint32_t hi, bool top) {
        ranges.record();
        push(ranges, p, lo, hi, top, pl().depth);
        int result = kNone;
        const uint64_t allowance = std::max(pl().search_left, kLeastSearch);
        uint64_t steps = 0;
        while (!stack_.empty()) {
            if (++steps > allowance) {
                give_up();
                alert_report(3960, p->name, allowance);
                result = 0;
                break;
            }
            if (step(stack_.back(), result)) stack_.pop_back();
        }
        pl().search_left -= std::min(pl().search_left, steps);
        ranges.stop_recording();
        return result == 1;
    }

private:
    enum class Stage : uint8_t { Start, PlacedMembers, NoRange, NextRange, Members };
    static constexpr int kNone = -1;   // no member's result is waiting: 0 or 1 when one is
    struct Frame {
        RangeList *ranges = nullptr;   // the free ranges this psect is placed in
        LinkSymbol *p = nullptr;
        PsectRecord *r = nullptr;
        uint32_t lo = 0, hi = 0;
        bool top = false;
        int depth = 0;                 // indentation of the traces
        Stage stage = Stage::Start;
        bool ok = false;
        uint32_t largest = 0;
        uint32_t mlo = 0, mhi = kTop;  // the members' load bounds
        size_t k = 0;                  // members placed so far
        // An unplaced psect: the range being tried (none: no range is left
        // to try), where the psect goes in it, the order of its members,
        // and the marks of the ranges and the tops before it (start, tops)
        // and with it (taken, taken_tops).
        bool tried = false, found = false;
        RangeList::Key at;
        bool reverse = false;
        uint32_t unit = 1, t = 0;
        int64_t load = 0, link = 0;
        size_t start = 0, taken = 0;
        std::vector<SpaceTop> tops, taken_tops;
    };

    void push(RangeList &ranges, LinkSymbol *p, uint32_t lo, uint32_t hi, bool top, int depth) {
        Frame &f = stack_.emplace_back();
        f.ranges = &ranges;
        f.p = p;
        f.r = p->rec;
        f.lo = lo;
        f.hi = hi;
        f.top = top;
        f.depth = depth;
    }
    // Returns the frame's result; the frame is done.
    static bool finish(Frame &f, int &result) {
        pl().depth = f.depth;
        pl().largest = f.largest;
        result = f.ok ? 1 : 0;
        return true;
    }
    // Ends a search that ran out of steps as a failed one ends: each frame,
    // from the top, takes back what it placed.
    void give_up() {
        uint32_t largest = 0;
        int depth = 0;
        while (!stack_.empty()) {
            Frame &f = stack_.back();
            PsectRecord *r = f.r;
            if (f.stage == Stage::Members) {
                r->placement_state = 0;
                unroll_members(r);
                f.ranges->rollback(f.start);
                space_tops() = f.tops;
            } else if (f.stage == Stage::PlacedMembers) {
                if (r->placement_state == 2) r->placement_state = 0;
                unroll_members(r);
            }
            largest = f.largest;   // the bottom frame's, last
            depth = f.depth;
            stack_.pop_back();
        }
        pl().largest = largest;
        pl().depth = depth;
    }
    void start(Frame &f);
    void try_range(Frame &f);
    // Runs the frame on top until it places a member (false) or ends (true).
    bool step(Frame &f, int &result);

    std::deque<Frame> stack_;   // a deque: a frame's ranges stay where its parent keeps them
};

void ChainPlacer::start(Frame &f) {
    PsectRecord *r = f.r;
    link_trace(1, "%*s%s(%s): chain: 0x%lX words (0x%lX withtotal) in %s, %d ranges, bounds %lX-%lX\n", f.depth, "",
               f.p->name, class_of(r), units_of(r) / delta_of(r), r->chain_total / delta_of(r), class_of(r),
               static_cast<int>(f.ranges->size()), f.lo, f.hi);
    if (g_opt.debug >= 2 && !r->members.empty()) {
        std::string line = fmt("%*s -> ", f.depth, "");
        for (const PsectRecord *m : r->members) line += fmt("%s:%lu, ", name_of(m), m->size);
        link_trace(2, "%s\n", line);
    }
    pl().depth = f.depth + 4;
    if (r->placement_state != 0) {
        link_trace(1, "%*s  %d:Already %s: %lX/%lX\n", f.depth, "", f.depth / 4, f.p->name, r->link, r->load);
        const uint32_t units = units_of(r);
        f.ok = r->load >= f.lo && int64_t(r->load) + units - 1 <= int64_t(f.hi);
        if (f.ok) member_bounds(r, r->load / delta_of(r), f.mlo, f.mhi);
        f.stage = Stage::PlacedMembers;
        return;
    }
    f.ok = false;
    f.tried = false;
    if (uint64_t(f.lo) + units_of(r) > f.hi) {
        f.stage = Stage::NoRange;
        return;
    }
    if (chain_cannot_fit(r, *f.ranges, f.lo)) {
        // What a look at every range would end with, without the search.
        uint32_t length = 0;
        uint64_t room = 0;
        f.ranges->largest_of(r->cls ? r->cls->rec : nullptr, length, room);
        f.largest = length;
        link_trace(1, "%*s  %s: its chain cannot fit in the free ranges\n", f.depth, "", f.p->name);
        f.stage = Stage::NoRange;
        return;
    }
    f.start = f.ranges->record();
    f.tops = space_tops();
    f.stage = Stage::NextRange;
}

// Looks for the next range of its class the psect fits in, after the one
// tried last, and takes it; f.found is false when there is none. Only
// ranges with room enough at the psect's alignment are looked at: the
// others cannot hold it.
void ChainPlacer::try_range(Frame &f) {
    PsectRecord *r = f.r;
    const uint32_t units = units_of(r), delta = delta_of(r);
    const PsectRecord *cls = r->cls ? r->cls->rec : nullptr;
    const unsigned space = placement_space_of(r);
    const int depth = f.depth + 4;
    RangeList &ranges = *f.ranges;
    f.found = false;
    const uint32_t unit = delta_mode() ? delta_of(cls) : delta;
    const uint32_t t = (units + unit - 1) / unit;
    const uint64_t L = f.lo / unit, H = (f.hi - f.lo) / unit + L;
    if (!f.tried) {
        // What a look at every range of the class would find: the largest
        // block, reported when the psect fits nowhere.
        uint32_t length = 0;
        uint64_t room = 0;
        ranges.largest_of(cls, length, room);
        f.largest = std::max(f.largest, length);
    }
    for (;;) {
        RangeList::Key key;
        const FreeRange *found = ranges.first_room(cls, t, r->alignment, f.tried ? &f.at : nullptr, key);
        if (!found) return;
        f.tried = true;
        f.at = key;
        const FreeRange R = *found;   // the list changes below
        link_trace(2, "%*s   Range: %s %lX-%lX-%lX/%lX space %d%s%s\n", depth, "", class_of(r), R.link,
                   R.link + R.length - 1, R.link + R.length + R.extension - 1, R.load, space,
                   (R.flags & RANGE_TOP) ? " TOP" : "", f.top ? "TOP (forced)" : "");
        int64_t load = 0, link = 0;
        if (!fit_in_range(R, r, t, L, H, f.top, load, link)) continue;

        const uint32_t mul = delta_mode() ? unit : 1;
        sub_range(ranges, static_cast<uint32_t>(load * mul), static_cast<uint32_t>((load + t) * mul), space);
        space_top_raise(space, static_cast<uint32_t>(load + t));
        r->placement_state = 2;
        link_trace(1, "%*s  %d:Alloced %s: %lX/%lX\n", depth, "", depth / 4, f.p->name, link, load);
        f.mlo = 0;
        f.mhi = kTop;
        member_bounds(r, static_cast<uint64_t>(load), f.mlo, f.mhi);
        f.unit = unit;
        f.t = t;
        f.load = load;
        f.link = link;
        // Chained psects go forward first, then in reverse order, each time
        // into the room left after this psect.
        f.taken = ranges.record();
        f.taken_tops = space_tops();
        f.reverse = false;
        f.k = 0;
        f.found = true;
        return;
    }
}

bool ChainPlacer::step(Frame &f, int &result) {
    PsectRecord *r = f.r;
    for (;;) {
        switch (f.stage) {
        case Stage::Start:
            start(f);
            break;
        case Stage::PlacedMembers:
            // A psect placed before: its members are placed within its bounds.
            if (result != kNone) {
                const bool placed = result == 1;
                result = kNone;
                if (!placed) {
                    if (r->placement_state == 2) r->placement_state = 0;
                    unroll_members(r);
                    f.ok = false;
                    return finish(f, result);
                }
                ++f.k;
            }
            if (!f.ok || f.k == r->members.size()) return finish(f, result);
            push(*f.ranges, r->members[f.k]->owner, f.mlo, f.mhi, f.top, f.depth + 4);
            return false;
        case Stage::NoRange:
            return finish(f, result);
        case Stage::NextRange:
            try_range(f);
            if (!f.found) return finish(f, result);
            f.stage = Stage::Members;
            break;
        case Stage::Members: {
            const size_t n = r->members.size();
            bool placed = true;
            if (result != kNone) {
                placed = result == 1;
                result = kNone;
                if (placed) ++f.k;
            }
            if (placed && f.k < n) {
                push(*f.ranges, r->members[f.reverse ? n - 1 - f.k : f.k]->owner, f.mlo, f.mhi, f.top, f.depth + 4);
                return false;
            }
            // One member in reverse is the same order again: a chain that
            // does not fit is not tried twice at every level of it.
            if (!placed && !f.reverse && n > 1) {
                r->placement_state = 0;
                unroll_members(r);
                r->placement_state = 2;
                f.ranges->rollback(f.taken);
                space_tops() = f.taken_tops;
                f.reverse = true;
                f.k = 0;
                break;
            }
            if (placed) {
                r->load = static_cast<uint32_t>(f.unit * f.load);
                r->allocated_length = f.t;
                r->link = static_cast<uint32_t>(f.unit * f.link * r->scale);
                f.ok = true;
                return finish(f, result);
            }
            link_trace(1, "%*s%s: UNROLL\n", f.depth + 4, "", f.p->name);
            r->placement_state = 0;
            unroll_members(r);
            f.ranges->rollback(f.start);
            space_tops() = f.tops;
            f.stage = Stage::NextRange;
            break;
        }
        }
    }
}

// ---- -P options ------------------------------------------------------------------

enum class Step { Go, EndOption, EndAll };

constexpr const char *kNameEnd = "=,/+%";

bool starts_name(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

std::string read_name(const char *&p) {
    const char *start = p;
    while (*p && !std::strchr(kNameEnd, *p)) ++p;
    return std::string(start, p);
}

LinkSymbol *find_psect(const std::string &name) { return sym_lookup(sc_intern(name.c_str()), SYM_PSECT); }
LinkSymbol *find_class(const std::string &name) { return sym_lookup(sc_intern(name.c_str()), SYM_CLASS); }

// One item of a -P option: a psect (with "+" psects appended) or a class.
struct Item {
    LinkSymbol *sym = nullptr;
    PsectRecord *rec = nullptr;
    bool is_class = false;
    uint32_t delta = 1, scale = 1, align = 0;
    uint32_t units = 0, size_du = 0;
    uint32_t link_min = 0, load_min = 0;
};

// A name of a -P item must name something placeable and not yet placed.
bool usable(const std::string &name, LinkSymbol *s) {
    if (!s || !s->rec) {
        alert_report(450, name);
        return false;
    }
    if (s->flags & SYM_ABSOLUTE) {
        alert_report(492, name);
        return false;
    }
    if (s->rec->placement_state != 0) {
        alert_report(493, name);
        return false;
    }
    return true;
}

// a+b: b goes inside a, after what a holds so far.
void append_psect(Item &it, const std::string &name) {
    LinkSymbol *b = find_psect(name);
    if (b && !(b->flags & SYM_GLOBAL)) b = nullptr;
    if (!usable(name, b) || !it.rec || it.is_class) return;
    b->rec->link = it.rec->size;
    it.rec->size += b->rec->size;
    b->link = it.sym;
    b->rec->placement_state = 1;
    b->rec->appended_to = it.rec;
}

void align_step(Item &it) {
    Cursors &k = pl().cur;
    PsectRecord *r = it.rec;
    it.delta = delta_of(r);
    it.scale = r->scale ? r->scale : 1;
    it.align = r->alignment;
    if (it.scale != k.last_scale) {
        k.link = it.scale * k.load;
        k.last_scale = it.scale;
    }
    if (it.align) {
        k.link = round_up(k.link, it.scale * it.align);
        if (!align64k(r)) k.load = round_up(k.load, it.align);
    }
    k.saved_load = k.load;
    it.units = units_of(r);
    it.size_du = it.units / it.delta;
}

// Class placement of a psect for a -P item: the class stands in for the
// psect's own for the call. False (message 1346) when it does not fit.
bool class_place(PsectRecord *r, LinkSymbol *cls, uint32_t lo, bool down) {
    LinkSymbol *own = r->cls;
    if (!r->placement_space) r->placement_space = cls->rec->space;
    r->cls = cls;
    const bool ok = place_chain(master_list(), r->owner, lo, kTop, down);
    r->cls = own;
    if (ok) {
        make_segments(r);
    } else {
        alert_report(1346, r->size / delta_of(r), name_of(r), cls->name, pl().largest);
        r->owner->state |= STATE_NO_RANGE;
    }
    return ok;
}

void trace_item(const Item &it) {
    if (g_opt.debug < 1) return;
    const Carry &c = pl().carry;
    const PsectRecord *r = it.rec;
    std::string line = fmt("%s: %s: %lX/%lX (%lX)", it.sym->name, kind_name(c.link_kind), r->link / it.delta,
                           r->load / it.delta, it.size_du);
    if ((c.link_kind == Kind::InClass || c.link_kind == Kind::AfterPsect) && c.link_target)
        line += fmt(" [%s]", c.link_target->name);
    if (c.load_kind != c.link_kind) line += fmt(" Load: %s", kind_name(c.load_kind));
    link_trace(1, "%s\n", line);
}

void place_psect_item(Item &it, bool down, uint32_t prev) {
    Cursors &k = pl().cur;
    Carry &c = pl().carry;
    PsectRecord *r = it.rec;
    const char *name = it.sym->name;
    r->chain_total = r->size;
    for (const PsectRecord *m : r->members) r->chain_total += m->size;
    bool segmented = false;

    if (c.link_kind == Kind::InClass) {
        if (!has_ranges(c.link_target)) {
            alert_report(1315, name);
            return;
        }
        if (k.link < it.link_min) k.link = it.link_min;
        if (!class_place(r, c.link_target, it.link_min, down)) return;
        k.link = r->link / it.delta;
        if (c.load_kind == Kind::InClass && !c.load_target) k.load = r->load / it.delta;
        segmented = true;
    } else if (c.link_kind == Kind::AfterPsect && c.link_target && c.link_target->rec) {
        const PsectRecord *t = c.link_target->rec;
        uint32_t v = t->link + t->size;
        if (v < it.link_min) v = it.link_min;
        k.link = round_up(v, it.scale * it.align);
    }
    if (!align64k(r) && !multiple(k.link, it.scale, it.align)) alert_report(455, name, it.align);
    if (multiplied(c.link_kind)) k.link *= it.delta;
    if (down && c.link_kind != Kind::InClass) k.link -= it.delta * it.size_du + prev;
    r->link = k.link;

    if (c.load_kind == Kind::InClass && c.load_target && has_ranges(c.load_target)) {
        if (!r->members.empty()) alert_report(495, name);
        r->placement_state = 0;
        r->placement_space = c.load_target->rec->space;
        if (!class_place(r, c.load_target, it.link_min, down)) return;
        segmented = true;
        k.load = r->load / it.delta;
        r->link = k.link;
    } else if (c.load_kind == Kind::AfterPsect) {
        const LinkSymbol *t = c.load_target ? c.load_target : c.link_target;
        if (t && t->rec && (t->flags & SYM_PSECT)) {
            uint32_t v = t->rec->load + units_of(t->rec);
            if (v < it.load_min) v = it.load_min;
            k.load = round_up(v, it.align);
        }
    } else if (c.load_kind == Kind::AsLink) {
        k.load = (k.link + it.scale - 1) / it.scale;
    }
    if (!align64k(r) && !multiple(k.load, 1, it.align)) alert_report(456, name, it.align);
    if (multiplied(c.load_kind)) k.load *= it.delta;
    if (down && c.load_kind != Kind::InClass) k.load -= it.delta * it.size_du + prev;

    if (c.link_kind == Kind::AtLoad) r->link = k.load;
    r->load = k.load;

    if (!segmented) {
        std::vector<Segment> &segs = segments();
        if (c.link_kind == Kind::Catenate && c.load_kind == Kind::Catenate && !segs.empty() &&
            segs.back().load + round_up(segs.back().size, it.align) == k.load) {
            Segment &last = segs.back();
            last.size = round_up(last.size, it.align) + it.delta * it.size_du;
            r->selector = last.selector;
        } else {
            segment_open(r, it.delta * it.size_du, k.load, r->link);
        }
    }
    k.load += it.delta * it.size_du;
    k.link += it.scale * it.units;
    if (r->placement_state == 0) r->placement_state = 1;
    cut_placed(r);
    trace_item(it);
    if (c.link_kind == Kind::Explicit || c.link_kind == Kind::AfterPsect) c.link_kind = Kind::Catenate;
    if (c.load_kind == Kind::Explicit || c.load_kind == Kind::AfterPsect) c.load_kind = Kind::Catenate;
}

// Every unplaced psect of the class, in creation order, one after another.
void place_class_item(Item &it, bool down) {
    Cursors &k = pl().cur;
    Carry &c = pl().carry;
    const uint32_t dc = delta_of(it.rec);
    link_trace(1, "CLASS %s\n", it.sym->name);
    const std::vector<PsectRecord *> all = psect_all();
    for (PsectRecord *r : all) {
        if (r->cls != it.sym || r->placement_state != 0 || !r->owner || (r->owner->flags & SYM_CLASS) || r->owner->link)
            continue;
        const uint32_t scale = r->scale ? r->scale : 1, align = r->alignment;
        const uint32_t units = round_up(units_of(r), align);
        bool segmented = false;
        if (c.link_kind == Kind::Catenate) k.link = round_up(k.link, scale * align);
        if (c.link_kind == Kind::InClass && has_ranges(c.link_target)) {
            if (!class_place(r, c.link_target, it.link_min, down)) continue;
            k.link = r->link / dc;
            k.load = r->load / dc;
            segmented = true;
        }
        if (multiplied(c.link_kind)) k.link *= dc;
        if (!align64k(r) && !multiple(k.link, scale, align)) alert_report(455, name_of(r), align);
        r->link = k.link;
        k.link += scale * units;
        if (!align64k(r)) k.load = round_up(k.load, align);
        if (multiplied(c.load_kind)) k.load *= dc;
        if (c.link_kind == Kind::AtLoad) r->link = k.load;
        if (!segmented) {
            std::vector<Segment> &segs = segments();
            if (c.link_kind == Kind::Catenate && c.load_kind == Kind::Catenate && !segs.empty()) {
                segs.back().size = round_up(segs.back().size, align) + dc * units;
                r->selector = segs.back().selector;
            } else {
                segment_open(r, dc * units, k.load, r->link);
            }
        }
        r->load = k.load;
        k.load += units;
        if (r->placement_state == 0) r->placement_state = 1;
        cut_placed(r);
        link_trace(1, "    %s: %s: %lX/%lX (%lX)\n", name_of(r), kind_name(c.link_kind), r->link / dc, r->load / dc,
                   units / dc);
        // The first psect fixes the address; the others follow it.
        if (c.link_kind == Kind::Explicit) c.link_kind = Kind::Catenate;
        if (c.load_kind == Kind::Explicit) c.load_kind = Kind::Catenate;
    }
    it.rec->placement_state = 1;
    if (c.link_kind == Kind::Explicit) c.link_kind = Kind::Catenate;
    if (c.load_kind == Kind::Explicit) c.load_kind = Kind::Catenate;
}

// A name after "=" or "/": a class, else a psect; null (450) for neither.
LinkSymbol *target(const std::string &name, Kind &kind) {
    if (LinkSymbol *c = find_class(name)) {
        kind = Kind::InClass;
        return c;
    }
    if (LinkSymbol *p = find_psect(name)) {
        kind = Kind::AfterPsect;
        return p;
    }
    alert_report(450, name);
    return nullptr;
}

// The address specs of an item, up to the "," or the end of the option.
// Returns EndAll when a message ends -P processing, EndOption when the item
// cannot be placed.
Step read_specs(Item &it, const char *&p, bool &down) {
    Cursors &k = pl().cur;
    Carry &c = pl().carry;
    while (*p == '=' || *p == '+' || *p == '%' || *p == '/') {
        const char spec = *p++;
        uint32_t v = 0;
        switch (spec) {
        case '=':
            if (*p == '-') {
                down = true;
                ++p;
            }
            if (*p == '.') {
                ++p;
                c.link_kind = Kind::AtLoad;
            } else if (starts_name(*p)) {
                Kind kind = Kind::Unknown;
                LinkSymbol *t = target(read_name(p), kind);
                if (!t) return Step::EndOption;
                c.link_kind = kind;
                c.link_target = t;
                if (*p != '/') {
                    c.load_kind = kind;
                    c.load_target = nullptr;
                }
            } else {
                if (mc_parse_number(&p, &v) != 0) {
                    alert_report(451);
                    return Step::EndAll;
                }
                k.link = k.load = v;
                c.link_kind = Kind::Explicit;
                if (*p != '/') {
                    c.load_kind = Kind::Explicit;
                    c.load_target = nullptr;
                }
            }
            break;
        case '+': {
            if (mc_parse_number(&p, &v) != 0) {
                alert_report(452);
                return Step::EndAll;
            }
            const bool raised = k.link < v, slash = *p == '/';
            if (raised) k.link = v;
            if (raised && !slash && k.load < v) k.load = v;
            if (!slash) it.load_min = v;
            it.link_min = v;
            break;
        }
        case '%': {
            if (mc_parse_number(&p, &v) != 0) {
                alert_report(453);
                break;
            }
            const uint64_t b = uint64_t(it.delta) * v;
            if (b) k.link = static_cast<uint32_t>((uint64_t(k.link) + b - 1) / b * b);
            k.load = k.link;
            c.link_kind = Kind::Catenate;
            if (*p != '/') {
                c.load_kind = Kind::Catenate;
                c.load_target = nullptr;
            }
            break;
        }
        default:  // '/'
            c.load_kind = Kind::Catenate;
            c.load_target = nullptr;
            it.sym->state |= STATE_SEPARATE_LOAD;
            if (*p == '%') {
                ++p;
                if (mc_parse_number(&p, &v) != 0) alert_report(453);
                else k.load = round_up(k.saved_load, it.delta * v);
            } else if (*p == '.') {
                ++p;
                c.load_kind = Kind::AsLink;
                it.sym->state &= ~STATE_SEPARATE_LOAD;
                if (c.link_kind == Kind::AtLoad) alert_report(454);
            } else if (starts_name(*p)) {
                Kind kind = Kind::Unknown;
                LinkSymbol *t = target(read_name(p), kind);
                if (!t) return Step::EndOption;
                c.load_kind = kind;
                c.load_target = t;
            } else if (mc_parse_number(&p, &v) == 0) {
                k.load = v;
                c.load_kind = Kind::Explicit;
            } else {
                k.load = k.saved_load;
            }
            if (*p == '+' && !starts_name(p[1])) {
                ++p;
                if (mc_parse_number(&p, &v) != 0) {
                    alert_report(452);
                    return Step::EndAll;
                }
                if (k.load < v) k.load = v;
                it.load_min = v;
            }
            break;
        }
    }
    return Step::Go;
}

// One -P option. Returns false when -P processing ends.
bool process_option(const std::string &option) {
    const char *p = option.c_str();
    bool down = false;
    uint32_t prev = 0;
    for (;;) {
        const std::string name = read_name(p);
        if (name.empty()) {
            alert_report(494, option, p);
            return false;
        }
        Item it;
        it.sym = find_psect(name);
        if (!it.sym) {
            it.sym = find_class(name);
            it.is_class = it.sym != nullptr;
        }
        bool ok = usable(name, it.sym);
        if (ok) it.rec = it.sym->rec;
        while (*p == '+' && starts_name(p[1])) {
            ++p;
            const std::string more = read_name(p);
            if (ok) append_psect(it, more);
        }
        Step step = Step::Go;
        if (ok) {
            align_step(it);
            step = read_specs(it, p, down);
        }
        if (step == Step::EndAll) return false;
        if (!ok || step == Step::EndOption) {
            while (*p && *p != ',') ++p;
        } else if (it.is_class) {
            place_class_item(it, down);
        } else {
            place_psect_item(it, down, prev);
        }
        if (ok) prev = it.size_du;
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p) alert_report(494, option, p);
        return true;
    }
}

// ---- Automatic placement -------------------------------------------------------------

// The size of a psect with everything chained below it (a psect chained to
// two others counts in both), for every psect of R's chain that `done` does
// not hold yet; the members are marked as members. Worked out once per psect,
// from the bottom of the chain up, on a stack of its own; a total beyond 32
// bits stays at the largest.
void chain_totals(PsectRecord *r, std::unordered_set<const PsectRecord *> &done) {
    struct Step {
        PsectRecord *r;
        size_t next;
    };
    if (!done.insert(r).second) return;
    std::vector<Step> path{{r, 0}};
    while (!path.empty()) {
        Step &top = path.back();
        if (top.next < top.r->members.size()) {
            PsectRecord *m = top.r->members[top.next++];
            m->member_flag = 1;
            if (done.insert(m).second) path.push_back({m, 0});   // top is not used past this point
            continue;
        }
        uint64_t total = top.r->size;
        for (const PsectRecord *m : top.r->members) total += m->chain_total;
        top.r->chain_total = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
        path.pop_back();
    }
}

// Marks the psects below which some unplaced psect is larger than every
// free range of its class (`unfit_below`), counting the room of a range
// from its link aligned up to the psect's alignment, or some chained psect
// is longer than the block its parent's boundary leaves it. Placing such a chain
// can only fail: every psect of a chain must be placed for the chain to be,
// a psect goes in one range and starts at an aligned link, the ranges a
// chained psect is tried in are pieces of the free ranges, and those only
// shrink while automatic placement goes on. Without the marks a chain whose
// last psect fits nowhere was tried again from each of its psects and
// walked to its end each time. From the bottom of each chain up, on a stack
// of its own.
void mark_unfit_chains() {
    const auto unfit = [](const PsectRecord *r) {
        if (r->placement_state != 0) return false;
        const PsectRecord *cls = r->cls ? r->cls->rec : nullptr;
        uint32_t room = 0;
        if (!master_list().room_of(cls, r->alignment, room)) return true;   // no range of its class at all
        const uint32_t unit = delta_mode() ? delta_of(cls) : delta_of(r);
        const uint32_t t = (units_of(r) + unit - 1) / unit;
        return t > 0 && room < t;
    };
    // A chained psect goes in the block of its parent's boundary that holds
    // the parent (`member_bounds`): one longer than that block is never
    // placed with its parent, nor found placed inside it.
    const auto outgrows = [](const PsectRecord *r, const PsectRecord *m) {
        return r->boundary && uint64_t(units_of(m)) > uint64_t(delta_of(r)) * (r->boundary - 1) + 1;
    };
    chains_bottom_up([&unfit, &outgrows](PsectRecord *r) {
        bool below = unfit(r);
        for (const PsectRecord *m : r->members) below = below || m->unfit_below || outgrows(r, m);
        r->unfit_below = below;
    });
}

// The largest free range of R's class, as a failed placement of R finds it.
uint32_t largest_range_of(const PsectRecord *r) {
    uint32_t largest = 0;
    uint64_t room = 0;
    master_list().largest_of(r->cls ? r->cls->rec : nullptr, largest, room);
    return largest;
}

// True when a goes before b.
bool alloc_before(const PsectRecord *a, const PsectRecord *b) {
    const bool a_placed = a->placement_state == 1, b_placed = b->placement_state == 1;
    if (a_placed != b_placed) return a_placed;
    if (a->space != b->space) return a->space > b->space;
    if (a->cls && b->cls && a->cls->rec->range_total != b->cls->rec->range_total)
        return a->cls->rec->range_total < b->cls->rec->range_total;
    if (a->member_flag != b->member_flag) return !a->member_flag;
    if (a->members.empty() != b->members.empty()) return !a->members.empty();
    if (a->chain_total != b->chain_total) return a->chain_total > b->chain_total;
    if (a->members.size() != b->members.size()) return a->members.size() > b->members.size();
    return a->owner->sequence > b->owner->sequence;
}

void automatic_placement() {
    std::vector<PsectRecord *> list;
    for (PsectRecord *r : psect_all()) {
        const LinkSymbol *s = r->owner;
        if (!s || (s->flags & (SYM_CLASS | SYM_ABSOLUTE)) || s->link) continue;
        const bool ranged = has_ranges(r->cls);
        // An unplaced chain without a class has no ranges to go to: default
        // catenation places it.
        if (!ranged && r->placement_state == 0) continue;
        if ((!r->members.empty() && r->placement_state != 3) || (r->placement_state == 0 && ranged)) {
            list.push_back(r);
            link_trace(1, "Add_alloc: %s %lX\n", s->name, r->size);
        }
    }
    std::unordered_set<const PsectRecord *> totalled;
    for (PsectRecord *r : list) chain_totals(r, totalled);
    sort_allocation_list(list);
    mark_unfit_chains();
    count_chain_needs();
    for (PsectRecord *r : list) {
        if (!(r->placement_state == 0 || (!r->members.empty() && r->placement_state != 3))) continue;
        bool placed = false;
        if (r->placement_state == 0 && r->unfit_below) {
            // What trying it would end with, without the walk down the chain.
            pl().largest = largest_range_of(r);
            link_trace(1, "%s(%s): chain: a psect of it fits in no range\n", name_of(r), class_of(r));
        } else {
            placed = place_chain(master_list(), r->owner, 0, kTop, false);
        }
        if (placed) {
            make_segments(r);
            chain_placed(r);
        } else {
            const uint32_t d = delta_of(r);
            alert_report(1347, r->size / d, r->chain_total / d, name_of(r), class_of(r), pl().largest);
            r->owner->state |= STATE_NO_RANGE;
        }
    }
    pl().needs = ChainNeeds();
}

// ---- After placement --------------------------------------------------------------

// Symbols of a psect placed inside another (merged local psects, "+"
// psects) now count from the other.
void rebase(LinkSymbol *s) {
    if (!s || sym_namespace(s->flags) || sym_kind(s) == KIND_RELATIVE) return;
    LinkSymbol *p = s->link;
    if (!p || !p->link) return;
    s->value += p->rec ? p->rec->link : 0;
    s->link = p->link;
}

void rebase_symbols() {
    for (LinkSymbol *s : sym_slots()) rebase(s);
    auto locals = [](const InputRecord *m) {
        if (m)
            for (LinkSymbol *s : m->locals) rebase(s);
    };
    for (const InputRecord &m : g_link.records) locals(&m);
    for (const auto &mods : g_link.lib_modules)
        for (const InputRecord *m : mods) locals(m);
}

// Once its symbols count from the psect it was appended to, an appended psect
// takes its addresses from that psect's, so that the second pass writes its
// bytes, and resolves references to it, where it lies.
void settle_appended() {
    for (PsectRecord *r : psect_all()) {
        const PsectRecord *to = r->appended_to;
        if (!to || r->own_address) continue;
        const uint32_t scale = to->scale ? to->scale : 1;
        const uint32_t offset = r->link;
        r->link = to->link + offset;
        r->load = to->load + offset / scale;
        r->own_address = true;
    }
}

// The psects of each class that are not classes themselves, in the order of
// all psects.
using ClassMembers = std::unordered_map<const LinkSymbol *, std::vector<PsectRecord *>>;

void place_remaining(PsectRecord *r, const ClassMembers &members) {
    const LinkSymbol *s = r->owner;
    const uint32_t flags = s->flags;
    if (r->placement_state == 0 && (flags & (SYM_ABSOLUTE | SYM_BOUNDS | SYM_CLASS)) == (SYM_ABSOLUTE | SYM_BOUNDS)) {
        r->placement_state = 1;
        r->link = r->load = r->bounds_low;
        r->size = r->bounds_high;
        r->module_size = r->bounds_high - r->bounds_low;
    } else if (flags & SYM_CLASS) {
        if (auto it = members.find(s); it != members.end())
            for (PsectRecord *q : it->second)
                if (q->placement_state == 0) def_cat(q);
    } else if (r->placement_state == 0) {
        def_cat(r);
    }
}

void finish_psects() {
    const std::vector<PsectRecord *> all = psect_all();
    ClassMembers members;
    for (PsectRecord *q : all)
        if (q->cls && q->owner && !(q->owner->flags & SYM_CLASS)) members[q->cls].push_back(q);
    for (PsectRecord *r : all) {
        if (!r->owner) continue;
        if (!g_opt.relocatable) place_remaining(r, members);
        psect_size_checks(r);
        if (g_opt.relocatable) write_size_record(r);
        else define_psect_symbols(r);
        r->size = 0;
    }
}

}  // namespace

void sort_allocation_list(std::vector<PsectRecord *> &list) {
    // The class key compares only psects that both have a class, so among
    // psects of one kind (all with a class, or all without) the keys give a
    // total order (the module sequence breaks ties) and a sort gives the one
    // list that satisfies them. A list holding both kinds is sorted kind by
    // kind, and the two runs are merged by the same keys: where the keys
    // order the whole list that is again the one list that satisfies them;
    // where they do not (a psect without a class between two with classes
    // that the class key orders the other way), the merge decides.
    const auto with_class = std::stable_partition(list.begin(), list.end(),
                                                  [](const PsectRecord *r) { return r->cls != nullptr; });
    std::stable_sort(list.begin(), with_class, alloc_before);
    std::stable_sort(with_class, list.end(), alloc_before);
    std::inplace_merge(list.begin(), with_class, list.end(), alloc_before);
}

void place_set_hooks(const PlaceHooks &hooks) { pl().hooks = hooks; }

void place_init() {
    const PlaceHooks hooks = pl().hooks;
    pl() = PlaceState();
    pl().hooks = hooks;
}

const std::vector<LinkSymbol *> &merged_psects() { return pl().merged; }

void unroll(PsectRecord *r) {
    chain_preorder(r, [](PsectRecord *q) {
        if (q->placement_state == 2) {
            link_trace(1, "Unroll %s\n", name_of(q));
            q->placement_state = 0;
        }
    });
}

bool place_chain(RangeList &ranges, LinkSymbol *p, uint32_t lo, uint32_t hi, bool top) {
    return ChainPlacer().run(ranges, p, lo, hi, top);
}

void def_cat(PsectRecord *r) {
    LinkSymbol *s = r->owner;
    if (r->placement_state != 0) {
        alert_report(436, s->name);
        return;
    }
    if (!(s->flags & SYM_ABSOLUTE)) {
        Cursors &k = pl().cur;
        const uint32_t scale = r->scale ? r->scale : 1;
        // A psect that names a class the link gives no memory has nowhere to
        // go: the address it would follow the others at is not one of the
        // class, so that is an error; one of no class only gets a warning.
        if (r->size && !(s->state & STATE_NO_RANGE)) {
            if (r->cls && !has_ranges(r->cls))
                alert_report(2110, s->name, sym_origin(s), class_of(r));
            else
                alert_report(526, s->name, sym_origin(s));
        }
        if (scale != k.last_scale) {
            k.last_scale = scale;
            k.link = scale * k.load;
        }
        if (r->alignment) {
            k.link = round_up(k.link, scale * r->alignment);
            if (!align64k(r)) k.load = round_up(k.load, r->alignment);
        }
        r->link = k.link;
        r->load = k.load;
        k.link += r->size;
        k.load += units_of(r);
        link_trace(1, "%s: DefCat: %lX/%lX (%lX)\n", s->name, r->link, r->load, r->size);
    }
    r->placement_state = 1;
    cut_placed(r);
}

void end_of_pass1() {
    PlaceState &s = pl();
    const bool grew = s.hooks.frames && s.hooks.frames();
    if (!g_opt.avmap_file.empty() && s.hooks.avmap) s.hooks.avmap();
    const bool commons = place_commons();
    if (grew || commons) psect_fold_sizes();
    prepare_psects();
    break_chain_cycles();
    mark_chain_trees();

    build_master_list();
    for (PsectRecord *r : psect_all())
        if (r->owner && (r->owner->flags & SYM_BOUNDS)) sub_range(master_list(), r->bounds_low, r->bounds_high, r->space);

    s.cur = Cursors();
    if (!g_opt.relocatable)
        for (const std::string &option : g_opt.placements)
            if (!process_option(option)) break;
    automatic_placement();
    rebase_symbols();
    settle_appended();
    finish_psects();
    define_space_symbols();
    if (s.hooks.finish) s.hooks.finish();
}
