#include "symdb.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "alert.h"
#include "dravin.h"

namespace {

std::unique_ptr<SymbolDatabase> g_db;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string file_key(std::string_view name) {
    if (db().strip_extensions) {
        size_t dot = name.rfind('.');
        if (dot != std::string_view::npos) return std::string(name.substr(0, dot));
    }
    return std::string(name);
}

std::string segment_name(uint32_t index) {
    const SegmentEntry *s = db_segment_at_index(index);
    return s ? s->name : std::string();
}

// A line's code lies in one segment (a psect): its range ends with that
// segment, also when the next line starts farther on (another psect placed
// between them, such as a table, holds no code of this line).
void bound_line_ends(const SymbolDatabase &d, const std::vector<LineEntry *> &lines) {
    // Per class: its segments' ranges, in the units its line addresses count.
    std::map<uint32_t, std::vector<std::pair<uint64_t, uint64_t>>> ranges;
    for (size_t i = 0; i < d.segments.size(); ++i) {
        const SegmentEntry &s = *d.segments[i];
        if (!s.size || !s.space || s.space == i + 1) continue;
        const uint64_t unit = db_program_segment(s.space) ? program_unit() : 1;
        ranges[s.space].emplace_back(s.address / unit, (uint64_t{s.address} + s.size + unit - 1) / unit);
    }
    if (ranges.empty()) return;
    for (auto &[klass, list] : ranges) std::sort(list.begin(), list.end());
    for (LineEntry *l : lines) {
        const auto it = ranges.find(l->segment);
        if (it == ranges.end()) continue;
        const auto &list = it->second;
        auto r = std::upper_bound(list.begin(), list.end(), std::make_pair(uint64_t{l->start}, UINT64_MAX));
        if (r == list.begin()) continue;
        --r;
        if (l->start < r->second && l->end >= r->second) l->end = static_cast<uint32_t>(r->second - 1);
    }
}

// The segment that takes a piece of a data block at `address`: the first
// program-memory segment whose load range holds it (data memory reuses the
// numbers of program-memory bytes), else the first segment of any kind; 0
// when none does.
uint32_t segment_for(const SymbolDatabase &d, uint64_t address) {
    for (bool program : {true, false})
        for (size_t i = 0; i < d.segments.size(); ++i) {
            const SegmentEntry &s = *d.segments[i];
            if (program && !db_program_segment(static_cast<uint32_t>(i + 1))) continue;
            if (address >= s.load && address < uint64_t{s.load} + s.size) return static_cast<uint32_t>(i + 1);
        }
    return 0;
}

// Gives every block without a segment the segment that holds it. A block
// that crosses the border of a segment's load range (a HEX record holding
// the end of one psect and the start of the next) is cut there, so each
// piece goes to the segment that holds it and no byte is lost.
void assign_blocks(SymbolDatabase &d) {
    std::vector<uint64_t> borders;
    for (const auto &s : d.segments)
        if (s->size) {
            borders.push_back(s->load);
            borders.push_back(uint64_t{s->load} + s->size);
        }
    std::sort(borders.begin(), borders.end());
    borders.erase(std::unique(borders.begin(), borders.end()), borders.end());
    std::vector<DataBlock> out;
    out.reserve(d.blocks.size());
    for (DataBlock &b : d.blocks) {
        if (b.segment || b.bytes.empty()) {
            out.push_back(std::move(b));
            continue;
        }
        const uint64_t end = uint64_t{b.address} + b.length();
        uint64_t at = b.address;
        auto cut = std::upper_bound(borders.begin(), borders.end(), at);
        while (at < end) {
            const uint64_t stop = cut != borders.end() && *cut < end ? *cut++ : end;
            DataBlock piece;
            piece.address = static_cast<uint32_t>(at);
            piece.bytes.assign(b.bytes.begin() + static_cast<std::ptrdiff_t>(at - b.address),
                               b.bytes.begin() + static_cast<std::ptrdiff_t>(stop - b.address));
            piece.segment = segment_for(d, at);
            out.push_back(std::move(piece));
            at = stop;
        }
    }
    d.blocks = std::move(out);
}

}  // namespace

