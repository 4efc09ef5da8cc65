// The toolchain's symbol file: probe, reader (which also reads each module's
// symbolic-debug file) and writer.
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <cstdlib>

#include "alert.h"
#include "debuginfo.h"
#include "formats.h"
#include "symbolfile.h"
#include "symdb.h"

namespace {

constexpr size_t kLineLimit = 255;

bool is_hex_word(std::string_view w, bool sign_alone_ok) {
    if (!w.empty() && (w[0] == '+' || w[0] == '-')) {
        w.remove_prefix(1);
        if (w.empty()) return sign_alone_ok;
    }
    if (w.empty()) return false;
    for (char c : w)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A line that names a module (an object file) or a source file: every line
// of a single word (a path; the symbol file writes source names so, whatever
// their extension: C sources, headers, the library's templates), and a longer
// line that holds an object, C or assembly name (a path with blanks).
bool names_source(const std::string &line, bool &module) {
    module = line.find(".obj") != std::string::npos || line.find(".OBJ") != std::string::npos;
    if (module) return true;
    if (!line.empty() && line.find_first_of(" \t") == std::string::npos) return true;
    for (const char *ext : {".c", ".C", ".as", ".AS"})
        if (line.find(ext) != std::string::npos) return true;
    return false;
}

// Each symbol gets the last psect, in vector order, whose bounds hold its
// value. The psects are taken from the last one back, each giving itself to
// the symbols in its bounds that none has taken yet; a symbol taken is
// skipped over, so every symbol is looked at once.
void assign_psects() {
    SymbolDatabase &d = db();
    std::vector<SymbolEntry *> by_value;
    by_value.reserve(d.symbols.size());
    for (auto &s : d.symbols) by_value.push_back(s.get());
    std::stable_sort(by_value.begin(), by_value.end(),
                     [](const SymbolEntry *a, const SymbolEntry *b) { return a->value < b->value; });
    // next[i]: the first symbol at or after i that no psect has taken.
    std::vector<size_t> next(by_value.size() + 1);
    for (size_t i = 0; i < next.size(); ++i) next[i] = i;
    auto untaken = [&](size_t i) {
        size_t root = i;
        while (next[root] != root) root = next[root];
        while (next[i] != root) i = std::exchange(next[i], root);
        return root;
    };
    for (size_t k = d.psects.size(); k-- > 0;) {
        PsectEntry *p = d.psects[k].get();
        auto first = std::lower_bound(by_value.begin(), by_value.end(), p->low,
                                      [](const SymbolEntry *s, uint32_t v) { return s->value < v; });
        for (size_t i = untaken(static_cast<size_t>(first - by_value.begin()));
             i < by_value.size() && by_value[i]->value <= p->high; i = untaken(i + 1)) {
            by_value[i]->psect = p;
            next[i] = i + 1;
        }
    }
}

}  // namespace

bool sym_probe(const InputFile &in) {
    LineReader lines(in, kLineLimit);
    std::string line;
    if (!lines.next(line)) return false;
    if (line == "%locals" || line == "%segments") return true;
    std::vector<std::string> w = split_words(line);
    return w.size() >= 3 && is_hex_word(w[1], true) && is_hex_word(w[2], false);
}

int sym_read(const InputFile &in) {
    LineReader lines(in, kLineLimit);
    std::string line;
    bool segment_mode = false, local_mode = false;
    uint32_t current_file = 0;
    // The file of the line numbers: the current file, or none after an empty
    // source name (a table the code generator gives no source line, "line 0").
    uint32_t line_file = 0;
    DebugSymbol *module = nullptr;
    std::unordered_map<std::string, DebugSymbol *> modules;
    // Segments and psects by name: the first of each name, as the linear
    // searches of the database find them.
    std::unordered_map<std::string, uint32_t> segments;
    for (size_t i = 0; i < db().segments.size(); ++i) segments.emplace(db().segments[i]->name, static_cast<uint32_t>(i + 1));
    auto segment_index = [&](const std::string &name) {
        auto [it, fresh] = segments.try_emplace(name, 0);
        if (fresh) it->second = db_add_segment(name, 0, 0, 0, static_cast<uint32_t>(db().segments.size() + 1));
        return it->second;
    };
    std::unordered_map<std::string, PsectEntry *> psects;
    for (auto &p : db().psects) psects.emplace(p->name, p.get());
    while (lines.next(line)) {
        if (line == "%segments") {
            segment_mode = true;
            continue;
        }
        if (line == "%locals") {
            local_mode = true;
            segment_mode = false;
            continue;
        }
        bool is_module = false;
        if (line.empty()) {
            line_file = 0;
            continue;
        }
        if (names_source(line, is_module)) {
            current_file = line_file = db_file_index(line);
            if (is_module) {
                // A module named again (its block repeated) is the one read
                // before: its debug file is not read a second time.
                auto [it, fresh] = modules.try_emplace(line, nullptr);
                if (fresh) it->second = sdb_read(line);
                module = it->second;
            } else if (module && module->kind == SK_NODEBUG) {
                DebugSymbol *f = new_debug_symbol();
                f->kind = SK_FILENAME;
                f->name = line;
                f->has_name = true;
                scope_add_entry(module, f, false);
            }
            continue;
        }
        if (!current_file) {
            current_file = line_file = db_file_index(in.path);
            db_file_at(current_file)->symbol_file = true;
        }
        std::vector<std::string_view> w = symf_words(line);
        if (w.size() < 2) continue;
        const char *what = nullptr;
        if (segment_mode) {
            // A segment line without its load address loads where it links.
            SymfSegment seg;
            std::string full = w.size() == 4 ? line + " " + std::string(w[1]) : line;
            if (!symf_parse_segment(full, seg, what)) {
                alert_report(3604, in.path, lines.number());
                continue;
            }
            uint32_t space = seg.klass == "ABS" ? 0 : segment_index(seg.klass);
            segments.emplace(seg.name, db_add_segment(seg.name, seg.start, seg.size, seg.load, space));
            continue;
        }
        SymfSymbol sym;
        if (!symf_parse_symbol(line, sym, what)) {
            // Stack-offset and register symbols carry no address; anything else is damage.
            if (w[1] != "stk" && w[1] != "reg") alert_report(3604, in.path, lines.number());
            continue;
        }
        const uint32_t value = sym.value;
        uint32_t segment = 0;
        bool absolute = true;
        if (sym.has_class && sym.klass != "ABS") {
            segment = segment_index(sym.klass);
            absolute = false;
        }
        const std::string &name = sym.name;
        if (std::isdigit(static_cast<unsigned char>(name[0]))) {
            db_add_line(static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 10)), value, segment, line_file, 2);
        } else if (name.size() >= 3 && name[0] == '_' && name[1] == '_' &&
                   (name[2] == 'L' || name[2] == 'H' || name[2] == 'B' || name[2] == 'I')) {
            std::string psect = name.substr(3);
            PsectEntry *&p = psects[psect];
            if (!p) p = db_add_psect(psect, 0, 0, 0, 0);
            switch (name[2]) {
            case 'L': p->low = value; break;
            case 'H': p->high = value; break;
            case 'B': p->base = value; break;
            default: p->init = value; break;
            }
        } else {
            db_add_symbol(name, value, segment, current_file,
                          (absolute ? uint32_t{SYM_ABSOLUTE} : 0u) | (local_mode ? uint32_t{SYM_LOCAL} : 0u));
        }
    }
    assign_psects();
    return 1;
}

