#include "listfix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "alert.h"
#include "format.h"
#include "io.h"
#include "link.h"
#include "lkhost.h"
#include "options.h"
#include "outfile.h"
#include "reloc.h"
#include "stringcache.h"
#include "text.h"

namespace {

constexpr size_t kListBuffer = 0x7000;   // listing text collected before it is written
constexpr size_t kPrintMax = 1023;       // longest text of one list_printf

char g_fix_buffer[IO_STREAM_BUFFER];

// The listing being made: its text is collected and written in large pieces.
struct Listing {
    OutFile file;
    std::string text;
    bool write_failed = false;

    void write_out() {
        if (text.empty()) return;
        if (!write_failed && std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) {
            write_failed = true;
            alert_report(413, "list file");
        }
        text.clear();
    }
    void append(const char *p, size_t n) {
        if (!text.empty() && text.size() + n > kListBuffer - 1) write_out();
        text.append(p, n);
    }
};

// Formats at most 1023 characters into the listing.
template <typename... Args>
void list_printf(Listing &l, const char *format, const Args &...args) {
    std::string s = fmt(format, args...);
    l.append(s.data(), std::min(s.size(), kPrintMax));
}

// The directory part of a path, up to and including its last separator;
// empty when it has none.
std::string directory_of(const char *path) {
    std::string p = path ? path : "";
    size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

// True (message 2108) when the listing would replace the fix-up file, an
// input or an output of the link.
bool listing_clashes(const std::string &listing, const std::string &fixup) {
    auto same = [&](const std::string &other) {
        return !other.empty() && same_file(other.c_str(), listing.c_str());
    };
    bool clash = same(fixup) || same(g_opt.out_file) || same(g_opt.sym_file) || same(g_opt.avmap_file) ||
                 same(g_opt.udf_file) || (g_opt.map && same(g_opt.map_file));
    for (const std::string &in : g_opt.inputs) clash = clash || same(in);
    if (clash) alert_report(2108, listing);
    return clash;
}

// Prints the relocated value area: `digits` hex digits of its start, read
// in the link's byte order. Other digit counts print nothing.
void print_field(Listing &l, const uint8_t *area, unsigned digits) {
    switch (digits) {
    case 1: list_printf(l, "%1.1X", area[0] & 0xFu); break;
    case 2: list_printf(l, "%2.2X", unsigned{area[0]}); break;
    case 3: list_printf(l, "%3.3X", get16(area) & 0xFFFu); break;
    case 4: list_printf(l, "%4.4X", get16(area)); break;
    case 5: list_printf(l, "%5.5lX", get32(area) & 0xFFFFFu); break;
    case 6: list_printf(l, "%6.6lX", get32(area) & 0xFFFFFFu); break;
    case 7: list_printf(l, "%7.7lX", get32(area) & 0xFFFFFFFu); break;
    case 8: list_printf(l, "%8.8lX", get32(area)); break;
    default: break;
    }
}

// One LISTFIX: {4-byte value area, position, type, digits, expression}.
// The area becomes the pending data for the time of its relocation; the
// module's own pending TEXT is written first and restored afterwards.
void list_field(Listing &l, const RecBody &body) {
    ListFixInfo fix;
    if (!listfix_parse(body.span(), fix)) {
        alert_report(2103, "LISTFIX");
        return;
    }
    const unsigned position = fix.position, type = fix.type;
    const RelocField field = reloc_field(type);
    if (position + field.bytes > 4) {
        alert_report(2109, type, position);
        return;
    }
    text_flush_all();
    rec_flush();
    const PendingText saved = text_pending();
    PendingText &area = text_pending();
    area = PendingText();
    std::memcpy(area.bytes, fix.area, 4);
    area.data_length = 4;
    area.valid = true;

    LinkCursor cur(body);
    cur.seek(ListFixInfo::kExprAt);
    reloc_clear_expr_symbol();
    std::optional<uint32_t> v = reloc_eval(cur, position, type);
    if (v) {
        uint32_t value = *v;
        if ((type & RELOC_KIND) == 0x70) value -= text_state().link_address + position;
        reloc_apply(position, type, value, 0);
    }
    uint8_t result[4];
    std::memcpy(result, area.bytes, 4);
    text_pending() = saved;
    print_field(l, result, fix.digits);
}

// Reads the fix-up file up to a record that is not IDENT, LISTTEXT, LISTFIX
// or CONDSKIP. CONDSKIP here hides what follows while its value is not 0.
void read_fixups(RecordReader &in, Listing &l) {
    bool skipping = false;
    RecBody body;
    for (;;) {
        RecStatus st = in.next_header();
        g_in.count = in.count();
        if (st == RecStatus::Ok && in.type() != REC_IDENT && in.type() != REC_LISTTEXT &&
            in.type() != REC_LISTFIX && in.type() != REC_CONDSKIP)
            return;
        if (st == RecStatus::Ok) st = in.read_body(body);
        if (st != RecStatus::Ok) {
            rec_report(st, in);
            return;
        }
        switch (in.type()) {
        case REC_LISTTEXT:
            if (!skipping) l.append(reinterpret_cast<const char *>(body.bytes), body.length);
            break;
        case REC_LISTFIX:
            if (!skipping) list_field(l, body);
            break;
        case REC_CONDSKIP: {
            LinkCursor cur(body);
            std::optional<uint32_t> v = reloc_eval(cur, 0, 0x34);
            skipping = v && *v != 0;
            break;
        }
        default:   // IDENT: nothing to do
            break;
        }
    }
}

}  // namespace

void list_fixup() {
    RecBody body;
    if (!rec_read_body(body)) return;
    std::string fixup, listing_given;
    if (!listreloc_parse(body.span(), fixup, listing_given)) {
        alert_report(2103, "LISTRELOC");
        return;
    }
    if (g_opt.norlf || g_opt.relocatable) return;

    // The fix-up file by its own name, else in the directory of the input
    // that names it; the listing then goes to that directory too.
    std::string fixup_path = fixup, listing = listing_given;
    FILE *in = fixup.empty() ? nullptr : std::fopen(fixup.c_str(), "rb");
    if (!in) {
        const std::string dir = directory_of(g_link.records[g_link.input_index].name);
        if (!dir.empty() && !fixup.empty()) {
            fixup_path = dir + fixup;
            listing = dir + listing_given;
            in = std::fopen(fixup_path.c_str(), "rb");
        }
    }
    if (!in) {
        alert_report(524, fixup);
        return;
    }
    Listing l;
    if (listing_clashes(listing, fixup_path)) {
        std::fclose(in);
        return;
    }
    if (listing_given.empty() || !l.file.open(listing, false)) {
        std::fclose(in);
        alert_report(524, listing);
        return;
    }
    std::setvbuf(in, g_fix_buffer, _IOFBF, sizeof g_fix_buffer);

    // Messages about the fix-up file show its name and its record count.
    const char *saved_name = g_link.current_name, *saved_library = g_link.current_library;
    const unsigned saved_count = g_in.count;
    const unsigned errors = alert_error_count();
    g_link.current_name = sc_intern(fixup.c_str());
    g_link.current_library = nullptr;
    g_in.count = 0;
    reloc_set_list_mode(true);

    RecordReader reader(in);
    read_fixups(reader, l);
    l.write_out();

    reloc_set_list_mode(false);
    g_link.current_name = saved_name;
    g_link.current_library = saved_library;
    g_in.count = saved_count;
    std::fclose(in);
    // A listing from a fix-up file that could not be read whole is not kept.
    if (alert_error_count() != errors || l.write_failed) {
        l.file.discard();
    } else if (!l.file.commit()) {
        alert_report(413, "list file");
    }
}
