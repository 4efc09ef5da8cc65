// The seven target machine descriptions: recognition, registers, keywords,
// basic types, qualifiers, type sizes and variable locations.
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "alert.h"
#include "byteorder.h"
#include "dravin.h"
#include "debuginfo.h"
#include "registry.h"
#include "symdb.h"

namespace {

std::vector<std::string> numbered(const char *prefix, int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i));
    return v;
}

std::vector<std::string> regs(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> v{""};
    for (const auto &p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

const std::vector<BasicTypeDesc> kQelBasics = {
    {"i", 2, 1}, {"s", 2, 1}, {"c", 1, 1}, {"m", 3, 1}, {"l", 4, 1}, {"ui", 2, 2}, {"us", 2, 2}, {"uc", 1, 2},
    {"um", 3, 2}, {"ul", 4, 2}, {"f", 3, 3}, {"d", 4, 3}, {"x", 2, 1}, {"ux", 2, 2}, {"b", 0, 4}, {"v", 2, 0}};

std::vector<BasicTypeDesc> with_void(std::vector<BasicTypeDesc> v, uint32_t size) {
    v.back().size = size;
    return v;
}

const std::vector<QualifierDesc> kQelQualifiers = {
    {"const", 'D', 0x80000}, {"volatile", 'V', 0x2}, {"far", 'F', 0x4}, {"near", 'N', 0x8},
    {"interrupt", 'I', 0x10}, {"persistent", 'S', 0x20}, {"control", 'W', 0x100}, {"bank0", 'P', 0x200},
    {"bank1", 'X', 0x400}, {"bank2", 'Y', 0x800}, {"bank3", 'Z', 0x1000}, {"fastcall", 'T', 0x2000},
    {"const", 'C', 0x80000}};

std::vector<QualifierDesc> holtek_qualifiers() {
    std::vector<QualifierDesc> q = kQelQualifiers;
    q.insert(q.end() - 1, {"eeprom", 'E', 0x40000});
    return q;
}

const std::vector<MachineDesc> &machines() {
    static const std::vector<MachineDesc> rows = {
        {M_QEL, "Qel10/12/16",
         regs({{"w", "wreg", "fsr0l", "fsr0h", "fsr1l", "fsr1h", "prodl", "prodh", "tblptrl", "tblptrh", "btemp+0",
                "btemp+1", "btemp+2", "btemp+3", "fsr0", "fsr1", "tablreg", "prod", "wtemp0", "wtemp1", "ttemp0",
                "ltemp0"}}),
         // FORCEBANK is written by the code generator for these targets too.
         {"AVOCET", "NOTREGPAR", "HARDFLOAT", "GLOBOPT", "AUTOSTATIC", "QEL12", "QEL14", "QEL17", "IEEE_DBL",
          "IEEE_FLT", "QELMIDHI", "QELLOMID", "QEL42A", "PAGED", "NONPAGED", "CANREADCODE", "SPACEOPT", "SPEEDOPT",
          "QEL14E", "QELREGULAR", "QELMID", "FORCEBANK"},
         kQelBasics, kQelQualifiers, 1, 1},
        {M_QEL18, "Qel18",
         regs({{"w", "wreg", "fsr0l", "fsr0h", "fsr1l", "fsr1h", "fsr2l", "fsr2h", "tblptrl", "tblptrh", "tblptru",
                "prodl", "prodh", "fsr0", "fsr1", "fsr2", "tblptr", "prod"}}),
         {"AVOCET", "NOTREGPAR", "HARDFLOAT", "GLOBOPT", "AUTOSTATIC", "FAST_DBL", "IEEE_DBL", "SMALL_MODEL",
          "LARGE_MODEL", "SMALL_DATA", "LARGE_DATA", "LFSROK", "EMI_BYTE", "EMI_WORD", "SPEEDOPT", "SPACEOPT"},
         with_void(kQelBasics, 0),
         {{"const", 'D', 0x80000}, {"volatile", 'V', 0x2}, {"far", 'F', 0x4}, {"near", 'N', 0x8},
          {"interrupt", 'I', 0x10}, {"persistent", 'S', 0x20}, {"control", 'W', 0x100}, {"fastcall", 'T', 0x1000},
          {"low_priority", 'L', 0x20000}, {"bdata", 'B', 0x40000}, {"const", 'C', 0x80000}},
         2, 2},
        {M_DSQEL, "dsQel",
         regs({numbered("w", 0, 15),
               {"w01", "w23", "w45", "w67", "w89", "w1011", "w1213", "w37", "w40", "w57", "a", "b", "PARAMREG",
                "LPARAMREG"}}),
         {"SPEEDOPT", "SPACEOPT", "GLOBOPT", "QEL30"},
         {{"i", 2, 1}, {"s", 2, 1}, {"c", 1, 1}, {"l", 4, 1}, {"ui", 2, 2}, {"us", 2, 2}, {"uc", 1, 2}, {"ul", 4, 2},
          {"f", 4, 3}, {"d", 4, 3}, {"x", 2, 1}, {"ux", 2, 2}, {"nx", 1, 1}, {"unx", 1, 2}, {"b", 0, 4}, {"v", 4, 0}},
         {{"const", 'C', 0x400}, {"volatile", 'V', 0x2}, {"far", 'F', 0x4}, {"near", 'N', 0x8},
          {"interrupt", 'I', 0x10}, {"persistent", 'S', 0x20}, {"ydata", 'Y', 0x100}, {"fastcall", 'T', 0x200},
          {"const", 'D', 0x400}},
         2, 2},
        {M_MIPS, "MIPS",
         regs({{"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8",
                "t9", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "k0", "k1", "gp", "sp", "s8", "ra"}}),
         {"GLOBOPT", "AUTOSTATIC", "IEEE_DBL"},
         {{"i", 4, 1}, {"s", 2, 1}, {"c", 1, 1}, {"l", 4, 1}, {"ui", 4, 2}, {"us", 2, 2}, {"uc", 1, 2}, {"ul", 4, 2},
          {"f", 4, 3}, {"d", 4, 3}, {"x", 2, 1}, {"ux", 4, 2}, {"b", 0, 4}, {"v", 0, 0}},
         {{"const", 'C', 0x1}, {"volatile", 'V', 0x2}, {"interrupt", 'I', 0x10}, {"persistent", 'S', 0x20},
          {"leaf", 'G', 0x80}, {"reentrant", 'R', 0x40}, {"fast", 'T', 0x100}, {"sfr", 'X', 0x200},
          {"cp0", 'W', 0x400}, {"mips16e", 'M', 0x800}, {"mips32r2", 'P', 0x1000}, {"__strictcall", 'B', 0x2000}},
         2, 4},
        {M_8051, "8051",
         regs({numbered("r", 0, 7), {"WR0", "WR1", "WR2", "WR3", "LR0", "LR1"}}),
         {"NOTREGPAR", "HARDFLOAT", "SPEEDOPT", "SPACEOPT", "GLOBOPT", "HUGE_CODE"},
         {{"i", 2, 1}, {"s", 2, 1}, {"c", 1, 1}, {"l", 4, 1}, {"ui", 2, 2}, {"us", 2, 2}, {"uc", 1, 2}, {"ul", 4, 2},
          {"f", 4, 3}, {"d", 4, 3}, {"x", 2, 1}, {"ux", 2, 2}, {"b", 0, 4}, {"v", 0, 0}},
         {{"const", 'C', 0x1}, {"volatile", 'V', 0x2}, {"far", 'F', 0x4}, {"near", 'N', 0x8},
          {"interrupt", 'I', 0x10}, {"persistent", 'S', 0x20}, {"reentrant", 'R', 0x40}, {"idata", 'A', 0x100},
          {"pdata", 'P', 0x200}, {"bank2", 'Y', 0x400}, {"bank3", 'Z', 0x800}, {"code", 'D', 0x1000},
          {"xdata", 'X', 0x2000}, {"basenear", 'B', 0x4000}},
         0, 0},
        {M_ARM, "ARM",
         regs({numbered("r", 0, 15),
               {"r0_1", "r1_2", "r2_3", "r3_4", "r4_5", "r5_6", "r6_7", "r8_9", "r9_10", "r10_11", "PARAMREG",
                "DATAREG"}}),
         {"SPEEDOPT", "SPACEOPT", "GLOBOPT", "ARMV4", "ARMV4T", "ARMV5", "ARMV5T", "THUMBV4", "THUMBV5", "MATH",
          "EVAR", "EXP"},
         {{"i", 4, 1}, {"s", 2, 1}, {"c", 1, 1}, {"l", 4, 1}, {"ui", 4, 2}, {"us", 2, 2}, {"uc", 1, 2}, {"ul", 4, 2},
          {"f", 4, 3}, {"d", 4, 3}, {"x", 4, 1}, {"ux", 4, 2}, {"nx", 1, 1}, {"unx", 1, 2}, {"b", 10, 4},
          {"v", 0, 0}},
         {{"const", 'C', 0x1}, {"volatile", 'V', 0x2}, {"far", 'F', 0x4}, {"near", 'N', 0x8},
          {"interrupt", 'I', 0x10}, {"persistent", 'S', 0x20}, {"code", 'D', 0x100}, {"fast", 'Q', 0x200},
          {"thumb", 'T', 0x400}, {"arm", 'A', 0x800}},
         2, 4},
        {M_HOLTEK, "Holtek", regs({{"a", "iar0"}}), {"HOLTEK", "GLOBOPT", "AUTOSTATIC", "IEEE_DBL", "FORCEBANK"},
         {{"i", 2, 1}, {"s", 2, 1}, {"c", 1, 1}, {"l", 4, 1}, {"ui", 2, 2}, {"us", 2, 2}, {"uc", 1, 2}, {"ul", 4, 2},
          {"f", 3, 3}, {"d", 4, 3}, {"x", 2, 1}, {"ux", 2, 2}, {"b", 0, 4}, {"v", 0, 0}},
         holtek_qualifiers(), 1, 1},
    };
    return rows;
}

const MachineDesc *g_machine = nullptr;
uint64_t g_build_flags = 0;

// The part-number lists: per machine, texts that a processor name contains
// (case-blind or exact) or equals.
struct PartRule {
    MachineId machine;
    enum { CONTAINS_NOCASE, CONTAINS, EQUALS_NOCASE, PREFIX } how;
    std::string text;
};
std::vector<PartRule> g_parts;
bool g_parts_loaded = false;
std::string g_parts_path;

MachineId machine_by_key(const std::string &key) {
    static const struct {
        const char *key;
        MachineId id;
    } kKeys[] = {{"qel", M_QEL}, {"qel18", M_QEL18}, {"dsqel", M_DSQEL}, {"mips", M_MIPS}};
    for (const auto &k : kKeys)
        if (key == k.key) return k.id;
    return M_NONE;
}

void load_parts() {
    if (g_parts_loaded) return;
    g_parts_loaded = true;
    std::string path = g_parts_path;
    if (path.empty()) {
        const char *p = install_path(5, "dravin_parts.txt");
        if (!p) return;
        path = p;
    }
    std::ifstream in(path);
    if (!in) {
        alert_report(3600, path);
        return;
    }
    std::string line;
    unsigned number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key, how, text;
        if (!(words >> key) || key[0] == '#') continue;
        words >> how >> text;
        MachineId id = machine_by_key(key);
        PartRule rule{id, PartRule::CONTAINS_NOCASE, text};
        if (how == "contains") rule.how = PartRule::CONTAINS_NOCASE;
        else if (how == "contains-exact") rule.how = PartRule::CONTAINS;
        else if (how == "part") rule.how = PartRule::EQUALS_NOCASE;
        else if (how == "prefix") rule.how = PartRule::PREFIX;
        else id = M_NONE;
        if (id == M_NONE || text.empty()) {
            alert_report(3601, path, number);
            continue;
        }
        g_parts.push_back(rule);
    }
}

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool probe_row(MachineId id, const std::string &name) {
    switch (id) {
    case M_8051:
        return name.find("8051") != std::string::npos ||
               (!run().processor_list.empty() && run().processor_list[0].rfind("8051", 0) == 0);
    case M_ARM:
        return name.find("ARM") != std::string::npos || name.find("AT91R") != std::string::npos ||
               name.find("AT91M") != std::string::npos;
    case M_HOLTEK:
        return name.size() >= 2 && std::toupper(static_cast<unsigned char>(name[0])) == 'H' &&
               std::toupper(static_cast<unsigned char>(name[1])) == 'T';
    default:
        break;
    }
    if (name.empty()) return false;
    load_parts();
    for (const PartRule &r : g_parts) {
        if (r.machine != id) continue;
        switch (r.how) {
        case PartRule::CONTAINS_NOCASE:
            if (find_nocase(name, r.text) != std::string_view::npos) return true;
            break;
        case PartRule::CONTAINS:
            if (name.find(r.text) != std::string::npos) return true;
            break;
        case PartRule::EQUALS_NOCASE:
            if (iequal(name, r.text)) return true;
            break;
        case PartRule::PREFIX:
            if (name.rfind(r.text, 0) == 0) return true;
            break;
        }
    }
    return false;
}

// The enclosing function body of a scope: up through blocks.
DebugSymbol *enclosing_function(DebugSymbol *scope) {
    while (scope && scope->kind == SK_BLOCK) scope = scope->parent;
    return scope && scope->kind == SK_FUNC ? scope : nullptr;
}

std::string function_name(DebugSymbol *body) {
    return body && body->function ? body->function->name : std::string();
}

std::string tail(const std::string &s) { return s.empty() ? s : s.substr(1); }

bool lookup(DebugSymbol *e, const std::string &name) {
    uint32_t v = 0, seg = 0;
    if (!db_symbol_value(name, v, seg)) return false;
    e->address = v;
    e->segment = seg;
    e->flags |= DS_RESOLVED;
    return true;
}

uint32_t space_of(const char *segment_name) {
    const SegmentEntry *s = db_segment(segment_name);
    return s ? s->space : 0;
}

}  // namespace

