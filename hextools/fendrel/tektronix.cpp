// fendrel's Tektronix records: the plain form with 16-bit addresses and
// nibble-sum checksums, and the extended form with its character values.
#include <string>

#include "alert.h"
#include "fendrel.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

void hex_byte(std::string &line, unsigned b) {
    line += kHex[(b >> 4) & 0xF];
    line += kHex[b & 0xF];
}

unsigned nibbles(uint32_t value, unsigned count) {
    unsigned sum = 0;
    for (unsigned i = 0; i < count; ++i) sum += (value >> (4 * i)) & 0xF;
    return sum;
}

// The value of a character in an extended record's checksum; -1 for one
// the checksum can't value.
int tek_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c == '$') return 36;
    if (c == '%') return 37;
    if (c == '.') return 38;
    if (c == '_') return 39;
    if (c >= 'a' && c <= 'z') return c - 'a' + 40;
    return -1;
}

// The address as the extended records write it: a length digit, then 4 or 8 digits.
std::string tek_address(uint32_t address) {
    return address <= 0xFFFF ? fmt("4%4.4lX", address) : fmt("8%8.8lX", address);
}

}  // namespace

void tek_data(FILE *out, uint32_t address, const uint8_t *bytes, unsigned length) {
    const uint32_t a = address & 0xFFFF;
    std::string line = "/";
    hex_byte(line, a >> 8);
    hex_byte(line, a);
    hex_byte(line, length);
    hex_byte(line, nibbles(a, 4) + nibbles(length, 2));
    unsigned sum = 0;
    for (unsigned i = 0; i < length; ++i) {
        hex_byte(line, bytes[i]);
        sum += nibbles(bytes[i], 2);
    }
    hex_byte(line, sum);
    line += '\n';
    std::fputs(line.c_str(), out);
}

void tek_end(FILE *out, uint32_t start) {
    const uint32_t a = start & 0xFFFF;
    std::string line = "/";
    hex_byte(line, a >> 8);
    hex_byte(line, a);
    line += "00";
    hex_byte(line, nibbles(a, 4));
    std::fputs(line.c_str(), out);
}

void put_tek_record(FILE *out, const std::string &body, char type) {
    unsigned sum = 0;
    for (char c : body) {
        const int v = tek_value(c);
        if (v < 0)
            alert_report(416, fmt("%c", c));
        else
            sum += unsigned(v);
    }
    const unsigned length = unsigned(body.size()) + 5;
    int type_value = 0;
    if (type >= '0' && type <= '9')
        type_value = type - '0';
    else
        alert_report(416, fmt("%c", type));
    std::string line = "%";
    hex_byte(line, length);
    line += type;
    hex_byte(line, sum + nibbles(length & 0xFF, 2) + unsigned(type_value));
    line += body;
    line += '\n';
    std::fputs(line.c_str(), out);
}

void tek_ext_data(FILE *out, uint32_t address, const uint8_t *bytes, unsigned length) {
    std::string body = tek_address(address);
    for (unsigned i = 0; i < length; ++i) hex_byte(body, bytes[i]);
    put_tek_record(out, body, '6');
}

void tek_ext_end(FILE *out, uint32_t start) { put_tek_record(out, tek_address(start), '8'); }
