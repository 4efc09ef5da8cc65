#include "regmodel.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "alert.h"
#include "format.h"

using namespace qeltarget;

namespace {

constexpr unsigned kMsgBadRegName = 749;

struct Caches {
    RegisterSet *byNumber[kLastClass + 1] = {};
    std::map<unsigned, RegisterSet *> pseudo;
    std::map<uint32_t, RegisterSet *> byMask;
    std::unordered_map<uint32_t, std::vector<RegisterSet *>> interned;
    // The shared set of each set of registers only (no member above 63),
    // by its mask: the answer the buckets above gave when it was first
    // asked for.
    std::unordered_map<uint64_t, RegisterSet *> internedByMask;
    int hasMemory[kLastClass - kFirstClass + 1] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint16_t classes[kLastClass - kFirstClass + 1][10];
    // The last sets regSetOfMask gave, by a hash of the mask: the matcher
    // asks for the clobber set of every rule it tries.
    struct MaskHit {
        uint32_t mask = 0;
        RegisterSet *set = nullptr;
    };
    MaskHit recentMasks[64];
    Caches() { std::memcpy(classes, kClassMembers, sizeof classes); }
};

Caches &caches() {
    static Caches c;
    return c;
}

bool isSimple(unsigned n) { return n >= 1 && n <= kLastNamedReg && kRegisters[n].part_count == 0; }

std::string &textBuffer() {
    static std::string s;
    return s;
}

}  // namespace

RegModel &regmodel() {
    static RegModel m;
    return m;
}

// Register sets hold register numbers; they are ordered as numbers.
RegisterSet *regset_new() { return set_new(set_member_cmp); }

const uint16_t *classMembers(unsigned cls) {
    if (cls < kFirstClass || cls > kLastClass) return nullptr;
    return caches().classes[cls - kFirstClass];
}

RegisterSet *regSetOfMask(uint32_t mask) {
    Caches &c = caches();
    Caches::MaskHit &recent = c.recentMasks[(mask * 0x9e3779b1u) >> 26];
    if (recent.set && recent.mask == mask) return recent.set;
    auto it = c.byMask.find(mask);
    if (it != c.byMask.end()) {
        recent = Caches::MaskHit{mask, it->second};
        return it->second;
    }
    RegisterSet *s = regset_new();
    for (unsigned n = 1; n <= 34; ++n)
        if (isSimple(n) && (kRegisters[n].mask & mask)) set_add(s, n);
    RegisterSet *shared = internRegSet(s);
    set_free(s);
    c.byMask.emplace(mask, shared);
    return shared;
}

RegisterSet *regSet(unsigned n) {
    Caches &c = caches();
    if (n > kLastClass) {
        auto it = c.pseudo.find(n);
        if (it != c.pseudo.end()) return it->second;
        RegisterSet *s = regset_new();
        set_add(s, n);
        RegisterSet *shared = internRegSet(s);
        set_free(s);
        c.pseudo.emplace(n, shared);
        return shared;
    }
    if (!c.byNumber[n]) {
        uint32_t mask = (n == 0 || n == 34) ? 0 : reg_mask(n);
        c.byNumber[n] = regSetOfMask(mask);
    }
    return c.byNumber[n];
}

RegisterSet *internRegSet(const RegisterSet *s) {
    if (!s) return nullptr;
    Caches &c = caches();
    RegisterSet **byMask = nullptr;
    if (s->list == nullptr) {
        RegisterSet *&known = c.internedByMask[s->mask];
        if (known) return known;
        byMask = &known;
    }
    std::vector<RegisterSet *> &bucket = c.interned[set_hash(s)];
    RegisterSet *shared = nullptr;
    for (RegisterSet *e : bucket) {
        if (set_equal(e, s)) {
            shared = e;
            break;
        }
    }
    if (!shared) {
        shared = set_clone(s);
        bucket.push_back(shared);
    }
    if (byMask) *byMask = shared;
    return shared;
}

