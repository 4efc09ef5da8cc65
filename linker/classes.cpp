#include "classes.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "alert.h"
#include "check.h"
#include "psect.h"
#include "rangetext.h"
#include "stringcache.h"
#include "sym.h"
#include "trace.h"

namespace {

// A range as the master list held it once built; link-to-load lookups use
// these copies, whatever placement cuts later.
struct MapEntry {
    unsigned space;
    uint32_t delta;
    uint32_t link, length, load;
};

// Repeat counts above this are refused: each copy is a range of its own,
// and every range is compared with the others.
constexpr uint32_t kMaxRepeat = 0x1000;
constexpr size_t kMaxSpaceTops = 16;

struct ClassState {
    std::vector<LinkSymbol *> classes;   // with ranges, in the order of their first -A
    bool delta_mode = false;
    RangeList master;
    std::vector<MapEntry> map;
    bool map_taken = false;
    std::vector<SpaceTop> tops;
};

ClassState &cs() {
    static ClassState s;
    return s;
}

const char *owner_name(const PsectRecord *r) { return r && r->owner ? r->owner->name : ""; }

unsigned space_of(const PsectRecord *r) { return r ? r->space : 0; }

void take_map() {
    if (cs().map_taken) return;
    cs().map_taken = true;
    for (const FreeRange &r : cs().master.ordered())
        cs().map.push_back({space_of(r.owner), delta_of(r.owner), r.link, r.length, r.load});
}

LinkSymbol *enter_class(const std::string &name) {
    return sym_enter(sc_intern(name.c_str()), SYM_CLASS | SYM_GLOBAL);
}

// The TOP marks: of two ranges of one space, the one that holds the other's
// end strictly inside is filled from its top down. Each range looks for such
// an end among the sorted ends of its space (not at every other range).
void mark_tops(RangeList &ranges) {
    const std::vector<FreeRange *> list = ranges.ordered_refs();
    using End = std::pair<uint64_t, const FreeRange *>;
    std::unordered_map<unsigned, std::vector<End>> ends;
    for (const FreeRange *r : list) ends[static_cast<unsigned>(space_of(r->owner))].push_back({uint64_t(r->load) + r->length, r});
    for (auto &[space, e] : ends)
        std::stable_sort(e.begin(), e.end(), [](const End &a, const End &b) { return a.first < b.first; });
    for (FreeRange *r : list) {
        const std::vector<End> &e = ends[static_cast<unsigned>(space_of(r->owner))];
        const uint64_t low = r->load, end = uint64_t(r->load) + r->length;
        auto inside = std::upper_bound(e.begin(), e.end(), low, [](uint64_t v, const End &x) { return v < x.first; });
        if (inside == e.end() || inside->first >= end) continue;
        r->flags |= RANGE_TOP;
        link_trace(1, "Set TOP on %s - inside %s\n", owner_name(r->owner), owner_name(inside->second->owner));
    }
}

}  // namespace

void classes_init() { cs() = ClassState(); }

const std::vector<LinkSymbol *> &class_list() { return cs().classes; }

bool delta_mode() { return cs().delta_mode; }

uint32_t delta_of(const PsectRecord *r) { return r && r->delta ? r->delta : 1; }

// ---- Options -------------------------------------------------------------------

void class_range_option(const std::string &text) {
    RangeSpec spec;
    const bool has_equals = text.find('=') != std::string::npos;
    range_spec_read(text.c_str(), RangeSpecForm::Link, spec);
    if (!has_equals) program_exit(1);  // the link cannot go on without its classes

    LinkSymbol *cls = enter_class(spec.name);
    PsectRecord *owner = cls->rec;
    if (std::find(cs().classes.begin(), cs().classes.end(), cls) == cs().classes.end())
        cs().classes.push_back(cls);
    const char *name = cls->name;
    for (const RangeSpecItem &item : spec.ranges) {
        const uint32_t top = item.has_third ? item.third : item.hi;
        if (top < item.hi) {  // a top below the range's end would own addresses backwards
            alert_report(446, name);
            continue;
        }
        if (item.count > kMaxRepeat) {
            alert_report(448, name);
            continue;
        }
        const uint32_t load = item.has_load ? item.load : item.lo;
        const uint64_t stride = uint64_t(top) - item.lo + 1;
        const uint64_t length = std::min<uint64_t>(uint64_t(item.hi) - item.lo + 1, 0xFFFFFFFFu);
        for (uint32_t k = 0; k < item.count; ++k) {
            const uint64_t step = stride * k;
            // Without a load address the copies follow each other; with one
            // they share the link range and their loads follow each other.
            const uint64_t link = item.has_load ? item.lo : item.lo + step;
            const uint64_t last = item.has_load ? uint64_t(load) + step + (item.hi - item.lo) : uint64_t(top) + step;
            if (last > 0xFFFFFFFFu) {  // the copies would wrap past the address space
                alert_report(448, name);
                break;
            }
            add_range(owner->ranges, owner, static_cast<uint32_t>(link), static_cast<uint32_t>(length),
                      top - item.hi, static_cast<uint32_t>(load + step), false);
        }
    }
    cls->flags |= SYM_RANGES;
}

