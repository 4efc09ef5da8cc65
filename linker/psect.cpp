#include "psect.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>

#include "alert.h"
#include "io.h"
#include "link.h"
#include "stringcache.h"
#include "sym.h"

namespace {

struct ClassPair {
    const char *psect;
    const char *cls;
};

struct PsectState {
    std::deque<PsectRecord> store;   // addresses never move
    std::vector<PsectRecord *> all;  // creation order
    std::vector<ClassPair> classes;  // -C<psect>=<class>
    std::vector<const char *> placement_names;  // sorted (byte order)
    // The records the current module has measured so far. Sizes given
    // between passes are found by the first END of a pass, which looks at
    // every record.
    std::vector<PsectRecord *> parts;
    int parts_pass = -1;
};

PsectState &ps() {
    static PsectState s;
    return s;
}

const char *class_name(const PsectRecord *r) { return r->cls ? r->cls->name : ""; }

// The flags of a psect record as the table may take them.
uint32_t record_flags(uint32_t flags) { return flags & SYM_RECORD_PSECT_FLAGS; }

}  // namespace

void psect_init() { ps() = PsectState(); }

PsectRecord *psect_new(LinkSymbol *owner, bool bit_psect) {
    PsectRecord &r = ps().store.emplace_back();
    r.owner = owner;
    r.scale = bit_psect ? 8 : 1;
    r.index = static_cast<uint32_t>(ps().all.size());
    ps().all.push_back(&r);
    return &r;
}

const std::vector<PsectRecord *> &psect_all() { return ps().all; }

void psect_class_option(const std::string &text) {
    size_t eq = text.find('=');
    if (eq == std::string::npos) {
        alert_report(437, text);
        return;
    }
    const char *psect = sc_intern(text.substr(0, eq).c_str());
    const char *cls = sc_intern(text.substr(eq + 1).c_str());
    for (const ClassPair &p : ps().classes) {
        if (p.psect != psect) continue;
        if (p.cls != cls) alert_report(484, psect, cls, p.cls);
        return;
    }
    ps().classes.push_back({psect, cls});
}

const char *psect_class_for(const char *psect) {
    for (const ClassPair &p : ps().classes)
        if (std::strcmp(p.psect, psect) == 0) return p.cls;
    return nullptr;
}

