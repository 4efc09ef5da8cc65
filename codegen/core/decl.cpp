// Declaration records.
#include "decl.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "alert.h"
#include "datalayout.h"
#include "targetmem.h"
#include "regions.h"
#include "sdbwriter.h"
#include "simplify.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "icode.h"
#include "pcreader.h"
#include "stringcache.h"
#include "symtypes.h"

namespace {


struct DeclTables {
    std::multimap<std::string, Symbol *> structDefs;  // key: member name text
    std::vector<TypeNode *> pointerStructs;
    std::set<std::string> staticNames;  // assembly names given out
    // File-level statics by the assembly name they were declared with, while
    // they still hold it: a global of that name declared by a later module
    // takes the name from them.
    std::multimap<std::string, Symbol *> fileStatics;
};
DeclTables &decls() {
    static DeclTables t;
    return t;
}

// Reads to and including "]"; false (message 714) at the end of the input.
bool skipToClose(PcodeReader &r) {
    for (;;) {
        const char *t = readToken(r);
        if (t == nullptr) {
            alert_report(714, ']');
            return false;
        }
        if (std::strcmp(t, "]") == 0) {
            return true;
        }
    }
}

// The dimension field: an expression that folds to a constant (N / 2 of a
// macro N), else message 721 (value 1 then). `arrayForm` is set when the
// constant asks for an array.
constexpr uint32_t kMaxDimension = 0xFFFF;
constexpr unsigned kMsgLocalOutsideBody = 3536, kMsgFunctionInBody = 3540;

uint32_t readDimension(PcodeReader &r, bool &arrayForm) {
    ExprNode *tree = readExpr(r);
    const ExprNode *n = tree;
    while (n != nullptr && n->op == OP_CONV && n->left != nullptr) {
        n = n->left;
    }
    if (n != nullptr && n->op != OP_CONST) {
        tree = simplifyTree(tree);
        n = tree;
        while (n != nullptr && n->op == OP_CONV && n->left != nullptr) {
            n = n->left;
        }
    }
    arrayForm = false;
    uint32_t value = 1;
    if (n == nullptr || n->op != OP_CONST) {
        alert_report(721);
    } else {
        value = static_cast<uint32_t>(n->value);
        // No chip holds more than 64K of anything: a larger (or negative)
        // count is a damaged record, and laying it out would never end.
        if (value > kMaxDimension) {
            alert_report(3514, static_cast<long>(n->value), static_cast<unsigned long>(kMaxDimension));
            value = 1;
        }
        // A converted constant carries its type as the conversion's right side.
        const TypeNode *t = tree->op == OP_CONV && tree->right != nullptr ? tree->right->type : tree->type;
        bool index = t != nullptr && t->kind == TK_BASIC && t->name != nullptr &&
                     (std::strcmp(t->name, "x") == 0 || std::strcmp(t->name, "ux") == 0);
        arrayForm = index || value > 1;
    }
    freeTree(tree);
    return value;
}

TypeNode *typeOfToken(const char *tok) {
    TypeNode *t = tok[0] == '`' ? parseTypeString(tok + 1) : nullptr;
    if (tok[0] != '`') {
        alert_report(1097, tok);
    }
    return t != nullptr ? t : typeVoid();
}

TypeNode *makeArray(TypeNode *t, uint32_t count) {
    TypeNode *a;
    if (t->kind == TK_QUALIFIER) {
        a = typeQualify(typeDerive(t->inner, TK_ARRAY), t->qualifiers);
    } else {
        a = typeDerive(t, TK_ARRAY);
    }
    setArrayCount(a, count);
    return a;
}

const char *joinName(const char *a, const char *b, const char *c) {
    std::string s(a);
    s.append(b);
    s.append(c);
    return sc_intern(s.c_str());
}

bool isFunction(TypeNode *t) { return typeUnqual(t) != nullptr && typeUnqual(t)->kind == TK_FUNCTION; }

// The tag of "[s", "[u", "[c": a new tag for the current level when the one
// found belongs to another level.
Symbol *tagFor(const char *name) {
    Symbol *tag = symLookup(name);
    if (tag->blockLevel != gen.blockLevel) {
        tag = symNew(name);
        tag->blockLevel = gen.blockLevel;
        symInsert(tag);
    }
    return tag;
}

void merge(Symbol *e, Symbol *n) {
    n->locFlags |= e->locFlags;
    TypeNode *nt = typeUnqual(n->type);
    if (nt != nullptr && nt->kind == TK_ARRAY && typeSize(e->type) < typeSize(n->type)) {
        // An array completed by a later declaration keeps the type nodes of
        // the first: expressions read before (a function of an earlier
        // module that uses an extern array defined in a later one) hold
        // them, and the pointer sizing resizes the symbol's own, so the
        // element size of their indexes follows it.
        TypeNode *et = typeUnqual(e->type);
        if (et != nullptr && et->kind == TK_ARRAY && et->count == 0 && typesEqual(e->type, n->type)) {
            setArrayCount(et, nt->count);
        } else {
            e->type = n->type;
        }
    }
    e->levelMask |= n->levelMask;
    if (n->kind == 'N') {
        return;
    }
    if ((n->flags & 0x80) != 0 && (e->flags & 0x80) == 0) {
        e->locFlags |= 0x10;
        e->flags |= 0x80;
        e->address = n->address;
    }
    if ((e->flags & SF_UNDEFINED) != 0 && (typeQualBits(e->type) & kQualConst) == 0 &&
        (typeQualBits(n->type) & kQualConst) != 0) {
        e->type = n->type;
    }
    if ((n->flags & SF_UNDEFINED) != 0 && (typeQualBits(n->type) & kQualConst) == 0 &&
        (typeQualBits(e->type) & kQualConst) != 0) {
        n->type = typeQualify(n->type, kQualConst);
    }
    bool differ = !typesEqual(e->type, n->type) || ((e->flags ^ n->flags) & 0x58) != 0 ||
                  (isFunction(e->type) && isFunction(n->type) && e->paramCount != n->paramCount);
    if (differ) {
        alert_report(1098, e->name, e->srcFile != nullptr ? e->srcFile : "", e->srcLine);
    }
    if ((n->flags & SF_UNDEFINED) == 0) {
        e->flags &= ~SF_UNDEFINED;
        e->srcFile = gen.curSrcFile;
        e->srcLine = gen.curSrcLine;
        if (isFunction(e->type)) {
            e->params.clear();
        }
    }
}

// Two structure definitions differ in kind, size or a member's type or width.
bool structDefsDiffer(TypeNode *a, TypeNode *b) {
    if (a == nullptr || b == nullptr || ((a->flags ^ b->flags) & TF_UNION) != 0 || a->size != b->size ||
        vec_size(a->members) != vec_size(b->members)) {
        return true;
    }
    for (unsigned i = 0; i < vec_size(a->members); ++i) {
        auto *ma = static_cast<Symbol *>(vec_get(a->members, i));
        auto *mb = static_cast<Symbol *>(vec_get(b->members, i));
        if (ma->bitField != mb->bitField || ma->bitWidth != mb->bitWidth || !typesEqual(ma->type, mb->type)) {
            return true;
        }
    }
    return false;
}

// A function-level name "F@name" (F: the current function's assembly name
// without a leading '_' before a letter); on a collision "F@rest_serial"
// with the name less its first character.
void nameInFunction(Symbol *n, bool wholeName) {
    std::string f = gen.curFunc != nullptr ? gen.curFunc->asmName : "";
    if (f.size() > 1 && f[0] == '_' && std::isalpha(static_cast<unsigned char>(f[1]))) {
        f.erase(0, 1);
    }
    std::string debug = n->debugName != nullptr ? n->debugName : "";
    std::string rest = debug.empty() ? debug : debug.substr(1);
    std::string name = f + "@" + (wholeName ? debug : rest);
    if (decls().staticNames.count(name) != 0) {
        name = f + "@" + rest + "_" + std::to_string(n->serial);
    }
    decls().staticNames.insert(name);
    n->asmName = n->labelName = sc_intern(name.c_str());
}

// Gives a file-level static a name of its own: "stem@name" after its source
// file, or the name with the symbol's serial when that is taken too. The C
// name stays the debug name.
void renameFileStatic(Symbol *s) {
    if (s->debugName == nullptr) s->debugName = s->asmName;
    std::string name = localStaticName(s);
    if (decls().staticNames.count(name) != 0 || std::isdigit(static_cast<unsigned char>(name[0]))) {
        name = std::string(s->asmName) + "_F" + std::to_string(s->serial);
    }
    decls().staticNames.insert(name);
    const bool label = s->labelName == nullptr || s->labelName == s->asmName;
    s->asmName = sc_intern(name.c_str());
    if (label) s->labelName = s->asmName;
    // A function's frame symbols made while its module was read follow it.
    if (isFunction(s->type)) funcFrameSymsRenamed(s);
}

// A new file-level symbol: a static whose assembly name a file-level symbol
// of another module holds takes a name of its own; a global takes its name
// from the statics of earlier modules that hold it. Without this two modules
// with a static of the same name (or one module's static named like another
// module's global) define one label twice.
void claimFileName(Symbol *n) {
    if (n->asmName == nullptr || (n->storage != 4 && n->storage != 5)) return;
    const std::string name = n->asmName;
    if (n->storage == 5) {
        if (n->blockLevel != 1) {
            decls().staticNames.insert(name);
            return;
        }
        if (decls().staticNames.count(name) != 0) {
            renameFileStatic(n);
        } else {
            decls().staticNames.insert(name);
            decls().fileStatics.emplace(name, n);
        }
        return;
    }
    auto [first, last] = decls().fileStatics.equal_range(name);
    for (auto it = first; it != last; ++it) renameFileStatic(it->second);
    decls().fileStatics.erase(name);
    decls().staticNames.insert(name);
}

}  // namespace

