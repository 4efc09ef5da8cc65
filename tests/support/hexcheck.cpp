// Independent read-back of load images through srec_cat and objcopy.
#include "hexcheck.h"

#include <cstdlib>
#include <vector>

#include "testsupport.h"

namespace qeltest {

namespace {

bool on_path(const char *tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string compare(const char *reader, const std::vector<unsigned char> &got, const ByteMap &expected,
                    uint32_t base) {
    uint32_t top = expected.empty() ? base : expected.rbegin()->first + 1;
    if (got.size() != top - base)
        return std::string(reader) + ": " + std::to_string(got.size()) + " bytes read, " +
               std::to_string(top - base) + " expected";
    for (uint32_t a = base; a < top; ++a) {
        auto it = expected.find(a);
        const unsigned want = it == expected.end() ? 0 : it->second;
        if (got[a - base] != want)
            return std::string(reader) + ": byte at " + std::to_string(a) + " is " + std::to_string(got[a - base]) +
                   ", expected " + std::to_string(want);
    }
    return {};
}

}  // namespace

bool have_srec_cat() { return on_path("srec_cat"); }
bool have_objcopy() { return on_path("objcopy"); }

std::string independent_readback(const std::filesystem::path &image, const ByteMap &expected, bool srecord) {
    const uint32_t base = expected.empty() ? 0 : expected.begin()->first;
    const std::filesystem::path bin1 = image.string() + ".srec_cat.bin";
    const std::filesystem::path bin2 = image.string() + ".objcopy.bin";
    RunResult r = run_program("/bin/sh", {"-c",
                                          "srec_cat \"$0\" " + std::string(srecord ? "-motorola" : "-intel") +
                                              " -offset -" + std::to_string(base) + " -o \"$1\" -binary",
                                          image.string(), bin1.string()});
    if (r.status != 0) return "srec_cat failed: " + r.err;
    std::string diff = compare("srec_cat", read_bytes(bin1), expected, base);
    if (!diff.empty() || srecord) return diff;
    r = run_program("/bin/sh", {"-c", "objcopy -I ihex -O binary \"$0\" \"$1\"", image.string(), bin2.string()});
    if (r.status != 0) return "objcopy failed: " + r.err;
    return compare("objcopy", read_bytes(bin2), expected, base);
}

std::string srec_cat_readback(const std::filesystem::path &image, const std::string &format, const ByteMap &expected) {
    const uint32_t base = expected.empty() ? 0 : expected.begin()->first;
    const std::filesystem::path bin = image.string() + ".srec_cat.bin";
    RunResult r = run_program("/bin/sh", {"-c", "srec_cat \"$0\" " + format + " -offset -" + std::to_string(base) +
                                                    " -o \"$1\" -binary",
                                          image.string(), bin.string()});
    if (r.status != 0) return "srec_cat failed: " + r.err;
    return compare("srec_cat", read_bytes(bin), expected, base);
}

}  // namespace qeltest
