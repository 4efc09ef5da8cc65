// Intel HEX and Motorola S-records: probes, readers into data blocks, writers.
#include <cctype>

#include "alert.h"
#include "byteorder.h"
#include "formats.h"
#include "symdb.h"

namespace {

constexpr size_t kLineLimit = 511;

// The byte at a character position of a line; 0xFFFF when the line ends
// before it or the characters are no hex digits.
uint32_t byte_at(const std::string &line, size_t pos) {
    if (pos + 2 > line.size()) return 0xFFFF;
    return hex_byte(line.c_str() + pos);
}

uint32_t word_at(const std::string &line, size_t pos) {
    uint32_t hi = byte_at(line, pos), lo = byte_at(line, pos + 2);
    if (hi == 0xFFFF || lo == 0xFFFF) return 0xFFFFFFFF;
    return hi << 8 | lo;
}

std::string first_line_trimmed(const InputFile &in) {
    std::string line;
    size_t i = 0;
    while (i < in.bytes.size() && in.bytes[i] != '\n' && line.size() <= kLineLimit) line += static_cast<char>(in.bytes[i++]);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// Every line of a text input, a last line without a line feed included.
template <typename Fn>
void each_line(const InputFile &in, Fn fn) {
    size_t pos = 0;
    unsigned number = 0;
    const auto &b = in.bytes;
    while (pos < b.size()) {
        size_t end = pos;
        while (end < b.size() && b[end] != '\n') ++end;
        std::string line(reinterpret_cast<const char *>(b.data()) + pos, end - pos);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        pos = end + 1;
        if (!fn(line, ++number)) return;
    }
}

}  // namespace

bool ihex_probe(const InputFile &in) {
    std::string line = first_line_trimmed(in);
    if (line.empty() || line[0] != ':') return false;
    if ((line.size() - 1) % 2 != 0 || line.size() < 3) return false;
    uint32_t sum = 0;
    for (size_t i = 1; i < line.size(); i += 2) {
        uint32_t b = hex_byte(line.c_str() + i);
        if (b == 0xFFFF) return false;
        sum += b;
    }
    return (sum & 0xFF) == 0;
}

int ihex_read(const InputFile &in) {
    uint32_t base = 0, start_base = 0;
    int result = 1;
    std::vector<uint8_t> data;
    each_line(in, [&](const std::string &line, unsigned number) {
        if (line.empty() || line[0] != ':') {
            alert_report(635, in.path, number);
            result = 0;
            return false;
        }
        uint32_t count = byte_at(line, 1), address = word_at(line, 3), type = byte_at(line, 7);
        if (count == 0xFFFF || address == 0xFFFFFFFF || type == 0xFFFF) {
            alert_report(636, in.path, number);
            result = 0;
            return false;
        }
        uint32_t sum = count + type + (address >> 8) + (address & 0xFF);
        size_t check_at = 9;
        data.clear();
        switch (type) {
        case 0x00:
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t b = byte_at(line, 9 + 2 * i);
                data.push_back(static_cast<uint8_t>(b));
                sum += b;
            }
            check_at = 9 + 2 * count;
            break;
        case 0x01: {
            uint32_t w = word_at(line, 9);
            db().start_address = start_base + (w == 0xFFFFFFFF ? 0 : w);
            return false;
        }
        case 0x02: case 0x04: case 0x03: case 0x05: {
            uint32_t w = word_at(line, 9);
            uint32_t v = (w & 0xFFFF) << (type == 0x02 || type == 0x03 ? 4 : 16);
            if (type == 0x02 || type == 0x04) base = v; else start_base = v;
            sum += (w >> 8) + (w & 0xFF);
            check_at = 13;
            break;
        }
        default:
            break;
        }
        uint32_t check = byte_at(line, check_at);
        if (check == 0xFFFF || ((sum + check) & 0xFF) != 0) {
            alert_report(636, in.path, number);
            result = 0;
            return false;
        }
        // A record's bytes are kept only once its checksum holds.
        if (type == 0x00) db_add_data(base + address, data.data(), count, 0);
        return true;
    });
    return result;
}

