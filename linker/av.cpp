#include "av.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "alert.h"
#include "io.h"
#include "options.h"
#include "psect.h"
#include "sym.h"

namespace {

struct AvEntry {
    const LinkSymbol *owner;  // psect or class
    std::string space;
};

struct AvTable {
    std::vector<AvEntry> entries;  // file order
    size_t default_index = 0;      // the "-" entry (the first when there is none)
};

AvTable &av() {
    static AvTable t;
    return t;
}

// One line of the file, however long; false at the end of the file.
bool read_line(FILE *f, std::string &line) {
    line.clear();
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, f)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') return true;
    }
    return !line.empty();
}

std::vector<std::string> tokens_of(const std::string &text) {
    std::vector<std::string> tokens;
    size_t at = 0;
    while (true) {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos) return tokens;
        size_t end = text.find_first_of(" \t\r\n", at);
        if (end == std::string::npos) end = text.size();
        tokens.push_back(text.substr(at, end - at));
        at = end;
    }
}

// An entry: a psect, a class or "-" (the default psect), then its space.
void entry(const std::vector<std::string> &tokens, size_t k, const char *file, unsigned line) {
    const std::string &name = tokens[k];
    const bool fallback = name == "-";
    const LinkSymbol *owner = fallback ? sym_lookup("", SYM_PSECT) : sym_lookup(name.c_str(), SYM_PSECT);
    if (!owner) owner = sym_lookup(name.c_str(), SYM_CLASS);
    if (!owner) return;  // neither a psect nor a class of this link
    if (k + 1 >= tokens.size()) {
        alert_report(463, file, line, name);
        return;
    }
    if (fallback) av().default_index = av().entries.size();
    av().entries.push_back({owner, tokens[k + 1]});
}

const char *entry_space(const char *name) {
    for (const AvEntry &e : av().entries)
        if (std::strcmp(e.owner->name, name) == 0) return e.space.c_str();
    return nullptr;
}

const char *default_space() {
    const AvTable &t = av();
    return t.entries.empty() ? "" : t.entries[t.default_index].space.c_str();
}

}  // namespace

void avmap_reset() { av() = AvTable(); }

void avmap_read(const char *machine, const char *file) {
    avmap_reset();
    FILE *f = std::fopen(file, "r");
    if (!f) {
        alert_report(141, "avmap", file);
        return;
    }
    bool found = false;
    unsigned number = 0;
    for (std::string line; read_line(f, line);) {
        ++number;
        const size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || line[at] == '#') continue;
        const std::vector<std::string> tokens = tokens_of(line.substr(at));
        if (tokens.empty()) continue;
        if (line[at] == '\t') {
            if (found) entry(tokens, 0, file, number);
            continue;
        }
        if (found) break;  // the next section ends the machine's
        if (strcasecmp(tokens[0].c_str(), machine) != 0) continue;
        found = true;
        if (tokens.size() > 1) entry(tokens, 1, file, number);
    }
    std::fclose(f);
    if (!found) alert_report(464, machine, file);
}

void avmap_load() { avmap_read(io_machine(), g_opt.avmap_file.c_str()); }

const char *avmap_lookup(const char *name) {
    const char *space = entry_space(name);
    return space ? space : default_space();
}

const char *avmap_space(const char *psect, const char *cls) {
    if (const char *space = entry_space(psect)) return space;
    if (const char *space = cls && cls[0] ? entry_space(cls) : nullptr) return space;
    return default_space();
}

const char *avmap_space_of(const LinkSymbol *psect) {
    if (!psect) return avmap_lookup("");
    const LinkSymbol *cls = psect->rec ? psect->rec->cls : nullptr;
    return avmap_space(psect->name, cls ? cls->name : nullptr);
}