void class_delta_option(const std::string &text) {
    const size_t eq = text.find('=');
    const std::string value = eq == std::string::npos ? std::string() : text.substr(eq + 1);
    const char *p = value.c_str();
    uint32_t delta = 0;
    // A delta is an addressing unit of one to 255 bytes.
    if (eq == std::string::npos || mc_parse_number(&p, &delta) != 0 || *p != '\0' || delta == 0 || delta > 0xFF) {
        alert_report(440, text);
        return;
    }
    enter_class(text.substr(0, eq))->rec->delta = static_cast<uint8_t>(delta);
    cs().delta_mode = true;
}

void class_bounds_option(const std::string &text) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos) {
        alert_report(437, text);
        return;
    }
    PsectRecord *r = enter_class(text.substr(0, eq))->rec;
    const std::string values = text.substr(eq + 1);
    const char *p = values.c_str();
    uint32_t v = 0;  // an unreadable value repeats the last one read
    for (int field = 0; field < 3; ++field) {
        if (*p && *p != ',') {
            mc_parse_number(&p, &v);
            while (*p && *p != ',') ++p;
            switch (field) {
            case 0:
                if (v == 0) alert_report(438, text);
                else if (!r->boundary || v < r->boundary) r->boundary = v;
                break;
            case 1:
                if (v > r->alignment) r->alignment = v;
                break;
            default:
                if (v > r->limit) r->limit = v;
                break;
            }
        }
        if (*p != ',') break;
        ++p;
    }
}

// ---- Range lists -----------------------------------------------------------------

