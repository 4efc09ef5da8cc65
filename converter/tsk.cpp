// The Holtek TSK image file: a program image behind a 32-byte header. It is
// recognised, read into data blocks and listed; it is never written.
#include <algorithm>
#include <cstdio>
#include <string>

#include "alert.h"
#include "formats.h"
#include "symdb.h"

namespace {

constexpr size_t kHead = 16;
constexpr uint32_t kHeaderMax = 32;
constexpr uint32_t kPiece = 256;

// The header fields are little-endian whatever the run's byte order says.
uint32_t le32(const uint8_t *p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

struct Head {
    uint32_t start = 0, length = 0;
};

bool head_of(const InputFile &in, Head &h) {
    if (in.bytes.size() < kHead) return false;
    h.start = le32(in.bytes.data() + 8);
    h.length = le32(in.bytes.data() + 12);
    return true;
}

}  // namespace

bool tsk_probe(const InputFile &in) {
    const auto &b = in.bytes;
    return b.size() >= kHead && b[0] == 'H' && b[1] == 'L' && b[8] == 0x20 && b[9] == 0;
}

int tsk_read(const InputFile &in) {
    Head h;
    // A start below the 16 bytes already read would put the image inside them.
    if (!head_of(in, h) || h.start > kHeaderMax || h.start < kHead) {
        alert_report(3643, in.path);
        return 0;
    }
    const size_t size = in.bytes.size();
    if (size < h.start) {
        alert_report(3643, in.path);
        return 0;
    }
    uint32_t done = 0;
    size_t pos = h.start;
    while (done < h.length) {
        const uint32_t want = std::min(kPiece, h.length - done);
        const size_t have = std::min<size_t>(want, size - pos);
        if (have < want) {
            alert_report(3644, in.path, static_cast<unsigned long>(done + have), static_cast<unsigned long>(h.length));
            return 0;
        }
        db_add_data(done, in.bytes.data() + pos, want, 0);
        pos += want;
        done += want;
    }
    return 1;
}

bool tsk_list(const InputFile &in) {
    FILE *out = stdout;
    std::fputs("Holtek TSK file dump:\n\n", out);
    Head h;
    if (!head_of(in, h)) return false;
    const std::string version(reinterpret_cast<const char *>(in.bytes.data()) + 2, 6);
    std::fprintf(out, "version = %.6s; data start = 0x%lX; length = 0x%lX\n", version.c_str(),
                 static_cast<unsigned long>(h.start), static_cast<unsigned long>(h.length));
    if (h.start < kHead || h.start > kHeaderMax || in.bytes.size() < h.start) return false;
    const std::string mcu(reinterpret_cast<const char *>(in.bytes.data()) + kHead, h.start - kHead);
    std::fprintf(out, "MCU = %.16s\n", mcu.c_str());
    return true;
}
