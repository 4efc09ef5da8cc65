#include "map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "alert.h"
#include "classes.h"
#include "format.h"
#include "mapclass.h"
#include "html.h"
#include "link.h"
#include "options.h"
#include "psect.h"
#include "segments.h"
#include "sym.h"

namespace {

template <typename... Args>
void out(const char *format, const Args &...args) {
    std::fputs(fmt(format, args...).c_str(), stdout);
}

const char *kModuleHeading = "\n\n%16sName                               Link     Load   Length Selector   Space";
const char *kSegmentHeading =
    "\n\nSEGMENTS        Name                           Load    Length   Top    Selector   Space  Class";

bool space_table() { return !g_opt.spaces.empty(); }

const char *space_name(unsigned space) {
    return space < g_opt.spaces.size() ? g_opt.spaces[space].name.c_str() : "Unknown";
}

// The absolute psect has the empty name; the module table and the symbol
// table show it as "(abs)".
const char *shown_name(const LinkSymbol *p) { return !p || !*p->name ? "(abs)" : p->name; }
const char *plain_name(const PsectRecord *r) { return r->owner ? r->owner->name : ""; }

bool is_class(const PsectRecord *r) { return r->owner && (r->owner->flags & SYM_CLASS); }
bool overlaid(const PsectRecord *r) { return r->owner && (r->owner->flags & SYM_OVERLAID); }
uint32_t scale_of(const PsectRecord *r) { return r->scale ? r->scale : 1; }
uint32_t units(uint32_t size, uint32_t scale) { return static_cast<uint32_t>((uint64_t(size) + scale - 1) / scale); }
uint32_t round_up(uint32_t x, uint32_t a) { return a ? (x + a - 1) & ~(a - 1) : x; }

// ---- Module table ----------------------------------------------------------------

// One module's block: its name, then a line per psect it adds to.
void module_block(const char *name, const std::vector<PsectRecord *> &parts) {
    if (std::strlen(name) <= 15) out("%-16.15s", name);
    else out("%s\n%16s", name, "");
    bool first = true;
    for (const PsectRecord *r : parts) {
        if (!r->owner || r->module_size == 0) continue;
        if (!first) out("%16s", "");
        first = false;
        const uint32_t d = delta_of(r);
        const bool o = overlaid(r);
        uint64_t link = o ? 0 : r->size;
        uint64_t load = o ? 0 : units(r->size, scale_of(r));
        if (!g_opt.relocatable) {
            link += r->link;
            load += r->load;
        }
        out("%-30.30s %8lX %8lX %8lX", shown_name(r->owner), uint32_t(link / d), uint32_t(load / d),
            r->module_size / d);
        if (space_table()) out("%9lX   %10s", r->selector, space_name(r->space));
        else out("%9lX  %6X", r->selector, r->space);
        if (scale_of(r) != 1) out(" %5X", scale_of(r));
        out("\n");
    }
    if (first) out("\n");
}

// Commons go after everything else in their psects; their block is the
// pseudo module COMMON.
void fold_commons() {
    std::vector<PsectRecord *> commons;
    for (PsectRecord *r : psect_all()) {
        if (!r->common_size) continue;
        commons.push_back(r);
        if (!(r->owner && (r->owner->flags & SYM_ALIGN64K))) r->size = round_up(r->size, r->alignment);
        r->module_size = r->common_size;
    }
    if (commons.empty()) return;
    if (g_opt.map) {
        out("\n");
        module_block("COMMON", commons);
    }
    psect_fold_sizes();
}

// ---- Classes and psects --------------------------------------------------------

void space_column(unsigned space) { out("%s", mapc_space_column(space_table() ? space_name(space) : nullptr, space)); }

void psect_line(const PsectRecord *r) {
    if (r->size == 0 && g_opt.debug == 0) return;
    const uint32_t d = delta_of(r);
    out("%s", mapc_psect_line(plain_name(r), g_opt.relocatable, r->link / d, r->load / d, r->size / d,
                              space_table() ? space_name(r->space) : nullptr, r->space));
}

// The RESERVE areas of a space as psects "abs_s<space>" of the class
// ABS<space>: touching areas joined, of two at one address the larger.
void reserve_lines(unsigned space) {
    std::vector<ReserveEntry> list;
    for (const ReserveEntry &e : sym_reserves())
        if (e.space == space) list.push_back(e);
    std::stable_sort(list.begin(), list.end(),
                     [](const ReserveEntry &a, const ReserveEntry &b) { return a.address < b.address; });
    std::vector<ReserveEntry> joined;
    for (const ReserveEntry &e : list) {
        if (!joined.empty()) {
            ReserveEntry &last = joined.back();
            if (last.address == e.address) {
                last.size = std::max(last.size, e.size);
                continue;
            }
            if (uint64_t(last.address) + last.size == e.address) {
                last.size += e.size;
                continue;
            }
        }
        joined.push_back(e);
    }
    const std::string name = fmt("abs_s%u", space);
    for (const ReserveEntry &e : joined) {
        out("%16s%-30.30s ", "", name);
        out("%8lX %8lX %8lX", e.address, e.address, e.size);
        space_column(space);
        out("\n");
    }
}

// A class name of four characters beginning "ABS" (the classes of the
// RESERVE areas).
bool reserve_class(const char *name) { return std::strlen(name) == 4 && std::strncmp(name, "ABS", 3) == 0; }

void total_table() {
    out("\n");
    out("%s", kMapTotalHeading);
    const std::vector<PsectRecord *> &all = psect_all();
    // The psects of each class, in the order of all psects (found once, not
    // by a search of every psect for every class).
    std::unordered_map<const LinkSymbol *, std::vector<const PsectRecord *>> members;
    for (const PsectRecord *r : all)
        if (r->owner && !is_class(r) && r->cls) members[r->cls].push_back(r);
    for (const PsectRecord *c : all) {
        if (!is_class(c)) continue;
        const char *name = c->owner->name;
        const bool bounds = g_opt.debug && c->bounds_low <= c->bounds_high;
        out("%s", mapc_class_line(name, bounds, c->bounds_low, c->bounds_high - 1));
        if (!sym_reserves().empty() && reserve_class(name) && name[3] >= '0' && name[3] <= '9')
            reserve_lines(static_cast<unsigned>(name[3] - '0'));
        if (auto it = members.find(c->owner); it != members.end())
            for (const PsectRecord *r : it->second) psect_line(r);
        out("\n");
    }
    bool heading = false;
    for (const PsectRecord *r : all) {
        if (!r->owner || is_class(r) || r->cls || r->size == 0) continue;
        if (!heading) out("%s", kMapNonClassed);
        heading = true;
        psect_line(r);
    }
}

// ---- Segments and unused ranges ------------------------------------------------

void segment_table() {
    out(kSegmentHeading);
    if (delta_mode()) out("     Delta");
    out("\n\n");
    std::vector<const Segment *> list;
    for (const Segment &s : segments()) list.push_back(&s);
    std::stable_sort(list.begin(), list.end(), [](const Segment *a, const Segment *b) {
        return a->load != b->load ? a->load < b->load : a->sequence < b->sequence;
    });
    for (const Segment *s : list) {
        if (s->size == 0) continue;
        const uint32_t d = s->delta ? s->delta : 1;
        out("%16s%-30.30s %6.6lX  %6.6lX  %6.6lX  %8lX", "", s->name, s->load / d, s->size / d,
            uint32_t((uint64_t(s->load) + s->size) / d), s->selector);
        if (space_table()) out("     %-10s  %-8.8s", space_name(s->space), s->class_name);
        else out("     %3d  %-8.8s", s->space, s->class_name);
        if (delta_mode()) out("%5u", d);
        out("\n");
    }
    out("\n");
}

const char *owner_class(const FreeRange &r) { return r.owner && r.owner->owner ? r.owner->owner->name : ""; }

void unused_ranges(int digits) {
    if (master_list().empty()) return;
    const std::vector<FreeRange> ranges = master_list().ordered();
    std::vector<const FreeRange *> list;
    for (const FreeRange &r : ranges) list.push_back(&r);
    std::stable_sort(list.begin(), list.end(), [](const FreeRange *a, const FreeRange *b) {
        const int c = std::strcmp(owner_class(*a), owner_class(*b));
        return c != 0 ? c < 0 : a->load < b->load;
    });
    out("\nUNUSED ADDRESS RANGES\n\n");
    out("        Name                Unused          Largest block    Delta\n");
    const bool reserves = !sym_reserves().empty();
    const FreeRange *previous = nullptr;  // the last range of the list looked at
    const PsectRecord *last_class = nullptr;
    for (size_t i = 0; i < list.size(); ++i) {
        const FreeRange *r = list[i];
        if (r->length == 0 || (reserves && reserve_class(owner_class(*r)))) continue;
        if (previous && previous->owner == r->owner && previous->load == r->load && previous->length == r->length) {
            previous = r;
            continue;
        }
        if (r->owner != last_class) out("        %-16.16s ", owner_class(*r));
        else out("%24s ", "");
        last_class = r->owner;
        const FreeRange *last = r;
        uint32_t largest = r->length;
        while (i + 1 < list.size()) {
            const FreeRange *n = list[i + 1];
            if (n->owner != r->owner || last->extension != 0 || n->length == 0 ||
                uint64_t(last->link) + last->length != n->link)
                break;
            largest = std::max(largest, n->length);
            last = n;
            ++i;
        }
        previous = last;
        out("%*.*lX-%*.*lX", digits, digits, r->link, digits, digits,
            uint32_t(uint64_t(last->link) + last->length - 1));
        if (last->extension) out("+%*.*lX", digits, digits, last->extension);
        else out("%*s", digits + 1, "");
        out("     %6lX", largest);
        if (delta_mode() && r->owner && r->owner->delta) out("           %u", r->owner->delta);
        out("\n");
    }
}

// ---- Symbol table ----------------------------------------------------------------

bool listed(const LinkSymbol *s) {
    return !sym_namespace(s->flags) && std::strncmp(s->name, "fast_interrupt", 14) != 0;
}

int hex_digits(uint32_t v) {
    int n = 1;
    while (v >>= 4) ++n;
    return n;
}

struct SymbolTable {
    std::vector<LinkSymbol *> symbols;  // every listed symbol, sorted
    int name_width = 0, psect_width = 0, digits = 1;

