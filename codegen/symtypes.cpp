// Symbols and type nodes as the reader needs them.
#include "symtypes.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "alert.h"
#include "genmar.h"
#include "icode.h"
#include "stringcache.h"

namespace {

struct Tables {
    std::vector<std::unique_ptr<Symbol>> symbols;
    std::vector<std::unique_ptr<TypeNode>> types;
    std::unordered_map<std::string, Symbol *> byName;  // innermost visible symbol
    TypeNode *voidType = nullptr;
    TypeNode *longType = nullptr;
    TypeNode *doubleType = nullptr;
};

Tables &tables() {
    static Tables t;
    return t;
}

TypeNode *makeType(int kind, uint32_t size, int arith, TypeNode *inner) {
    auto t = std::make_unique<TypeNode>();
    t->kind = kind;
    t->size = size;
    t->arith = arith;
    t->inner = inner;
    TypeNode *raw = t.get();
    tables().types.push_back(std::move(t));
    return raw;
}

TypeNode *basicType(std::string_view name) {
    static std::unordered_map<std::string, TypeNode *> made;
    std::string key(name);
    auto found = made.find(key);
    if (found != made.end()) {
        return found->second;
    }
    int code = ic_basic_code(name);
    static const uint32_t sizes[] = {0, 1, 1, 2, 2, 3, 4, 8, 2, 3, 4, 0, 0};
    uint32_t size = code >= 0 ? sizes[code / 2] : 0;
    int arith = ic_basic_letter(code) == 'f' || ic_basic_letter(code) == 'd' ? 3 : (code & 1) ? 2 : 1;
    TypeNode *t = makeType(5, size, arith, nullptr);
    t->name = sc_intern(key.c_str());
    made.emplace(key, t);
    return t;
}

}  // namespace

Symbol *symFind(const char *name) {
    auto found = tables().byName.find(name);
    return found == tables().byName.end() ? nullptr : found->second;
}

Symbol *symLookup(const char *name) {
    if (Symbol *s = symFind(name)) {
        return s;
    }
    auto made = std::make_unique<Symbol>();
    made->name = sc_intern(name);
    made->type = typeVoid();
    Symbol *s = made.get();
    tables().symbols.push_back(std::move(made));
    tables().byName.emplace(name, s);
    return s;
}

void symDropAbove(int level) {
    auto &names = tables().byName;
    for (auto it = names.begin(); it != names.end();) {
        Symbol *s = it->second;
        while (s != nullptr && s->blockLevel > level) {
            s = s->chain;
        }
        if (s == nullptr) {
            it = names.erase(it);
        } else {
            it->second = s;
            ++it;
        }
    }
}

void symReset() {
    Tables &t = tables();
    t.byName.clear();
    t.symbols.clear();
}

TypeNode *typeVoid() {
    Tables &t = tables();
    if (t.voidType == nullptr) {
        t.voidType = basicType("v");
    }
    return t.voidType;
}

TypeNode *typeLong() {
    Tables &t = tables();
    if (t.longType == nullptr) {
        t.longType = basicType("l");
    }
    return t.longType;
}

TypeNode *typeDouble() {
    Tables &t = tables();
    if (t.doubleType == nullptr) {
        t.doubleType = basicType("d");
    }
    return t.doubleType;
}

TypeNode *typeQualify(TypeNode *t, uint32_t bits) {
    if (bits == 0) {
        return t;
    }
    if (t != nullptr && t->kind == 4 && (t->qualifiers & bits) == bits) {
        return t;
    }
    TypeNode *inner = t != nullptr && t->kind == 4 ? t->inner : t;
    uint32_t own = t != nullptr && t->kind == 4 ? t->qualifiers : 0;
    TypeNode *q = makeType(4, inner != nullptr ? inner->size : 0, inner != nullptr ? inner->arith : 0, inner);
    q->qualifiers = bits | own;
    return q;
}

TypeNode *parseTypeString(const char *text) {
    IcTypeString parsed;
    if (!ic_type_parse(text, parsed)) {
        alert_report(1097, text);
        return nullptr;
    }
    TypeNode *t = nullptr;
    switch (ic_type_base_kind(parsed.base)) {
    case IC_BASE_BASIC:
        t = basicType(parsed.base);
        break;
    default: {
        std::string name(parsed.base);
        Symbol *s = symLookup(name.c_str());
        if (s->kind == 0 && ic_type_base_kind(parsed.base) == IC_BASE_STRUCT) {
            s->kind = 'D';
            s->type = makeType(6, 0, 0, nullptr);
            s->type->name = s->name;
        }
        t = s->type;
        break;
    }
    }
    // The prefix, innermost level last.
    uint32_t pendingQualifiers = 0;
    for (size_t i = parsed.prefix.size(); i-- > 0;) {
        char c = parsed.prefix[i];
        if (c == '*') {
            t = typeQualify(t, pendingQualifiers);
            pendingQualifiers = 0;
            t = makeType(1, 2, 2, t);
        } else if (c == '(') {
            t = typeQualify(t, pendingQualifiers);
            pendingQualifiers = 0;
            t = makeType(2, 0, 0, t);
        } else {
            pendingQualifiers |= ic_qualifier_bits(c);
        }
    }
    return typeQualify(t, pendingQualifiers);
}
