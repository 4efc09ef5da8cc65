#include "symfile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "alert.h"
#include "av.h"
#include "format.h"
#include "io.h"
#include "link.h"
#include "options.h"
#include "psect.h"
#include "segments.h"
#include "sym.h"
#include "symbolfile.h"
#include "text.h"

namespace {

enum class Form { None, Short, Long, Mapped };

struct SymfileState {
    std::string last_path;  // the input path written last (long form)
};

SymfileState &sf() {
    static SymfileState s;
    return s;
}

Form form() {
    if (!g_link.sym_out) return Form::None;
    if (g_opt.sym_form != SYMFILE_LONG) return Form::Short;
    return g_opt.avmap_file.empty() ? Form::Long : Form::Mapped;
}

void put(const std::string &text) { std::fputs(text.c_str(), g_link.sym_out); }

// The path of the input being read (a library module's is its library's);
// none outside the inputs.
const char *input_path() { return g_link.current_library ? g_link.current_library : g_link.current_name; }

// The long form's path line of the current input, when it differs from the
// one written last.
void path_line() {
    const char *path = input_path();
    if (path && *path && sf().last_path != path) {
        put(symf_path_line(path));
        sf().last_path = path;
    }
}

// The long form's line: the input's path first whenever it changes.
void long_line(const char *name, uint32_t value, uint32_t flags, const LinkSymbol *p) {
    path_line();
    SymfPsect psect;
    if (p && p->rec) {
        const PsectRecord *r = p->rec;
        psect.link = r->link;
        psect.load = r->load;
        psect.klass = r->cls ? r->cls->name : nullptr;
    }
    put(symf_long_line(name, value, flags, p && p->rec ? &psect : nullptr, g_opt.sym_classes));
}

void text_line(const char *name, uint32_t value, uint32_t flags, const LinkSymbol *p) {
    switch (form()) {
    case Form::None:
        return;
    case Form::Short:
        if ((flags & SYM_KIND) == KIND_LABEL || (flags & SYM_KIND) == KIND_UNDEFINED)
            put(symf_short_line(value, name));
        return;
    case Form::Mapped:
        // The value is in the psect's address units already, as in the other forms.
        put(symf_mapped_symbol_line(name, p ? avmap_space_of(p) : avmap_lookup(""), value, p != nullptr));
        return;
    case Form::Long:
        long_line(name, value, flags, p);
        return;
    }
}

// The symbol's entry in the output object.
void object_entry(const char *name, uint32_t value, uint32_t flags, const char *psect_text, const LinkSymbol *p) {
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

}  // namespace

void symfile_reset() { sf() = SymfileState(); }

void symfile_write(const char *name, uint32_t value, uint32_t flags, LinkSymbol *psect) {
    const char *psect_text = "";
    const LinkSymbol *p = psect;
    if (p) {
        value /= psect_delta(p);
        if (!g_opt.symbols_only) psect_text = p->name;
        // A merged or appended psect speaks for its parent from here on.
        if (sym_namespace(p->flags) == SYM_PSECT && p->link) p = p->link;
    }
    if (std::strncmp(name, "fast_interrupt", 14) != 0) text_line(name, value, flags, p);
    object_entry(name, value, flags, psect_text, p);
}

void symfile_module_start() {
    InputRecord *m = current_module();
    if (!m) return;
    // Every input names itself, locals or not: the debug converter finds a
    // module's symbolic-debug file through this line.
    if (form() == Form::Long && !g_opt.no_symbols) path_line();
    for (LinkSymbol *s : m->locals) {
        if (sym_namespace(s->flags)) continue;
        LinkSymbol *p = s->link;
        if (p && sym_namespace(p->flags) == SYM_PSECT) {
            if (p->link && p->rec) {  // a psect inside another: count from the other
                s->value += p->rec->link;
                s->link = p = p->link;
            }
            if (!g_opt.relocatable && !(p->flags & SYM_ABSOLUTE) && p->rec) s->value += p->rec->link;
        }
        if (g_opt.no_symbols || g_opt.no_locals) continue;
        if (g_opt.no_generated && sym_compiler_generated(s->name)) continue;
        symfile_write(s->name, s->value, s->flags & 0xFFFF, s->link);
    }
}

void symfile_segments() {
    const Form f = form();
    if (f == Form::Long && g_opt.sym_classes) {
        put(std::string(kSymfSegments) + "\n");
        for (const Segment &s : segments())
            if (s.size) put(symf_segment_line(s.name, s.link, s.size, s.class_name, s.load));
    }
    if (f == Form::Mapped) {
        for (const Segment &s : segments())
            if (s.size) put(symf_mapped_segment_line(s.name, avmap_space(s.name, s.class_name), s.link, s.size));
    }
    if (f == Form::Long) put(std::string(kSymfLocals) + "\n");
}
