#include "expand.h"

#include "alert.h"
#include "macrotab.h"
#include "scanner.h"
#include "streams.h"

// No macro is expanded yet: an identifier is read into the token buffer and
// passed on as it stands.
Unit expand_at(Unit u) {
    if (is_letter_unit(u)) read_identifier(u);
    return u;
}

bool paste_tokens() { return false; }

MacroDef *lookup_macro_at(Unit u) {
    read_identifier(u);
    MacroDef *m = macro_table_find(token_text(), MacroFind::Lookup);
    if (!m || m->active <= 0) return m;
    SourceStream *s = current_stream();
    if (s && !s->is_file && !s->is_expansion() && s->next && s->next->macro == m) return m;
    return nullptr;
}

void push_argument(int i) {
    SourceStream *s = current_stream();
    if (!s || !s->is_expansion() || i >= s->macro->params) {
        alert_report(152, i);
        return;
    }
    if (static_cast<size_t>(i) >= s->args.size() || s->args[static_cast<size_t>(i)].empty()) return;
    MacroDef *m = s->macro;
    SourceStream *arg = push_text(s->args[static_cast<size_t>(i)]);
    arg->reenable = m;
    --m->active;
}
