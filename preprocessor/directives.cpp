#include "directives.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "alert.h"
#include "evaluate.h"
#include "expand.h"
#include "include.h"
#include "macrotab.h"
#include "output.h"
#include "prexel.h"
#include "scanner.h"
#include "streams.h"
#include "wstr.h"

namespace {

enum class Directive {
    Unknown,
    If,
    Ifdef,
    Ifndef,
    Elif,
    Else,
    Endif,
    Include,
    Define,
    Undef,
    Line,
    Error,
    Warning,
    Assert,
    Pragma,
    Ident,
    Asm,
    Endasm,
};

struct DirectiveEntry {
    const char16_t *name;
    Directive kind;
    bool skipped;  // read and dropped inside a false conditional group
};

// The directive names; letter case counts.
constexpr DirectiveEntry kDirectives[] = {
    {u"if", Directive::If, true},          {u"ifdef", Directive::Ifdef, true},
    {u"ifndef", Directive::Ifndef, true},  {u"elif", Directive::Elif, false},
    {u"else", Directive::Else, false},     {u"endif", Directive::Endif, false},
    {u"include", Directive::Include, true}, {u"define", Directive::Define, true},
    {u"undef", Directive::Undef, true},    {u"line", Directive::Line, true},
    {u"error", Directive::Error, true},    {u"warning", Directive::Warning, true},
    {u"assert", Directive::Assert, true},  {u"pragma", Directive::Pragma, true},
    {u"ident", Directive::Ident, true},    {u"asm", Directive::Asm, true},
    {u"endasm", Directive::Endasm, true},
};

// Conditional frame flags.
constexpr uint8_t kWasCompiling = 0x1;  // the text around the conditional was compiled
constexpr uint8_t kElseSeen = 0x2;
constexpr uint8_t kTrueSeen = 0x4;      // one of its groups has been taken

struct CondFrame {
    uint8_t flags;
    int32_t line;  // line of the last #if, #ifdef, #ifndef or #elif
};

// Nested conditionals allowed; one more is reported, and the frame is still
// kept, so that the nesting after it stays right.
constexpr size_t kMaxCondFrames = 31;
// Include files open at once.
constexpr size_t kMaxIncludeDepth = 200;

bool g_compiling = true;
std::vector<CondFrame> g_frames;

// Longest include name accepted, in bytes.
constexpr size_t kMaxIncludeName = 2058;

void push_frame(uint8_t flags) {
    if (g_frames.size() == kMaxCondFrames) alert_report(144);
    g_frames.push_back({flags, pp.line});
}

// The rest of the line is read and dropped; its newline stays for the
// end-of-line check.
void drop_to_line_end() {
    Unit u;
    do {
        u = next_unit();
    } while (u != '\n' && u != 0);
    unget_unit();
}

// The end-of-line check: nothing but blanks may be left on the line.
void end_of_line() {
    const Unit u = skip_blanks();
    if (u == '\n' || u == 0) return;
    alert_report(163);
    skip_line();
}

// The test of #if, #elif, #ifdef and #ifndef.
void cond_test(Directive kind) {
    g_frames.back().line = pp.line;
    Unit u = skip_blanks();
    if (u == '\n' || u == 0) {
        alert_report(108);
        unget_unit();
        return;
    }
    bool result;
    if (kind == Directive::If || kind == Directive::Elif) {
        unget_unit();
        const unsigned errors = alert_error_count();
        result = eval_if() != 0;
        // A faulty expression has been reported; the rest of its line goes.
        if (alert_error_count() != errors) drop_to_line_end();
    } else {
        if (!is_letter_unit(u)) {
            alert_report(108);
            drop_to_line_end();
            return;
        }
        result = lookup_macro_at(u) != nullptr;
        if (kind == Directive::Ifndef) result = !result;
    }
    g_compiling = result;
    if (result) g_frames.back().flags |= kTrueSeen;
}

// #include: the name between "<" and ">" or between double quotes.
void do_include() {
    Unit u = expand_at(skip_blanks());
    Unit close;
    if (u == '<') {
        close = '>';
    } else if (u == '"') {
        close = '"';
    } else {
        if (u == '\n') unget_unit();  // the line end stays the directive's
        alert_report(109);
        return;
    }
    std::u16string name;
    scanner_set_raw(true);
    for (;;) {
        u = next_unit();
        if (u == close) break;
        if (u == '\n' || u == 0) {
            unget_unit();
            break;
        }
        name.push_back(u);
    }
    scanner_set_raw(false);
    std::string bytes = bytes_from_units(name);
    if (bytes.size() > kMaxIncludeName) {
        alert_report(1423, static_cast<unsigned>(kMaxIncludeName));
        return;
    }
    size_t open_files = 0;
    for (SourceStream *s = current_stream(); s; s = s->next) open_files += s->is_file;
    if (open_files > kMaxIncludeDepth) {
        // Also what stops a file that includes itself.
        alert_report(1425, bytes, static_cast<unsigned>(kMaxIncludeDepth));
        return;
    }
    const bool quoted = close == '"';
    if (include_search(bytes, quoted)) return;
    std::string slashed = bytes;
    for (char &c : slashed)
        if (c == '\\') c = '/';
    if (slashed != bytes && include_search(slashed, quoted)) return;
    alert_report(141, "include", bytes);  // one message: the name itself was well formed
}

// The rest of the line after blanks, comments removed, no expansion; the
// newline stays in the input.
UnitString rest_of_line() {
    Unit u = skip_blanks();
    work_clear();
    while (u != '\n' && u != 0) {
        if (u != kEndExpansion) save_unit(u);
        u = next_unit();
    }
    unget_unit();
    UnitString text(work_text());
    work_clear();
    return text;
}

void do_line() {
    UnitString text = rest_of_line();
    size_t i = 0;
    uint64_t number = 0;
    for (; i < text.size() && is_digit_unit(text[i]); ++i)
        number = std::min<uint64_t>(number * 10 + (text[i] - '0'), uint64_t(INT32_MAX) + 1);
    if (number > INT32_MAX) {
        alert_report(1442, bytes_from_units(text.substr(0, i)));
        return;
    }
    // The directive's own newline then makes the next line that number.
    pp.line = static_cast<int32_t>(number) - 1;
    while (i < text.size() && is_blank_unit(text[i])) ++i;
    while (!text.empty() && is_blank_unit(text.back())) text.pop_back();
    if (i < text.size()) {
        std::u16string_view name(text);
        name.remove_prefix(i);
        if (name[0] == '"') {
            const size_t last = name.rfind(u'"');
            if (last > 0) name = name.substr(1, last - 1);
        }
        if (SourceStream *s = current_stream()) {
            s->line_name.assign(name);
            s->has_line_name = true;
        }
    }
    pp.need_marker = true;
}

void do_endasm() {
    if (!pp.in_asm) alert_report(105);
    pp.in_asm = false;
}

// The "#if !defined NAME" form of an include guard, read from the line as
// the file holds it (blanks only between its words): the name, or empty.
UnitString if_not_defined_name(const SourceStream *s) {
    const Unit *p = s->buffer.data(), *end = p + s->len;
    auto blanks = [&] {
        const Unit *from = p;
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        return p != from;
    };
    auto word = [&](std::u16string_view w) {
        if (static_cast<size_t>(end - p) < w.size() || std::u16string_view(p, w.size()) != w) return false;
        p += w.size();
        return true;
    };
    blanks();
    if (!word(u"#")) return {};
    blanks();
    if (!word(u"if")) return {};
    blanks();
    if (!word(u"!")) return {};
    blanks();
    if (!word(u"defined")) return {};
    const bool gap = blanks();
    const bool paren = word(u"(");
    if (paren) blanks();
    else if (!gap) return {};
    if (p == end || !is_letter_unit(*p)) return {};
    UnitString name;
    while (p < end && (is_letter_unit(*p) || is_digit_unit(*p))) {
        if (name.size() < static_cast<size_t>(pp.ident_limit)) name.push_back(*p);
        ++p;
    }
    blanks();
    if (paren && !word(u")")) return {};
    blanks();
    if (!word(u"\n") || p != end) return {};
    return name;
}

// Include guard: the directive `kind` read from the file of `w`, before it
// is carried out. Returns true when it may open the guard.
bool guard_before(GuardWatch &w, Directive kind, const SourceStream *s) {
    switch (w.state) {
    case GuardWatch::Start:
        if (g_compiling && g_frames.size() == w.depth) {
            if (kind == Directive::Ifndef) {
                w.if_form = false;
                return true;
            }
            if (kind == Directive::If && !macro_table_find(u"defined", MacroFind::Lookup)) {
                w.guard = if_not_defined_name(s);
                w.if_form = true;
                if (!w.guard.empty()) return true;
            }
        }
        w.state = GuardWatch::Failed;
        return false;
    case GuardWatch::Inside:
        if (kind == Directive::Asm || kind == Directive::Endasm ||
            ((kind == Directive::Else || kind == Directive::Elif) && g_frames.size() == w.depth + 1))
            w.state = GuardWatch::Failed;
        return false;
    case GuardWatch::After:
        w.state = GuardWatch::Failed;
        return false;
    default:
        return false;
    }
}

Directive find_directive(std::u16string_view name) {
    for (const DirectiveEntry &d : kDirectives)
        if (name == d.name) return d.kind;
    if (pp.kavrim && name == u"undefine") return Directive::Undef;
    return Directive::Unknown;
}

bool skipped_when_not_compiling(Directive kind) {
    for (const DirectiveEntry &d : kDirectives)
        if (d.kind == kind) return d.skipped;
    return false;
}

}  // namespace

