// What fendrel's tests share: running the staged program in a scratch
// directory, linked objects made of byte maps, and the lines of a text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hexcheck.h"
#include "objbuilder.h"
#include "testsupport.h"

namespace fendreltest {

inline qeltest::RunResult fendrel(const qeltest::ScratchDir &dir, const std::vector<std::string> &args,
                                  std::optional<std::string> stdin_text = std::nullopt) {
    qeltest::RunOptions o;
    o.cwd = dir.path();
    o.timeout_seconds = 60;
    o.stdin_text = std::move(stdin_text);
    return qeltest::run_program(qeltest::stage_program("fendrel"), args, o);
}

// TEXT records of at most 256 bytes for each run of the map.
inline void add_text(objb::ObjModule &m, const qeltest::ByteMap &bytes) {
    for (auto it = bytes.begin(); it != bytes.end();) {
        const uint32_t a = it->first;
        objb::Bytes data;
        while (it != bytes.end() && it->first == a + data.size() && data.size() < 256) data.push_back((it++)->second);
        m.text(a, "text", data);
    }
}

// A linked object holding the bytes of the map.
inline objb::ObjModule linked(const qeltest::ByteMap &bytes, std::optional<uint32_t> start = 0,
                              objb::ByteOrder order = objb::ByteOrder::little()) {
    objb::ObjModule m(order);
    m.ident("QEL14");
    add_text(m, bytes);
    if (start) m.start(*start, "text");
    m.end();
    return m;
}

inline qeltest::ByteMap run_of(uint32_t start, const objb::Bytes &bytes) {
    qeltest::ByteMap m;
    for (size_t i = 0; i < bytes.size(); ++i) m[start + uint32_t(i)] = bytes[i];
    return m;
}

inline std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    size_t p = 0;
    for (size_t e; (e = text.find('\n', p)) != std::string::npos; p = e + 1) out.push_back(text.substr(p, e - p));
    if (p < text.size()) out.push_back(text.substr(p));
    return out;
}

}  // namespace fendreltest
