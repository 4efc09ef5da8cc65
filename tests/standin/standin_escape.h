// The escapes of the stand-in's log and control files: "\" written "\\",
// newline "\n", carriage return "\r", tab "\t"; "\s" is also read as a blank.
#pragma once

#include <string>

namespace qeltest {

inline std::string standin_escape(const char *s) {
    std::string out;
    for (; *s; ++s) {
        switch (*s) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += *s;
        }
    }
    return out;
}

inline std::string standin_unescape(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c == 's' ? ' ' : c;
    }
    return out;
}

}  // namespace qeltest