const MachineDesc *machine() { return g_machine; }

void machine_parts_file(const std::string &path) {
    g_parts_path = path;
    g_parts.clear();
    g_parts_loaded = false;
}

void machine_forget() {
    g_machine = nullptr;
    g_build_flags = 0;
}

bool machine_select(const std::string &header) {
    const auto &rows = machines();
    for (const MachineDesc &m : rows)
        if (probe_row(m.id, run().processor)) {
            g_machine = &m;
            return true;
        }
    std::vector<std::string> tokens;
    {
        std::istringstream in(header);
        std::string t;
        while (tokens.size() < 49 && in >> t) {
            if (t == "]") break;
            tokens.push_back(t);
        }
    }
    const MachineDesc *chosen = nullptr;
    int candidates = 0;
    for (const MachineDesc &m : rows) {
        bool candidate = tokens.empty();
        if (!candidate) {
            size_t count = 0;
            for (const std::string &t : tokens)
                for (const std::string &k : m.keywords)
                    if (iequal(t, k)) ++count;
            candidate = count == tokens.size();
        }
        if (candidate) {
            if (!chosen) chosen = &m;
            ++candidates;
        }
    }
    if (candidates == 1) {
        g_machine = chosen;
        return true;
    }
    alert_report(candidates == 0 ? 668 : 669);
    return false;
}

