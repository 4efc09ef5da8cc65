#include "symfile.h"

#include <cstring>

#include "alert.h"
#include "io.h"
#include "options.h"
#include "psect.h"
#include "sym.h"
#include "text.h"

void symfile_write(const char *name, uint32_t value, uint32_t flags, LinkSymbol *psect) {
    const char *psect_text = "";
    LinkSymbol *p = psect;
    if (p) {
        value /= psect_delta(p);
        if (!g_opt.symbols_only) psect_text = p->name;
        // A merged or appended psect speaks for its parent from here on.
        if (p->rec && sym_namespace(p->flags) == SYM_PSECT && p->link) p = p->link;
    }
    if (g_opt.binary) return;
    if (g_opt.symbols_only && (flags & 0x6)) return;
    const bool with_selector = g_opt.selector_expr_given;
    const size_t psect_length = std::strlen(psect_text), name_length = std::strlen(name);
    const size_t n = (with_selector ? 8 : 6) + psect_length + 1 + name_length + 1;
    if (n > REC_MAX_BODY) {
        alert_report(2102, with_selector ? REC_XSYM : REC_SYM);
        return;
    }
    uint8_t entry[REC_MAX_BODY];
    put32(entry, value);
    put16(entry + 4, flags & 0xFFFF);
    size_t at = 6;
    if (with_selector) {
        put16(entry + 6, p && p->rec ? p->rec->selector : 0);
        at = 8;
    }
    std::memcpy(entry + at, psect_text, psect_length + 1);
    at += psect_length + 1;
    std::memcpy(entry + at, name, name_length + 1);
    rec_add(with_selector ? REC_XSYM : REC_SYM, entry, static_cast<unsigned>(n));
}
