#include "lib.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>

#include "alert.h"
#include "io.h"
#include "library.h"
#include "link.h"
#include "options.h"
#include "stringcache.h"
#include "sym.h"

namespace {

constexpr unsigned kScansBeforeNote = 10;

struct DirSymbol {
    const char *name;
    bool defined;
};

struct DirEntry {
    const char *name;
    uint32_t offset;   // of the module in the file
    uint32_t length;
    std::vector<DirSymbol> symbols;
};

struct LibState {
    std::vector<std::vector<bool>> taken;   // per input index
    std::vector<bool> skipped;              // per input index: its directory was refused in pass 0
    std::deque<InputRecord> modules;        // the records of the modules taken
};

LibState &ls() {
    static LibState s;
    return s;
}

// Reads and checks the directory of the library open as the current input.
// Every size and length must stay inside the file: a directory that does
// not is reported and the library is not read at all.
bool read_directory(const char *library, std::vector<DirEntry> &entries) {
    LibDirectory dir;
    const LibStatus status = lib_read_directory(g_in.stream, dir);
    entries.clear();
    if (status == LibStatus::Failed) {
        alert_report(417, library);
        return false;
    }
    if (status != LibStatus::Ok) {
        lib_report(status, dir, library, 507);
        return false;
    }
    for (const LibEntry &e : dir.entries) {
        DirEntry d;
        d.name = sc_intern(e.name.c_str());
        d.offset = static_cast<uint32_t>(e.offset);
        d.length = e.length;
        for (const LibSymbol &s : e.symbols) d.symbols.push_back({sc_intern(s.name.c_str()), s.defined});
        entries.push_back(std::move(d));
    }
    return true;
}

// Reads one taken module as an object module.
void read_taken(const char *library, const DirEntry &e) {
    if (std::fseek(g_in.stream, e.offset, SEEK_SET) != 0) {
        alert_report(417, library);
        return;
    }
    g_link.current_name = e.name;
    g_in.eof = false;
    read_module(false);
    // The next module is found by its own offset; one that ran on past its
    // length is reported once.
    const long at = std::ftell(g_in.stream);
    if (g_link.pass == 0 && at > static_cast<long>(e.offset) + static_cast<long>(e.length))
        alert_report(2106, e.name, library, e.length);
    g_in.count = 0;
    g_link.current_name = nullptr;
}

void read_modules(const char *library, const std::vector<DirEntry> &entries, const std::vector<bool> &taken) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i >= taken.size() || !taken[i]) continue;
        g_link.module_index = static_cast<unsigned>(i);
        read_taken(library, entries[i]);
    }
}

InputRecord *take_module(unsigned input, size_t index, size_t count, const DirEntry &e) {
    auto &slots = g_link.lib_modules[input];
    if (slots.empty()) slots.assign(count, nullptr);
    InputRecord &r = ls().modules.emplace_back();
    r.name = e.name;
    slots[index] = &r;
    return &r;
}

// Whether a module defines a name that is still undefined and that no
// module has been taken for; that name is then claimed by this module.
bool needed(const DirEntry &e) {
    for (const DirSymbol &s : e.symbols) {
        if (!s.defined) continue;
        LinkSymbol *sym = sym_lookup(s.name, 0);
        if (sym && sym_kind(sym) == KIND_UNDEFINED && !(sym->state & STATE_LIBRARY)) {
            sym->state |= STATE_LIBRARY;
            return true;
        }
    }
    return false;
}

void select_modules(const char *library, const std::vector<DirEntry> &entries, std::vector<bool> &taken) {
    const unsigned input = g_link.input_index;
    taken.assign(entries.size(), false);
    unsigned scans = 0;
    for (bool took = true; took;) {
        took = false;
        ++scans;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (taken[i]) continue;
            const DirEntry &e = entries[i];
            g_link.module_index = static_cast<unsigned>(i);
            g_link.current_name = e.name;
            if (!needed(e)) continue;
            taken[i] = true;
            took = true;
            take_module(input, i, entries.size(), e);
            for (const DirSymbol &s : e.symbols) {
                LinkSymbol *sym = sym_enter(s.name, SYM_GLOBAL);
                if (s.defined) sym->state |= STATE_LIBRARY;
            }
        }
        g_link.current_name = nullptr;
    }
    if (scans > kScansBeforeNote) alert_report(522, library);
}

}  // namespace

void lib_set_count(unsigned) {
    ls() = LibState();
    ls().taken.resize(g_link.records.size());
    ls().skipped.resize(g_link.records.size());
}

const std::vector<bool> &lib_taken(unsigned input_index) {
    static const std::vector<bool> none;
    return input_index < ls().taken.size() ? ls().taken[input_index] : none;
}

void lib_read(int pass) {
    const unsigned input = g_link.input_index;
    if (input >= ls().taken.size()) return;
    const char *library = g_link.current_name;
    if (pass > 0 && ls().skipped[input]) return;
    g_link.current_name = nullptr;
    g_link.current_library = library;
    std::vector<DirEntry> entries;
    if (!read_directory(library, entries)) {
        if (pass == 0) ls().skipped[input] = true;
    } else {
        if (pass == 0) select_modules(library, entries, ls().taken[input]);
        if (pass == 2 && g_opt.map) std::printf("\n%s\n", library);
        read_modules(library, entries, ls().taken[input]);
    }
    g_link.module_index = 0;
    g_link.current_library = nullptr;
}