    void build() {
        uint32_t largest = 0;
        for (LinkSymbol *s : sym_slots()) {
            if (!s) continue;
            const int length = static_cast<int>(std::strlen(s->name));
            if (sym_namespace(s->flags)) {
                psect_width = std::max(psect_width, static_cast<int>(std::strlen(shown_name(s))));
                continue;
            }
            if (!listed(s)) continue;
            symbols.push_back(s);
            name_width = std::max(name_width, length);
            largest = std::max(largest, s->value);
        }
        digits = hex_digits(largest) + (g_opt.map_selectors ? 5 : 0);
        const bool by_value = g_opt.sort == 'v';
        std::sort(symbols.begin(), symbols.end(), [by_value](const LinkSymbol *a, const LinkSymbol *b) {
            if (by_value && a->value != b->value) return a->value < b->value;
            const int c = std::strcmp(a->name, b->name);
            return c != 0 ? c < 0 : a->sequence < b->sequence;
        });
    }

    // What follows the name: psect and value, or blanks when undefined.
    std::string rest(const LinkSymbol *s) const {
        if (sym_kind(s) == KIND_UNDEFINED) return fmt("%*c", digits + psect_width + 2, ' ');
        const LinkSymbol *p = s->link;
        const PsectRecord *r = p ? p->rec : nullptr;
        if (g_opt.map_selectors)
            return fmt(" %-*s %4.4lX:%*.*lX", psect_width, shown_name(p), r ? r->selector : 0u, digits - 5,
                       digits - 5, s->value);
        return fmt(" %-*s %*.*lX", psect_width, shown_name(p), digits, digits, s->value / delta_of(r));
    }

