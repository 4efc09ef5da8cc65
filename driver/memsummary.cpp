#include "memsummary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "alert.h"
#include "format.h"
#include "mapclass.h"
#include "osdep.h"

namespace {

// ---- Printing ---------------------------------------------------------------

// While quiet, nothing is printed (the memory summary computes the per-class
// figures without listing them).
bool g_quiet = false;

template <typename... Args>
void out_line(std::FILE *out, const char *format, const Args &...args) {
    if (g_quiet) return;
    std::string text = fmt(format, args...);
    if (out) {
        std::fputs(text.c_str(), out);
        std::fputc('\n', out);
    } else {
        alert_print("%s", text);
    }
}

// ---- Units ------------------------------------------------------------------

struct UnitRow {
    const char *name;
    uint32_t divisor;
};
constexpr UnitRow kUnits[] = {{"unit", 1}, {"bit", 8}, {"byte", 1}, {"word", 1}, {"byte", 2}};

const UnitRow &unit_row(int unit) {
    return kUnits[unit >= 0 && unit < int(std::size(kUnits)) ? unit : 0];
}

std::string unit_name(int unit, uint64_t count) {
    std::string name = unit_row(unit).name;
    if (count != 1) name += 's';
    return name;
}

// ---- Map file class table -------------------------------------------------------

MemClass *class_for(MemSpace **spaces, const char *name) {
    MemClass *mc = ms_find_class(*spaces, name);
    if (mc) return mc;
    MemSpace *other = ms_find(*spaces, "OTHER");
    if (!other) other = ms_new(spaces, MS_OTHER, "OTHER", "", UNIT_NONE);
    mc = ms_class(other, name, UNIT_NONE, 0, 0);
    mc_add_range(mc, MC_RANGES, 0, 0, 0);
    return mc;
}

void add_psect(MemClass *mc, const MapPsectRow &row) {
    InternedString name = sc_intern(row.name.c_str());
    int unit = mc_psect_unit(mc, name);
    // The map's figures are already divided by the psect's delta, so they are
    // in the class's own address units; only bit psects (bit addresses) are
    // converted. A byte-described psect in a word class (the ID locations of
    // a chip whose file gives them) is thus counted as the map shows it.
    if (unit != UNIT_BIT && mc->unit != UNIT_BIT) unit = UNIT_NONE;
    uint32_t link = unit_convert(row.link, unit, mc->unit);
    uint32_t load = unit_convert(row.load, unit, mc->unit);
    uint32_t length = unit_convert(row.length, unit, mc->unit);
    mc_add_psect(mc, name, mc->unit, nullptr, link, load, length);
}

// ---- Report helpers -----------------------------------------------------------

int hex_digits(uint64_t v) {
    int n = 1;
    while (v >>= 4) ++n;
    return n;
}

int dec_digits(uint64_t v) {
    int n = 1;
    while (v /= 10) ++n;
    return n;
}

template <typename F>
void each_psect(MemSpace *spaces, F f) {
    for (MemSpace *ms = spaces; ms; ms = ms->next)
        for (MemClass *mc = ms->classes; mc; mc = mc->next)
            for (MemPsect *ps = mc->psects; ps; ps = ps->next)
                if (ps->length) f(ms, mc, ps);
}

}  // namespace

// ---- Map reader -----------------------------------------------------------------

void map_read(std::FILE *map, MemSpace **spaces) {
    std::vector<MapClassBlock> classes;
    mapc_read(map, classes);
    for (const MapClassBlock &block : classes) {
        MemClass *mc = class_for(spaces, sc_intern(block.name.c_str()));
        for (const MapPsectRow &row : block.psects) add_psect(mc, row);
    }
}

bool map_read_file(const char *path, MemSpace **spaces) {
    std::FILE *map = path && !os_is_dir(path) ? std::fopen(path, "r") : nullptr;
    if (!map) {
        alert_report(141, "map", path ? path : "");
        return false;
    }
    map_read(map, spaces);
    std::fclose(map);
    return true;
}

// ---- Reports --------------------------------------------------------------------

