#include "sdbwriter.h"

#include <cstdio>
#include <cstring>

#include "alert.h"
#include "datadef.h"
#include "wholeprog_calls.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "pointers.h"
#include "regmodel.h"
#include "symtypes.h"

namespace {

struct SdbState {
    std::string lastFile;   // empty: no marker written yet
    bool haveMarker = false;
    int16_t lastLine = 0;
};

SdbState &sdb() {
    static SdbState s;
    return s;
}

constexpr uint32_t kTypeWritten = TF_SDB_WRITTEN;
constexpr uint32_t kNonReentrantQual = 0x40;   // a qualifier bit that keeps a function off the stack

const char *asmNameOf(const Symbol *s) { return s->asmName != nullptr ? s->asmName : (s->name ? s->name : ""); }

bool inRegister(const Symbol *s) { return (s->locFlags & LF_IN_REGISTER) == LF_IN_REGISTER; }

// The item of one qualifier node: a letter for every table row whose bits it holds.
void appendQualifiers(std::string &out, uint32_t bits) {
    for (const IcQualifier *q = ic_qualifiers; q->letter != 0; ++q) {
        if ((q->bits & bits) != 0) out += q->letter;
    }
}

void appendTypeString(std::string &out, Symbol *sym, bool typedefForm) {
    out += '`';
    PointerInfo *info = sym->ptrInfo;
    bool reentrant = (sym->locFlags & LF_REENTRANT) != 0 && (typeQualBits(sym->type) & kNonReentrantQual) == 0;
    // The outermost array of a typedef, at the top or below one qualifier, is the record's count.
    TypeNode *skip = nullptr;
    if (typedefForm) {
        TypeNode *t = sym->type;
        if (t != nullptr && t->kind == TK_QUALIFIER) t = t->inner;
        if (t != nullptr && t->kind == TK_ARRAY) skip = t;
    }
    for (TypeNode *t = sym->type; t != nullptr; t = t->inner) {
        switch (t->kind) {
        case TK_POINTER: {
            out += '*';
            char letter = info != nullptr ? ptrClassLetter(info) : 0;
            if (letter != 0) {
                out += '.';
                out += letter;
            }
            info = info != nullptr ? info->next : nullptr;
            continue;
        }
        case TK_FUNCTION:
            if (reentrant) out += 'R';
            out += '(';
            continue;
        case TK_ARRAY:
            if (t != skip) out += '[' + std::to_string(t->count) + ']';
            continue;
        case TK_QUALIFIER:
            appendQualifiers(out, t->qualifiers);
            continue;
        default:
            out += t->name != nullptr ? t->name : "v";
            out += ' ';
            return;
        }
    }
    out += "v ";
}

// The element count a typedef record carries, 0 when its type is no array.
uint32_t typedefCount(TypeNode *t) {
    if (t != nullptr && t->kind == TK_QUALIFIER) t = t->inner;
    return t != nullptr && t->kind == TK_ARRAY ? t->count : 0;
}

void put(const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), gen.sdbFile);
}

}  // namespace

void sdbReset() { sdb() = SdbState{}; }

void sdbLineMarker() {
    if (gen.sdbFile == nullptr || gen.curSrcFile == nullptr || *gen.curSrcFile == '\0') return;
    SdbState &s = sdb();
    const int16_t line = static_cast<int16_t>(gen.curSrcLine);
    if (!s.haveMarker || s.lastFile != gen.curSrcFile) {
        std::fprintf(gen.sdbFile, "\"%d %s\n", line, gen.curSrcFile);
    } else if (line != s.lastLine) {
        std::fprintf(gen.sdbFile, "\"%d\n", line);
    } else {
        return;
    }
    s.haveMarker = true;
    s.lastFile = gen.curSrcFile;
    s.lastLine = line;
}

void holdSdbLine() {
    const SdbState &s = sdb();
    if (gen.sdbFile != nullptr && s.haveMarker && static_cast<int32_t>(gen.curSrcLine) == s.lastLine + 1) {
        gen.curSrcLine = static_cast<unsigned>(s.lastLine);
    }
}

std::string sdbTypeString(Symbol *sym, bool typedefForm) {
    std::string out;
    appendTypeString(out, sym, typedefForm);
    return out;
}

void sdbWriteType(Symbol *sym) {
    if (gen.sdbFile != nullptr) put(sdbTypeString(sym));
}

void sdbWriteVar(Symbol *sym) {
    if (gen.sdbFile == nullptr || sym == nullptr || (sym->flags & SF_MADE) != 0) return;
    if ((sym->locFlags & 0x3) == 0 && sym->storage <= 3) return;
    useSymbolPosition(sym);
    if (sym->storage == 5 && sym->debugName == nullptr) sym->debugName = asmNameOf(sym);
    TypeNode *t = sym->type;
    while (t != nullptr && (t->kind == TK_POINTER || t->kind == TK_FUNCTION || t->kind == TK_QUALIFIER)) t = t->inner;
    if (t != nullptr && (t->kind == TK_ARRAY || t->kind == TK_STRUCT || t->kind == TK_ENUM) &&
        (t->flags & kTypeWritten) == 0) {
        t->flags |= kTypeWritten;
        sdbLineMarker();
    }
    sym->flags |= kSdbWritten;
    sdbLineMarker();

    TypeNode *u = sym->type != nullptr && sym->type->kind == TK_QUALIFIER ? sym->type->inner : sym->type;
    const bool function = u != nullptr && u->kind == TK_FUNCTION;
    std::string rec = "[v ";
    rec += function ? symLabelOf(sym) : asmNameOf(sym);
    rec += ' ';
    appendTypeString(rec, sym, false);
    rec += " 1 ";
    if (sym->storage == 2 && (sym->flags & SF_MEM_PARAM) != 0) {
        rec += 'p';
    } else {
        rec += sym->storage >= 0 && sym->storage <= 5 ? "tpares"[sym->storage] : ' ';
    }
    rec += ' ';
    rec += std::to_string(static_cast<long>(typeSize(sym->type)));
    rec += ' ';
    switch (sym->storage) {
    case 1:
    case 2:
        if (inRegister(sym))
            rec += regName(sym->reg);
        else
            rec += std::to_string(static_cast<long>(static_cast<int16_t>(sym->address)));
        rec += " ]\n";
        break;
    case 3:
        rec += regName(sym->reg);
        rec += " ]\n";
        break;
    case 4:
        if ((sym->flags & SF_ABSOLUTE) != 0)
            rec += '@' + std::to_string(static_cast<unsigned long>(sym->address));
        else if (inRegister(sym))
            rec += regName(sym->reg);
        else
            rec += '0';
        rec += " ]\n";
        break;
    case 5: {
        const char *d = sym->debugName;
        if (d != nullptr && *d == '_') ++d;
        rec += d != nullptr && *d != '\0' ? d : "0";
        rec += " ]\n";
        break;
    }
    default:
        rec += "]\n";
        break;
    }
    put(rec);
}

