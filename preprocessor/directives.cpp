#include "directives.h"

#include <string>

#include "alert.h"
#include "expand.h"
#include "include.h"
#include "prexel.h"
#include "scanner.h"
#include "streams.h"
#include "wstr.h"

namespace {

bool g_compiling = true;

// Longest include name accepted, in bytes.
constexpr size_t kMaxIncludeName = 2058;

// #include: the name between "<" and ">" or between double quotes.
void do_include() {
    Unit u = expand_at(skip_blanks());
    Unit close;
    if (u == '<') close = '>';
    else if (u == '"') close = '"';
    else {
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
    const bool quoted = close == '"';
    if (include_search(bytes, quoted)) return;
    std::string slashed = bytes;
    for (char &c : slashed)
        if (c == '\\') c = '/';
    if (slashed != bytes && include_search(slashed, quoted)) return;
    alert_report(141, "include", bytes);
    alert_report(109);
}

}  // namespace

bool compiling() { return g_compiling; }

bool open_conditional_line(int32_t *) { return false; }

void kavrim_line() {}

int do_directive(int pending) {
    Unit u = skip_blanks();
    if (u == '\n' || u == 0) return pending + 1;
    std::u16string name;
    if (is_digit_unit(u)) {
        unget_unit();
        name = u"line";
    } else {
        read_identifier(u);
        name = token_text();
    }
    if (name == u"include") {
        do_include();
        return pending + 1;
    }
    // The other directives are not carried out yet: the line is dropped.
    skip_line();
    return pending + 1;
}