bool regUsable(const RegisterSet *set, unsigned n) {
    if (n >= kFirstPseudo) return true;
    if (set && set_member(set, n)) return true;
    RegisterSet *own = regSet(n);
    return set_empty(own) || (set && set_superset(set, own));
}

unsigned chooseReg(const RegisterSet *available, unsigned n) {
    if (n >= kFirstPseudo) return n;
    if (n < kFirstClass) return regUsable(available, n) ? n : 0;
    const RegisterSet *used = regmodel().funcUsedRegs;
    unsigned choice = 0;
    for (const uint16_t *m = classMembers(n); *m; ++m) {
        if (!regUsable(available, *m)) continue;
        if (choice == 0) {
            choice = *m;
            continue;
        }
        if (*m >= kFirstPseudo) continue;
        if (choice >= kFirstPseudo) continue;
        unsigned pm = kRegisters[*m].priority & 0x7f;
        unsigned pc = kRegisters[choice].priority & 0x7f;
        bool choiceUsed = used && regUsable(used, choice);
        bool memberUsed = used && regUsable(used, *m);
        if (pm < pc || (pm == pc && !choiceUsed && memberUsed)) choice = *m;
    }
    return choice;
}

static void noteMissing(const RegisterSet *s) {
    RegModel &m = regmodel();
    if (!m.missingRegs) m.missingRegs = regset_new();
    set_union(m.missingRegs, s);
}

unsigned chooseRegPreferring(const RegisterSet *available, const RegisterSet *preferred, const RegisterSet *within,
                             unsigned n, bool last) {
    if (n >= kFirstPseudo) return n;
    bool real = n < kFirstClass;
    if (real || (set_empty(within) && set_empty(preferred) && !last)) {
        unsigned r = chooseReg(available, n);
        if (r == 0) noteMissing(regSet(n));
        return r;
    }
    if (set_empty(within)) {
        unsigned first = 0, lastFound = 0;
        for (const uint16_t *m = classMembers(n); *m; ++m) {
            unsigned r = chooseReg(available, *m);
            if (r == 0) continue;
            if (!last && set_intersects(regSet(r), preferred)) return r;
            if (!first) first = r;
            lastFound = r;
        }
        return last ? lastFound : first;
    }
    if (!set_intersects(available, within)) noteMissing(within);
    unsigned remembered = 0;
    for (const uint16_t *m = classMembers(n); *m; ++m) {
        unsigned r = chooseReg(available, *m);
        if (r == 0) continue;
        if (r < kFirstPseudo && !set_superset(within, regSet(r))) continue;
        if (last) {
            remembered = r;
            continue;
        }
        if (set_empty(preferred)) return r;
        if (set_intersects(regSet(r), preferred)) return r;
        if (!remembered || (remembered >= kFirstPseudo && r < kFirstPseudo)) remembered = r;
    }
    return remembered;
}

unsigned chooseRegIn(const RegisterSet *available, unsigned n, const RegisterSet *wanted) {
    if (n >= kFirstPseudo) return n;
    if (set_empty(wanted)) return chooseReg(available, n);
    if (n < kFirstClass) {
        unsigned r = chooseReg(available, n);
        return (r && set_intersects(regSet(r), wanted)) ? r : 0;
    }
    for (const uint16_t *m = classMembers(n); *m; ++m) {
        unsigned r = chooseRegIn(available, *m, wanted);
        if (r) return r;
    }
    return 0;
}

bool classHasMemory(unsigned n) {
    if (n < kFirstClass) return false;
    if (n > kLastClass) return true;
    int &cached = caches().hasMemory[n - kFirstClass];
    if (cached < 0) {
        cached = 0;
        for (const uint16_t *m = classMembers(n); *m; ++m)
            if (*m > kLastClass) cached = 1;
    }
    return cached != 0;
}