SymbolDatabase &db() {
    if (!g_db) g_db = std::make_unique<SymbolDatabase>();
    return *g_db;
}

void db_reset() { g_db = std::make_unique<SymbolDatabase>(); }

uint32_t symbol_hash(std::string_view name) {
    if (name.size() > 1 && name[0] == '_') name.remove_prefix(1);
    uint32_t h = 0;
    for (size_t i = name.size(); i-- > 0;)
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i]))) + 4 * h;
    return h;
}

uint32_t file_hash(std::string_view name) { return symbol_hash(lower(name)); }

uint32_t db_file_index(std::string_view name) {
    SymbolDatabase &d = db();
    std::string key = file_key(name);
    auto it = d.by_file.find(lower(key));
    if (it != d.by_file.end()) return it->second->index;
    auto f = std::make_unique<ModuleFile>();
    f->name = key;
    f->index = static_cast<uint32_t>(d.files.size() + 1);
    d.by_file.emplace(lower(key), f.get());
    d.files.push_back(std::move(f));
    return static_cast<uint32_t>(d.files.size());
}

SymbolEntry *db_add_symbol(std::string_view name, uint32_t value, uint32_t segment, uint32_t file, uint32_t flags) {
    SymbolDatabase &d = db();
    auto s = std::make_unique<SymbolEntry>();
    s->name = std::string(name);
    s->value = value;
    s->segment = segment;
    s->file = file;
    s->flags = flags;
    SymbolEntry *p = s.get();
    d.by_name.emplace(s->name, p);
    if (name.empty() || name[0] != 'F') d.by_value.emplace(value, p);
    if (ModuleFile *f = db_file_at(file)) ++f->symbol_count;
    d.symbols.push_back(std::move(s));
    return p;
}

LineEntry *db_add_line(uint32_t line, uint32_t address, uint32_t segment, uint32_t file, uint32_t flags) {
    SymbolDatabase &d = db();
    auto l = std::make_unique<LineEntry>();
    l->line = line;
    l->start = address;
    l->segment = segment;
    l->file = file;
    l->flags = flags;
    if (ModuleFile *f = db_file_at(file)) ++f->line_count;
    d.lines.push_back(std::move(l));
    return d.lines.back().get();
}

uint32_t db_add_segment(std::string_view name, uint32_t address, uint32_t size, uint32_t load, uint32_t space) {
    auto s = std::make_unique<SegmentEntry>();
    s->name = std::string(name);
    s->address = address;
    s->size = size;
    s->load = load;
    s->space = space;
    db().segments.push_back(std::move(s));
    return static_cast<uint32_t>(db().segments.size());
}

PsectEntry *db_add_psect(std::string_view name, uint32_t low, uint32_t high, uint32_t base, uint32_t init) {
    auto p = std::make_unique<PsectEntry>();
    p->name = std::string(name);
    p->low = low;
    p->high = high;
    p->base = base;
    p->init = init;
    db().psects.push_back(std::move(p));
    return db().psects.back().get();
}

void db_add_data(uint32_t address, const uint8_t *bytes, uint32_t length, uint32_t segment) {
    DataBlock b;
    b.address = address;
    b.bytes.assign(bytes, bytes + length);
    b.segment = segment;
    db().blocks.push_back(std::move(b));
}

SymbolEntry *db_symbol(std::string_view name) {
    auto it = db().by_name.find(std::string(name));
    return it == db().by_name.end() ? nullptr : it->second;
}

SymbolEntry *db_symbol_at(uint32_t value) {
    auto it = db().by_value.find(value);
    return it == db().by_value.end() ? nullptr : it->second;
}

bool db_symbol_value(std::string_view name, uint32_t &value, uint32_t &segment) {
    SymbolEntry *s = db_symbol(name);
    if (!s) return false;
    value = s->value;
    segment = s->segment;
    return true;
}

ModuleFile *db_file(std::string_view name) {
    auto it = db().by_file.find(lower(file_key(name)));
    return it == db().by_file.end() ? nullptr : it->second;
}

