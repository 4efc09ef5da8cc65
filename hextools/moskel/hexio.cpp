// Intel HEX input and output of moskel: input arguments (file, range, shift), reading the
// inputs into the image, -FORMAT, -BREAK and writing the image.
#include <cstring>
#include <string>

#include "alert.h"
#include "moskel.h"
#include "outfile.h"
#include "set.h"

namespace {

constexpr const char *kInputName = "file.hex";
constexpr const char *kInputSyntax = "[r[start]-[end]][sOffset],";

size_t first_of(const std::string &s, char a, char b) {
    size_t i = s.find(a), j = s.find(b);
    return i < j ? i : j;
}

// The options that follow an input file's name; false at a character out of place.
bool input_options(const std::string &arg, size_t comma, InputSpec &in) {
    bool ok = true;
    size_t s = first_of(arg, 's', 'S');
    if (s < comma) {
        uint32_t shift;
        const char *end;
        if (!scan_hex(arg.c_str() + s + 1, shift, &end)) {
            ok = false;
        } else {
            in.shift = shift * ms.unit;
            if (*end != ',' && *end != 'r' && *end != 'R') ok = false;
        }
    }
    size_t r = first_of(arg, 'r', 'R');
    if (r < comma) {
        const char *p = arg.c_str() + r + 1;
        uint32_t start = 0, end_addr = 0;
        const char *end = p;
        if (scan_hex(p, start, &end)) {
            if (scale(start, false, kInputName)) in.range_start = start;
            else ok = false;
        }
        if (*end != '-') return false;
        p = end + 1;
        end = p;
        if (!scan_hex(p, end_addr, &end) || end_addr == 0) {
            in.range_end = 0xFFFFFFFFu;
        } else if (scale(end_addr, true, kInputName)) {
            in.range_end = end_addr;
        } else {
            ok = false;
        }
        if (*end != ',' && *end != 's' && *end != 'S') ok = false;
    }
    return ok;
}

// One input read from its text; the state of a record in progress.
struct Reader {
    InputSpec &in;
    MemoryKind kind;
    const std::string &text;
    size_t pos = 0;
    bool at_end = false;       // the text ran out inside a record
    bool noise_reported = false;

    int byte(unsigned &sum) {
        int hi = digit(), lo = digit();
        int b = hi * 16 + lo;
        sum += unsigned(b);
        return b;
    }
    int digit() {
        if (pos >= text.size()) {
            if (!at_end) alert_report(942, in.records, in.name);
            at_end = true;
            return 0;
        }
        int d = hex_value(static_cast<unsigned char>(text[pos++]));
        if (d < 0) {
            alert_report(942, in.records, in.name);
            return 0;
        }
        return d;
    }
};

void read_input(unsigned index) {
    InputSpec &in = ms.inputs[index];
    std::string text;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in.stream)) > 0;) text.append(buf, n);
    std::fclose(in.stream);
    in.stream = nullptr;

    const MemoryKind kind = MemoryKind(KIND_INPUT + index) | in.forced;
    const int32_t shift = static_cast<int32_t>(in.shift);
    Reader rd{in, kind, text};
    uint32_t base = 0;
    bool past_end_reported = false;
    bool quiet = false;
    for (;;) {
        // Text between records: white space is skipped, anything else reported once.
        while (rd.pos < text.size() && text[rd.pos] != ':') {
            unsigned char c = static_cast<unsigned char>(text[rd.pos++]);
            if (c == '\n') quiet = false;
            const bool blank = c != 0 && std::strchr(" \t\r\n\f\v\x1a", c) != nullptr;
            if (!quiet && !blank && !rd.noise_reported) {
                alert_report(3300, in.name, in.records);
                rd.noise_reported = true;
            }
        }
        if (rd.pos >= text.size()) {
            alert_report(966, in.name);
            return;
        }
        ++rd.pos;
        ++in.records;
        unsigned sum = 0;
        const unsigned count = unsigned(rd.byte(sum));
        const unsigned addr16 = unsigned(rd.byte(sum)) << 8;
        const unsigned address = addr16 | unsigned(rd.byte(sum));
        const unsigned type = unsigned(rd.byte(sum));
        if (rd.at_end) {
            alert_report(966, in.name);
            return;
        }
        if (type == 0x00) {
            // A record may run on past the end of its 64 KB region, but never
            // past the end of the address space back to 0.
            const uint64_t first = uint64_t(base) + address;
            uint64_t current = first;
            for (unsigned i = 0; i < count && !rd.at_end; ++i, ++current) {
                uint8_t b = uint8_t(rd.byte(sum));
                if (rd.at_end) break;
                if (current > 0xFFFFFFFFu) {
                    if (!past_end_reported) alert_report(3301, in.argument, uint32_t(first));
                    past_end_reported = true;
                    continue;
                }
                if (current < in.range_start || current > in.range_end) continue;
                int64_t target = int64_t(current) + shift;
                if (target < 0 || target > 0xFFFFFFFFLL) {
                    if (!past_end_reported) alert_report(3301, in.argument, current);
                    past_end_reported = true;
                    continue;
                }
                store_byte(b, uint32_t(target), kind);
            }
        } else if (type == 0x01) {
            return;
        } else if (type == 0x04 || type == 0x02) {
            uint32_t v = uint32_t(rd.byte(sum)) << 8;
            v |= uint32_t(rd.byte(sum));
            base = type == 0x04 ? v << 16 : v << 4;
        } else {
            alert_report(960, type, in.records, in.name);
            quiet = true;  // the rest of the unknown record is not text out of place
        }
        rd.byte(sum);  // the checksum byte: the sum of the whole record must be 0 mod 256
        if (rd.at_end) {
            alert_report(966, in.name);
            return;
        }
        if (sum % 256 != 0) alert_report(636, in.name, in.records);
    }
}

