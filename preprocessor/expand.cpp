#include "expand.h"

#include <string>
#include <utility>
#include <vector>

#include "alert.h"
#include "format.h"
#include "macropage.h"
#include "macrotab.h"
#include "scanner.h"
#include "streams.h"
#include "wstr.h"

namespace {

// The argument buffer: the texts of the arguments being collected. Every
// expansion sets it back to where it stood when that expansion began, so the
// arguments of an outer call still being collected stay intact.
UnitString g_args;
bool g_args_full = false;
// The macro that started the current chain of nested expansions.
MacroDef *g_chain_start = nullptr;
uint32_t g_expansions = 0;

void reset_args(size_t to) {
    if (g_args.size() > to) g_args.resize(to);
    g_args_full = false;
}

bool is_pushed_text(const SourceStream *s) { return s && !s->is_file && !s->is_expansion(); }

// Reads the rest of a directive line that is in error, leaving its newline
// for the end-of-line check.
void drop_rest_of_line(Unit u) {
    while (u != '\n' && u != 0) u = next_unit();
    unget_unit();
}

std::string printable_unit(Unit u) {
    if (u >= 0x20 && u < 0x7F) return fmt("%c", static_cast<char>(u));
    return fmt("0x%x", static_cast<unsigned>(u));
}

std::u16string_view without_leading_markers(std::u16string_view t) {
    while (!t.empty() && t.front() == kNoExpand) t.remove_prefix(1);
    return t;
}

// The body of a #define, read into the work buffer up to the end of the
// line (which stays unread).
void read_body(std::u16string_view name, const std::vector<UnitString> &params) {
    work_clear();
    auto last_is_blank = [] {
        std::u16string_view w = work_text();
        return !w.empty() && w.back() == ' ';
    };
    Unit u = skip_blanks();
    for (;;) {
        if (u == '\n' || u == 0) {
            unget_unit();
            break;
        }
        if (u == '#') {
            Unit n = next_unit();
            if (n == '#') {
                // "##": the paste marker, without the blanks around it.
                if (last_is_blank()) work_drop_last();
                save_unit(kPaste);
                u = skip_blanks();
                const int cls = char_class(u);
                if (cls != kClassLetter && cls != kClassDigit) {
                    if (u >= 0x21 && u < 0x7F) alert_report(137, printable_unit(u));
                    else alert_report(138);
                }
                continue;
            }
            // "#" before an operand: the stringise marker, then the operand.
            if (is_blank_unit(n)) n = skip_blanks();
            save_unit(kStringise);
            u = n;
            continue;
        }
        const int cls = char_class(u);
        if (cls == kClassDigit || cls == kClassPoint) {
            scan_number(u, save_unit);
        } else if (cls == kClassLetter) {
            read_identifier(u);
            std::u16string_view id = token_text();
            size_t i = 0;
            while (i < params.size() && params[i] != id) ++i;
            if (i < params.size()) {
                save_unit(static_cast<Unit>(kParam0 + i));
            } else {
                if (id == name) save_unit(kNoExpand);
                for (Unit t : id) save_unit(t);
            }
        } else if (cls == kClassQuote) {
            if (!scan_string(u, save_unit)) alert_report(113);
        } else if (cls == kClassBlank) {
            if (!last_is_blank()) save_unit(' ');
        } else if (u == '\\') {
            save_unit(u);
            u = next_unit();
            if (u == 0) continue;
            save_unit(u);
            if (u == '\n') pp.need_marker = true;
        } else if (u != kEndExpansion) {
            save_unit(u);
        }
        u = next_unit();
    }
    if (last_is_blank()) work_drop_last();
}

// Collects one argument, starting with u, into the argument buffer. Returns
// the "," or ")" that ended it, or 0 at the end of input.
Unit collect_argument(Unit u, const MacroDef *called) {
    const size_t start = g_args.size();
    int nest = 0;
    bool space = false, have = true;
    for (;;) {
        if (!have) u = next_unit();
        have = false;
        if (u == 0) return 0;
        if (u == kEndExpansion) continue;
        if (u == kPaste) {
            // Kept, so that a paste in the argument is made when it is read.
            save_arg_unit(u);
            space = false;
            continue;
        }
        if (u == '\n' || is_blank_unit(u)) {
            if (u == '\n') pp.need_marker = true;
            space = true;
            continue;
        }
        if (nest == 0 && (u == ',' || u == ')')) return u;
        if (is_letter_unit(u) && is_pushed_text(current_stream())) {
            // From pushed text an identifier is offered for expansion first.
            const Unit r = expand_at(u);
            if (may_paste_after(char_class(r)) && paste_tokens(r)) continue;
            if (!is_letter_unit(r)) {
                u = r;
                have = true;
                continue;
            }
            if (space && g_args.size() > start) save_arg_unit(' ');
            space = false;
            const std::u16string_view id = token_text();
            if (id.front() != kNoExpand && id == called->name) save_arg_unit(kNoExpand);
            for (Unit t : id) save_arg_unit(t);
            continue;
        }
        if (space && g_args.size() > start) save_arg_unit(' ');
        space = false;
        if (char_class(u) == kClassQuote) {
            scan_string(u, save_arg_unit);
            continue;
        }
        save_arg_unit(u);
        if (u == '\\') {
            u = next_unit();
            if (u == 0) return 0;
            save_arg_unit(u);
        } else if (u == '(') {
            ++nest;
        } else if (u == ')') {
            --nest;
        }
    }
}

// The expansion could not take place and no stream was pushed for it.
bool not_expanded() {
    if (pp.depth > 0) --pp.depth;
    return false;
}

}  // namespace