const std::vector<TypeNode *> &pointerStructTypes() { return decls().pointerStructs; }

void declReset() {
    decls().structDefs.clear();
    decls().pointerStructs.clear();
    decls().staticNames.clear();
    decls().fileStatics.clear();
}

void readVarRecord(PcodeReader &r) {
    const char *nameTok = readToken(r);
    std::string name = nameTok != nullptr ? nameTok : "";
    const char *typeTok = nameTok != nullptr ? readToken(r) : nullptr;
    if (typeTok == nullptr) {
        alert_report(714, ']');
        return;
    }
    Symbol *n = symNew(name.c_str());
    n->srcFile = gen.curSrcFile;
    n->srcLine = gen.curSrcLine;
    n->blockLevel = gen.blockLevel;
    n->kind = 'F';
    n->type = typeOfToken(typeTok);
    bool arrayForm = false;
    uint32_t dim = readDimension(r, arrayForm);
    if (arrayForm) {
        n->type = makeArray(n->type, dim);
    }
    bool definition = dim != 0;
    const char *clsTok = readToken(r);
    if (clsTok == nullptr) {
        alert_report(714, ']');
        return;
    }
    std::string cls = clsTok;
    bool closed = cls == "]";
    char letter = closed ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(cls[0])));
    size_t pos = 1;
    switch (letter) {
    case 'A':
        n->storage = 2;
        n->owner = gen.curFunc;
        break;
    case 'E':
        n->storage = 4;
        n->blockLevel = 0;
        break;
    case 'P':
    case 'R':
        n->flags |= 0x40 | (letter == 'R' ? 0x08 : 0);
        n->storage = 1;
        n->owner = gen.curFunc;
        n->paramCount = static_cast<uint8_t>(std::atoi(cls.c_str() + 1));
        while (pos < cls.size() && std::isdigit(static_cast<unsigned char>(cls[pos]))) {
            ++pos;
        }
        break;
    case 'S':
        n->storage = 5;
        break;
    case 'T':
        n->kind = 'N';
        break;
    default:
        alert_report(267);
        break;
    }
    // A parameter or automatic variable belongs to the body being read: one
    // outside any body has no frame to live in.
    if ((n->storage == 1 || n->storage == 2) && (gen.curFunc == nullptr || gen.blockLevel <= gen.moduleFloor)) {
        alert_report(kMsgLocalOutsideBody, name.c_str());
        if (!closed) skipToClose(r);
        return;
    }
    // Inside a body a function is only declared, and only as external (the
    // parser writes no other form there): a definition would make it the
    // function being read from here on, and a static declaration would hide
    // the program's function behind one that no body defines.
    if (isFunction(n->type) && n->kind != 'N' && (definition || n->storage != 4) && gen.curFunc != nullptr &&
        gen.blockLevel > gen.moduleFloor) {
        alert_report(kMsgFunctionInBody, name.c_str(), gen.curFunc->name);
        if (!closed) skipToClose(r);
        return;
    }
    if (n->owner != nullptr) {
        n->locFlags |= n->owner->locFlags & 0x4000;
    }
    uint32_t sz = typeSize(n->type);
    n->smallSize = sz >= 1 && sz <= 3 ? sz : 0;
    if (isFunction(n->type)) {
        n->locFlags |= 0x20000;
        if ((n->locFlags & 0x4000) == 0 && (typeQualBits(n->type) & 0x10) == 0 && gen.curLevelMask > 1) {
            n->levelMask = static_cast<uint16_t>(gen.curLevelMask & ~1u);
        }
        if (n->labelName == nullptr) {
            n->labelName = n->asmName;
        }
        if (pos < cls.size() && cls[pos] == 'f') {
            n->flags |= 0x40;
            ++pos;
        }
        n->paramCount = static_cast<uint8_t>(std::atoi(cls.c_str() + pos));
        while (pos < cls.size() && std::isdigit(static_cast<unsigned char>(cls[pos]))) {
            ++pos;
        }
        if (pos < cls.size() && cls[pos] == 'v') {
            n->flags |= 0x10;
            typeUnqual(n->type)->flags |= TF_VARIADIC;
            ++pos;
        }
    }
    if ((typeQualBits(n->type) & 0x2) != 0) {
        n->locFlags |= 0x10;
    }
    if (pos < cls.size() && cls[pos] == '@') {
        ++pos;
        if (pos < cls.size() && std::isdigit(static_cast<unsigned char>(cls[pos]))) {
            n->flags |= 0x80;
            n->address = static_cast<uint32_t>(std::strtoul(cls.c_str() + pos, nullptr, 10));
        } else {
            size_t end = pos;
            while (end < cls.size() && (std::isalnum(static_cast<unsigned char>(cls[end])) || cls[end] == '_')) {
                ++end;
            }
            n->placeBase = symLookup(cls.substr(pos, end - pos).c_str());
            n->locFlags |= n->placeBase->locFlags & 0x10;
            n->address = end + 1 < cls.size() ? static_cast<uint32_t>(std::strtoul(cls.c_str() + end + 1, nullptr, 10)) : 0;
        }
        pos = cls.find('`', pos);
    }
    if (pos < cls.size() && cls[pos] == '`' && isFunction(n->type)) {
        TypeNode *f = typeUnqual(n->type);
        size_t at = pos;
        while (at < cls.size() && cls[at] == '`') {
            size_t next = cls.find('`', at + 1);
            std::string piece = cls.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            if (TypeNode *p = parseTypeString(piece.c_str())) {
                vec_push(f->members, p);
            }
            at = next == std::string::npos ? cls.size() : next;
        }
    }
    if (n->kind == 'N') {
        if (!closed && !skipToClose(r)) {
            return;
        }
        sdbWriteTypedef(n);
    } else {
        if (n->storage == 4 && !isFunction(n->type) && gen.objRefTable.count(n->name) != 0) {
            n->locFlags |= 0x10;
        }
        if (n->storage != 1 && n->storage != 2) {
            n->labelNum = newLabel();
        }
        if (!closed) {
            const char *t = readToken(r);
            if (t == nullptr) {
                alert_report(714, ']');
                return;
            }
            if (std::strcmp(t, "]") != 0) {
                if (n->storage == 5) {
                    n->debugName = sc_intern(t);
                } else {
                    alert_report(722);
                }
                if (!skipToClose(r)) {
                    return;
                }
            }
        }
        if (!definition) {
            n->flags |= SF_UNDEFINED;
        }
    }
    if (gen.libraryCode && (n->storage == 4 || n->storage == 5)) {
        n->flags |= 0x100;
    }
    // Insertion or merging.
    Symbol *e = symFind(n->name);
    Symbol *result = n;
    if (e != nullptr && e->blockLevel == n->blockLevel && e->kind == 0) {
        // Only looked up so far: the declaration fills it.
        uint32_t keep = e->locFlags;
        Symbol *chain = e->chain;
        uint32_t serial = e->serial;
        *e = *n;
        e->chain = chain;
        e->serial = serial;
        e->locFlags |= keep;
        result = e;
        claimFileName(e);
    } else if (e != nullptr && e->blockLevel == n->blockLevel) {
        merge(e, n);
        result = e;
        if (n->kind == 'N') {
            return;
        }
    } else {
        symInsert(n);
        if (isFunction(n->type) && (typeQualBits(n->type) & 0x40) != 0) {
            n->locFlags |= 0x4000;
        }
        if (n->storage == 1 && gen.curFunc != nullptr) {
            gen.curFunc->params.push_back(n);
        } else if (n->storage == 2 && gen.curFunc != nullptr) {
            gen.curFunc->autos.push_back(n);
        }
        claimFileName(n);
        if (n->storage == 5 && !isFunction(n->type) && n->blockLevel >= 2 && gen.curFunc != nullptr) {
            nameInFunction(n, true);
            gen.curFunc->localStatics.push_back(n);
        } else if ((n->storage == 1 || n->storage == 2) && gen.curFunc != nullptr &&
                   (gen.curFunc->locFlags & 0x4000) == 0) {
            nameInFunction(n, false);
        }
    }
    if (result->kind == 'N') {
        return;
    }
    // File-level objects join the data layout; their region may follow from
    // their kind or address. One placed in another object ("@name+offset")
    // has no storage of its own: the parser reaches it through that object.
    if (n->placeBase != nullptr) result->placeBase = n->placeBase;
    if ((result->storage == 4 || result->storage == 5) && !isFunction(result->type) && result->placeBase == nullptr) {
        setVarRegion(result);
        addGlobalObject(result);
    }
    if (isFunction(result->type) && definition) {
        if (result->funcDefined) {
            alert_report(237, result->name);
        }
        result->funcDefined = true;
        gen.curFunc = result;
        auto mapped = gen.psectMapTable.find(gen.curSrcFile != nullptr ? gen.curSrcFile : "");
        if (mapped != gen.psectMapTable.end()) {
            auto text = mapped->second.find("text");
            if (text != mapped->second.end()) result->ownPsect = sc_intern(text->second.c_str());
        }
        result->flags &= ~SF_UNDEFINED;
        result->srcFile = gen.curSrcFile;
        result->srcLine = gen.curSrcLine;
    }
}