int ihex_write(std::string &out, const std::string &) {
    uint32_t upper = 0;
    for (const DataBlock &b : db().blocks) {
        for (uint32_t off = 0; off < b.length(); off += 16) {
            uint32_t n = std::min<uint32_t>(16, b.length() - off);
            uint32_t address = b.address + off;
            if ((address >> 16) != upper) {
                upper = address >> 16;
                uint32_t sum = 2 + 0 + 0 + 4 + (upper >> 8) + (upper & 0xFF);
                out += fmt(":02000004%4.4X%2.2X\n", upper, (0x100 - (sum & 0xFF)) & 0xFF);
            }
            uint32_t sum = n + ((address >> 8) & 0xFF) + (address & 0xFF);
            out += fmt(":%2.2lX%4.4X00", n, address & 0xFFFF);
            for (uint32_t i = 0; i < n; ++i) {
                out += fmt("%2.2X", b.bytes[off + i]);
                sum += b.bytes[off + i];
            }
            out += fmt("%2.2X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        }
    }
    out += ":00000001FF\n";
    return 1;
}

bool s19_probe(const InputFile &in) {
    std::string line = first_line_trimmed(in);
    if (line.size() < 2 || line[0] != 'S' || !std::isdigit(static_cast<unsigned char>(line[1]))) return false;
    if (line.size() % 2 != 0) return false;
    for (size_t i = 2; i < line.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
    return true;
}

int s19_read(const InputFile &in) {
    int result = 1;
    each_line(in, [&](const std::string &line, unsigned number) {
        if (line.empty() || line[0] != 'S') {
            result = 0;
            return false;
        }
        char kind = line.size() > 1 ? line[1] : 0;
        uint32_t count = byte_at(line, 2);
        uint32_t address = 0;
        size_t data_at = 0, address_len = 0;
        switch (kind) {
        case '0': return true;
        case '1': address_len = 2; address = word_at(line, 4); data_at = 8; break;
        case '2': address_len = 3; address = word_at(line, 4) * 256 + byte_at(line, 8); data_at = 10; break;
        case '3': address_len = 4; address = word_at(line, 4) * 65536 + word_at(line, 8); data_at = 12; break;
        case '7': db().start_address = word_at(line, 4) * 65536 + word_at(line, 8); return false;
        case '8': db().start_address = word_at(line, 4) * 256 + byte_at(line, 8); return false;
        case '9': db().start_address = word_at(line, 4); return false;
        default: return false;
        }
        if (count == 0xFFFF || count < address_len + 1) {
            alert_report(3605, in.path, number);
            result = 0;
            return false;
        }
        uint32_t n = count - static_cast<uint32_t>(address_len) - 1;
        if (data_at + 2 * static_cast<size_t>(n) > line.size()) {
            alert_report(3605, in.path, number);
            result = 0;
            return false;
        }
        std::vector<uint8_t> data;
        for (uint32_t i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>(byte_at(line, data_at + 2 * i)));
        db_add_data(address, data.data(), n, 0);
        return true;
    });
    return result;
}

int s19_write(std::string &out, const std::string &) {
    for (const DataBlock &b : db().blocks) {
        for (uint32_t off = 0; off < b.length(); off += 16) {
            uint32_t n = std::min<uint32_t>(16, b.length() - off);
            uint32_t address = b.address + off;
            uint32_t count;
            if (address > 0xFFFFFF) {
                count = n + 5;
                out += fmt("S3%2.2X%8.8lX", count, address);
            } else if (address < 0x10000) {
                count = n + 3;
                out += fmt("S1%2.2X%4.4lX", count, address);
            } else {
                count = n + 4;
                out += fmt("S2%2.2X%6.6lX", count, address);
            }
            uint32_t sum = count + (address & 0xFF) + ((address >> 8) & 0xFF) + ((address >> 16) & 0xFF) +
                           ((address >> 24) & 0xFF);
            for (uint32_t i = 0; i < n; ++i) {
                out += fmt("%2.2X", b.bytes[off + i]);
                sum += b.bytes[off + i];
            }
            out += fmt("%2.2X\n", ~sum & 0xFF);
        }
    }
    return 1;
}