uint32_t expansions_made() { return g_expansions; }

void save_arg_unit(Unit u) {
    if (u == kEndExpansion) return;
    if (g_args.size() + 1 < kArgBufferSize) {
        g_args.push_back(u);
        return;
    }
    if (!g_args_full) {
        g_args_full = true;
        alert_report(149);
    }
}

void do_define() {
    Unit u = skip_blanks();
    if (!is_letter_unit(u)) {
        alert_report(112);
        drop_rest_of_line(u);
        return;
    }
    const SourceStream *here = current_stream();
    const std::string *file = here ? macro_file_name(here->name) : nullptr;
    const int32_t line = pp.line;
    MacroDef *old = lookup_macro_at(u);
    const UnitString name(token_text());

    // The parameter list, when "(" follows the name at once.
    std::vector<UnitString> params;
    int32_t count = kObjectLike;
    u = next_unit();
    if (u == '(') {
        bool too_many = false;
        for (;;) {
            u = skip_blanks();
            if (u == ')') break;
            if (!is_letter_unit(u)) {
                alert_report(112);
                drop_rest_of_line(u);
                return;
            }
            read_identifier(u);
            if (params.size() == static_cast<size_t>(kMaxParams)) {
                // Parameters past the last slot are read and left out.
                if (!too_many) alert_report(148);
                too_many = true;
            } else {
                params.emplace_back(token_text());
            }
            u = skip_blanks();
            if (u == ',') continue;
            if (u == ')') break;
            alert_report(112);
            drop_rest_of_line(u);
            return;
        }
        count = static_cast<int32_t>(params.size());
    } else {
        unget_unit();
    }

    read_body(name, params);
    UnitString body(work_text());
    work_clear();

    const bool redefined = old != nullptr;
    const bool same = redefined && old->has_text && old->text == body;
    std::string old_file;
    int32_t old_line = 0;
    MacroDef *m = old;
    if (m) {
        old_file = m->file ? *m->file : std::string();
        old_line = m->line;
    } else {
        m = macro_table_find(name, MacroFind::Define);
        m->file = file;
        m->line = line;
    }
    m->has_text = true;
    m->text = std::move(body);
    m->params = count;
    html_macro_row(m);
    if (redefined && !same) alert_report(111, bytes_from_units(name), old_file, old_line);
}

void do_undef() {
    Unit u = skip_blanks();
    if (!is_letter_unit(u)) {
        alert_report(114);
        drop_rest_of_line(u);
        return;
    }
    read_identifier(u);
    // The record stays allocated: an expansion being read may refer to it.
    macro_table_find(token_text(), MacroFind::Delete);
}

MacroDef *lookup_macro_at(Unit u) {
    read_identifier(u);
    MacroDef *m = macro_table_find(token_text(), MacroFind::Lookup);
    if (!m || m->active <= 0) return m;
    SourceStream *s = current_stream();
    if (is_pushed_text(s) && s->next && s->next->macro == m) return m;
    return nullptr;
}

