// Symbols, type nodes and type strings.
#include "symtypes.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "alert.h"
#include "genmar.h"
#include "icode.h"
#include "stringcache.h"

const BasicType basicTypes[kBasicTypeCount] = {
    {"i", 2, 0, AC_SIGNED},    {"s", 2, 0, AC_SIGNED},     {"c", 1, 0, AC_SIGNED},   {"l", 4, 0, AC_SIGNED},
    {"ui", 2, 0, AC_UNSIGNED}, {"us", 2, 0, AC_UNSIGNED},  {"uc", 1, 0, AC_UNSIGNED}, {"ul", 4, 0, AC_UNSIGNED},
    {"f", 3, 0, AC_FLOAT},     {"d", 3, 0, AC_FLOAT},      {"x", 2, 0, AC_SIGNED},   {"ux", 2, 0, AC_UNSIGNED},
    {"nx", 1, 0, AC_SIGNED},   {"unx", 1, 0, AC_UNSIGNED}, {"b", 0, 0, AC_BIT},      {"v", 0, 0, AC_NONE},
    {"m", 3, 0, AC_SIGNED},    {"um", 3, 0, AC_UNSIGNED},
};

namespace {

struct Tables {
    std::vector<std::unique_ptr<Symbol>> symbols;
    std::vector<std::unique_ptr<TypeNode>> types;
    std::unordered_map<std::string, Symbol *> byName;  // innermost visible symbol
    // Every name that a symbol of a block was entered under: the only ones
    // whose entries the end of a block can change. Each keeps the entry the
    // last end of a block left it with, which the table still holds unless
    // a symbol was entered under the name since (then it is marked).
    struct Watch {
        Symbol *top = nullptr;
        bool entered = true;
    };
    std::unordered_map<std::string, Watch> blockNames;
    std::vector<std::pair<const std::string, Watch> *> blockNameOrder;
    TypeNode *basic[kBasicTypeCount] = {};
    uint32_t serial = 0;
};

Tables &tables() {
    static Tables t;
    return t;
}

void noteBlockName(const char *name) {
    Tables &t = tables();
    if (name == nullptr) {
        return;
    }
    auto [it, made] = t.blockNames.try_emplace(name);
    if (made) {
        t.blockNameOrder.push_back(&*it);
    } else {
        it->second.entered = true;
    }
}

TypeNode *newType() {
    tables().types.push_back(std::make_unique<TypeNode>());
    return tables().types.back().get();
}

void makeBasicTypes(uint32_t mFlags) {
    Tables &t = tables();
    for (int i = 0; i < kBasicTypeCount; ++i) {
        const BasicType &row = basicTypes[i];
        TypeNode *n = newType();
        n->kind = TK_BASIC;
        n->name = sc_intern(row.name);
        n->size = row.size;
        n->alignMask = row.alignMask;
        n->arith = row.arith;
        std::string name(row.name);
        if ((name == "d" && (mFlags & (MF_IEEE_DBL | MF_IEEE_FLT))) || (name == "f" && (mFlags & MF_IEEE_FLT))) {
            n->size = 4;
        }
        t.basic[i] = n;
        Symbol *s = symLookup(row.name);
        s->kind = 'N';
        s->flags |= 0x1000;
        s->type = n;
    }
}

void ensureBasics() {
    if (tables().basic[0] == nullptr) {
        makeBasicTypes(0);
    }
}

TypeNode *basicAt(const char *name) {
    ensureBasics();
    // The names are one to three letters: the first letter and the length
    // rule out most rows without a comparison.
    const std::string_view key(name);
    for (int i = 0; i < kBasicTypeCount; ++i) {
        const char *row = basicTypes[i].name;
        if (row[0] == name[0] && std::string_view(row) == key) {
            return tables().basic[i];
        }
    }
    return nullptr;
}

}  // namespace

// ---- symbols ----

Symbol *symFind(const char *name) {
    auto found = tables().byName.find(name);
    return found == tables().byName.end() ? nullptr : found->second;
}

