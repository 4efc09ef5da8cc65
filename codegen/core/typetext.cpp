// The readable text of a type for reports and diagnostics.
#include <cstdio>
#include <string>

#include "icode.h"
#include "symtypes.h"

namespace {

constexpr size_t kTextLimit = 1023;  // characters; the buffer holds a NUL more

struct TextBuf {
    std::string text;
    bool full = false;
    void add(std::string_view piece) {
        if (full || text.size() + piece.size() > kTextLimit) {
            full = true;
            return;
        }
        text.append(piece);
    }
};

const char *basicWord(char letter) {
    switch (letter) {
    case 'c':
        return "char ";
    case 'i':
        return "int ";
    case 'l':
        return "long ";
    case 's':
        return "short ";
    default:
        return nullptr;
    }
}

void appendTypeText(TextBuf &b, TypeNode *t) {
    while (!b.full) {
        if (t == nullptr) {
            b.add("(NOTYPE)");
            return;
        }
        switch (t->kind) {
        case TK_POINTER:
            b.add("PTR ");
            t = t->inner;
            continue;
        case TK_FUNCTION:
            b.add("FTN(");
            for (unsigned i = 0; i < vec_size(t->members) && !b.full; ++i) {
                appendTypeText(b, static_cast<TypeNode *>(vec_get(t->members, i)));
                b.add(",");
            }
            if (t->flags & TF_VARIADIC) {
                b.add("...");
            }
            b.add(")");
            t = t->inner;
            continue;
        case TK_ARRAY: {
            appendTypeText(b, t->inner);
            char count[24];
            std::snprintf(count, sizeof count, "[%lu]", static_cast<unsigned long>(t->count));
            b.add(count);
            return;
        }
        case TK_QUALIFIER: {
            const IcQualifier *row = ic_qualifiers;
            while (row->letter != 0 && row->bits != t->qualifiers) {
                ++row;
            }
            if (row->letter != 0) {
                b.add(row->name);
            } else if ((t->qualifiers & ~0x8001Fu) != 0) {
                char q[24];
                std::snprintf(q, sizeof q, "Q_0%o ", t->qualifiers & ~0x8001Fu);
                b.add(q);
            }
            b.add(" ");
            t = t->inner;
            continue;
        }
        case TK_BASIC: {
            std::string_view name = t->name != nullptr ? t->name : "";
            switch (t->arith) {
            case AC_NONE:
                b.add("void ");
                break;
            case AC_SIGNED:
            case AC_UNSIGNED: {
                if (t->arith == AC_UNSIGNED) {
                    b.add("unsigned ");
                }
                size_t at = t->arith == AC_UNSIGNED ? 1 : 0;
                const char *word = name.size() > at ? basicWord(name[at]) : nullptr;
                b.add(word != nullptr ? std::string_view(word) : name);
                break;
            }
            case AC_FLOAT:
                b.add(name == "f" ? "float " : "double ");
                break;
            case AC_BIT:
                b.add("bit ");
                break;
            default:
                break;
            }
            return;
        }
        case TK_STRUCT:
            b.add("struct ");
            if (t->tag != nullptr && t->tag->debugName != nullptr) {
                for (const char *candidate : {t->tag->debugName, t->tag->asmName, t->name}) {
                    if (candidate != nullptr && b.text.size() + std::string_view(candidate).size() <= kTextLimit) {
                        b.add(candidate);
                        break;
                    }
                }
            }
            return;
        case TK_ENUM:
            b.add("enum ");
            b.add(t->name != nullptr ? t->name : "");
            return;
        default:
            return;
        }
    }
}

}  // namespace

const char *typeText(TypeNode *t) {
    static std::string result;
    TextBuf b;
    appendTypeText(b, t);
    result = std::move(b.text);
    return result.c_str();
}