Unit expand_at(Unit u) {
    if (current_is_file()) pp.depth = 0;
    while (is_letter_unit(u)) {
        MacroDef *m = lookup_macro_at(u);
        if (!m) break;
        // The left operand of a paste is not expanded.
        const Unit next = next_unit();
        unget_unit();
        if (next == kPaste) break;
        if (!expand_macro(m)) break;
        u = next_unit();
    }
    return u;
}

bool expand_macro(MacroDef *m) {
    html_macro_row(m);
    if (pp.depth >= kMaxExpansionDepth - 1) {
        const std::string first = g_chain_start ? bytes_from_units(g_chain_start->name) : std::string();
        alert_report(115, bytes_from_units(m->name), first);
        // The rest of this chain of expansions is dropped.
        for (;;) {
            const Unit u = next_unit();
            if (u == 0) break;
            if (current_is_file()) {
                unget_unit();
                break;
            }
        }
        pp.depth = 0;
        return false;
    }
    if (pp.depth == 0) g_chain_start = m;
    ++pp.depth;

    if (m->params == kDynamicLine) {
        push_text(units_from_bytes(fmt("%d", pp.line)));
        return true;
    }
    if (m->params == kDynamicFile) {
        const SourceStream *f = nearest_file_stream();
        if (!f) return not_expanded();
        UnitString text(1, '"');
        for (Unit c : f->shown_name()) {
            if (c == '\\') text.push_back(c);
            text.push_back(c);
        }
        text.push_back('"');
        push_text(text);
        return true;
    }

    const size_t base = g_args.size();
    std::vector<std::pair<size_t, size_t>> args;  // start and length in the argument buffer
    if (m->params >= 0) {
        // Look for "(": a function-like name without it is a plain identifier.
        bool newline = false, blank = false, passed = false;
        Unit u;
        for (;;) {
            u = next_unit();
            if (u == kEndExpansion || is_blank_unit(u)) {
                blank = passed = true;
            } else if (u == '\n') {
                newline = passed = true;
                blank = false;
            } else {
                break;
            }
        }
        if (u != '(') {
            if (!passed) {
                unget_unit();
                return not_expanded();
            }
            UnitString back;
            if (newline) back.push_back('\n');
            if (blank) back.push_back(' ');
            if (u != 0) back.push_back(u);
            push_text(back);
            return false;
        }
        if (newline) pp.need_marker = true;

        const int32_t start_line = pp.line;
        bool too_many = false, at_end = false;
        for (;;) {
            u = next_unit();
            while (u == '\n' || u == kEndExpansion || is_blank_unit(u)) {
                if (u == '\n') pp.need_marker = true;
                u = next_unit();
            }
            if (u == ')') break;
            if (u == 0) {
                at_end = true;
                break;
            }
            if (args.size() == static_cast<size_t>(kMaxParams) && !too_many) {
                // Arguments past the last slot are read and left out.
                alert_report(151);
                too_many = true;
            }
            const size_t start = g_args.size();
            const Unit end = collect_argument(u, m);
            if (too_many) reset_args(start);
            else args.emplace_back(start, g_args.size() - start);
            if (end == 0) {
                at_end = true;
                break;
            }
            if (end == ')') break;
        }
        if (at_end) {
            alert_report(116, start_line);
            args.clear();
            reset_args(base);
        }
        if (static_cast<int32_t>(args.size()) != m->params)
            alert_report(171, bytes_from_units(m->name), static_cast<int32_t>(args.size()), m->params);
    }

    auto arg_text = [&](int i) -> std::u16string_view {
        if (i < 0 || static_cast<size_t>(i) >= args.size()) return {};
        return std::u16string_view(g_args).substr(args[static_cast<size_t>(i)].first,
                                                  args[static_cast<size_t>(i)].second);
    };
    auto have_arg = [&](int i) { return i >= 0 && static_cast<size_t>(i) < args.size(); };

    // Body substitution into the expansion text; what does not fit is
    // dropped (a text as a whole) with one report.
    UnitString out;
    bool overflow = false;
    auto fits = [&](size_t n) {
        if (out.size() + n < kExpansionSize) return true;
        if (!overflow) alert_report(153, bytes_from_units(m->name));
        overflow = true;
        return false;
    };
    const UnitString &body = m->text;
    for (size_t k = 0; k < body.size(); ++k) {
        const Unit x = body[k];
        if (x == kStringise) {
            if (k + 1 < body.size() && is_param_code(body[k + 1])) {
                const std::u16string_view a = arg_text(body[++k] - kParam0);
                UnitString s(1, '"');
                for (Unit c : a) {
                    if (c == '\\' || c == '"') s.push_back('\\');
                    s.push_back(c);
                }
                s.push_back('"');
                if (fits(s.size())) out += s;
            } else {
                alert_report(172);
                if (fits(1)) out.push_back('#');
                if (k + 1 < body.size() && fits(1)) out.push_back(body[++k]);
            }
            continue;
        }
        if (x == kPaste) {
            // Pasted arguments are not expanded before pasting.
            if (!out.empty() && is_param_code(out.back())) {
                const int i = out.back() - kParam0;
                out.pop_back();
                const std::u16string_view a = arg_text(i);
                if (fits(a.size())) out += a;
            }
            if (fits(1)) out.push_back(kPaste);
            if (k + 1 < body.size() && is_param_code(body[k + 1])) {
                const int i = body[++k] - kParam0;
                if (have_arg(i)) {
                    const std::u16string_view a = arg_text(i);
                    const size_t marker = (a.empty() || a[0] != kNoExpand) ? 1 : 0;
                    if (fits(marker + a.size())) {
                        if (marker) out.push_back(kNoExpand);
                        out += a;
                    }
                }
            }
            continue;
        }
        if (fits(1)) out.push_back(x);
    }

    bool has_params = false;
    for (Unit x : out) has_params = has_params || is_param_code(x);
    SourceStream *s = push_text(out);
    ++g_expansions;
    s->name = m->name;
    s->macro = m;
    ++m->active;
    if (has_params && !args.empty() && m->params >= 1) {
        s->args.assign(static_cast<size_t>(m->params), UnitString());
        for (int i = 0; i < m->params && static_cast<size_t>(i) < args.size(); ++i) s->args[static_cast<size_t>(i)] = arg_text(i);
    }
    reset_args(base);
    return true;
}