Symbol *symLookup(const char *name) {
    if (Symbol *s = symFind(name)) {
        return s->tagAlias != nullptr ? s->tagAlias : s;
    }
    auto made = std::make_unique<Symbol>();
    made->name = sc_intern(name);
    made->asmName = made->name;
    made->serial = ++tables().serial;
    Symbol *s = made.get();
    tables().symbols.push_back(std::move(made));
    tables().byName.emplace(name, s);
    if (gen.blockLevel > 0) {
        noteBlockName(name);
    }
    // The basic types are made before any other symbol.
    s->type = tables().basic[15] != nullptr ? tables().basic[15] : nullptr;
    if (s->type == nullptr && std::string_view(name) != "v") {
        s->type = typeVoid();
    }
    return s;
}

Symbol *symNew(const char *name) {
    auto made = std::make_unique<Symbol>();
    made->name = sc_intern(name);
    made->asmName = made->name;
    made->debugName = made->name;
    made->serial = ++tables().serial;
    made->type = typeVoid();
    Symbol *s = made.get();
    tables().symbols.push_back(std::move(made));
    return s;
}

void symInsert(Symbol *s) {
    auto &names = tables().byName;
    if (s->blockLevel != 0 || gen.blockLevel > 0) {
        noteBlockName(s->name);
    }
    auto it = names.find(s->name);
    if (it == names.end()) {
        names.emplace(s->name, s);
        return;
    }
    if (s->blockLevel != 0) {
        s->chain = it->second;
        it->second = s;
        return;
    }
    Symbol *p = it->second;
    while (p->chain != nullptr) {
        p = p->chain;
    }
    p->chain = s;
}

void symDropAbove(int level) {
    // Only the names entered inside a block are looked at, not every name
    // of the program at the end of each block; a name whose entry is gone
    // or is a file-level symbol again is no longer watched (entering a
    // symbol of a block under it watches it again). A name whose entry is
    // still the one the last end of a block left, at this level or an outer
    // one (file-level names of a module read inside a block), is kept
    // without looking it up.
    Tables &t = tables();
    auto &names = t.byName;
    size_t kept = 0;
    for (size_t i = 0; i < t.blockNameOrder.size(); ++i) {
        auto *watched = t.blockNameOrder[i];
        Tables::Watch &w = watched->second;
        const bool same = !w.entered && w.top != nullptr && w.top->blockLevel <= level && w.top->blockLevel != 0;
        if (!same) {
            auto it = names.find(watched->first);
            Symbol *s = it != names.end() ? it->second : nullptr;
            while (s != nullptr && s->blockLevel > level) {
                s = s->chain;
            }
            if (it != names.end()) {
                if (s == nullptr) {
                    names.erase(it);
                } else {
                    it->second = s;
                }
            }
            if (s == nullptr || s->blockLevel == 0) {
                t.blockNames.erase(t.blockNames.find(watched->first));
                continue;
            }
            w.top = s;
            w.entered = false;
        }
        t.blockNameOrder[kept++] = watched;
    }
    t.blockNameOrder.resize(kept);
}

std::vector<Symbol *> symGlobals() {
    std::vector<Symbol *> out;
    for (const auto &entry : tables().byName) {
        for (Symbol *s = entry.second; s != nullptr; s = s->chain) {
            if (s->blockLevel == 0) {
                out.push_back(s);
            }
        }
    }
    return out;
}

void symReset(uint32_t mFlags) {
    Tables &t = tables();
    t.byName.clear();
    t.blockNames.clear();
    t.blockNameOrder.clear();
    t.symbols.clear();
    for (auto &type : t.types) {
        if (type->members != nullptr) {
            vec_free(type->members);
        }
    }
    t.types.clear();
    for (TypeNode *&b : t.basic) {
        b = nullptr;
    }
    t.serial = 0;
    makeBasicTypes(mFlags);
}

// ---- basic types ----

TypeNode *typeVoid() { return basicAt("v"); }
TypeNode *typeLong() { return basicAt("l"); }
TypeNode *typeDouble() { return basicAt("d"); }
TypeNode *typeNamed(const char *basicName) { return basicAt(basicName); }

// ---- type operations ----

TypeNode *typeUnqual(TypeNode *t) { return t != nullptr && t->kind == TK_QUALIFIER ? t->inner : t; }