namespace {

uint32_t sat32(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

// The room of a range from its link aligned up to 2^level.
uint32_t room_at(const FreeRange &r, int level) {
    const uint64_t room = uint64_t(r.length) + r.extension;
    if (level == 0) return sat32(room);
    const uint64_t a = uint64_t(1) << level;
    const uint64_t start = (uint64_t(r.link) + a - 1) & ~(a - 1);
    const uint64_t end = uint64_t(r.link) + room;
    return start >= end ? 0 : sat32(end - start);
}

}  // namespace

bool RangeList::before(int a, int b) const {
    const Node &x = nodes_[a], &y = nodes_[b];
    if (x.origin != y.origin) return x.origin < y.origin;
    if (x.r.load != y.r.load) return x.r.load > y.r.load;
    return a < b;
}

void RangeList::pull(int x) {
    Node &n = nodes_[x];
    n.min_load = n.r.load;
    n.max_end = uint64_t(n.r.load) + n.r.length + n.r.extension;
    n.max_length = n.r.length;
    n.sum_room = n.r.length ? uint64_t(n.r.length) + n.r.extension : 0;
    for (int k = 0; k < kLevels; ++k) n.room[k] = room_at(n.r, k);
    for (const int c : {n.left, n.right}) {
        if (c < 0) continue;
        const Node &m = nodes_[c];
        n.min_load = std::min(n.min_load, m.min_load);
        n.max_end = std::max(n.max_end, m.max_end);
        n.max_length = std::max(n.max_length, m.max_length);
        n.sum_room += m.sum_room;
        for (int k = 0; k < kLevels; ++k) n.room[k] = std::max(n.room[k], m.room[k]);
    }
}

void RangeList::split(int t, int x, int &l, int &r) {
    if (t < 0) {
        l = r = -1;
        return;
    }
    if (before(t, x)) {
        split(nodes_[t].right, x, nodes_[t].right, r);
        l = t;
    } else {
        split(nodes_[t].left, x, l, nodes_[t].left);
        r = t;
    }
    pull(t);
}

int RangeList::merge(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    if (nodes_[a].prio > nodes_[b].prio) {
        nodes_[a].right = merge(nodes_[a].right, b);
        pull(a);
        return a;
    }
    nodes_[b].left = merge(a, nodes_[b].left);
    pull(b);
    return b;
}

int RangeList::insert(int t, int x) {
    if (t < 0) {
        nodes_[x].left = nodes_[x].right = -1;
        pull(x);
        return x;
    }
    if (nodes_[x].prio > nodes_[t].prio) {
        split(t, x, nodes_[x].left, nodes_[x].right);
        pull(x);
        return x;
    }
    if (before(x, t)) nodes_[t].left = insert(nodes_[t].left, x);
    else nodes_[t].right = insert(nodes_[t].right, x);
    pull(t);
    return t;
}

int RangeList::erase(int t, int x) {
    if (t == x) return merge(nodes_[t].left, nodes_[t].right);
    if (before(x, t)) nodes_[t].left = erase(nodes_[t].left, x);
    else nodes_[t].right = erase(nodes_[t].right, x);
    pull(t);
    return t;
}

int &RangeList::root_of(const PsectRecord *owner) {
    auto [it, added] = root_at_.try_emplace(owner, roots_.size());
    if (added) roots_.emplace_back(owner, -1);
    return roots_[it->second].second;
}

int RangeList::root_of(const PsectRecord *owner) const {
    auto it = root_at_.find(owner);
    return it == root_at_.end() ? -1 : roots_[it->second].second;
}

void RangeList::add_node(const FreeRange &r, uint32_t origin) {
    const int x = static_cast<int>(nodes_.size());
    Node &n = nodes_.emplace_back();
    n.r = r;
    n.origin = origin;
    seed_ ^= seed_ << 13;   // a fixed sequence: the same tree shapes in every run
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    n.prio = seed_;
    int &root = root_of(r.owner);
    root = insert(root, x);
    ++live_;
    if (recording_) log_.push_back({x, true, {}});
}

void RangeList::change(int x, const FreeRange &now) {
    int &root = root_of(nodes_[x].r.owner);
    if (recording_) log_.push_back({x, false, nodes_[x].r});
    root = erase(root, x);
    nodes_[x].r = now;
    root = insert(root, x);
}

size_t RangeList::record() {
    recording_ = true;
    return log_.size();
}

void RangeList::rollback(size_t mark) {
    while (log_.size() > mark) {
        const Undo u = log_.back();
        log_.pop_back();
        int &root = root_of(nodes_[u.node].r.owner);
        root = erase(root, u.node);
        if (u.inserted) {
            nodes_[u.node].live = false;
            --live_;
            if (static_cast<size_t>(u.node) + 1 == nodes_.size()) nodes_.pop_back();
        } else {
            nodes_[u.node].r = u.old;
            root = insert(root, u.node);
        }
    }
}

void RangeList::stop_recording() {
    recording_ = false;
    log_.clear();
}

void RangeList::inorder(int t, std::vector<int> &out) const {
    // Iterative: a tree's depth is small, but this costs nothing.
    std::vector<int> stack;
    while (t >= 0 || !stack.empty()) {
        while (t >= 0) {
            stack.push_back(t);
            t = nodes_[t].left;
        }
        t = stack.back();
        stack.pop_back();
        out.push_back(t);
        t = nodes_[t].right;
    }
}

std::vector<FreeRange> RangeList::ordered() const {
    std::vector<int> all;
    for (const auto &entry : roots_) inorder(entry.second, all);
    std::sort(all.begin(), all.end(), [this](int a, int b) { return before(a, b); });
    std::vector<FreeRange> out;
    out.reserve(all.size());
    for (const int x : all) out.push_back(nodes_[x].r);
    return out;
}

std::vector<FreeRange *> RangeList::ordered_refs() {
    std::vector<int> all;
    for (const auto &entry : roots_) inorder(entry.second, all);
    std::sort(all.begin(), all.end(), [this](int a, int b) { return before(a, b); });
    std::vector<FreeRange *> out;
    out.reserve(all.size());
    for (const int x : all) out.push_back(&nodes_[x].r);
    return out;
}

int RangeList::find(int t, int level, uint64_t units, const Key *after) const {
    while (t >= 0) {
        const Node &n = nodes_[t];
        if (n.room[level] < units) return -1;
        if (after && (n.origin < after->origin || (n.origin == after->origin && n.r.load >= after->load))) {
            t = n.right;   // this node and those before it are not after `after`
            continue;
        }
        const int l = find(n.left, level, units, after);
        if (l >= 0) return l;
        if (room_at(n.r, level) >= units) return t;
        t = n.right;
    }
    return -1;
}

int RangeList::level_of(uint32_t alignment) {
    int level = 0;
    if (alignment > 1 && (alignment & (alignment - 1)) == 0)
        while (level + 1 < kLevels && (uint32_t(1) << level) < alignment) ++level;
    return (uint32_t(1) << level) == alignment ? level : 0;   // too large or not a power of two: room alone
}

bool RangeList::room_of(const PsectRecord *owner, uint32_t alignment, uint32_t &room) const {
    const int t = root_of(owner);
    room = t < 0 ? 0 : nodes_[t].room[level_of(alignment)];
    return t >= 0;
}

const FreeRange *RangeList::first_room(const PsectRecord *owner, uint64_t units, uint32_t alignment,
                                       const Key *after, Key &key) const {
    const int x = find(root_of(owner), level_of(alignment), units, after);
    if (x < 0) return nullptr;
    key = {nodes_[x].origin, nodes_[x].r.load};
    return &nodes_[x].r;
}

uint64_t RangeList::total_room(const PsectRecord *owner) const {
    const int t = root_of(owner);
    return t < 0 ? 0 : nodes_[t].sum_room;
}

uint64_t RangeList::highest_end(const PsectRecord *owner) const {
    const int t = root_of(owner);
    return t < 0 ? 0 : nodes_[t].max_end;
}

bool RangeList::largest_of(const PsectRecord *owner, uint32_t &length, uint64_t &room) const {
    length = 0;
    room = 0;
    const int t = root_of(owner);
    if (t < 0) return false;
    length = nodes_[t].max_length;
    room = 0;
    // The largest room without alignment, not cut at 32 bits.
    std::vector<int> all;
    if (nodes_[t].room[0] == 0xFFFFFFFFu) {
        inorder(t, all);
        for (const int x : all) room = std::max(room, uint64_t(nodes_[x].r.length) + nodes_[x].r.extension);
    } else {
        room = nodes_[t].room[0];
    }
    return true;
}

void RangeList::collect(int t, uint64_t g, uint64_t m, std::vector<int> &out) const {
    if (t < 0) return;
    const Node &n = nodes_[t];
    if (n.min_load >= m || n.max_end <= g) return;
    collect(n.left, g, m, out);
    const FreeRange &r = n.r;
    if (r.length && r.load < m && g < uint64_t(r.load) + r.length + r.extension) out.push_back(t);
    collect(n.right, g, m, out);
}

// ---- Range operations -----------------------------------------------------------

namespace {

// The SPACELIM clip of a range; false when nothing of it is left.
bool clip_to_space(const PsectRecord *owner, uint32_t link, uint32_t &length) {
    const uint32_t limit = sym_space_limit(static_cast<uint8_t>(space_of(owner)));
    if (!limit) return true;
    if (link >= limit) return false;
    if (uint64_t(link) + length > limit) length = limit - link;
    return true;
}

}  // namespace

void add_range(RangeList &list, PsectRecord *owner, uint32_t link, uint32_t length, uint32_t extension,
               uint32_t load, bool no_check) {
    if (!no_check) {
        // A range of the class that holds this one already: only the ranges
        // of the class that meet it are looked at (every one for an empty one).
        std::vector<int> met;
        const int root = std::as_const(list).root_of(owner);
        if (length) list.collect(root, load, uint64_t(load) + length, met);
        else list.inorder(root, met);
        for (const int x : met) {
            const FreeRange &r = list.nodes_[x].r;
            if (r.link <= link && uint64_t(link) + length <= uint64_t(r.link) + r.length && r.extension >= extension &&
                r.load - r.link == load - link)
                return;
        }
    }
    const uint32_t limit = sym_space_limit(static_cast<uint8_t>(space_of(owner)));
    if (!clip_to_space(owner, link, length)) return;
    if (owner) owner->range_total += length;
    list.add_node(FreeRange{link, length, extension, load, owner, 0}, list.next_origin_++);
    link_trace(1, "Addrange: %s %lX/%lX/%lX < %lX\n", owner_name(owner), load, length, extension, limit);
}

void sub_range(RangeList &list, uint32_t low, uint32_t high, unsigned space) {
    if (low == high) return;
    link_trace(2, "Subrange %lX-%lX space %d\n", low, high, space);
    std::vector<int> met;
    for (const auto &[owner, root] : list.roots_) {
        if (space_of(owner) != space || root < 0) continue;
        const uint32_t u = cs().delta_mode ? delta_of(owner) : 1;
        const uint64_t g = low / u, m = high / u;
        if (g >= m) continue;
        met.clear();
        list.collect(root, g, m, met);
        for (const int x : met) {
            FreeRange r = list.nodes_[x].r;
            const uint64_t e = r.load, h = e + r.length, d = r.extension;
            const char *name = owner_name(r.owner);
            const uint32_t old_link = r.link, old_length = r.length, old_load = r.load;
            if (g <= e && h <= m) {
                r.length = 0;
                r.extension = 0;
            } else if (g <= e && e < m && m < h) {
                const uint32_t move = static_cast<uint32_t>(m - e);
                r.load += move;
                r.link += move;
                r.length -= move;
            } else if (e < g && g < h && h <= m) {
                r.length = static_cast<uint32_t>(g - e);
                r.extension = 0;
            } else if (e < g && m < h) {
                // The interval lies inside: the part above it becomes a range
                // of its own, listed before this one.
                FreeRange upper{r.link + static_cast<uint32_t>(m - e), static_cast<uint32_t>(h - m), r.extension,
                                static_cast<uint32_t>(m), r.owner, 0};
                r.length = static_cast<uint32_t>(g - e);
                r.extension = 0;
                const uint32_t origin = list.nodes_[x].origin;
                list.change(x, r);
                if (clip_to_space(upper.owner, upper.link, upper.length)) {
                    if (upper.owner) upper.owner->range_total += upper.length;
                    list.add_node(upper, origin);
                    link_trace(1, "Addrange: %s %lX/%lX/%lX < %lX\n", name, upper.load, upper.length,
                               upper.extension, sym_space_limit(static_cast<uint8_t>(space)));
                }
            } else if (h <= g && g < h + d) {
                r.extension = static_cast<uint32_t>(g - h);
            } else {
                continue;
            }
            if (!(e < g && m < h)) list.change(x, r);
            link_trace(2, "Sub from %s %lX-%lX/%lX: ", name, old_link, old_link + old_length - 1, old_load);
            link_trace(2, "-> %lX-%lX/%lX\n", r.link, r.link + r.length - 1, r.load);
        }
    }
}

uint32_t map_link_to_load(uint32_t address, unsigned space) {
    take_map();
    link_trace(2, "MapLink2Load %lX space %d -> ", address, space);
    for (const MapEntry &m : cs().map) {
        if (m.space != space) continue;
        const uint32_t u = cs().delta_mode ? m.delta : 1;
        const uint64_t a = address / u;
        if (m.link <= a && a <= uint64_t(m.link) + m.length) {
            const uint32_t result = static_cast<uint32_t>((a + m.load - m.link) * u);
            link_trace(2, "%lX (found = %d)\n", result, 1);
            return result;
        }
    }
    link_trace(2, "%lX (found = %d)\n", address, 0);
    return address;
}

void build_master_list() {
    link_trace(2, "Building master list\n");
    RangeList &master = cs().master;
    master = RangeList();
    for (LinkSymbol *cls : cs().classes)
        for (const FreeRange &r : cls->rec->ranges.ordered())
            add_range(master, cls->rec, r.link, r.length, r.extension, r.load, false);
    if (master.empty()) return;
    mark_tops(master);
    take_map();
    for (const ReserveEntry &res : sym_reserves())
        sub_range(master, map_link_to_load(res.address, res.space), map_link_to_load(res.address + res.size, res.space),
                  res.space);
}

RangeList &master_list() { return cs().master; }

void space_top_raise(unsigned space, uint32_t end) {
    for (SpaceTop &t : cs().tops) {
        if (t.space == space) {
            if (end > t.end) t.end = end;
            return;
        }
    }
    if (cs().tops.size() >= kMaxSpaceTops) {
        alert_report_once(525, space);
        return;
    }
    cs().tops.push_back({space, end});
}

std::vector<SpaceTop> &space_tops() { return cs().tops; }
