// fendrel's checksums: entries read from a text (-C), each one a byte
// range summed and the sum stored into the image before any output.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "alert.h"
#include "fendrel.h"

namespace {

// The text of the entries and a cursor over it.
struct SpecText {
    std::string text;
    size_t pos = 0;
    unsigned line = 1;

    bool at_end() const { return pos >= text.size(); }
    char peek() const { return pos < text.size() ? text[pos] : '\0'; }
    void advance(size_t n = 1) {
        for (size_t i = 0; i < n && pos < text.size(); ++i)
            if (text[pos++] == '\n') ++line;
    }
    void skip_space() {
        while (!at_end() && std::isspace(static_cast<unsigned char>(peek()))) advance();
    }
    // A hexadecimal number with an optional "0x", after white space; false
    // when there is none or it needs more than 32 bits.
    bool number(uint32_t &value) {
        skip_space();
        size_t p = pos;
        if (p + 2 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X') &&
            std::isxdigit(static_cast<unsigned char>(text[p + 2])))
            p += 2;
        if (p >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[p]))) return false;
        uint64_t v = 0;
        for (; p < text.size() && std::isxdigit(static_cast<unsigned char>(text[p])); ++p) {
            const char c = text[p];
            v = v * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
            if (v > 0xFFFFFFFFu) return false;
        }
        advance(p - pos);
        value = uint32_t(v);
        return true;
    }
    // An optional separator followed by a number: absent is fine, a
    // separator without its number is not.
    bool optional(char separator, uint32_t &value, bool &given) {
        skip_space();
        given = false;
        if (peek() != separator) return true;
        advance();
        given = number(value);
        return given;
    }
};

bool read_all(FILE *f, std::string &text) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return !std::ferror(f);
}

// "start -end destination [-destination-end] [+initial]"
bool read_entry(SpecText &in, ChecksumSpec &spec) {
    if (!in.number(spec.start)) return false;
    in.skip_space();
    if (in.peek() != '-') return false;
    in.advance();
    if (!in.number(spec.end) || !in.number(spec.dest)) return false;
    bool given;
    spec.dest_end = spec.dest;
    if (!in.optional('-', spec.dest_end, given)) return false;
    spec.initial = 0;
    return in.optional('+', spec.initial, given);
}

// The sum of the image bytes of [start, end]; unstored bytes count with
// the page's fill, and reading makes their pages.
bool sum_range(uint32_t start, uint32_t end, uint32_t &sum) {
    for (uint64_t a = start; a <= end;) {
        ImagePage *page = fs.image.select(uint32_t(a / kPageBytes));
        if (!page) return false;
        const uint32_t offset = uint32_t(a % kPageBytes);
        const uint64_t n = std::min<uint64_t>(kPageBytes - offset, uint64_t(end) - a + 1);
        for (uint64_t i = 0; i < n; ++i) sum += page->data()[offset + i];
        a += n;
    }
    return true;
}

}  // namespace

bool read_checksum_specs() {
    const FendrelOptions &o = fs.opt;
    const std::string source = o.checksum_file.empty() ? "standard input" : o.checksum_file;
    SpecText in;
    if (o.checksum_file.empty()) {
        read_all(stdin, in.text);
    } else {
        FILE *f = std::fopen(o.checksum_file.c_str(), "r");
        if (!f) {
            alert_report(141, "checksum", o.checksum_file);
            return false;
        }
        const bool ok = read_all(f, in.text);
        std::fclose(f);
        if (!ok) {
            alert_report(141, "checksum", o.checksum_file);
            return false;
        }
    }
    for (;;) {
        in.skip_space();
        if (in.at_end()) return true;
        if (in.peek() == '/' && in.pos + 1 < in.text.size() && in.text[in.pos + 1] == '*') {
            const size_t close = in.text.find("*/", in.pos + 2);
            if (close == std::string::npos) return true;  // the list ends inside the comment
            in.advance(close + 2 - in.pos);
            continue;
        }
        const unsigned line = in.line;
        ChecksumSpec spec;
        if (!read_entry(in, spec)) {
            alert_report(427, line, source);
            return false;
        }
        if (fs.checksums.size() == kMaxChecksums) {
            alert_report(3311, kMaxChecksums, source);
            return false;
        }
        fs.checksums.push_back(spec);
    }
}

bool apply_checksums() {
    for (const ChecksumSpec &c : fs.checksums) {
        uint32_t sum = c.initial;
        if (c.end >= c.start && !sum_range(c.start, c.end, sum)) return false;
        const uint16_t width = uint16_t(c.dest_end - c.dest + 1);
        if (width != 1 && width != 2 && width != 4) {
            alert_report(430, c.dest, c.dest_end);
            return false;
        }
        if (width == 1) sum &= 0xFF;
        if (width == 2) sum &= 0xFFFF;
        alert_report(940, 8 * width, sum, c.dest);
        for (unsigned j = 0; j < width; ++j) {
            const unsigned position = width == 1 ? 0 : width == 2 ? fs.order.map2[j] : fs.order.map4[j];
            // The destination lies inside [dest, dest_end], so it can't pass 32 bits.
            const uint8_t byte = uint8_t(sum >> (8 * j));
            if (!fs.image.store(c.dest + position, &byte, 1)) return false;
        }
    }
    return true;
}