uint32_t typeQualBits(const TypeNode *t) { return t != nullptr && t->kind == TK_QUALIFIER ? t->qualifiers : 0; }

TypeNode *typeNewAggregate(uint32_t kind) {
    TypeNode *n = newType();
    n->kind = kind;
    n->members = vec_new();
    return n;
}

TypeNode *typeDerive(TypeNode *inner, uint32_t kind) {
    TypeNode *n = newType();
    n->kind = kind;
    if (kind == TK_FUNCTION || kind == TK_STRUCT || kind == TK_ENUM) {
        n->members = vec_new();
    }
    n->flags = inner != nullptr ? (inner->flags & 0x1e) : 0;
    switch (kind) {
    case TK_FUNCTION:
        n->inner = inner;
        return n;
    case TK_POINTER: {
        n->inner = inner;
        TypeNode *pointee = typeUnqual(inner);
        if (pointee != nullptr && pointee->kind == TK_FUNCTION) {
            n->size = 1;
            n->flags |= TF_FUNC_POINTER;
        } else {
            n->size = gen.pointGraphCompleted ? 1 : 2;
        }
        n->flags |= TF_POINTER;
        return n;
    }
    case TK_ARRAY:
        if (inner != nullptr && inner->kind == TK_QUALIFIER) {
            n->inner = inner->inner;
            n->alignMask = inner->alignMask;
            TypeNode *q = typeDerive(n, TK_QUALIFIER);
            q->qualifiers = inner->qualifiers;
            return q;
        }
        n->inner = inner;
        n->alignMask = inner != nullptr ? inner->alignMask : 0;
        return n;
    case TK_QUALIFIER:
        n->inner = inner;
        n->alignMask = inner != nullptr ? inner->alignMask : 0;
        return n;
    default:
        n->inner = inner;
        alert_report(1094);
        return n;
    }
}

TypeNode *typeQualify(TypeNode *t, uint32_t bits) {
    if (bits == 0) {
        return t;
    }
    if (t != nullptr && t->kind == TK_QUALIFIER && (t->qualifiers & bits) == bits) {
        return t;
    }
    TypeNode *q = typeDerive(typeUnqual(t), TK_QUALIFIER);
    q->qualifiers = bits | typeQualBits(t);
    return q;
}

TypeNode *typeStripQual(TypeNode *t, uint32_t bits) {
    if (t == nullptr || t->kind != TK_QUALIFIER) {
        return t;
    }
    uint32_t remaining = t->qualifiers & ~bits;
    if (remaining == 0) {
        return t->inner;
    }
    if (remaining == t->qualifiers) {
        return t;
    }
    TypeNode *q = typeDerive(t->inner, TK_QUALIFIER);
    q->qualifiers = remaining;
    return q;
}

TypeNode *typeInner(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    if (u != nullptr && (u->kind == TK_POINTER || u->kind == TK_FUNCTION || u->kind == TK_ARRAY) &&
        u->inner != nullptr) {
        return u->inner;
    }
    alert_report(1095);
    return typeVoid();
}

uint32_t typeSize(TypeNode *t) {
    // Iterative over functions and arrays: chains are as long as the input makes them.
    uint64_t factor = 1;
    for (TypeNode *u = typeUnqual(t); u != nullptr;) {
        switch (u->kind) {
        case TK_POINTER:
        case TK_BASIC:
        case TK_STRUCT:
        case TK_ENUM:
            return static_cast<uint32_t>(factor * u->size);
        case TK_FUNCTION:
            u = typeUnqual(u->inner);
            break;
        case TK_ARRAY:
            factor = (factor * u->count) & 0xffffffffu;
            u = typeUnqual(u->inner);
            break;
        case TK_QUALIFIER:
            alert_report(1104);
            return 0;
        default:
            return 0;
        }
    }
    return 0;
}

uint8_t typeArith(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    if (u == nullptr) {
        return AC_NONE;
    }
    switch (u->kind) {
    case TK_POINTER:
        return AC_UNSIGNED;
    case TK_BASIC:
    case TK_ENUM:
        return u->arith;
    case TK_QUALIFIER:
        alert_report(1096);
        return AC_NONE;
    default:
        return AC_NONE;
    }
}