bool layoutStruct(TypeNode *type) {
    uint32_t size = 0;
    uint32_t b = 0;
    bool isUnion = (type->flags & TF_UNION) != 0;
    for (size_t i = 0; type->members != nullptr && i < vec_size(type->members); ++i) {
        auto *m = static_cast<Symbol *>(vec_get(type->members, i));
        uint32_t msize = typeSize(m->type);
        if (isUnion) {
            m->offset = 0;
            size = std::max(size, msize);
            continue;
        }
        if (m->bitField) {
            uint32_t w = m->bitWidth;
            m->offset = static_cast<uint16_t>(size);
            if (b == 0 || (b + w <= 8 && w != 0)) {
                m->bitOffset = static_cast<uint8_t>(b);
            } else {
                if (b != 0) {
                    size += 1;
                    m->offset = static_cast<uint16_t>(size);
                }
                b = 0;
                m->bitOffset = 0;
            }
            b += w;
            if (msize == 1 ? b > 7 : b >= 8) {
                size += 1;
                b %= 8;
            }
            continue;
        }
        if (b != 0) {
            size += 1;
            b = 0;
        }
        m->offset = static_cast<uint16_t>(size);
        size += msize;
    }
    uint32_t total = size + (b != 0 ? 1 : 0);
    type->alignMask = 0;
    if (type->size != total) {
        type->size = total;
        return true;
    }
    return false;
}