bool dropMemoryAlternative(unsigned cls) {
    if (cls < kFirstClass || cls > kLastClass) return false;
    uint16_t *list = caches().classes[cls - kFirstClass];
    for (uint16_t *m = list; *m; ++m)
        if (*m > kLastClass) {
            *m = 0;
            break;
        }
    caches().hasMemory[cls - kFirstClass] = -1;
    return true;
}

void addRegParts(RegisterSet *set, unsigned n) {
    if (n >= 1 && n <= kLastNamedReg && kRegisters[n].part_count) {
        for (unsigned i = 0; i < kRegisters[n].part_count; ++i) addRegParts(set, kRegisters[n].parts[i]);
        return;
    }
    set_add(set, n);
}

RegisterSet *parseRegList(const char *text) {
    RegisterSet *result = nullptr;
    const char *p = text ? text : "";
    while (*p) {
        while (*p == ',' || *p == ' ' || *p == '\t') ++p;
        const char *start = p;
        while (*p && *p != ',' && *p != ' ' && *p != '\t') ++p;
        if (p == start) continue;
        std::string name(start, p);
        unsigned found = 0;
        for (unsigned n = 1; n <= kLastNamedReg && !found; ++n) {
            const char *r = kRegisters[n].name;
            if (std::strlen(r) != name.size()) continue;
            bool same = true;
            for (size_t i = 0; i < name.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(r[i])))
                    same = false;
            if (same) found = n;
        }
        if (!found || (kRegisters[found].priority & 0x80)) {
            alert_report(kMsgBadRegName, name.c_str());
            continue;
        }
        if (!result) result = regset_new();
        addRegParts(result, found);
    }
    return result;
}

unsigned allocTempReg(unsigned n, unsigned node_size, unsigned node_align_mask) {
    unsigned size, mask;
    if (n == kFirstPseudo) {
        size = node_size ? node_size : 1;
        mask = node_align_mask;
    } else {
        size = n - kFirstPseudo;
        mask = 0;  // no basic type of this target needs alignment
    }
    RegModel &m = regmodel();
    unsigned at = 0;
    for (;; at = (at + 1 + mask) & ~mask) {
        bool fits = true;
        for (unsigned b = at; b < at + size && fits; ++b) fits = b >= m.tempBusy.size() || !m.tempBusy[b];
        if (fits) break;
    }
    if (m.tempBusy.size() < at + size) m.tempBusy.resize(at + size, 0);
    for (unsigned b = at; b < at + size; ++b) m.tempBusy[b] = 1;
    m.tempLog.push_back({static_cast<uint16_t>(at), static_cast<uint16_t>(size)});
    if (at + size > m.tempCursor) m.tempCursor = static_cast<uint16_t>(at + size);
    return kFirstPseudo + at;
}

void resetTemps() {
    RegModel &m = regmodel();
    m.tempCursor = 0;
    m.tempBusy.clear();
    m.tempLog.clear();
}

void releaseTempsSince(size_t mark, size_t keep) {
    RegModel &m = regmodel();
    if (mark >= m.tempLog.size()) return;
    const bool keeping = keep >= mark && keep < m.tempLog.size();
    const RegModel::TempSpan kept = keeping ? m.tempLog[keep] : RegModel::TempSpan{0, 0};
    for (size_t i = mark; i < m.tempLog.size(); ++i) {
        if (keeping && i == keep) continue;
        const RegModel::TempSpan s = m.tempLog[i];
        for (unsigned b = s.at; b < unsigned{s.at} + s.size && b < m.tempBusy.size(); ++b) m.tempBusy[b] = 0;
    }
    m.tempLog.resize(mark);
    if (keeping) {
        // A span freed above may have shared bytes with the kept one (the
        // arms of a conditional value take the same bytes).
        for (unsigned b = kept.at; b < unsigned{kept.at} + kept.size; ++b) m.tempBusy[b] = 1;
        m.tempLog.push_back(kept);
    }
}

