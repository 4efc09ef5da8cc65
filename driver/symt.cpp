#include "symt.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alert.h"
#include "alloc.h"
#include "osdep.h"
#include "outfile.h"
#include "symbolfile.h"

namespace {

constexpr unsigned kBuckets = 100;
constexpr const char *kFuncListName = "funclist";

HashTable *g_symbols;   // name -> SymtSymbol
HashTable *g_psects;    // name -> SymtPsect
Vector *g_segments;     // SymtSegment, file order
Vector *g_functions;    // SymtFunction, file order
Vector *g_iteration;    // symbol names in bucket order while iterating
unsigned g_iter_pos;

int name_compare(const void *a, const void *b) {
    return std::strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

int free_value(void *, void *, void *value) {
    std::free(value);
    return 0;
}

void free_elements(Vector *v) {
    for (unsigned i = 0; i < vec_size(v); ++i) std::free(vec_get(v, i));
}

InternedString intern(std::string_view text) { return sc_intern(std::string(text).c_str()); }

struct Reader {
    const char *path;
    unsigned line_number = 0;

    void malformed(const char *what) { alert_report(1470, path, line_number, what); }
};

SymtPsect *psect_for(const char *name, InternedString klass) {
    auto *ps = static_cast<SymtPsect *>(hash_lookup(g_psects, name));
    if (ps) return ps;
    ps = alloc_new<SymtPsect>();
    ps->name = sc_intern(name);
    ps->klass = klass;
    if (!hash_insert(g_psects, const_cast<char *>(ps->name), ps)) {
        alert_print("Error (update_psects): couldn't add psect (%s)", name);
        std::free(ps);
        return nullptr;
    }
    return ps;
}

// __L, __H and __B symbols describe the psect named by the rest of the name.
void update_psect(SymtSymbol *sym) {
    char kind = sym->name[2];
    SymtPsect *ps = psect_for(sym->name + 3, sym->klass);
    sym->delta = 0;
    if (!ps) return;
    switch (kind) {
    case 'L':
        if (ps->state == 1) {
            alert_print("Error (update_psects): found two low psect symbols for %s", ps->name);
        } else if (ps->state == 2) {
            ps->size -= sym->value;
        } else {
            ps->state = 1;
        }
        ps->low = sym->value;
        break;
    case 'H':
        if (ps->state == 1) {
            ps->size = sym->value - ps->low;
        } else {
            if (ps->state == 2)
                alert_print("Error (update_psects): found two high psect symbols for %s", ps->name);
            ps->size = sym->value;
            ps->state = 2;
        }
        break;
    default:
        ps->base = sym->value;
        break;
    }
}

bool is_psect_symbol(const char *name) {
    return name[0] == '_' && name[1] == '_' && (name[2] == 'L' || name[2] == 'H' || name[2] == 'B');
}

void symbol_line(Reader &r, std::string_view line) {
    SymfSymbol parsed;
    const char *what = nullptr;
    if (!symf_parse_symbol(line, parsed, what)) return r.malformed(what);
    InternedString klass = parsed.has_class ? intern(parsed.klass) : nullptr;
    InternedString name = intern(parsed.name);
    if (hash_contains(g_symbols, name)) {
        alert_print("Error (process_line): symbol (%s) redefined in file", name);
        return;
    }
    auto *sym = alloc_new<SymtSymbol>();
    sym->name = name;
    sym->value = parsed.value;
    sym->delta = parsed.delta;
    sym->klass = klass;
    hash_insert(g_symbols, const_cast<char *>(name), sym);
    if (is_psect_symbol(name)) {
        update_psect(sym);
    } else if (std::strncmp(name, "__end_of", 8) == 0) {
        auto *fn = alloc_new<SymtFunction>();
        fn->name = sc_intern(name + 8);
        fn->klass = klass;
        fn->end = parsed.value;
        vec_push(g_functions, fn);
    }
}

void segment_line(Reader &r, std::string_view line) {
    SymfSegment parsed;
    const char *what = nullptr;
    if (!symf_parse_segment(line, parsed, what)) return r.malformed(what);
    auto *seg = alloc_new<SymtSegment>();
    seg->name = intern(parsed.name);
    seg->start = parsed.start;
    seg->size = parsed.size;
    seg->klass = intern(parsed.klass);
    seg->load = parsed.load;
    vec_push(g_segments, seg);
}

// The psect whose addresses hold a symbol's value: the first in bucket order.
void assign_psects() {
    Vector *psects = hash_values(g_psects);
    Vector *symbols = hash_values(g_symbols);
    for (unsigned i = 0; i < vec_size(symbols); ++i) {
        auto *sym = static_cast<SymtSymbol *>(vec_get(symbols, i));
        if (is_psect_symbol(sym->name)) {
            sym->psect = static_cast<SymtPsect *>(hash_lookup(g_psects, sym->name + 3));
            continue;
        }
        for (unsigned j = 0; j < vec_size(psects); ++j) {
            auto *ps = static_cast<SymtPsect *>(vec_get(psects, j));
            if (ps->size != 0 && sym->value >= ps->low && sym->value - ps->low < ps->size) {
                sym->psect = ps;
                break;
            }
        }
    }
    vec_free(symbols);
    vec_free(psects);
}

// Decimal numbers, each followed by one blank but the last: the whole text.
bool decimal_numbers(std::string_view text, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        size_t digits = 0;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
        if (digits == 0) return false;
        text.remove_prefix(digits);
        if (i + 1 < count) {
            if (text.empty() || text.front() != ' ') return false;
            text.remove_prefix(1);
        }
    }
    return text.empty();
}

// The form this module writes: "name: class, start base size" lines, then
// "Total: sum" without a line end.
bool is_function_list(std::string_view text) {
    const size_t last = text.rfind('\n');
    std::string_view total = last == std::string_view::npos ? text : text.substr(last + 1);
    if (!total.starts_with("Total: ") || !decimal_numbers(total.substr(7), 1)) return false;
    if (last == std::string_view::npos) return true;
    text = text.substr(0, last + 1);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const size_t colon = line.find(": "), comma = line.rfind(", ");
        if (colon == std::string_view::npos || comma == std::string_view::npos || comma < colon ||
            !decimal_numbers(line.substr(comma + 2), 3))
            return false;
    }
    return true;
}