bool readStructRecord(PcodeReader &r, int kind) {
    const char *name = readToken(r);
    if (name == nullptr) {
        alert_report(714, ']');
        return false;
    }
    Symbol *tag = tagFor(name);
    tag->kind = 'D';
    tag->asmName = tag->labelName = joinName("S", std::to_string(tag->serial).c_str(), "");
    TypeNode *type = tag->type;
    if (type == nullptr || type == typeVoid() || type->kind != TK_STRUCT) {
        type = typeNewAggregate(TK_STRUCT);
        type->alignMask = 0;
        type->tag = tag;
        tag->type = type;
    }
    if (kind == OP_REC_UNION) {
        tag->flags |= 0x800;
        type->flags |= TF_UNION;
    }
    type->name = tag->asmName;
    vec_clear(type->members);
    bool pointers = false;
    bool volatileMember = false;
    for (;;) {
        const char *t = readToken(r);
        if (t == nullptr) {
            alert_report(714, ']');
            return false;
        }
        if (std::strcmp(t, "]") == 0) {
            break;
        }
        Symbol *m = symNew(t);
        m->kind = 'M';
        m->memberOf = type;
        if (t[0] == ':') {
            m->bitField = true;
            long w = std::strtol(t + 1, nullptr, 10);
            if (w > 8) {
                alert_report(741, static_cast<int>(w));
                w = 8;
            }
            m->bitWidth = static_cast<uint8_t>(w < 0 ? 0 : w);
            t = readToken(r);
            if (t == nullptr) {
                alert_report(714, ']');
                return false;
            }
        }
        m->type = typeOfToken(t);
        if ((typeQualBits(m->type) & 0x2) != 0) {
            volatileMember = true;
        }
        bool arrayForm = false;
        uint32_t dim = readDimension(r, arrayForm);
        if (arrayForm) {
            m->type = makeArray(m->type, dim);
        }
        m->memberIndex = static_cast<uint32_t>(vec_size(type->members));
        m->asmName = m->labelName =
            joinName(tag->asmName, "$", std::to_string(m->memberIndex).c_str());
        vec_push(type->members, m);
        TypeNode *u = typeUnqual(m->type);
        if ((u != nullptr && u->kind == TK_POINTER) || (m->type->flags & TF_POINTER) != 0) {
            pointers = true;
        }
    }
    if (pointers) {
        tag->flags |= 0x1000000;
        type->flags = (type->flags & ~TF_VARIADIC) | TF_POINTER;
        decls().pointerStructs.push_back(type);
    }
    if (volatileMember) {
        tag->type = typeQualify(type, 0x2);
    }
    return layoutStruct(type);
}