ModuleFile *db_file_at(uint32_t index) {
    if (index == 0 || index > db().files.size()) return nullptr;
    return db().files[index - 1].get();
}

SymbolEntry *db_file_symbol(std::string_view file, std::string_view name) {
    ModuleFile *f = db_file(file);
    if (!f) return nullptr;
    for (SymbolEntry *s : f->symbols)
        if (s->name == name) return s;
    return nullptr;
}

PsectEntry *db_psect(std::string_view name) {
    for (auto &p : db().psects)
        if (p->name == name) return p.get();
    return nullptr;
}

SegmentEntry *db_segment(std::string_view name) {
    for (auto &s : db().segments)
        if (s->name == name) return s.get();
    return nullptr;
}

SegmentEntry *db_segment_at_index(uint32_t index) {
    if (index == 0 || index > db().segments.size()) return nullptr;
    return db().segments[index - 1].get();
}

uint32_t db_segment_at(uint32_t address, uint32_t space, uint32_t unit) {
    uint64_t a = static_cast<uint64_t>(address) * unit;
    const auto &segs = db().segments;
    for (size_t i = 0; i < segs.size(); ++i) {
        const SegmentEntry &s = *segs[i];
        if (s.space == space && a >= s.address && a < static_cast<uint64_t>(s.address) + s.size)
            return static_cast<uint32_t>(i + 1);
    }
    return space;
}

bool db_program_segment(uint32_t index) {
    const SegmentEntry *s = db_segment_at_index(index);
    if (!s) return false;
    const SegmentEntry *space = db_space_segment(s);
    for (const std::string &n : run().sections) {
        if (n.empty()) break;
        if (n == s->name || (space && n == space->name)) return true;
    }
    return false;
}

SegmentEntry *db_space_segment(const SegmentEntry *segment) {
    return segment ? db_segment_at_index(segment->space) : nullptr;
}

