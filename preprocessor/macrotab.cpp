#include "macrotab.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "wstr.h"

namespace {

// Records of every name ever defined. A deque never moves what it holds, so
// a record stays where it is after it has been taken out of the table: an
// expansion being read may still refer to the record of a macro that a
// directive removed meanwhile.
std::deque<MacroDef> g_records;

// The index: open addressing with linear probing over a power-of-two array
// of slots, kept at most half full, so that a lookup costs the same however
// many macros there are. A slot holds the record and the hash of its name.
struct Slot {
    MacroDef *m = nullptr;
    uint32_t hash = 0;
};
std::vector<Slot> g_slots(1024);
size_t g_live = 0;

uint32_t name_hash(std::u16string_view name) {
    uint32_t h = 2166136261u;
    for (Unit u : name) {
        h ^= u;
        h *= 16777619u;
    }
    return h;
}

size_t slot_mask() { return g_slots.size() - 1; }

// The slot of `name`, or the empty slot where it would go.
size_t find_slot(std::u16string_view name, uint32_t hash) {
    size_t i = hash & slot_mask();
    while (g_slots[i].m && (g_slots[i].hash != hash || g_slots[i].m->name != name)) i = (i + 1) & slot_mask();
    return i;
}

void grow_index() {
    std::vector<Slot> old(g_slots.size() * 2);
    old.swap(g_slots);
    for (const Slot &s : old) {
        if (!s.m) continue;
        size_t i = s.hash & slot_mask();
        while (g_slots[i].m) i = (i + 1) & slot_mask();
        g_slots[i] = s;
    }
}

// Empties slot i and moves later records of its run back, so that no
// record is left behind an empty slot it would not be found past.
void remove_slot(size_t i) {
    size_t j = i;
    for (;;) {
        g_slots[i] = Slot{};
        for (;;) {
            j = (j + 1) & slot_mask();
            if (!g_slots[j].m) return;
            const size_t home = g_slots[j].hash & slot_mask();
            // The record at j may move to i unless its home lies in (i, j].
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) break;
        }
        g_slots[i] = g_slots[j];
        i = j;
    }
}

// The 64 chains give the order of the macro page only. Definitions and
// removals are logged and applied to the chains when the page asks for
// them, since keeping a chain in order costs a walk of it.
struct LogEntry {
    MacroDef *m;
    bool defined;  // false: m's name was removed
};
std::vector<LogEntry> g_log;
MacroDef *g_buckets[kMacroBuckets] = {};

// File names of #define lines, each kept once for the run.
std::unordered_map<std::u16string, std::string> g_file_names;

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
    const uint32_t hash = name_hash(name);
    size_t i = find_slot(name, hash);
    MacroDef *found = g_slots[i].m;
    if (mode == MacroFind::Lookup) return found;
    if (found) {
        remove_slot(i);
        --g_live;
    }
    if (mode == MacroFind::Delete) {
        if (found) g_log.push_back({found, false});
        return found;
    }
    MacroDef *m = &g_records.emplace_back();
    m->key = macro_key(name);
    m->name.assign(name);
    if (2 * (g_live + 1) > g_slots.size()) grow_index();
    i = find_slot(name, hash);
    g_slots[i] = Slot{m, hash};
    ++g_live;
    g_log.push_back({m, true});
    return m;
}

MacroDef *macro_define_object(std::u16string_view name, std::u16string_view body) {
    MacroDef *m = macro_table_find(name, MacroFind::Define);
    m->has_text = true;
    m->text.assign(body);
    m->params = kObjectLike;
    return m;
}

const std::string *macro_file_name(std::u16string_view stream_name) {
    static const std::string *last = nullptr;
    static const std::u16string *last_key = nullptr;
    if (last && *last_key == stream_name) return last;
    auto it = g_file_names.find(std::u16string(stream_name));
    if (it == g_file_names.end()) {
        it = g_file_names.emplace(std::u16string(stream_name), bytes_from_units(stream_name)).first;
    }
    last_key = &it->first;
    last = &it->second;
    return last;
}

MacroDef *macro_bucket(unsigned b) {
    for (const LogEntry &e : g_log) chain_apply(e.m->name, e.defined ? e.m : nullptr);
    g_log.clear();
    return b < kMacroBuckets ? g_buckets[b] : nullptr;
}
