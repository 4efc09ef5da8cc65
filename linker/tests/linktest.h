// Helpers shared by the linker's tests.
#pragma once

#include <regex>
#include <string>
#include <vector>

// The message numbers reported in a text, as "(NNN)", in order.
inline std::vector<unsigned> message_numbers(const std::string &text) {
    std::vector<unsigned> n;
    static const std::regex re("\\((\\d+)\\)");
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        n.push_back(static_cast<unsigned>(std::stoul((*it)[1])));
    return n;
}