void db_finish() {
    SymbolDatabase &d = db();
    const int verbose = d.verbose;
    int width = 0;
    if (verbose) {
        std::fprintf(stderr, "\nFiles: %d, syms: %d, lines: %d\n", static_cast<int>(d.files.size()),
                     static_cast<int>(d.symbols.size()), static_cast<int>(d.lines.size()));
        for (auto &s : d.segments) width = std::max(width, static_cast<int>(s->name.size()));
    }
    // End addresses of lines.
    if (!d.lines.empty()) {
        std::vector<LineEntry *> sorted;
        sorted.reserve(d.lines.size());
        for (auto &l : d.lines) sorted.push_back(l.get());
        std::stable_sort(sorted.begin(), sorted.end(), [](const LineEntry *a, const LineEntry *b) {
            return a->start != b->start ? a->start < b->start : a->line < b->line;
        });
        for (size_t i = 0; i + 1 < sorted.size(); ++i) {
            LineEntry *l = sorted[i];
            const LineEntry *n = sorted[i + 1];
            if (n->start == l->start) {
                l->end = l->start;
            } else if (n->start - l->start < 256) {
                l->end = n->start - 1;
            } else {
                l->end = l->start;
                if (l->file == n->file && l->segment == n->segment) alert_report(1289);
            }
        }
        sorted.back()->end = sorted.back()->start;
        bound_line_ends(d, sorted);
    }
    // Per-file arrays, filled in one pass over the symbols and one over the
    // lines (each file takes at most as many as it counted).
    for (auto &fp : d.files) {
        fp->symbols.clear();
        fp->lines.clear();
    }
    for (auto &s : d.symbols)
        if (ModuleFile *f = db_file_at(s->file); f && f->symbols.size() < f->symbol_count) f->symbols.push_back(s.get());
    for (auto &l : d.lines)
        if (ModuleFile *f = db_file_at(l->file); f && f->lines.size() < f->line_count) f->lines.push_back(l.get());
    for (auto &fp : d.files) {
        ModuleFile &f = *fp;
        if (verbose) std::fprintf(stderr, "\nFile: %s\nSymbols: %u\n", f.name.c_str(), f.symbol_count);
        if (f.symbol_count) {
            if (f.symbols.size() < f.symbol_count) alert_report(606);
            if (verbose > 1)
                for (SymbolEntry *s : f.symbols)
                    std::fprintf(stderr, "\t%-*s %-8lX %s\n", width, segment_name(s->segment).c_str(),
                                 static_cast<unsigned long>(s->value), s->name.c_str());
        }
        if (verbose) std::fprintf(stderr, "Lines: %u\n", f.line_count);
        if (f.line_count) {
            if (f.lines.size() < f.line_count) alert_report(607);
            std::stable_sort(f.lines.begin(), f.lines.end(), [](const LineEntry *a, const LineEntry *b) {
                if (a->line != b->line) return a->line < b->line;
                if (a->start != b->start) return a->start < b->start;
                return a->end < b->end;
            });
            if (verbose > 1)
                for (LineEntry *l : f.lines)
                    std::fprintf(stderr, "\t%5.5lu: %lX-%lX %s\n", static_cast<unsigned long>(l->line),
                                 static_cast<unsigned long>(l->start), static_cast<unsigned long>(l->end),
                                 segment_name(l->segment).c_str());
        }
    }
    // Data blocks.
    if (!d.blocks.empty()) {
        uint64_t total = 0;
        for (const DataBlock &b : d.blocks) total += b.length();
        assign_blocks(d);
        std::stable_sort(d.blocks.begin(), d.blocks.end(), [](const DataBlock &a, const DataBlock &b) {
            return a.segment != b.segment ? a.segment < b.segment : a.address < b.address;
        });
        std::vector<DataBlock> merged;
        for (DataBlock &b : d.blocks) {
            if (!merged.empty()) {
                DataBlock &last = merged.back();
                if (last.segment == b.segment && static_cast<uint64_t>(last.address) + last.length() == b.address) {
                    last.bytes.insert(last.bytes.end(), b.bytes.begin(), b.bytes.end());
                    continue;
                }
            }
            merged.push_back(std::move(b));
        }
        d.blocks = std::move(merged);
        if (verbose) {
            std::fprintf(stderr, "\nData blocks: %u, total size %lX\n", static_cast<unsigned>(d.blocks.size()),
                         static_cast<unsigned long>(total));
            if (verbose > 1)
                for (const DataBlock &b : d.blocks) {
                    std::fprintf(stderr, "\t%lX-%lX", static_cast<unsigned long>(b.address),
                                 static_cast<unsigned long>(b.address + b.length() - 1));
                    if (db_segment_at_index(b.segment))
                        std::fprintf(stderr, " %s", segment_name(b.segment).c_str());
                    else
                        std::fprintf(stderr, " seg %d", static_cast<int>(b.segment));
                    std::fputc('\n', stderr);
                }
        }
        // The blocks are in segment order: the first block of each segment.
        std::vector<const DataBlock *> first(d.segments.size() + 1, nullptr);
        for (const DataBlock &b : d.blocks)
            if (b.segment <= d.segments.size() && !first[b.segment]) first[b.segment] = &b;
        for (size_t k = 0; k < d.segments.size(); ++k) {
            SegmentEntry &s = *d.segments[k];
            uint64_t end = static_cast<uint64_t>(s.load) + s.size;
            if (const DataBlock *b = first[k + 1]) {
                if (b->address < s.load && b->length()) {
                    s.address -= s.load - b->address;
                    s.load = b->address;
                }
                end = std::max(end, static_cast<uint64_t>(b->address) + b->length());
            }
            if (end - s.load > s.size) s.size = static_cast<uint32_t>(end - s.load);
        }
    }
    if (verbose) {
        std::fprintf(stderr, "\nSegments: %u\n", static_cast<unsigned>(d.segments.size()));
        for (auto &s : d.segments) {
            std::fprintf(stderr, "\t%-*s %lX", width, s->name.c_str(), static_cast<unsigned long>(s->address));
            if (s->size) std::fprintf(stderr, "-%lX", static_cast<unsigned long>(s->address + s->size - 1));
            if (s->load != s->address) std::fprintf(stderr, " Load@%lX", static_cast<unsigned long>(s->load));
            std::fputc('\n', stderr);
        }
        std::fputc('\n', stderr);
    }
}
