// Reading load images back with independent tools: an Intel HEX or
// S-record file is converted to binary by srec_cat and (Intel HEX only) by
// objcopy, any other format srec_cat reads by srec_cat alone, and the bytes
// are compared with the image the test expects.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace qeltest {

using ByteMap = std::map<uint32_t, uint8_t>;

// True when the tools are installed (tests that need them are skipped otherwise).
bool have_srec_cat();
bool have_objcopy();

// Empty when both readers see exactly `expected` (holes read as 0); else a
// description of the first difference. `srecord` selects Motorola input.
std::string independent_readback(const std::filesystem::path &image, const ByteMap &expected, bool srecord = false);

// Empty when srec_cat, reading `image` in its input `format` ("-tektronix",
// "-tektronix_extended", "-binary", ...), sees exactly `expected`.
std::string srec_cat_readback(const std::filesystem::path &image, const std::string &format, const ByteMap &expected);

}  // namespace qeltest