void psect_usage_map(std::FILE *out, MemSpace *spaces) {
    out_line(out, "\nPsect Usage Map:\n");

    size_t w1 = 5, w2 = 8;
    int w3 = 4, w4 = 1;
    each_psect(spaces, [&](MemSpace *, MemClass *, MemPsect *ps) {
        w1 = std::max(w1, std::strlen(ps->name));
        if (ps->text) w2 = std::max(w2, std::strlen(ps->text));
        w3 = std::max(w3, hex_digits(uint64_t(ps->link) + ps->length - 1));
        w4 = std::max(w4, dec_digits(ps->length));
    });
    w1 = std::min<size_t>(w1, 10);
    w2 = std::min<size_t>(w2, 34);
    w3 = std::min(w3, 8);
    w4 = std::min(w4, 5);

    const int runs[4] = {int(w1) + 2, int(w2) + 2, 2 * w3 + 7, w4 + 10};
    std::string rule, blank_row;
    for (int i = 0; i < 4; ++i) {
        if (i) {
            rule += '|';
            blank_row += '|';
        }
        rule.append(size_t(runs[i]), '-');
        blank_row.append(size_t(runs[i]), ' ');
    }

    out_line(out, " %-*.*s | %-*.*s | %-*.*s | Size", int(w1), int(w1), "Psect", int(w2), int(w2), "Contents",
             2 * w3 + 5, 2 * w3 + 5, "Memory Range");
    out_line(out, "%s", rule);
    for (MemSpace *ms = spaces; ms; ms = ms->next) {
        bool printed = false;
        for (MemClass *mc = ms->classes; mc; mc = mc->next) {
            mc_sort_psects(mc, 1);
            bool first_in_class = true;
            const UnitRow &unit = unit_row(mc->unit);
            for (MemPsect *ps = mc->psects; ps; ps = ps->next) {
                if (!ps->length) continue;
                if (first_in_class && mc != ms->classes) out_line(out, "%s", blank_row);
                first_in_class = false;
                printed = true;
                uint32_t count = ps->length / unit.divisor;
                out_line(out, " %-*.*s | %-*.*s | %*.*lXh - %*.*lXh | %*lu %-7.7s", int(w1), int(w1), ps->name,
                         int(w2), int(w2), ps->text ? ps->text : "", w3, w3, ps->link, w3, w3,
                         uint64_t(ps->link) + ps->length - 1, w4, count, unit_name(mc->unit, count));
            }
        }
        if (printed) out_line(out, "%s", rule);
    }
    out_line(out, "");
}

void memory_usage(std::FILE *out, MemSpace *spaces, int mode, bool torvik) {
    constexpr size_t kSummaryMax = 7680;
    out_line(out, "");
    if (mode == 0)
        out_line(out, "Memory Class Usage:\n");
    else
        g_quiet = true;

    std::string summary;
    for (MemSpace *ms = spaces; ms; ms = ms->next) {
        if (ms->hidden || (ms->description && std::strcmp(ms->description, "OTHER") == 0)) continue;
        // The space made for the map's classes that no space holds (the
        // chip's register classes among them) is shown only when something
        // was placed in one of them: an unnamed empty row says nothing.
        if (ms->number == MS_OTHER) {
            uint64_t placed = 0;
            for (MemClass *mc = ms->classes; mc; mc = mc->next) placed += mc_psect_total(mc);
            if (placed == 0) continue;
        }
        const char *description = ms->description ? ms->description : "";
        if (*description)
            out_line(out, "%s:", description);
        else
            out_line(out, "Extra space:");
        MemRange *merged = nullptr;
        uint64_t used_total = 0;
        if (!ms->classes) out_line(out, "                         None available");
        for (MemClass *mc = ms->classes; mc; mc = mc->next) {
            for (const MemRange *r = mc->lists[MC_RANGES]; r; r = r->next) mr_add(&merged, r->lo, r->hi, 0, true);
            uint64_t used = mc_psect_total(mc);
            used_total += used;
            uint64_t size = mc_size(mc);
            if (size == 0 || mc->hidden) continue;
            const UnitRow &unit = unit_row(mc->unit);
            uint64_t u = used / unit.divisor, s = size / unit.divisor;
            out_line(out, "    %-20.20s used %5lXh (%6ld) of %5lXh %-7.7s (%5.1f%%)", mc->name, u, u, s,
                     unit_name(mc->unit, s), percent_of(uint32_t(u), uint32_t(s)));
        }
        out_line(out, "");
        uint64_t n = mr_free_size(merged);
        std::string text;
        if (n) {
            const UnitRow &unit = unit_row(ms->unit);
            uint64_t total = n / unit.divisor;
            text = fmt("    %-20.20s used %5lXh (%6ld) of %5lXh %-7.7s (%5.1f%%)\n", description, used_total,
                       used_total, total, unit_name(ms->unit, n), percent_of(uint32_t(used_total), uint32_t(total)));
        } else {
            text = fmt("    %-20.20s None available\n", description);
        }
        if (summary.size() + text.size() <= kSummaryMax) summary += text;
        ms->used_total = uint32_t(used_total);
    }
    g_quiet = false;

    if (mode == 1) {
        out_line(out, torvik ? "Summary:" : "Memory Summary:");
        size_t p = 0;
        while (p < summary.size()) {
            size_t e = summary.find('\n', p);
            if (e == std::string::npos) e = summary.size();
            out_line(out, "%s", summary.substr(p, e - p));
            p = e + 1;
        }
        out_line(out, "");
    }
}

void class_usage(std::FILE *out, MemSpace *spaces) { memory_usage(out, spaces, 0, false); }

void memory_summary(std::FILE *out, MemSpace *spaces, bool torvik) { memory_usage(out, spaces, 1, torvik); }

void hex_usage_map(std::FILE *out, std::FILE *usage_log) {
    if (!out) out = stdout;
    char buf[1024];
    bool copying = false;
    while (usage_log && std::fgets(buf, sizeof buf, usage_log)) {
        if (!copying && std::strncmp(buf, " Legend:", 8) == 0) {
            out_line(out, "HEX File Usage Map:\n");
            copying = true;
        }
        if (copying) std::fputs(buf, out);
    }
    std::fputs("\n", out);
}
