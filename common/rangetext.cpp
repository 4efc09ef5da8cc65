#include "rangetext.h"

#include <cstring>

#include "alert.h"

namespace {

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The messages of each form, by the field that went wrong.
struct RangeSpecMessages {
    unsigned no_equals;   // no "=" at all (the reader stops)
    unsigned bad_third;   // the number after a second "-"
};

constexpr RangeSpecMessages kClassMessages = {442, 448};
constexpr RangeSpecMessages kLinkMessages = {441, 446};

constexpr unsigned kMsgNoRange = 442;
constexpr unsigned kMsgBadLow = 443;
constexpr unsigned kMsgNoDash = 444;
constexpr unsigned kMsgBadHigh = 445;
constexpr unsigned kMsgBadLoad = 447;
constexpr unsigned kMsgBadCount = 448;
constexpr unsigned kMsgLeftOver = 449;

}  // namespace

int mc_parse_number(const char **cursor, uint32_t *result) {
    const char *p = *cursor;
    unsigned base = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (hex_digit_value(*p) < 0) return 1;
    const char *first = p;
    while (hex_digit_value(*p) >= 0) ++p;
    const char *end = p;  // one past the digits that are converted
    switch (*p) {
    case 'H': case 'h':
        base = 16;
        ++p;
        break;
    case 'O': case 'o': case 'Q': case 'q':
        base = 8;
        ++p;
        break;
    default:
        if (base == 0) {
            base = 10;
            if (end[-1] == 'D' || end[-1] == 'd') --end;
        }
        break;
    }
    *cursor = p;
    // A lone "D" is a suffix without digits.
    if (end == first) return 1;
    uint32_t value = 0;
    for (const char *c = first; c < end; ++c) {
        const int d = hex_digit_value(*c);
        if (static_cast<unsigned>(d) >= base) return 1;
        value = value * base + static_cast<uint32_t>(d);
    }
    *result = value;
    return 0;
}

bool range_spec_read(const char *text, RangeSpecForm form, RangeSpec &out) {
    out = RangeSpec{};
    const bool link = form == RangeSpecForm::Link;
    const RangeSpecMessages &msg = link ? kLinkMessages : kClassMessages;
    auto report = [&out](unsigned number, auto... args) {
        ++out.reports;
        alert_report(number, args...);
    };

    const char *p = text ? std::strchr(text, '=') : nullptr;
    if (!p) {
        if (link)
            report(msg.no_equals, text ? text : "");
        else
            report(msg.no_equals);
        return false;
    }
    out.name.assign(text, p);
    // The number messages name the whole text in the class form, the class
    // in the link form.
    const char *subject = link ? out.name.c_str() : text;

    for (;;) {
        ++p;  // past "=" or ","
        if (*p == 0) {
            report(kMsgNoRange);
            return false;
        }
        RangeSpecItem item;
        bool bad = false;
        if (mc_parse_number(&p, &item.lo)) {
            report(kMsgBadLow, subject);
            bad = true;
        }
        if (*p == '-') {
            ++p;
        } else {
            report(kMsgNoDash);
            bad = true;
            if (*p) ++p;  // the separator's place is skipped all the same
        }
        if (mc_parse_number(&p, &item.hi)) {
            report(kMsgBadHigh, subject);
            bad = true;
        }
        if (*p == '-') {
            ++p;
            item.has_third = true;
            if (mc_parse_number(&p, &item.third)) {
                report(msg.bad_third, subject);
                bad = true;
            }
        }
        if (link && *p == '/') {
            ++p;
            item.has_load = true;
            if (mc_parse_number(&p, &item.load)) {
                report(kMsgBadLoad, subject);
                bad = true;
            }
        }
        if (*p == '*' || *p == 'x' || *p == 'X') {
            ++p;
            if (mc_parse_number(&p, &item.count)) {
                report(kMsgBadCount, subject);
                bad = true;
            }
        }
        if (!bad && item.hi < item.lo) {
            // A range that ends below its start holds no address at all.
            report(kMsgBadHigh, subject);
            bad = true;
        }
        if (!bad) out.ranges.push_back(item);
        if (*p != ',') break;
    }

    if (!link && *p == '/') {
        ++p;
        uint32_t offset = 0;
        if (mc_parse_number(&p, &offset)) {
            report(kMsgNoRange);
        } else {
            out.has_offset = true;
            out.offset = offset;
        }
    }
    if (*p) report(kMsgLeftOver, p);
    return out.reports == 0;
}