bool machine_init(const std::string &header) {
    if (g_machine) return true;
    if (!machine_select(header)) return false;
    root_scope_new();
    return true;
}

uint32_t register_number(std::string_view name) {
    if (name.empty() || !g_machine) return 0;
    const auto &r = g_machine->registers;
    for (size_t i = 1; i < r.size(); ++i)
        if (r[i] == name) return static_cast<uint32_t>(i);
    return 0;
}

std::string register_name(uint32_t number) {
    if (!g_machine || number == 0 || number >= g_machine->registers.size()) return std::string();
    return g_machine->registers[number];
}

bool build_flag(std::string_view token) {
    if (!g_machine) return false;
    const auto &k = g_machine->keywords;
    for (size_t i = 0; i < k.size(); ++i)
        if (k[i] == token) {
            if (i < 64) g_build_flags |= uint64_t{1} << i;
            return true;
        }
    return false;
}

uint32_t machine_type_size(const TypeChain &chain, int at) {
    uint64_t factor = 1;
    for (int i = at; i >= 0 && i < static_cast<int>(chain.size()); --i) {
        const TypeElement &e = chain[i];
        switch (e.kind) {
        case TY_BASIC: return static_cast<uint32_t>(factor * (e.v2 & 0xFF));
        case TY_ENUM: return static_cast<uint32_t>(factor * (e.ref ? e.ref->size : 0));
        case TY_STRUCT: return static_cast<uint32_t>(factor * (e.ref ? e.ref->size : 0));
        case TY_ARRAY:
            factor *= e.v1;
            if (factor > 0xFFFFFFFFu) factor = 0xFFFFFFFFu;
            continue;
        case TY_POINTER: {
            const TypeElement *inner = i > 0 ? &chain[i - 1] : nullptr;
            uint32_t bits = inner && inner->kind == TY_QUALIFIER ? inner->v1 : 0;
            uint32_t size = 2;
            switch (g_machine ? g_machine->id : M_QEL) {
            case M_QEL: case M_HOLTEK: size = (bits & (0x80000 | 0x4)) ? 2 : 1; break;
            case M_MIPS: case M_ARM: size = 4; break;
            case M_8051: size = (bits & (0x8 | 0x100 | 0x200)) ? 1 : 2; break;
            default: size = 2; break;
            }
            return static_cast<uint32_t>(factor * size);
        }
        default: return 0;
        }
    }
    return 0;
}