bool compiling() { return g_compiling; }

size_t open_conditionals() { return g_frames.size(); }

bool open_conditional_line(int32_t *line) {
    if (g_frames.empty()) return false;
    *line = g_frames.front().line;
    return true;
}

int do_directive(int pending) {
    // The "#" itself came out of an expansion or pushed-back text.
    const bool from_text = !current_is_file();
    // An include file read for the first time is watched for a guard.
    SourceStream *const here = current_stream();
    GuardWatch *watch = !from_text && here->watch.state != GuardWatch::Off ? &here->watch : nullptr;
    if (watch) ++watch->directives;
    Unit u = skip_blanks();
    if (u == '\n' || u == 0) return pending + 1;
    UnitString name;
    if (is_digit_unit(u)) {
        // A "#" followed by a number is a #line.
        unget_unit();
        name = u"line";
    } else {
        read_identifier(u);
        name = token_text();
    }
    const Directive kind = find_directive(name);
    if (from_text || !current_is_file()) alert_report(161, bytes_from_units(name));
    const bool opens_guard = watch && guard_before(*watch, kind, here);

    if (!g_compiling && skipped_when_not_compiling(kind)) {
        if (kind == Directive::If || kind == Directive::Ifdef || kind == Directive::Ifndef) push_frame(0);
        skip_line();
        return pending + 1;
    }
    if (!pp.list_only && pending > 0 &&
        (kind == Directive::Line || kind == Directive::Pragma || kind == Directive::Asm ||
         kind == Directive::Endasm)) {
        out_text("\n");
        --pending;
    }

    switch (kind) {
    case Directive::If:
    case Directive::Ifdef:
    case Directive::Ifndef:
        push_frame(kWasCompiling);
        cond_test(kind);
        if (opens_guard) {
            if (kind == Directive::Ifndef) watch->guard = token_text();
            watch->state = GuardWatch::Inside;
        }
        break;
    case Directive::Elif: {
        if (g_frames.empty() || (g_frames.back().flags & kElseSeen)) {
            alert_report(g_frames.empty() ? 102 : 101, bytes_from_units(name));
            skip_line();
            return pending + 1;
        }
        CondFrame &f = g_frames.back();
        if ((f.flags & kWasCompiling) && !(f.flags & kTrueSeen)) {
            cond_test(Directive::Elif);
            break;
        }
        g_compiling = false;
        skip_line();
        return pending + 1;
    }
    case Directive::Else: {
        if (g_frames.empty() || (g_frames.back().flags & kElseSeen)) {
            alert_report(g_frames.empty() ? 102 : 101, bytes_from_units(name));
            skip_line();
            return pending + 1;
        }
        CondFrame &f = g_frames.back();
        f.flags |= kElseSeen;
        g_compiling = (f.flags & kWasCompiling) && !g_compiling && !(f.flags & kTrueSeen);
        break;
    }
    case Directive::Endif: {
        if (g_frames.empty()) {
            alert_report(102, bytes_from_units(name));
            skip_line();
            return pending + 1;
        }
        const bool was = g_frames.back().flags & kWasCompiling;
        if (!g_compiling && was) pp.need_marker = true;
        g_compiling = was;
        g_frames.pop_back();
        if (watch && watch->state == GuardWatch::Inside && g_frames.size() == watch->depth)
            watch->state = GuardWatch::After;
        break;
    }
    case Directive::Include:
        // The line's newline is still to come (after the included file), and
        // the main loop counts it then.
        do_include();
        return pending;
    case Directive::Define:
        do_define();
        break;
    case Directive::Undef:
        do_undef();
        break;
    case Directive::Line:
        do_line();
        break;
    case Directive::Error:
        alert_report(103, bytes_from_units(rest_of_line()));
        break;
    case Directive::Warning:
        alert_report(162, bytes_from_units(rest_of_line()));
        break;
    case Directive::Assert: {
        const unsigned errors = alert_error_count();
        if (eval_if() == 0) alert_report(104);
        if (alert_error_count() != errors) drop_to_line_end();
        break;
    }
    case Directive::Pragma:
        // The rest of the line is then read as an ordinary text line.
        if (pp.list_only) return 0;
        flush_blank_lines(pending);
        out_text("#pragma ");
        return 0;
    case Directive::Ident:
        break;
    case Directive::Asm:
        if (pp.in_asm) alert_report(106);
        write_marker();
        skip_line();
        out_text("#asm\n");
        pp.in_asm = true;
        return 0;
    case Directive::Endasm:
        do_endasm();
        if (pp.list_only) {
            drop_to_line_end();
        } else {
            pending = flush_blank_lines(pending);
            out_text("#endasm ");
            for (;;) {
                u = next_unit();
                if (u == '\n' || u == 0) break;
                out_unit(u);
            }
            unget_unit();
        }
        break;
    case Directive::Unknown:
        alert_report(107, bytes_from_units(name));
        break;
    }
    end_of_line();
    return pending + 1;
}

