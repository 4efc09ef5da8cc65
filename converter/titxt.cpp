// TI-TXT: address lines beginning with '@', lines of hex bytes separated by
// blanks, and a closing "q". Written from the data blocks and listed; never read.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "byteorder.h"
#include "formats.h"
#include "symdb.h"

namespace {

constexpr size_t kLineLimit = 127;

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

uint32_t hex_value(char c) {
    return static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
}

// Lines of at most 127 characters, the line feed included when it fits; a
// longer line comes in pieces. A carriage return before the line feed is
// taken as part of the line end.
class TextLines {
public:
    explicit TextLines(const InputFile &in) : b_(in.bytes) {}
    bool next(std::string &line) {
        if (pos_ >= b_.size()) return false;
        line.clear();
        while (pos_ < b_.size() && line.size() < kLineLimit) {
            const char c = static_cast<char>(b_[pos_++]);
            line += c;
            if (c == '\n') break;
        }
        if (line.size() >= 2 && line[line.size() - 1] == '\n' && line[line.size() - 2] == '\r')
            line.erase(line.size() - 2, 1);
        return true;
    }

private:
    const std::vector<uint8_t> &b_;
    size_t pos_ = 0;
};

}  // namespace

bool titxt_probe(const InputFile &in) {
    TextLines lines(in);
    std::string line;
    if (!lines.next(line) || line.empty()) return false;
    if (line[0] == '@') return line.size() >= 5 && is_hex(line[1]) && is_hex(line[2]) && is_hex(line[3]) && is_hex(line[4]);
    if (line[0] == 'q') return line.size() >= 2 && line[1] == '\n';
    if (!is_hex(line[0])) return false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (i % 3 == 2 ? c != ' ' && c != '\n' : !is_hex(c)) return false;
    }
    return true;
}

// The read operation of the row: this format carries nothing for the database.
int titxt_read(const InputFile &) { return 1; }

bool titxt_list(const InputFile &in) {
    std::fputs("TI-.txt file dump:\n\n", stdout);
    TextLines lines(in);
    std::string line;
    uint32_t address = 0;
    while (lines.next(line)) {
        if (line[0] == '@') {
            // An address of more than four digits is taken whole.
            address = 0;
            for (size_t i = 1; i < line.size() && i <= 8 && is_hex(line[i]); ++i)
                address = address << 4 | hex_value(line[i]);
        } else if (is_hex(line[0])) {
            std::fputs(fmt(" %04lX : ", address).c_str(), stdout);
            uint32_t count = 0;
            for (size_t at = 0; count < 16 && at + 1 < line.size() && is_hex(line[at]) && is_hex(line[at + 1]); at += 3) {
                std::fputs(fmt(" %02X", hex_byte(line.c_str() + at)).c_str(), stdout);
                ++count;
            }
            std::fputc('\n', stdout);
            address += count;
        } else if (line[0] == 'q') {
            break;
        }
    }
    return true;
}

int titxt_write(std::string &out, const std::string &) {
    for (const DataBlock &b : db().blocks) {
        if (b.length() == 0) continue;
        out += fmt("@%04X\n", b.address);
        for (uint32_t off = 0; off < b.length(); off += 16) {
            const uint32_t n = std::min<uint32_t>(16, b.length() - off);
            for (uint32_t i = 0; i < n; ++i) out += fmt("%2.2X ", b.bytes[off + i]);
            out += '\n';
        }
    }
    out += "q\n\n";
    return 1;
}