    std::string entry(const LinkSymbol *s) const { return fmt("%-*s", name_width, s->name) + rest(s); }

    void plain() const {
        const int entry_width = name_width + digits + psect_width + 3;
        const int per_line = std::max(1, static_cast<int>(g_opt.map_width - 1) / entry_width);
        int column = 0;
        for (const LinkSymbol *s : symbols) {
            out(column ? "  %s" : "%s", entry(s));
            if (++column == per_line) {
                out("\n");
                column = 0;
            }
        }
        if (column) out("\n");
    }

    template <typename Pred>
    void one_per_line(Pred in_group) const {
        for (const LinkSymbol *s : symbols)
            if (in_group(s)) out("        %s\n", entry(s));
    }

    static const PsectRecord *psect_of(const LinkSymbol *s) {
        return sym_kind(s) != KIND_UNDEFINED && s->link ? s->link->rec : nullptr;
    }

    void by_class() const {
        for (const PsectRecord *c : psect_all()) {
            if (!is_class(c)) continue;
            out("\nCLASS   %-15.15s\n", c->owner->name);
            one_per_line([c](const LinkSymbol *s) {
                const PsectRecord *r = psect_of(s);
                return r && r->cls == c->owner;
            });
        }
        for (const PsectRecord *p : psect_all()) {
            if (!p->owner || is_class(p) || p->cls) continue;
            out("\nPSECT   %-9.9s\n", shown_name(p->owner));
            one_per_line([p](const LinkSymbol *s) { return psect_of(s) == p; });
        }
    }

