#include "classes.h"

#include <algorithm>
#include <cstring>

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

// The unit of a range's addresses for the range operations.
uint32_t range_unit(const FreeRange &r) { return cs().delta_mode ? delta_of(r.owner) : 1; }

void take_map() {
    if (cs().map_taken) return;
    cs().map_taken = true;
    for (const FreeRange &r : cs().master)
        cs().map.push_back({space_of(r.owner), delta_of(r.owner), r.link, r.length, r.load});
}

LinkSymbol *enter_class(const std::string &name) {
    return sym_enter(sc_intern(name.c_str()), SYM_CLASS | SYM_GLOBAL);
}

// The TOP marks: of two ranges of one space, the one that holds the other's
// end strictly inside is filled from its top down.
void mark_tops(RangeList &list) {
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            FreeRange &a = list[i], &b = list[j];
            if (space_of(a.owner) != space_of(b.owner)) continue;
            const uint64_t a_end = uint64_t(a.load) + a.length, b_end = uint64_t(b.load) + b.length;
            if (b.load < a_end && a_end < b_end) {
                b.flags |= RANGE_TOP;
                link_trace(1, "Set TOP on %s - inside %s\n", owner_name(b.owner), owner_name(a.owner));
            } else if (a.load < b_end && b_end < a_end) {
                a.flags |= RANGE_TOP;
                link_trace(1, "Set TOP on %s - inside %s\n", owner_name(a.owner), owner_name(b.owner));
            }
        }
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

// ---- Range operations -----------------------------------------------------------

void add_range(RangeList &list, PsectRecord *owner, uint32_t link, uint32_t length, uint32_t extension,
               uint32_t load, bool no_check, int before) {
    if (!no_check) {
        for (const FreeRange &r : list) {
            if (r.owner == owner && r.link <= link && uint64_t(link) + length <= uint64_t(r.link) + r.length &&
                r.extension >= extension && r.load - r.link == load - link)
                return;
        }
    }
    const uint32_t limit = sym_space_limit(static_cast<uint8_t>(space_of(owner)));
    if (limit) {
        if (link >= limit) return;
        if (uint64_t(link) + length > limit) length = limit - link;
    }
    if (owner) owner->range_total += length;
    FreeRange r{link, length, extension, load, owner, 0};
    if (before >= 0 && static_cast<size_t>(before) <= list.size()) list.insert(list.begin() + before, r);
    else list.push_back(r);
    link_trace(1, "Addrange: %s %lX/%lX/%lX < %lX\n", owner_name(owner), load, length, extension, limit);
}

void sub_range(RangeList &list, uint32_t low, uint32_t high, unsigned space) {
    if (low == high) return;
    link_trace(2, "Subrange %lX-%lX space %d\n", low, high, space);
    for (size_t i = 0; i < list.size(); ++i) {
        if (space_of(list[i].owner) != space) continue;
        const uint32_t u = range_unit(list[i]);
        const uint64_t g = low / u, m = high / u;
        if (g >= m) continue;
        FreeRange &r = list[i];
        const uint64_t e = r.load, h = e + r.length, d = r.extension;
        const char *name = owner_name(r.owner);
        const uint32_t old_link = r.link, old_length = r.length, old_load = r.load;
        bool changed = true;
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
            // The interval lies inside: the part above it becomes a range of
            // its own, listed before this one.
            const FreeRange upper = r;
            r.length = static_cast<uint32_t>(g - e);
            r.extension = 0;
            add_range(list, upper.owner, upper.link + static_cast<uint32_t>(m - e), static_cast<uint32_t>(h - m),
                      upper.extension, static_cast<uint32_t>(m), true, static_cast<int>(i));
            ++i;  // this range moved up by one
        } else if (h <= g && g < h + d) {
            r.extension = static_cast<uint32_t>(g - h);
        } else {
            changed = false;
        }
        if (changed) {
            const FreeRange &now = list[i];
            link_trace(2, "Sub from %s %lX-%lX/%lX: ", name, old_link, old_link + old_length - 1, old_load);
            link_trace(2, "-> %lX-%lX/%lX\n", now.link, now.link + now.length - 1, now.load);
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
    master.clear();
    for (LinkSymbol *cls : cs().classes)
        for (const FreeRange &r : cls->rec->ranges)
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