bool typeIsInteger(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    if (u == nullptr || u->kind == TK_POINTER) {
        return false;
    }
    uint8_t c = typeArith(t);
    return c == AC_SIGNED || c == AC_UNSIGNED || c == AC_BIT;
}

bool typeIsPointer(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    while (u != nullptr && u->kind == TK_ARRAY) {
        u = typeUnqual(u->inner);
    }
    return u != nullptr && u->kind == TK_POINTER;
}

TypeNode *typeCopy(TypeNode *t) {
    if (t == nullptr) return nullptr;
    switch (t->kind) {
    case TK_POINTER:
        return typeDerive(t->inner, TK_POINTER);
    case TK_FUNCTION: {
        TypeNode *n = typeDerive(typeCopy(t->inner), TK_FUNCTION);
        n->members = t->members;
        return n;
    }
    case TK_ARRAY: {
        TypeNode *n = newType();
        *n = *t;
        n->inner = typeCopy(t->inner);
        return n;
    }
    case TK_QUALIFIER:
        return typeQualify(typeCopy(t->inner), t->qualifiers);
    default:
        return t;
    }
}

TypeNode *typeBase(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    while (u != nullptr && (u->kind == TK_ARRAY || u->kind == TK_FUNCTION) && u->inner != nullptr) {
        u = typeUnqual(u->inner);
    }
    return u;
}

uint32_t minIntSize(uint32_t value) {
    uint32_t best = 4;
    for (const BasicType &row : basicTypes) {
        if (row.arith != AC_SIGNED && row.arith != AC_UNSIGNED) {
            continue;
        }
        bool holds = row.size >= 4;
        if (!holds && row.size > 0) {
            uint64_t limit = row.arith == AC_SIGNED ? (1ull << (8 * row.size - 1)) - 1 : (1ull << (8 * row.size)) - 1;
            holds = value <= limit;
        }
        if (holds && row.size < best && row.size > 0) {
            best = row.size;
        }
    }
    return best;
}

uint32_t setArrayCount(TypeNode *t, uint32_t count) {
    TypeNode *u = typeUnqual(t);
    if (u != nullptr && u->kind == TK_ARRAY) {
        u->count = count;
    }
    return count;
}

// ---- type strings ----

TypeNode *parseTypeString(const char *text) {
    IcTypeString parsed;
    if (!ic_type_parse(text, parsed)) {
        alert_report(1097, text);
        return nullptr;
    }
    ensureBasics();
    std::string name(parsed.base);
    Symbol *s = symLookup(name.c_str());
    if (s->kind == 0 && ic_type_base_kind(parsed.base) == IC_BASE_STRUCT) {
        // A structure tag on first use: its members come with its record,
        // which finds the tag at the level of this use (a union's member
        // that points to the structure holding the union comes first).
        s->kind = 'D';
        s->blockLevel = static_cast<int16_t>(gen.blockLevel);
        TypeNode *st = typeNewAggregate(TK_STRUCT);
        st->tag = s;
        s->asmName = sc_printf("S%u", s->serial);
        s->labelName = s->asmName;
        st->name = s->asmName;
        s->type = st;
    }
    TypeNode *t = s->type != nullptr ? s->type : typeVoid();
    // The prefix from its innermost level outwards; a run of qualifier
    // letters qualifies what follows it.
    uint32_t pending = 0;
    for (size_t i = parsed.prefix.size(); i-- > 0;) {
        char c = parsed.prefix[i];
        if (c == '*' || c == '(') {
            t = typeQualify(t, pending);
            pending = 0;
            t = typeDerive(t, c == '*' ? TK_POINTER : TK_FUNCTION);
        } else {
            pending |= ic_qualifier_bits(c);
        }
    }
    return typeQualify(t, pending);
}