void readEnumRecord(PcodeReader &r) {
    const char *nameTok = readToken(r);
    if (nameTok == nullptr) {
        alert_report(714, ']');
        return;
    }
    std::string name = nameTok;
    Symbol *tag = tagFor(name.c_str());
    tag->kind = '>';
    TypeNode *type = typeNewAggregate(TK_ENUM);
    type->tag = tag;
    type->name = tag->asmName;
    tag->type = type;
    int32_t lo = 32767;
    int32_t hi = -32768;
    for (;;) {
        ExprNode *e = readExpr(r);
        if (e == nullptr) {
            alert_report(714, ']');
            return;
        }
        if (e->op == OP_EMPTY) {
            freeTree(e);
            break;
        }
        if (e->op == OP_ASM) {
            gen.phases.genStatement(e);
            continue;
        }
        const ExprNode *c = e;
        while (c->op == OP_CONV && c->left != nullptr) {
            c = c->left;
        }
        int32_t v = c->op == OP_CONST ? c->value : 0;
        freeTree(e);
        Symbol *m = symNew(name.c_str());
        m->kind = 'M';
        m->memberOf = type;
        m->memberIndex = static_cast<uint32_t>(vec_size(type->members));
        m->enumValue = static_cast<int16_t>(v);
        vec_push(type->members, m);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (lo >= -128 && hi <= 127) {
        type->size = 1;
        type->arith = AC_SIGNED;
    } else if (lo >= 0 && hi < 256) {
        type->size = 1;
        type->arith = AC_UNSIGNED;
    } else if (lo >= -32768 && hi <= 32767) {
        type->size = 2;
        type->arith = AC_SIGNED;
    } else if (lo >= 0 && hi < 65536) {
        type->size = 2;
        type->arith = AC_UNSIGNED;
    } else {
        alert_report(700, lo, hi);
        type->size = 2;
        type->arith = AC_SIGNED;
    }
    type->alignMask = 0;
    skipToClose(r);
}

void readNameRecord(PcodeReader &r) {
    const char *tagTok = readToken(r);
    Symbol *tag = tagTok != nullptr ? symLookup(tagTok) : nullptr;
    const char *debug = tag != nullptr ? readToken(r) : nullptr;
    if (debug == nullptr) {
        alert_report(714, ']');
        return;
    }
    debug = sc_intern(debug);
    tag->debugName = sc_intern(debug);
    TypeNode *type = typeUnqual(tag->type);
    if (tag->kind == 'D' && type != nullptr && type->kind == TK_STRUCT) {
        if (debug[0] != '.') {
            tag->asmName = tag->labelName = joinName("S", std::to_string(tag->serial).c_str(), debug);
        }
        std::string key = (type->flags & TF_UNION) != 0 ? "u:" : "s:";
        key += debug;
        for (size_t i = 0; i < vec_size(type->members); ++i) {
            auto *m = static_cast<Symbol *>(vec_get(type->members, i));
            const char *t = readToken(r);
            if (t == nullptr) {
                alert_report(714, ']');
                return;
            }
            if (std::strcmp(t, "]") == 0) {
                return;
            }
            m->debugName = sc_intern(t);
            m->asmName = m->labelName = joinName(tag->asmName, "$", t);
            key += ' ';
            key += t;
        }
        if (tag->tagAlias != nullptr) {
            alert_report(3511, tag->debugName);
        }
        auto range = decls().structDefs.equal_range(key);
        Symbol *same = nullptr;
        for (auto it = range.first; it != range.second; ++it) {
            if (!structDefsDiffer(typeUnqual(it->second->type), type)) {
                same = it->second;
                break;
            }
        }
        if (same != nullptr && same != tag) {
            tag->tagAlias = same;
        } else if (same == nullptr) {
            decls().structDefs.emplace(key, tag);
        }
        sdbWriteStruct(tag);
    } else if (tag->kind == '>' && type != nullptr) {
        for (size_t i = 0; i < vec_size(type->members); ++i) {
            auto *m = static_cast<Symbol *>(vec_get(type->members, i));
            const char *t = readToken(r);
            if (t == nullptr || std::strcmp(t, "]") == 0) {
                if (t == nullptr) {
                    alert_report(714, ']');
                }
                return;
            }
            m->debugName = sc_intern(t);
        }
        sdbWriteEnum(tag);
    }
    skipToClose(r);
}

void readDeclarationRecord(PcodeReader &r, int kind) {
    switch (kind) {
    case OP_REC_VAR:
        readVarRecord(r);
        break;
    case OP_REC_STRUCT:
    case OP_REC_UNION:
        readStructRecord(r, kind);
        break;
    case OP_REC_ENUM:
        readEnumRecord(r);
        break;
    case OP_REC_NAMES:
        readNameRecord(r);
        break;
    default:
        skipToClose(r);
        break;
    }
}