void psect_collect_placement_names(const std::vector<std::string> &placements) {
    auto &names = ps().placement_names;
    for (const std::string &option : placements) {
        size_t start = 0;
        while (start <= option.size()) {
            size_t end = option.find_first_of("+,=", start);
            if (end == std::string::npos) end = option.size();
            std::string token = option.substr(start, end - start);
            start = end + 1;
            if (token.empty() || std::isdigit(static_cast<unsigned char>(token[0]))) continue;
            size_t cut = 0;
            while (cut < token.size() && (std::isalnum(static_cast<unsigned char>(token[cut])) || token[cut] == '_'))
                ++cut;
            if (cut == 0) continue;
            names.push_back(sc_intern(token.substr(0, cut).c_str()));
        }
    }
    std::sort(names.begin(), names.end(), [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

bool psect_named_by_placement(const char *name) {
    const auto &names = ps().placement_names;
    return std::binary_search(names.begin(), names.end(), name,
                              [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
}

// ---- Records -------------------------------------------------------------------

namespace {

// An XPSECT record that comes before its psect's PSECT record cannot yet know
// that the psect is overlaid, and keeps it per module as a psect of a class
// with ranges. When the PSECT record then says overlaid, the module's copy
// hands its attributes back to the global psect and stands for it from then on.
void take_back_module_copy(const char *name, uint32_t flags) {
    InputRecord *m = current_module();
    if (!m) return;
    LinkSymbol *copy = nullptr;
    for (LinkSymbol *s : m->psects)
        if (!s->link && !(s->flags & SYM_GLOBAL) && std::strcmp(s->name, name) == 0) copy = s;
    if (!copy || !copy->rec) return;
    // A lookup by name would find the module's copy first.
    LinkSymbol *g = nullptr;
    for (PsectRecord *r : ps().all)
        if (r->owner && r->owner != copy && (r->owner->flags & SYM_GLOBAL) && std::strcmp(r->owner->name, name) == 0)
            g = r->owner;
    if (!g || !g->rec) return;
    PsectRecord *from = copy->rec, *to = g->rec;
    auto &copies = to->module_copies;
    if (std::find(copies.begin(), copies.end(), from) == copies.end()) return;
    copies.erase(std::find(copies.begin(), copies.end(), from));
    if (!to->cls) to->cls = from->cls;
    if (!to->boundary) to->boundary = from->boundary;
    if (!to->alignment) to->alignment = from->alignment;
    if (!to->selector) to->selector = from->selector;
    if (!to->attribute) to->attribute = from->attribute;
    if (!to->space) to->space = from->space;
    if (!to->placement_space) to->placement_space = from->placement_space;
    if (!to->delta) to->delta = from->delta;
    g->flags |= flags & ~SYM_KIND;
    // The emptied copy is placed already, so that nothing places it again.
    from->cls = nullptr;
    from->placement_state = 1;
    copy->link = g;
}

}  // namespace

void psect_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    LinkCursor cur(body);
    uint32_t flags = record_flags(cur.u16());
    const char *name = cur.name();
    if (cur.short_read) {
        alert_report(2103, "PSECT");
        return;
    }
    if ((flags & SYM_GLOBAL) && (flags & SYM_OVERLAID)) take_back_module_copy(name, flags);
    LinkSymbol *p = sym_enter(name, flags | SYM_PSECT);
    if ((flags & SYM_GLOBAL) && p->rec && !p->rec->cls) {
        if (const char *cls = psect_class_for(name)) p->rec->cls = sym_enter(cls, SYM_CLASS | SYM_GLOBAL);
    }
}

void xpsect_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    if (body.length < 13) {
        alert_report(2103, "XPSECT");
        return;
    }
    const uint16_t v = io_version();
    LinkCursor cur(body);
    uint32_t boundary = cur.u32();
    uint32_t alignment = cur.u16();
    uint32_t selector = cur.u16();
    uint32_t space = cur.byte();
    uint32_t delta = cur.byte();
    cur.byte();  // byte 10 is not read
    uint32_t attribute = cur.byte();
    const char *name = cur.name();
    const bool has_class = !cur.at_end() && body.bytes[cur.pos] != 0;
    const char *cls_name = cur.at_end() ? "" : cur.name();
    const char *chained = cur.at_end() ? "" : cur.name();

    LinkSymbol *p = sym_enter(name, SYM_PSECT | SYM_GLOBAL);
    if (has_class) {
        LinkSymbol *c = sym_enter(cls_name, SYM_CLASS | SYM_GLOBAL);
        if (p->rec->cls && p->rec->cls != c) {
            alert_report(484, name, cls_name, class_name(p->rec));
        } else {
            if ((c->flags & SYM_RANGES) && !(p->flags & SYM_OVERLAID) && !psect_named_by_placement(name) &&
                (p->flags & SYM_GLOBAL)) {
                // Psects of a class with ranges of its own are kept per module.
                uint8_t scale = p->rec->scale;
                PsectRecord *global = p->rec;
                p = sym_enter(name, (p->flags & ~(SYM_GLOBAL | SYM_KIND)) | SYM_PSECT);
                p->rec->scale = scale;
                auto &copies = global->module_copies;
                if (p->rec != global && std::find(copies.begin(), copies.end(), p->rec) == copies.end())
                    copies.push_back(p->rec);
            }
            p->rec->cls = c;
        }
    }
    if (v >= (3 << 8 | 5) && chained[0]) {
        if (LinkSymbol *to = sym_lookup(chained, SYM_PSECT); to && to->rec) {
            // Every module may declare the same chain: it is kept once.
            auto &members = to->rec->members;
            if (std::find(members.begin(), members.end(), p->rec) == members.end()) members.push_back(p->rec);
        } else {
            alert_report(485, name);
        }
    }

    PsectRecord *r = p->rec;
    if (v < (1 << 8)) selector = 0;
    if (p->flags & SYM_ALIGN64K) alignment *= 65536;
    if (boundary && (!r->boundary || r->boundary > boundary)) r->boundary = boundary;
    if (alignment && (!r->alignment || r->alignment < alignment)) r->alignment = alignment;
    if (selector) {
        if (r->selector && r->selector != selector) alert_report(486, name);
        else r->selector = selector;
    }
    if (v >= (1 << 8 | 1)) {  // older modules declare no attribute byte
        if (r->attribute && r->attribute != attribute) alert_report(487, name, r->attribute, attribute);
        else r->attribute = static_cast<uint8_t>(attribute);
    }
    if (v >= (3 << 8 | 3)) {
        if (r->space && r->space != space) {
            alert_report(488, name, r->space, space);
        } else {
            r->space = static_cast<uint8_t>(space);
            if (!r->placement_space) r->placement_space = r->space;
        }
    }
    // Modules before version 3.4 declare no delta: theirs is 1.
    if (v < (3 << 8 | 4) || delta == 0) delta = 1;
    if (r->delta && r->delta != delta) alert_report(489, name, r->delta, delta);
    else r->delta = static_cast<uint8_t>(delta);

    if (LinkSymbol *k = r->cls; k && k->rec) {
        PsectRecord *kr = k->rec;
        if (kr->boundary && (!r->boundary || r->boundary > kr->boundary)) r->boundary = kr->boundary;
        if (kr->alignment > r->alignment) r->alignment = kr->alignment;
        if (v >= (3 << 8 | 3)) {
            if (!r->space) {
                r->space = kr->space;
                if (!r->placement_space) r->placement_space = kr->space;
            } else if (!kr->space) {
                // A class lies in the space of its psects, so that its
                // ranges are cut only by placements in that space.
                kr->space = r->space;
                kr->placement_space = r->space;
            } else if (kr->space != r->space) {
                alert_report(490, name, kr->space, r->space);
            }
        }
    }
}

void psectlim_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    if (body.length < 17) {
        alert_report(2103, "PSECTLIM");
        return;
    }
    LinkCursor cur(body);
    uint32_t limit = cur.u32();
    cur.skip(12);
    const char *name = cur.name();
    PsectRecord *r = sym_enter(name, SYM_PSECT | SYM_GLOBAL)->rec;
    if (limit && (!r->limit || r->limit > limit)) r->limit = limit;
    if (r->cls && r->cls->rec) {
        uint32_t class_limit = r->cls->rec->limit;
        if (class_limit && (!r->limit || class_limit < r->limit)) r->limit = class_limit;
    }
}

void psectbound_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    LinkCursor cur(body);
    uint32_t name_at = cur.byte();
    uint32_t flags = record_flags(cur.u16());
    uint32_t low = cur.u32();
    uint32_t high = cur.u32();
    if (cur.short_read || name_at < 11 || name_at >= body.length) {
        alert_report(2103, "PSECTBOUND");
        return;
    }
    cur.pos = name_at;
    const char *name = cur.name();
    LinkSymbol *p = sym_enter(name, flags | SYM_PSECT);
    if ((p->flags & (SYM_ABSOLUTE | SYM_OVERLAID)) != (SYM_ABSOLUTE | SYM_OVERLAID)) return;
    PsectRecord *r = p->rec;
    if (!(p->flags & SYM_BOUNDS)) {
        r->bounds_low = low;
        r->bounds_high = high;
        p->flags |= SYM_BOUNDS;
        return;
    }
    if (low < r->bounds_low) r->bounds_low = low;
    if (high < r->bounds_high) r->bounds_high = high;
}

void text_measure(uint32_t offset, const char *psect, uint32_t data_length) {
    LinkSymbol *p = sym_enter(psect, SYM_PSECT | SYM_GLOBAL);
    // Data past the last address would wrap the psect's size round to 0.
    const uint64_t reach = uint64_t{offset} + data_length;
    if (reach > UINT32_MAX) {
        if (g_link.pass == 1) alert_report(2170, psect, offset, data_length);
        return;
    }
    uint32_t end = static_cast<uint32_t>(reach);
    if (p->flags & SYM_ABSOLUTE) end -= p->rec->link;
    if (end > p->rec->module_size) {
        if (p->rec->module_size == 0) ps().parts.push_back(p->rec);
        p->rec->module_size = end;
    }
}

void text_scan() {
    RecBody body;
    if (!rec_read_body(body)) return;
    TextView view;
    if (text_parse(body, view)) text_measure(view.offset, view.psect, view.data_length);
}

namespace {

void fold(PsectRecord *r) {
    const uint64_t total = uint64_t{r->size} + r->module_size;
    if (r->owner && (r->owner->flags & SYM_OVERLAID)) {
        r->size = std::max(r->size, r->module_size);
    } else if (total > UINT32_MAX) {  // the parts no longer fit the address space
        if (g_link.pass == 1) alert_report(2171, r->owner ? r->owner->name : "");
        r->size = UINT32_MAX;
    } else {
        r->size = static_cast<uint32_t>(total);
    }
    r->module_size = 0;
}

bool first_module_of_pass() { return ps().parts_pass != g_link.pass; }

}  // namespace

void psect_fold_sizes() {
    for (PsectRecord *r : ps().all) fold(r);
}

std::vector<PsectRecord *> psect_module_parts() {
    std::vector<PsectRecord *> out;
    const std::vector<PsectRecord *> &from = first_module_of_pass() ? ps().all : ps().parts;
    for (PsectRecord *r : from)
        if (r->module_size) out.push_back(r);
    std::sort(out.begin(), out.end(), [](const PsectRecord *a, const PsectRecord *b) { return a->index < b->index; });
    return out;
}

void psect_end_record() {
    rec_skip_body();
    if (first_module_of_pass()) psect_fold_sizes();
    else
        for (PsectRecord *r : ps().parts) fold(r);
    ps().parts.clear();
    ps().parts_pass = g_link.pass;
}