TypeNode *basicTypeFor(uint32_t size, uint8_t arith) {
    ensureBasics();
    for (int i = 0; i < kBasicTypeCount; ++i) {
        Symbol *s = symFind(basicTypes[i].name);
        TypeNode *t = s != nullptr && s->type != nullptr ? s->type : tables().basic[i];
        if (t->size == size && t->arith == arith) {
            return t;
        }
    }
    alert_report(3510, static_cast<int>(size), static_cast<int>(arith));
    return tables().basic[0];
}

TypeNode *arithResultType(TypeNode *a, TypeNode *b) {
    uint32_t sa = typeSize(a);
    uint32_t sb = typeSize(b);
    auto classOf = [](TypeNode *t) {
        uint8_t c = typeArith(t);
        return c == AC_BIT ? static_cast<uint8_t>(AC_UNSIGNED) : c;
    };
    uint8_t ca = classOf(a);
    uint8_t cb = classOf(b);
    uint32_t size;
    uint8_t cls;
    if (sa != sb) {
        TypeNode *narrow = sb < sa ? b : a;
        size = sb < sa ? sa : sb;
        cls = sb < sa ? ca : cb;
        TypeNode *n = typeUnqual(narrow);
        uint8_t cn = sb < sa ? cb : ca;
        if (n != nullptr && n->kind == TK_QUALIFIER) {
            alert_report(1096);
        } else if (n != nullptr && (n->kind == TK_BASIC || n->kind == TK_ENUM) && cn == AC_SIGNED &&
                   cls != AC_SIGNED) {
            size *= 2;
            cls = AC_SIGNED;
        }
    } else {
        size = sb;
        cls = cb;
        if ((ca == AC_SIGNED) != (cb == AC_SIGNED)) {
            size *= 2;
            cls = AC_SIGNED;
        }
    }
    if (size == 0) {
        size = 1;
    }
    if (size > 4) {
        size = 4;
    }
    return basicTypeFor(size, cls);
}

bool typesEqual(TypeNode *a, TypeNode *b) {
    for (;;) {
        if (a == b) {
            return true;
        }
        if (a == nullptr || b == nullptr || a->kind != b->kind) {
            return false;
        }
        switch (a->kind) {
        case TK_FUNCTION: {
            unsigned na = vec_size(a->members);
            unsigned nb = vec_size(b->members);
            if (na != nb) {
                return false;
            }
            for (unsigned i = 0; i < na; ++i) {
                if (!typesEqual(static_cast<TypeNode *>(vec_get(a->members, i)),
                                static_cast<TypeNode *>(vec_get(b->members, i)))) {
                    return false;
                }
            }
            break;
        }
        case TK_ARRAY:
            if (a->count != 0 && b->count != 0 && a->count != b->count) {
                return false;
            }
            break;
        case TK_QUALIFIER:
            if (a->qualifiers != b->qualifiers) {
                return false;
            }
            break;
        case TK_BASIC:
            return a->arith == b->arith && a->size == b->size;
        case TK_STRUCT:
            // Members are compared by the declaration phase; here the tags.
            return (a->flags & TF_UNION) == (b->flags & TF_UNION) && a->size == b->size &&
                   vec_size(a->members) == 0 && vec_size(b->members) == 0;
        case TK_ENUM:
            return a->size == b->size && a->arith == b->arith;
        default:
            break;
        }
        a = a->inner;
        b = b->inner;
    }
}

uint32_t typeAccessWidth(TypeNode *t) {
    while (t != nullptr && (t->kind == TK_ARRAY || (t->kind == TK_QUALIFIER && t->inner && t->inner->kind == TK_ARRAY)))
        t = t->inner;
    if (t == nullptr) return 1;
    if (t->accessWidth != 0) return t->accessWidth;
    TypeNode *u = typeUnqual(t);
    uint32_t width = 0;
    if (u != nullptr && u->kind == TK_STRUCT && u->members != nullptr && vec_size(u->members) != 0) {
        uint32_t w = 0, n = static_cast<uint32_t>(vec_size(u->members));
        for (uint32_t i = 0; i < n; ++i) w += typeAccessWidth(static_cast<Symbol *>(vec_get(u->members, i))->type);
        width = (w + n / 2) / n;
        t->accessWidth = width;
    } else {
        width = typeSize(t);
    }
    return width != 0 ? width : 1;
}