bool cell_is_data(const Cell &c) { return c.kind != KIND_UNUSED && c.kind != KIND_DELETED; }

// The first data cell at or above 10000h, which INHX8M cannot hold.
bool beyond_inhx8m(uint32_t &address) {
    for (const ImagePage *page = ms.image.first(); page; page = ms.image.next(page)) {
        if (uint64_t(page->base) + kPageSize <= 0x10000) continue;
        for (unsigned i = 0; i < kPageSize; ++i)
            if (page->base + i >= 0x10000 && cell_is_data(page->cells[i])) {
                address = page->base + i;
                return true;
            }
    }
    return false;
}

void put_record(FILE *out, unsigned type, uint32_t address, const uint8_t *data, unsigned length) {
    unsigned sum = length + ((address >> 8) & 0xFF) + (address & 0xFF) + type;
    std::string line = fmt(":%02X%04X%02X", length, address & 0xFFFF, type);
    for (unsigned i = 0; i < length; ++i) {
        line += fmt("%02X", data[i]);
        sum += data[i];
    }
    line += fmt("%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    std::fputs(line.c_str(), out);
}

void write_records(FILE *out) {
    uint32_t last_upper = 0;
    bool upper_written = false;
    const Image &image = ms.image;
    const ImagePage *page = image.first();
    unsigned i = 0;
    uint8_t data[128];
    while (page) {
        if (i >= kPageSize) {
            page = image.next(page);
            i = 0;
            continue;
        }
        if (!cell_is_data(page->cells[i])) {
            ++i;
            continue;
        }
        const uint32_t a = page->base + i;
        const uint32_t upper = a >> 16;
        unsigned length = 0;
        for (;;) {
            data[length++] = page->cells[i++].value;
            const uint32_t next = a + length;
            if (next % 0x10000 == 0) break;
            if (i == kPageSize) {
                const ImagePage *following = image.next(page);
                if (!following || following->base != page->base + kPageSize) break;
                page = following;
                i = 0;
            }
            if (ms.breaks && set_member(ms.breaks, next)) break;
            if (length >= ms.record_length) break;
            if (!cell_is_data(page->cells[i])) break;
        }
        if (upper != last_upper || (ms.format == HexFormat::INHX032 && !upper_written)) {
            const uint8_t u[2] = {uint8_t(upper >> 8), uint8_t(upper)};
            put_record(out, 0x04, 0, u, 2);
            last_upper = upper;
            upper_written = true;
        }
        put_record(out, 0x00, a, data, length);
    }
    std::fputs(":00000001FF\n", out);
}

}  // namespace

void input_register(const std::string &argument, MemoryKind forced) {
    if (ms.inputs.size() >= kMaxInputs) {
        alert_report(958, kMaxInputs);
        return;
    }
    InputSpec in;
    in.argument = argument;
    in.forced = forced;
    size_t comma = argument.find(',');
    if (comma == std::string::npos) {
        in.name = argument;
    } else {
        in.name = argument.substr(comma + 1);
        if (!input_options(argument, comma, in)) alert_report(941, kInputName, kInputSyntax, kInputName);
    }
    const unsigned index = unsigned(ms.inputs.size());
    ms.kind_text[KIND_INPUT + index] = argument;
    in.stream = std::fopen(in.name.c_str(), "r");
    if (!in.stream) alert_report(141, "input", in.name);
    ms.inputs.push_back(std::move(in));
}

void inputs_read() {
    for (unsigned i = 0; i < ms.inputs.size(); ++i)
        if (ms.inputs[i].stream) read_input(i);
}

void option_format(const char *arg) {
    const char *type = arg + 8;
    const char *comma = std::strchr(type, ',');
    if (comma) {
        long long n;
        if (!scan_int(comma + 1, n)) {
            alert_report(941, "-FORMAT", "-FORMAT", "=INHXtype[,reclength]");
        } else {
            ms.record_length = (n < 1 || n > 128) ? 128 : unsigned(n);
        }
    }
    std::string_view t(type);
    if (word_is(t, "INHX8M", 6))
        ms.format = HexFormat::INHX8M;
    else if (word_is(t, "INHX32", 6))
        ms.format = HexFormat::INHX32;
    else if (word_is(t, "INHX032", 7))
        ms.format = HexFormat::INHX032;
    else
        alert_report(1202, type);
}

void option_break(const char *arg) {
    const char *p = arg + 7;
    for (;;) {
        uint32_t a;
        const char *end;
        if (hex_value(static_cast<unsigned char>(*p)) < 0 || !scan_hex(p, a, &end)) {
            alert_report(941, "-BREAK", "-BREAK", "=addr1[,addr2,...,addr10]");
        } else if (scale(a, false, "-BREAK")) {
            set_add(ms.breaks, a);
        }
        const char *comma = std::strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
    }
}

void output_write() {
    if (ms.dest == MoskelState::Dest::NONE) return;
    // An image that the format cannot hold whole is not written in part.
    uint32_t high;
    if (ms.format == HexFormat::INHX8M && beyond_inhx8m(high)) {
        alert_report(3303, high);
        return;
    }
    if (ms.dest == MoskelState::Dest::STDOUT) {
        write_records(stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) alert_report(3304, "output", "standard output");
        return;
    }
    OutFile out;
    if (!out.open(ms.output, false)) {
        alert_report(378, "output", ms.output);
        return;
    }
    write_records(out.stream());
    if (!out.commit()) alert_report(3304, "output", ms.output);
}