    void by_space() const {
        for (unsigned space = 0;; ++space) {
            auto in_space = [space](const LinkSymbol *s) {
                const PsectRecord *r = psect_of(s);
                return r && r->space == space;
            };
            if (std::none_of(symbols.begin(), symbols.end(), in_space)) break;
            out("\nSPACE   %d\n", space);
            one_per_line(in_space);
        }
    }
};

void symbol_table(const SymbolTable &t) {
    if (g_opt.map_width > 12) out("%*s", static_cast<int>((g_opt.map_width - 12) / 2), "");
    out("Symbol Table\n\n");
    if (g_opt.sort == 'c') t.by_class();
    else if (g_opt.sort == 's') t.by_space();
    else t.plain();
}

// ---- HTML memory map ---------------------------------------------------------------

void html_memory_map() {
    html_heading(2, "Graphical memory usage map");
    std::vector<const PsectRecord *> psects;
    unsigned top = 0;
    for (const PsectRecord *r : psect_all()) {
        if (!r->owner || is_class(r) || r->size == 0) continue;
        psects.push_back(r);
        top = std::max<unsigned>(top, r->space);
    }
    std::stable_sort(psects.begin(), psects.end(),
                     [](const PsectRecord *a, const PsectRecord *b) { return a->link < b->link; });
    for (unsigned space = 0; !psects.empty() && space <= top; ++space) {
        std::vector<const PsectRecord *> mine;
        for (const PsectRecord *r : psects)
            if (r->space == space) mine.push_back(r);
        if (mine.empty()) continue;
        const bool known = space < g_opt.spaces.size();
        const uint32_t total = known ? g_opt.spaces[space].high : 0;
        const uint32_t page = known ? g_opt.spaces[space].page : 0;
        html_printf("Psects for memory space \"%s\"; total memory %lXh; page size %lXh<br>\n", space_name(space),
                    total, page);
        // Without a size for the space there is nothing to draw to scale.
        if (total == 0) continue;
        if (page != 0) {
            const uint32_t pages = total / page;
            html_bar_open(0, 100, 5);
            for (uint32_t k = 0; k < pages; ++k) {
                html_bar_cell(0, "black");
                html_bar_cell(100 / pages, "white");
            }
            html_bar_cell(0, "black");
            html_bar_close();
        }
        html_bar_open(0, 100, 10);
        const float scale = 100.0f / static_cast<float>(total);
        uint64_t end = 0;
        unsigned n = 0;
        for (const PsectRecord *r : mine) {
            const uint32_t d = delta_of(r);
            const uint64_t at = r->link / scale_of(r) / d;
            const uint64_t size = units(r->size, scale_of(r)) / d;
            if (at > end) html_bar_cell(static_cast<float>(at - end) * scale, "gray");
            html_bar_cell(static_cast<float>(size) * scale, n++ % 2 == 0 ? "blue" : "red");
            end = std::max(end, at + size);
        }
        if (end < total) html_bar_cell(static_cast<float>(total - end) * scale, "gray");
        html_bar_close();
    }
}

}  // namespace

void map_head() {
    if (!g_opt.map) return;
    if (space_table()) {
        out("MEMORY SPACES\n\n");
        out("%16sName           Low     High     Page\n", "");
        for (const MemSpaceOption &s : g_opt.spaces)
            out("%16s%-9.9s %8lX %8lX %8lX\n", "", s.name, s.low, s.high - 1, s.page);
    }
    out(kModuleHeading, "");
    out(space_table() ? "         Scale\n" : " Scale\n");
}

void map_module() {
    if (!g_opt.map || !g_link.current_name) return;
    module_block(g_link.current_name, psect_module_parts());
}

void map_end_of_pass2() {
    fold_commons();
    if (g_opt.map) {
        SymbolTable table;
        table.build();
        total_table();
        segment_table();
        unused_ranges(table.digits);
        symbol_table(table);
        // A map that could not be written whole is not passed off as one.
        if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && !g_opt.map_file.empty())
            alert_report(413, g_opt.map_file);
    }
    if (!g_opt.udf_file.empty() && space_table()) html_memory_map();
}
