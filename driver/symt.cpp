#include "symt.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alert.h"
#include "alloc.h"
#include "osdep.h"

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

std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Hexadecimal digits only, at most 32 bits.
bool parse_hex(std::string_view word, uint32_t *out) {
    if (word.empty()) return false;
    uint64_t v = 0;
    for (char c : word) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * 16 + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFu) return false;
    }
    *out = static_cast<uint32_t>(v);
    return true;
}

bool all_hex_digits(std::string_view word) {
    if (!word.empty() && word[0] == '-') word.remove_prefix(1);
    if (word.empty()) return false;
    for (char c : word)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A delta word: hexadecimal with an optional leading '-' (kept in two's complement).
bool parse_delta(std::string_view word, uint32_t *out) {
    bool negative = !word.empty() && word[0] == '-';
    if (negative) word.remove_prefix(1);
    if (!parse_hex(word, out)) return false;
    if (negative) *out = 0u - *out;
    return true;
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

// The linker writes the path of each input file as a line of its own; a path
// may hold blanks, so a line with a separator and no value is taken whole.
bool is_path_line(std::string_view line, const std::vector<std::string_view> &words) {
    uint32_t value;
    return words.size() >= 2 && !parse_hex(words[1], &value) && line.find_first_of("/\\") != std::string_view::npos;
}

void symbol_line(Reader &r, std::string_view line, std::vector<std::string_view> words) {
    uint32_t value = 0, delta = 0;
    InternedString klass = nullptr;
    if (is_path_line(line, words)) {
        size_t first = line.find_first_not_of(" \t"), last = line.find_last_not_of(" \t");
        words.assign(1, line.substr(first, last - first + 1));
    }
    if (words.size() >= 2 && !parse_hex(words[1], &value)) return r.malformed("symbol value");
    if (words.size() >= 3) {
        if (all_hex_digits(words[2])) {
            if (!parse_delta(words[2], &delta)) return r.malformed("psect delta");
            if (words.size() >= 4) klass = intern(words[3]);
        } else {
            klass = intern(words[2]);
        }
    }
    InternedString name = intern(words[0]);
    if (hash_contains(g_symbols, name)) {
        alert_print("Error (process_line): symbol (%s) redefined in file", name);
        return;
    }
    auto *sym = alloc_new<SymtSymbol>();
    sym->name = name;
    sym->value = value;
    sym->delta = delta;
    sym->klass = klass;
    hash_insert(g_symbols, const_cast<char *>(name), sym);
    if (is_psect_symbol(name)) {
        update_psect(sym);
    } else if (std::strncmp(name, "__end_of", 8) == 0) {
        auto *fn = alloc_new<SymtFunction>();
        fn->name = sc_intern(name + 8);
        fn->klass = klass;
        fn->end = value;
        vec_push(g_functions, fn);
    }
}

void segment_line(Reader &r, const std::vector<std::string_view> &words) {
    uint32_t start, end, load;
    if (words.size() < 5) return r.malformed("segment line");
    if (!parse_hex(words[1], &start) || !parse_hex(words[2], &end) || !parse_hex(words[4], &load))
        return r.malformed("segment address");
    if (end < start) return r.malformed("segment bounds");
    auto *seg = alloc_new<SymtSegment>();
    seg->name = intern(words[0]);
    seg->start = start;
    seg->size = end - start + 1;
    seg->klass = intern(words[3]);
    seg->load = load;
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
    FILE *f = std::fopen(kFuncListName, "w");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    if (!g_symbols) symt_new();
    Reader r{path};
    bool segments = false;
    std::string line;
    while (std::getline(in, line)) {
        ++r.line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string_view> words = split_words(line);
        if (words.empty()) continue;
        if (words[0].starts_with("%segments")) {
            segments = true;
            continue;
        }
        if (words[0].starts_with("%locals")) break;
        if (segments) {
            segment_line(r, words);
        } else {
            symbol_line(r, line, std::move(words));
        }
    }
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
