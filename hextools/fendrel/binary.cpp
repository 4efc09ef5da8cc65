// fendrel's byte-for-byte image outputs: the plain binary (also the data
// part of every header format) and the tagged binary with its running CRC.
#include <cctype>
#include <ctime>
#include <cstring>

#include "alert.h"
#include "fendrel.h"

namespace {

uint32_t g_fill_cursor = 0;  // plain binary: the address up to which the file is written

// ---- Tagged binary ----------------------------------------------------------------------

// The CRC over the bits of each byte, least significant first, with the
// polynomial 0x8005.
void crc_byte(uint8_t byte) {
    uint32_t reg = fs.crc;
    for (unsigned bit = 0; bit < 8; ++bit) {
        const uint32_t data = (byte >> bit) & 1;
        const uint32_t top = (reg >> 15) & 1;
        reg = (reg << 1) ^ (top != data ? 0x8005u : 0u);
    }
    fs.crc = uint16_t(reg);
}

void crc_bytes(const std::vector<uint8_t> &bytes) {
    for (uint8_t b : bytes) crc_byte(b);
}

// A tagged record: its bytes go through the CRC register, then to the output.
void tagged_put(const std::vector<uint8_t> &bytes) {
    crc_bytes(bytes);
    out_write(bytes.data(), bytes.size());
}

struct RunDate {
    uint8_t day, month, year;
};

RunDate run_date() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return {uint8_t(t.tm_mday), uint8_t(t.tm_mon + 1), uint8_t(t.tm_year)};
}

// The output's base name (no directory) up to its last ".".
std::string output_stem() {
    std::string name = fs.opt.output;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    if (name.size() > 255) name.resize(255);
    return name;
}

unsigned psect_class(const std::string &psect) {
    if (psect == "text" || psect == "code") return 1;
    if (psect == "rbss" || psect == "rdata" || psect == "strings") return 2;
    if (psect == "data" || psect == "bss") return 3;
    if (psect == "rbit") return 5;
    return 0;
}

}  // namespace

// ---- Plain binary -----------------------------------------------------------------------

void binary_reset(uint32_t cursor) { g_fill_cursor = cursor; }

void binary_data(uint32_t address, const uint8_t *bytes, unsigned length) {
    if (!write_fill(g_fill_cursor, address)) return;
    if (!out_write_at(int64_t(address) - fs.base, bytes, length)) return;
    g_fill_cursor = address + length;
}

void binary_end() {
    if (fs.opt.fill && fs.opt.fill_end) write_fill(g_fill_cursor, fs.opt.fill_end);
}

// ---- Tagged binary -----------------------------------------------------------------------

void tagged_header() {
    const RunDate d = run_date();
    // The date record, then its check record: the CRC of both so far.
    fs.crc = 0;
    tagged_put({0x4D, d.day, d.month, d.year});
    crc_byte(0x3F);
    FieldBuffer check;
    check.u8(0x3F).u16(fs.crc);
    out_write(check.data().data(), check.size());
    // The name record starts the CRC again.
    fs.crc = 0;
    const std::string stem = output_stem();
    std::vector<uint8_t> name = {0x01, 0x04, uint8_t(fs.order.map2[0] == 0 ? 3 : 2), 0x10, d.day, d.month, d.year,
                                 uint8_t(stem.size())};
    name.insert(name.end(), stem.begin(), stem.end());
    tagged_put(name);
}

void tagged_symbol(uint32_t value, uint16_t flags, const std::string &psect, const std::string &name) {
    const unsigned cls = psect_class(psect);
    unsigned kind;
    if (flags & 0x10)
        kind = (flags & 0xF) == 6 ? 5 : cls == 0 ? 1 : 2;
    else
        kind = cls == 0 ? 3 : 4;
    std::string text = std::isdigit(static_cast<unsigned char>(name.empty() ? 'x' : name[0])) ? "#" + name : name;
    if (text.size() > 255) text.resize(255);  // the length is one byte
    FieldBuffer r;
    r.u8(0x4C).u8(kind).u16(cls).u32(value).u8(uint32_t(text.size())).text(text, text.size()).zeros(3);
    tagged_put(r.data());
}

void tagged_data(uint32_t address, const uint8_t *bytes, unsigned length) {
    FieldBuffer q;
    q.u8(0x51).u8(0x01).u32(address);
    tagged_put(q.data());
    std::vector<uint8_t> d = {0x39, uint8_t(length)};
    d.insert(d.end(), bytes, bytes + length);
    tagged_put(d);
}

void tagged_end(uint32_t start) {
    FieldBuffer e;
    e.u8(0x3D).u8(0).u8(0).u32(start);
    crc_bytes(e.data());
    e.u16(fs.crc).u8(0xFF);
    out_write(e.data().data(), e.size());
}