void kavrim_line() {
    // Up to three letters or digits, with their lower-case forms.
    UnitString read, lower;
    auto lower_of = [](Unit c) -> Unit { return (c >= 'A' && c <= 'Z') ? static_cast<Unit>(c + 32) : c; };
    auto give_back = [&] {
        if (read.size() == 1) unget_unit();
        else push_text(read);
    };
    while (read.size() < 3) {
        const Unit c = next_unit();
        read.push_back(c);
        const int cls = char_class(c);
        if (cls != kClassLetter && cls != kClassDigit) {
            if (c == 0) {
                read.pop_back();
                if (!read.empty()) push_text(read);
            } else if (read.size() == 1) {
                unget_unit();
            } else {
                push_text(read);
            }
            return;
        }
        lower.push_back(lower_of(c));
    }
    const Unit fourth = next_unit();
    read.push_back(fourth);
    lower.push_back(lower_of(fourth));
    const int key = lower[0] + 2 * lower[2];
    const char16_t *word = key == 'i' + 2 * 'd' ? u"ifdef" : key == 'i' + 2 * 'n' ? u"ifndef" : nullptr;
    if (!word || fourth == 0) {
        if (fourth == 0) read.pop_back();
        give_back();
        return;
    }
    const std::u16string_view w(word);
    for (size_t i = 0; i < lower.size(); ++i) {
        if (lower[i] != w[i]) {
            give_back();
            return;
        }
    }
    while (lower.size() < w.size()) {
        const Unit c = next_unit();
        if (c == 0) {
            give_back();
            return;
        }
        read.push_back(c);
        lower.push_back(lower_of(c));
        if (lower.back() != w[lower.size() - 1]) {
            give_back();
            return;
        }
    }
    const Unit after = next_unit();
    if (!is_blank_unit(after)) {
        if (after != 0) read.push_back(after);
        give_back();
        return;
    }
    const Unit name = skip_blanks();
    bool defined = false;
    if (is_letter_unit(name)) defined = lookup_macro_at(name) != nullptr;
    else unget_unit();
    const bool yes = (w == u"ifdef") == defined;
    push_text(yes ? u"if 1" : u"if 0");
}