bool machine_static_frames() { return !g_machine || (g_machine->id != M_DSQEL && g_machine->id != M_MIPS); }

bool machine_resolve(DebugSymbol *e, DebugSymbol *scope, uint32_t &address, uint32_t &segment) {
    if (!g_machine || !e) return false;
    const MachineId id = g_machine->id;
    auto done = [&]() {
        if (!(e->flags & DS_RESOLVED)) return false;
        address = e->address;
        segment = e->segment;
        return true;
    };
    switch (e->kind) {
    case SK_EXTERN:
    case SK_STATIC:
        if (e->kind == SK_STATIC && e->has_second) {
            if (!(e->flags & DS_RESOLVED)) {
                if (id == M_QEL) {
                    DebugSymbol *body = enclosing_function(scope);
                    if (body) {
                        std::string local = tail(function_name(body)) + "@" + tail(e->name);
                        if (lookup(e, local)) {
                            e->name = local;
                            scope_names_changed();
                            return done();
                        }
                    }
                }
                lookup(e, e->second);
            }
            return done();
        }
        if (!(e->flags & DS_RESOLVED)) lookup(e, e->name);
        return done();
    case SK_AUTO:
    case SK_PARAM: {
        if (e->flags & DS_RESOLVED) return done();
        DebugSymbol *body = enclosing_function(scope);
        if (!body) return false;
        switch (id) {
        case M_QEL:
            if (e->name.find('@') == std::string::npos) {
                e->name = tail(function_name(body)) + "@" + tail(e->name);
                scope_names_changed();
            }
            lookup(e, e->name);
            return done();
        case M_QEL18: case M_HOLTEK: case M_8051: case M_ARM: {
            std::string area = e->kind == SK_AUTO ? (id == M_8051 || id == M_ARM ? "?a" : "??") : "?";
            area += function_name(body);
            if (!lookup(e, area)) return false;
            e->address += e->value;
            return done();
        }
        case M_DSQEL: case M_MIPS:
            e->address = e->value + (e->kind == SK_AUTO ? body->slots[1] : body->slots[3]);
            e->segment = 0;
            e->flags |= DS_RESOLVED;
            return done();
        default: return false;
        }
    }
    case SK_REG: {
        uint32_t r = e->value;
        switch (id) {
        case M_DSQEL:
            if (r >= 1 && r <= 16) address = r - 1;
            else if (r >= 17 && r <= 23) address = 2 * r - 34;
            else return false;
            return true;
        case M_MIPS: address = r - 1; return true;
        case M_8051:
            if (r >= 1 && r <= 8) address = r - 1;
            else if (r >= 9 && r <= 12) address = 2 * r - 18;
            else if (r == 13 || r == 14) address = 4 * r - 52;
            else return false;
            segment = space_of("DATA");
            return true;
        case M_ARM:
            if (r >= 1 && r <= 16) address = r - 1;
            else if (r >= 17 && r <= 23) address = r - 17;
            else if (r >= 24 && r <= 26) address = r - 16;  // r8_9, r9_10, r10_11: their first register
            else return false;
            return true;
        case M_HOLTEK:
            segment = space_of("RAM");
            if (r == 1) address = 5;
            else if (r == 2) address = 0;
            else return false;
            return true;
        default: return false;
        }
    }
    default: return false;
    }
}