void push_argument(int i) {
    SourceStream *s = current_stream();
    if (!s || !s->is_expansion() || i >= s->macro->params) {
        alert_report(152, i);
        return;
    }
    if (static_cast<size_t>(i) >= s->args.size() || s->args[static_cast<size_t>(i)].empty()) return;
    MacroDef *m = s->macro;
    // The text is copied first: pushing may reuse the memory of the stream list.
    const UnitString text = s->args[static_cast<size_t>(i)];
    SourceStream *arg = push_text(text);
    arg->reenable = m;
    --m->active;
}

bool paste_tokens(Unit u) {
    if (is_letter_unit(u)) return paste_text(without_leading_markers(token_text()));
    const Unit left[1] = {u};
    return paste_text(std::u16string_view(left, 1));
}

bool paste_text(std::u16string_view left_in) {
    const Unit n = next_unit();
    if (n != kPaste) {
        unget_unit();
        return false;
    }
    UnitString joined(left_in.substr(0, kMaxPasteLength));
    const UnitString left = joined;
    // The right operand: a macro name there is expanded first.
    Unit r = expand_at(next_unit());
    int cls = char_class(r);
    UnitString right;
    if (cls == kClassLetter) {
        right = without_leading_markers(token_text());
        if (right.empty()) {
            // A no-expand marker before an argument that is not a name.
            r = next_unit();
            cls = char_class(r);
        }
    }
    if (!right.empty()) {
        // An identifier.
    } else if (cls == kClassDigit) {
        // A number: its digits, letters and points.
        right.push_back(r);
        for (;;) {
            const Unit c = next_unit();
            const int k = char_class(c);
            if (k != kClassDigit && k != kClassLetter && k != kClassPoint) {
                unget_unit();
                break;
            }
            right.push_back(c);
        }
    } else if (r == '+' || r == '-' || r == '&' || r == '|' || r == '<' || r == '>') {
        right.push_back(r);
    } else {
        alert_report(169, printable_unit(r));
        unget_unit();
    }
    if (left.size() + right.size() > kMaxPasteLength) alert_report(155, bytes_from_units(left));
    else joined += right;
    push_text(joined);
    return true;
}