// The symbol file as the linker lays it out: the global symbols (those of no
// source file: read from a symbol file's global part, or from a format without
// files), the segments under "%segments", then "%locals" with each file's
// name line followed by its symbols and line numbers, and last, after an
// empty name, the line numbers of no file. Read back, it gives the same
// symbols, lines and segments.
int sym_write(std::string &out, const std::string &) {
    SymbolDatabase &d = db();
    auto global = [](const SymbolEntry *s) {
        const ModuleFile *f = db_file_at(s->file);
        return !f || (f->symbol_file && !(s->flags & SYM_LOCAL));
    };
    auto segname = [](uint32_t seg) {
        const SegmentEntry *s = db_segment_at_index(seg);
        return s ? " " + s->name : std::string();
    };
    auto symbol_line = [&](const SymbolEntry *s) {
        if (s->flags & SYM_ABSOLUTE) {
            out += fmt("%s %lX\n", s->name, s->value);
        } else {
            out += fmt("%s %lX %X", s->name, s->value, s->segment);
            if (s->segment) out += segname(s->segment);
            out += '\n';
        }
    };
    auto line_entry = [&](const LineEntry *l) {
        out += fmt("%ld %lX %X", static_cast<long>(l->line), l->start, l->segment);
        if (l->segment) out += segname(l->segment);
        out += '\n';
    };
    std::vector<const SymbolEntry *> globals, syms;
    for (auto &s : d.symbols) (global(s.get()) ? globals : syms).push_back(s.get());
    // Lines of no file (code of no source line) come last, after an empty name.
    std::vector<const LineEntry *> lines, fileless;
    for (auto &l : d.lines) (l->file ? lines : fileless).push_back(l.get());
    std::stable_sort(globals.begin(), globals.end(), [](const SymbolEntry *a, const SymbolEntry *b) {
        if (a->segment != b->segment) return a->segment < b->segment;
        return a->value < b->value;
    });
    std::stable_sort(syms.begin(), syms.end(), [](const SymbolEntry *a, const SymbolEntry *b) {
        if (a->file != b->file) return a->file < b->file;
        if (a->segment != b->segment) return a->segment < b->segment;
        return a->value < b->value;
    });
    std::stable_sort(lines.begin(), lines.end(), [](const LineEntry *a, const LineEntry *b) {
        if (a->file != b->file) return a->file < b->file;
        if (a->segment != b->segment) return a->segment < b->segment;
        return a->start < b->start;
    });
    for (const SymbolEntry *s : globals) symbol_line(s);
    // Segments, with the class each belongs to; the class entries themselves
    // (no size) are not segments of the program.
    bool segments = false;
    for (auto &seg : d.segments) {
        if (!seg->size) continue;
        if (!segments) out += "%segments\n";
        segments = true;
        const SegmentEntry *klass = db_space_segment(seg.get());
        out += fmt("%s %lX %lX %s %lX\n", seg->name, seg->address, seg->address + seg->size - 1,
                   klass && klass != seg.get() ? klass->name : std::string("ABS"), seg->load);
    }
    out += "%locals\n";
    uint32_t last_file = 0, files_written = 0;
    auto file_change = [&](uint32_t file) {
        if (file == last_file) return;
        while (files_written < file && files_written < d.files.size()) {
            const ModuleFile &f = *d.files[files_written++];
            if (!f.symbol_file || f.index == file) out += f.name + "\n";
        }
        last_file = file;
    };
    size_t i = 0, k = 0;
    while (i < syms.size() || k < lines.size()) {
        bool take_line = false;
        if (k < lines.size() && i < syms.size()) {
            const LineEntry *l = lines[k];
            const SymbolEntry *s = syms[i];
            if (l->file != s->file) take_line = l->file < s->file;
            else if (l->segment != s->segment) take_line = l->segment < s->segment;
            else take_line = l->start < s->value;
        } else {
            take_line = k < lines.size();
        }
        if (take_line) {
            const LineEntry *l = lines[k++];
            file_change(l->file);
            line_entry(l);
        } else {
            const SymbolEntry *s = syms[i++];
            file_change(s->file);
            symbol_line(s);
        }
    }
    if (!fileless.empty()) out += '\n';
    for (const LineEntry *l : fileless) line_entry(l);
    return 1;
}
