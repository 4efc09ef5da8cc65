#include "macrotab.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Names are found through an index whose cost does not grow with the number
// of macros. The 64 chains give the order of the macro page only: they are
// rebuilt from the log of definitions and removals when the page asks.
std::unordered_map<std::u16string, MacroDef *> g_index;
struct LogEntry {
    MacroDef *defined;  // null: the name was removed
    std::u16string name;
};
std::vector<LogEntry> g_log;
bool g_chains_current = true;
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

namespace {

// The chain step of one definition (m) or removal (m null) of a name.
void chain_apply(std::u16string_view name, MacroDef *m) {
    int32_t key = macro_key(name);
    MacroDef **link = &g_buckets[static_cast<uint32_t>(key) % kMacroBuckets];
    while (*link && ((*link)->key != key || compare_names((*link)->name, name) < 0)) link = &(*link)->next;
    if (*link && (*link)->key == key && compare_names((*link)->name, name) == 0) {
        MacroDef *found = *link;
        *link = found->next;
        found->next = nullptr;
    }
    if (!m) return;
    m->next = *link;
    *link = m;
}

}  // namespace

MacroDef *macro_table_find(std::u16string_view name, MacroFind mode) {
    auto it = g_index.find(std::u16string(name));
    MacroDef *found = it != g_index.end() ? it->second : nullptr;
    if (mode == MacroFind::Lookup) return found;
    if (found) g_index.erase(it);
    if (mode == MacroFind::Delete) {
        if (found) {
            g_log.push_back({nullptr, std::u16string(name)});
            g_chains_current = false;
        }
        return found;
    }
    g_records.push_back(std::make_unique<MacroDef>());
    MacroDef *m = g_records.back().get();
    m->key = macro_key(name);
    m->name.assign(name);
    g_index.emplace(std::u16string(name), m);
    g_log.push_back({m, std::u16string(name)});
    g_chains_current = false;
    return m;
}

MacroDef *macro_define_object(std::u16string_view name, std::u16string_view body) {
    MacroDef *m = macro_table_find(name, MacroFind::Define);
    m->has_text = true;
    m->text.assign(body);
    m->params = kObjectLike;
    return m;
}

MacroDef *macro_bucket(unsigned b) {
    if (!g_chains_current) {
        for (MacroDef *&head : g_buckets) head = nullptr;
        for (const LogEntry &e : g_log) chain_apply(e.name, e.defined);
        g_chains_current = true;
    }
    return b < kMacroBuckets ? g_buckets[b] : nullptr;
}
