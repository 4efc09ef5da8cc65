// UBROF object files: recognised and listed record by record, with the
// running record check verified at every check record. Nothing is read into
// the database and nothing is written.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "alert.h"
#include "format.h"
#include "formats.h"

namespace {

constexpr uint8_t kMagic = 0xA5;
constexpr size_t kRecordBuffer = 4096;

struct Date {
    uint8_t sec = 0, min = 0, hour = 0, day = 0, month = 0, year = 0;
    bool valid() const { return sec < 60 && min < 60 && hour <= 23 && day < 32 && month < 13; }
};

// The check over the bytes read: a 16-bit shift register fed from the lowest
// bit of each byte, with feedback polynomial 0x8005.
uint16_t check_step(uint16_t value, uint8_t byte) {
    for (int bit = 0; bit < 8; ++bit) {
        const bool feedback = ((value >> 15) & 1) != ((byte >> bit) & 1);
        value = static_cast<uint16_t>(value << 1);
        if (feedback) value ^= 0x8005;
    }
    return value;
}

class UbrofLister {
public:
    explicit UbrofLister(const InputFile &in) : in_(in) {}
    bool list();

private:
    // Every byte taken goes through the check and into the record buffer.
    bool take(size_t n, uint8_t *to) {
        const auto &b = in_.bytes;
        if (b.size() - pos_ < n) {
            if (n == 1)
                alert_report(1044);
            else
                alert_report(1045, in_.path, static_cast<int>(n));
            pos_ = b.size();
            return false;
        }
        for (size_t k = 0; k < n; ++k) {
            const uint8_t c = b[pos_++];
            check_ = check_step(check_, c);
            if (record_.size() < kRecordBuffer) record_.push_back(c);
            if (to) to[k] = c;
        }
        return true;
    }
    bool byte(uint8_t &v) { return take(1, &v); }
    bool be16(uint32_t &v) {
        uint8_t b[2];
        if (!take(2, b)) return false;
        v = uint32_t{b[0]} << 8 | b[1];
        return true;
    }
    bool be32(uint32_t &v) {
        uint8_t b[4];
        if (!take(4, b)) return false;
        v = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
        return true;
    }
    bool counted(std::string &s) {
        const auto &b = in_.bytes;
        if (pos_ >= b.size() || b.size() - pos_ - 1 < b[pos_]) {
            alert_report(1046, in_.path);
            pos_ = b.size();
            return false;
        }
        uint8_t n = 0;
        byte(n);
        s.assign(n, '\0');
        return take(n, reinterpret_cast<uint8_t *>(s.data()));
    }
    // A date as year/month/day hh:mm:ss; an invalid one draws `message`.
    bool date(unsigned message, std::string &text) {
        uint8_t b[6];
        if (!take(6, b)) return false;
        const Date d{b[0], b[1], b[2], b[3], b[4], b[5]};
        if (!d.valid()) {
            alert_report(message, in_.path);
            return false;
        }
        text = fmt("%d/%d/%d %02d:%02d:%02d", d.year + 1900, int{d.month}, int{d.day}, int{d.hour}, int{d.min},
                   int{d.sec});
        return true;
    }
    void restart() {
        check_ = 0;
        record_.clear();
    }

    bool program(uint8_t version);
    bool segment(uint8_t version);
    bool record(uint8_t tag, size_t at, bool &done);

