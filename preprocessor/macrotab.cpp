#include "macrotab.h"

#include <memory>
#include <vector>

namespace {

MacroDef *g_buckets[kMacroBuckets] = {};
// Records taken out of the table. They stay allocated, because an expansion
// being read may still refer to the record of a macro that a directive
// removed meanwhile.
std::vector<std::unique_ptr<MacroDef>> g_records;

int compare_names(std::u16string_view a, std::u16string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int32_t macro_key(std::u16string_view name) {
    uint32_t key = static_cast<uint32_t>(name.size());
    for (Unit u : name) key += u;
    return static_cast<int32_t>(key);
}

MacroDef *macro_table_find(std::u16string_view name, MacroFind mode) {
    int32_t key = macro_key(name);
    MacroDef **link = &g_buckets[static_cast<uint32_t>(key) % kMacroBuckets];
    while (*link && ((*link)->key != key || compare_names((*link)->name, name) < 0)) link = &(*link)->next;
    MacroDef *found = (*link && (*link)->key == key && compare_names((*link)->name, name) == 0) ? *link : nullptr;
    if (mode == MacroFind::Lookup) return found;
    if (found) {
        *link = found->next;
        found->next = nullptr;
    }
    if (mode == MacroFind::Delete) return found;
    g_records.push_back(std::make_unique<MacroDef>());
    MacroDef *m = g_records.back().get();
    m->key = key;
    m->name.assign(name);
    m->next = *link;
    *link = m;
    return m;
}

MacroDef *macro_define_object(std::u16string_view name, std::u16string_view body) {
    MacroDef *m = macro_table_find(name, MacroFind::Define);
    m->has_text = true;
    m->text.assign(body);
    m->params = kObjectLike;
    return m;
}

MacroDef *macro_bucket(unsigned b) { return b < kMacroBuckets ? g_buckets[b] : nullptr; }