const char *regName(unsigned long n) {
    std::string s;
    if (n >= 1 && n <= kLastNamedReg) {
        s = kRegisters[n].name;
    } else if (n >= kFirstClass && n <= kLastClass) {
        s = "(";
        bool first = true;
        for (const uint16_t *m = classMembers(static_cast<unsigned>(n)); *m; ++m) {
            if (!first) s += "|";
            first = false;
            if (*m >= kFirstPseudo) {
                s += "TEMPREG";
                if (*m != kFirstPseudo) s += fmt("%ld", static_cast<long>(*m - kFirstPseudo));
            } else {
                s += kRegisters[*m].name;
            }
        }
        s += ")";
    } else if (n == 0 || n == 34) {
        s = fmt("%lX", n);
    } else if (n < 0x10000) {
        s = "TEMPREG";
        if (n != kFirstPseudo) s += fmt("%ld", static_cast<long>(n - kFirstPseudo));
    } else {
        s = fmt("U%lX", n);
    }
    textBuffer().swap(s);
    return textBuffer().c_str();
}

const char *appendRegName(const char *text, const char *prefix, unsigned long n) {
    static std::string out;
    std::string result = text ? text : "";
    if (n <= 34) result += fmt("%s%s", prefix, regName(n));
    else if (n >= kFirstClass && n <= kLastClass) {
    } else if (n < 0x10000) {
        result += prefix;
        result += "T";
        if (n != kFirstPseudo) result += fmt("%lu", n - kFirstPseudo);
    } else {
        result += fmt("%sU%lX", prefix, n);
    }
    out = result;
    return out.c_str();
}

const char *regSetText(const RegisterSet *set) {
    static std::string out;
    if (set == nullptr || set_empty(set)) return out = "[]", out.c_str();
    for (unsigned n = kLastNamedReg; n >= 1; --n)
        if (set_equal(regSet(n), set)) {
            out = std::string("[") + regName(n) + "]";
            return out.c_str();
        }
    std::string s = "[";
    Vector *members = set_members(set);
    unsigned long prev = 0;
    unsigned run = 0;  // members in the open run, 0 when none
    auto closeRun = [&]() {
        if (run >= 2) s += std::string(run == 2 ? "+" : "-") + regName(prev);
        run = 0;
    };
    for (unsigned i = 0; i < members->count; ++i) {
        unsigned long m = static_cast<unsigned long>(vec_as_int(members->items[i]));
        if (s.size() > 270) {
            s += "+more...";
            vec_free(members);
            out = s;
            return out.c_str();
        }
        if (i == 0) {
            s += regName(m);
            run = 1;
        } else if (m == prev + 1) {
            ++run;
        } else {
            closeRun();
            s += std::string("+") + regName(m);
            run = 1;
        }
        prev = m;
    }
    closeRun();
    vec_free(members);
    s += "]";
    out = s;
    return out.c_str();
}

void initRegSets(bool qel12) {
    RegModel &m = regmodel();
    RegisterSet *all = set_clone(regSetOfMask(reg_mask(kAllReg)));
    if (m.reservedBtempRegs) set_diff(all, m.reservedBtempRegs);
    m.availRegs = internRegSet(all);
    set_free(all);
    if (m.usableRegs) set_free(m.usableRegs);
    m.usableRegs = set_clone(m.availRegs);
    caches().byNumber[kAllReg] = m.availRegs;
    if (qel12)
        for (unsigned cls : {36u, 35u, 38u, 37u}) dropMemoryAlternative(cls);
}

void regmodel_reset() {
    Caches &c = caches();
    for (auto &[hash, bucket] : c.interned)
        for (RegisterSet *s : bucket) set_free(s);
    RegModel &old = regmodel();
    for (RegisterSet *s : {old.usableRegs, old.reservedBtempRegs, old.funcUsedRegs, old.missingRegs})
        if (s) set_free(s);
    c = Caches{};
    RegModel &m = regmodel();
    m = RegModel{};
}