    const InputFile &in_;
    FILE *out_ = stdout;
    size_t pos_ = 0;
    uint16_t check_ = 0;
    std::vector<uint8_t> record_;
    uint32_t segment_ = 0;
    uint32_t address_ = 0;
};

bool UbrofLister::program(uint8_t version) {
    uint8_t flags = 0, language = 0, day = 0, month = 0, year = 0;
    if (!byte(flags) || !byte(language) || !byte(day) || !byte(month) || !byte(year)) return false;
    if (day >= 32 || month >= 13) {
        alert_report(1051, in_.path);
        return false;
    }
    std::string name;
    if (!counted(name)) return false;
    std::fprintf(out_, "Program: \"%s\" %d/%d/%d ", name.c_str(), year + 1900, month, day);
    std::fprintf(out_, " version %d, language 0x%0X, ", version, language);
    if (language == 0) std::fputs("(Assembler) ", out_);
    if (language == 0x10) std::fputs("(C) ", out_);
    static const char *const kWidths[4] = {"8 bit ", "16 bit ", "32 bit ", "segmented  "};
    std::fputs(kWidths[(flags & 6) >> 1], out_);
    if (flags & 1) std::fputs("normal bit order", out_);
    std::fputc('\n', out_);
    return true;
}

bool UbrofLister::segment(uint8_t version) {
    uint8_t head[3];
    if (!take(3, head)) return false;
    std::fputs("Segment: ", out_);
    // The byte that told a segment from a program record leads the header bytes.
    if (head[0] || head[1] || head[2]) std::fprintf(out_, "%02X %02X %02X %02X ", version, head[0], head[1], head[2]);
    std::string name;
    if (!counted(name)) return false;
    std::fprintf(out_, "\"%s\" ", name.c_str());
    uint8_t flags = 0, count = 0;
    if (!byte(flags)) return false;
    std::fprintf(out_, "flags 0x%X\nStart\tLength\n", flags);
    if (!byte(count)) return false;
    for (uint8_t k = 0; k < count; ++k) {
        uint32_t start = 0, length = 0;
        if (!be32(start) || !be32(length)) return false;
        std::fprintf(out_, "0x%04lX\t0x%04lX\n", static_cast<unsigned long>(start), static_cast<unsigned long>(length));
    }
    std::fputc('\n', out_);
    return true;
}

bool UbrofLister::record(uint8_t tag, size_t at, bool &done) {
    const int verbose = run().verbose;
    switch (tag) {
    case 0x01: case 0x02: {
        uint8_t version = 0;
        if (!byte(version)) return false;
        return version ? program(version) : segment(version);
    }
    case 0x39: {
        uint8_t size = 0;
        std::array<uint8_t, 255> data{};
        if (!byte(size) || !take(size, data.data())) return false;
        std::fprintf(out_, "Data: %d bytes in seg %d at 0x%lX\n", size, static_cast<int>(segment_),
                     static_cast<unsigned long>(address_));
        if (verbose >= 1) hexlist(out_, address_, 16, data.data(), size, "%04lX:", true);
        address_ += size;
        return true;
    }
    case 0x3F: {
        const uint16_t kept = check_;
        uint32_t given = 0;
        if (!be16(given)) return false;
        if (given != kept) {
            alert_report(1049, in_.path, static_cast<int>(record_.size()) - 2, static_cast<unsigned>(kept));
            if (verbose >= 1) hexlist(out_, 0, 16, record_.data(), record_.size(), "%04lX:", true);
            return false;
        }
        if (verbose >= 1) std::fprintf(out_, "CRC matched at %lX\n", static_cast<unsigned long>(at));
        restart();
        return true;
    }
    case 0x47: {
        uint32_t line = 0, seg = 0, last = 0, value = 0;
        uint8_t flags = 0;
        if (!be16(line) || !be16(seg) || !be16(last) || !byte(flags) || !be16(value)) return false;
        std::fprintf(out_, "Statement: line %u", line);
        if (last != line) std::fprintf(out_, "-%u", last);
        std::fprintf(out_, " seg %X flags ", seg);
        std::fprintf(out_, "%X %X\n", flags, value);
        return true;
    }
    case 0x4A: {
        uint8_t two[2], kind = 0;
        if (!take(2, two) || !byte(kind)) return false;
        std::string text;
        return kind != 0x11 || counted(text);
    }
    case 0x4C: {
        static const char *const kKinds[5] = {"public/abs ", "public/reloc ", "local/abs ", "local/reloc ",
                                              "external "};
        static const char *const kSegments[7] = {"CODE ", "DATA ", "XDATA ", "IDATA ", "BIT ", "REGISTER ",
                                                 "CONST "};
        uint8_t kind = 0;
        uint32_t seg = 0, address = 0;
        std::string name;
        uint8_t tail[3];
        if (!byte(kind)) return false;
        std::fputs("Symbol; ", out_);
        if (kind >= 1 && kind <= 5)
            std::fputs(kKinds[kind - 1], out_);
        else
            std::fprintf(out_, "type?? 0x%02X ", kind);
        if (!be16(seg)) return false;
        if (seg >= 1 && seg <= 7)
            std::fputs(kSegments[seg - 1], out_);
        else
            std::fprintf(out_, "segment 0x%X ", seg);
        if (!be32(address)) return false;
        std::fprintf(out_, "addr = 0x%lX ", static_cast<unsigned long>(address));
        if (!counted(name)) return false;
        std::fprintf(out_, " \"%s\"", name.c_str());
        if (!take(3, tail)) return false;
        if (tail[0] || tail[1] || tail[2]) std::fprintf(out_, " %02X %02X %02X", tail[0], tail[1], tail[2]);
        std::fputc('\n', out_);
        return true;
    }
    case 0x51: {
        uint8_t seg = 0;
        uint32_t address = 0;
        if (!byte(seg) || !be32(address)) return false;
        segment_ = seg;
        address_ = address;
        if (verbose >= 1)
            std::fprintf(out_, "Origin 0x%lX in segment %d\n", static_cast<unsigned long>(address), seg);
        return true;
    }
    case 0x52: {
        uint8_t five[5];
        if (!take(5, five)) return false;
        std::fputs("Debug record: ", out_);
        static const uint8_t kUsual[5] = {0x00, 0xB9, 0x00, 0x00, 0x00};
        if (!std::equal(five, five + 5, kUsual))
            std::fprintf(out_, "%02X %02X %02X %02X %02X ", five[0], five[1], five[2], five[3], five[4]);
        std::string name;
        if (!counted(name)) return false;
        std::fprintf(out_, "\"%s\" ", name.c_str());
        std::string when;
        if (!date(1050, when)) return false;
        std::fprintf(out_, "modified %s\n", when.c_str());
        return true;
    }
    case 0x53: {
        uint8_t two[2];
        if (!take(2, two)) return false;
        std::fprintf(out_, "Aux record: 0x%02X ", two[0]);
        std::fprintf(out_, "0x%02X\n", two[1]);
        return true;
    }
    case 0x54: {
        uint8_t two[2];
        std::string name;
        if (!take(2, two) || !counted(name)) return false;
        std::fprintf(out_, "Translator: 0x%02X ", two[0]);
        std::fprintf(out_, "0x%02X ", two[1]);
        std::fprintf(out_, "\"%s\"\n", name.c_str());
        return true;
    }
    case 0xBD: {
        static const uint8_t kExpected[13] = {0x00, 0x00, 0x05, 0xBA, 0x02, 0xBE, 0xFF,
                                              0xBF, 0x02, 0xC0, 0xFF, 0xC1, 0x05};
        uint8_t version = 0, got[13];
        if (!byte(version)) return false;
        std::fprintf(out_, "UBROF version %d\n", version);
        if (!take(13, got)) return false;
        if (!std::equal(got, got + 13, kExpected)) {
            std::fputs("Funny BD record; should be:\nBD 06 ", out_);
            for (uint8_t c : kExpected) std::fprintf(out_, "%02X ", c);
            std::fprintf(out_, "but was:\nBD %02X ", version);
            for (uint8_t c : got) std::fprintf(out_, "%02X ", c);
            std::fputc('\n', out_);
        }
        return true;
    }
    case 0xC0: {
        uint8_t six[6];
        if (!take(6, six)) return false;
        std::fprintf(out_, "C0 record: %02X %02X %02X %02X %02X %02X\n", six[0], six[1], six[2], six[3], six[4],
                     six[5]);
        return true;
    }
    case 0xFF: done = true; return true;
    default:
        alert_report(1052, in_.path, static_cast<unsigned>(tag));
        return false;
    }
}

bool UbrofLister::list() {
    restart();
    if (in_.bytes.empty()) return true;
    uint8_t magic = 0;
    byte(magic);
    if (magic != kMagic) {
        alert_report(1047, in_.path);
        return false;
    }
    std::string when;
    if (!date(1048, when)) return false;
    std::fprintf(out_, "UBROF file: %s ", when.c_str());
    for (;;) {
        if (pos_ >= in_.bytes.size()) return false;
        const size_t at = pos_;
        uint8_t tag = 0;
        byte(tag);
        bool done = false;
        if (!record(tag, at, done)) return false;
        if (done) return true;
    }
}

}  // namespace

bool ubrof_probe(const InputFile &in) {
    const auto &b = in.bytes;
    if (b.size() < 7 || b[0] != kMagic) return false;
    return Date{b[1], b[2], b[3], b[4], b[5], b[6]}.valid();
}

bool ubrof_list(const InputFile &in) { return UbrofLister(in).list(); }