// "funclist" is written over nothing but an earlier function list: a user's
// file of that name (or anything but a plain file) stays as it is.
bool may_replace_function_list() {
    constexpr off_t kLargest = 16 << 20;
    struct stat st {};
    if (::stat(kFuncListName, &st) != 0) return true;
    if (!S_ISREG(st.st_mode) || st.st_size > kLargest) return false;
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(kFuncListName, "rb"), &std::fclose);
    if (!f) return false;
    std::string text(static_cast<size_t>(st.st_size) + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f.get()));
    return text.size() <= static_cast<size_t>(st.st_size) && is_function_list(text);
}

void write_function_list() {
    uint32_t total = 0;
    std::string text;
    for (unsigned i = 0; i < vec_size(g_functions); ++i) {
        auto *fn = static_cast<SymtFunction *>(vec_get(g_functions, i));
        const auto *sym = static_cast<const SymtSymbol *>(hash_lookup(g_symbols, fn->name));
        fn->start = sym ? sym->value : 0;
        fn->base = sym ? sym->delta : 0;
        fn->size = fn->end - fn->start;
        total += fn->size;
        text += fmt("%s: %s, %lu %lu %lu\n", fn->name, fn->klass ? fn->klass : "", fn->start, fn->base, fn->size);
    }
    text += fmt("Total: %lu", total);
    if (!may_replace_function_list()) {
        static bool told = false;
        if (!told) alert_report(3711, kFuncListName);
        told = true;
        return;
    }
    OutFile out;
    if (!out.open(kFuncListName, false)) return;
    std::fwrite(text.data(), 1, text.size(), out.stream());
    out.commit();
}

}  // namespace

void symt_clear() {
    if (g_symbols) {
        hash_foreach(g_symbols, nullptr, free_value);
        hash_free(g_symbols);
    }
    if (g_psects) {
        hash_foreach(g_psects, nullptr, free_value);
        hash_free(g_psects);
    }
    if (g_segments) {
        free_elements(g_segments);
        vec_free(g_segments);
    }
    if (g_functions) {
        free_elements(g_functions);
        vec_free(g_functions);
    }
    if (g_iteration) vec_free(g_iteration);
    g_symbols = g_psects = nullptr;
    g_segments = g_functions = g_iteration = nullptr;
}

void symt_new() {
    symt_clear();
    g_symbols = hash_new(kBuckets, hash_string, name_compare);
    g_psects = hash_new(kBuckets, hash_string, name_compare);
    g_segments = vec_new();
    g_functions = vec_new();
}

bool symt_read(const char *path) {
    if (!path || os_is_dir(path)) return false;
    std::FILE *in = std::fopen(path, "rb");
    if (!in) return false;
    if (!g_symbols) symt_new();
    Reader r{path};
    SymfLineReader lines(in, path);
    bool segments = false;
    std::string line;
    while (lines.next(line)) {
        r.line_number = lines.line_number();
        std::vector<std::string_view> words = symf_words(line);
        if (words.empty()) continue;
        if (words[0].starts_with(kSymfSegments)) {
            segments = true;
            continue;
        }
        if (words[0].starts_with(kSymfLocals)) break;
        if (segments) segment_line(r, line);
        else symbol_line(r, line);
    }
    std::fclose(in);
    assign_psects();
    write_function_list();
    return true;
}

uint32_t symt_value(const char *name) {
    const SymtSymbol *sym = symt_symbol(name);
    return sym ? sym->value : 0;
}

uint32_t symt_psect_size(const char *name) {
    const SymtPsect *ps = symt_psect(name);
    return ps ? ps->size : 0;
}

const SymtSymbol *symt_symbol(const char *name) {
    return g_symbols && name ? static_cast<const SymtSymbol *>(hash_lookup(g_symbols, name)) : nullptr;
}

const SymtPsect *symt_psect(const char *name) {
    return g_psects && name ? static_cast<const SymtPsect *>(hash_lookup(g_psects, name)) : nullptr;
}

const Vector *symt_segments() { return g_segments; }
const Vector *symt_functions() { return g_functions; }

const char *symt_next_symbol(int command) {
    switch (command) {
    case 0:
        if (g_iteration) vec_free(g_iteration);
        g_iteration = g_symbols ? hash_keys(g_symbols) : nullptr;
        g_iter_pos = 0;
        return nullptr;
    case 1:
        if (!g_iteration || g_iter_pos >= vec_size(g_iteration)) return nullptr;
        return static_cast<const char *>(vec_get(g_iteration, g_iter_pos++));
    default:
        alert_print("Unknown iterator command (%d)", command);
        return nullptr;
    }
}