void sdbWriteTypedef(Symbol *sym) {
    if (gen.sdbFile == nullptr || sym == nullptr) return;
    sdbLineMarker();
    std::string rec = "[v ";
    rec += asmNameOf(sym);
    rec += ' ';
    const uint32_t count = typedefCount(sym->type);
    appendTypeString(rec, sym, true);
    TypeNode *outer = sym->type != nullptr && sym->type->kind == TK_QUALIFIER ? sym->type->inner : sym->type;
    rec += outer != nullptr && outer->kind == TK_ARRAY ? ' ' + std::to_string(count) + "a " : std::string(" 1 ");
    rec += "t " + std::to_string(static_cast<long>(typeSize(sym->type))) + " ]\n";
    put(rec);
}

void sdbWriteStruct(Symbol *tag) {
    if (gen.sdbFile == nullptr || tag == nullptr) return;
    TypeNode *type = typeUnqual(tag->type);
    if (type == nullptr || type->kind != TK_STRUCT) return;
    std::string rec = "[";
    rec += (tag->flags & 0x800) != 0 ? 'u' : 's';
    rec += " S" + std::to_string(tag->serial) + ' ';
    rec += tag->debugName != nullptr ? tag->debugName : ".";
    rec += ' ' + std::to_string(static_cast<long>(type->size)) + ' ';
    for (size_t i = 0; type->members != nullptr && i < vec_size(type->members); ++i) {
        auto *m = static_cast<Symbol *>(vec_get(type->members, i));
        appendTypeString(rec, m, false);
        rec += "1 ";
        rec += m->debugName != nullptr ? m->debugName : ".";
        rec += ' ' + std::to_string(static_cast<long>(typeSize(m->type)));
        rec += ' ' + std::to_string(static_cast<long>(static_cast<int16_t>(m->offset))) + ' ';
        if (m->bitField) {
            rec += ':' + std::to_string(m->bitWidth) + ':' + std::to_string(m->bitOffset) + " \n";
        }
    }
    rec += "]\n";
    put(rec);
}

void sdbWriteEnum(Symbol *tag) {
    if (gen.sdbFile == nullptr || tag == nullptr) return;
    TypeNode *type = typeUnqual(tag->type);
    if (type == nullptr || type->kind != TK_ENUM) return;
    std::string rec = "[e ";
    rec += asmNameOf(tag);
    rec += ' ';
    rec += tag->debugName != nullptr ? tag->debugName : ".";
    if (TypeNode *b = basicTypeFor(type->size, type->arith)) {
        rec += " `";
        rec += b->name != nullptr ? b->name : "";
    }
    rec += '\n';
    for (size_t i = 0; type->members != nullptr && i < vec_size(type->members); ++i) {
        auto *m = static_cast<Symbol *>(vec_get(type->members, i));
        rec += m->debugName != nullptr ? m->debugName : ".";
        rec += ' ' + std::to_string(static_cast<long>(m->enumValue)) + '\n';
    }
    rec += "]\n";
    put(rec);
}

uint32_t signatValue(Symbol *func) {
    if (func == nullptr) return 0;
    TypeNode *t = func->type;
    uint32_t size = typeSize(t);
    uint32_t v = size > 7 ? 7 : size;
    // The class of the value: a function's is its result's.
    TypeNode *u = typeUnqual(t);
    while (u != nullptr && u->kind == TK_FUNCTION) u = typeUnqual(u->inner);
    uint32_t cls = 3;
    if (u != nullptr && (u->kind == TK_BASIC || u->kind == TK_ENUM || u->kind == TK_POINTER)) {
        const uint8_t a = u->kind == TK_POINTER ? static_cast<uint8_t>(AC_UNSIGNED) : u->arith;
        cls = a == AC_SIGNED ? 0 : a == AC_UNSIGNED ? 1 : a == AC_FLOAT ? 2 : 3;
    }
    v |= cls << 3;
    const uint32_t r = func->paramCount & 0xffu;
    if (r != 0 && (func->flags & SF_PARAM) != 0) v |= 0x20;
    if ((gen.mFlags & MF_AUTOSTATIC) != 0) {
        v |= 0x40;
        if ((func->flags & 0x10) != 0) v |= 0x200;
    }
    const uint32_t q = typeQualBits(t);
    if ((q & 0x8) != 0) v |= 0x80;
    if ((q & 0x4) != 0) v |= 0x100;
    if ((q & ~0xffu) != 0) v |= 0x400;
    v |= (r & 0xfu) << 12;
    return v & 0xffffu;
}
