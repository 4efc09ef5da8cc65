#include "pcodelib.h"

#include <string>
#include <string_view>
#include <unordered_map>

const std::array<uint8_t, 32> kPcodeScrambleTable = {
    0x5A, 0x17, 0xC3, 0x8E, 0x21, 0xF4, 0x6B, 0x39, 0xD0, 0x4C, 0xA7, 0x12, 0x9F, 0x75, 0x0E, 0xB8,
    0x63, 0xE1, 0x2D, 0x96, 0x48, 0xCA, 0x1F, 0x7B, 0xB2, 0x05, 0xDE, 0x54, 0x8A, 0x3E, 0xF1, 0x67,
};

size_t pcode_plain_length(std::span<const uint8_t> text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') return i + 1;
    return text.size();
}

namespace {

std::vector<uint8_t> transform(std::span<const uint8_t> in) {
    std::vector<uint8_t> out(in.begin(), in.end());
    uint8_t counter = 0;
    for (size_t i = pcode_plain_length(in); i < out.size(); ++i) out[i] = pcode_unscramble_byte(out[i], counter);
    return out;
}

}  // namespace

std::vector<uint8_t> pcode_scramble(std::span<const uint8_t> plain) { return transform(plain); }
std::vector<uint8_t> pcode_unscramble(std::span<const uint8_t> stored) { return transform(stored); }

bool pcode_is_module(std::span<const uint8_t> plain) {
    static constexpr std::string_view kVersion = "Version ";
    return plain.size() >= kVersion.size() &&
           std::string_view(reinterpret_cast<const char *>(plain.data()), kVersion.size()) == kVersion;
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::vector<LibSymbol> pcode_module_symbols(std::span<const uint8_t> plain) {
    const std::string_view text(reinterpret_cast<const char *>(plain.data()), plain.size());
    std::vector<LibSymbol> symbols;
    std::unordered_map<std::string_view, size_t> index;   // name (in `plain`) -> place in `symbols`
    auto note = [&symbols, &index](std::string_view name, bool defined) {
        auto [at, added] = index.emplace(name, symbols.size());
        if (added) symbols.push_back({std::string(name), defined});
        else if (defined) symbols[at->second].defined = true;
    };
    size_t pos = pcode_plain_length(plain);
    auto next_token = [&]() -> std::string_view {
        while (pos < text.size() && blank(text[pos])) ++pos;
        size_t start = pos;
        while (pos < text.size() && !blank(text[pos])) ++pos;
        return text.substr(start, pos - start);
    };
    int level = 0;
    for (std::string_view tok = next_token(); !tok.empty(); tok = next_token()) {
        if (tok == "{") {
            ++level;
        } else if (tok == "}") {
            if (level > 0) --level;
        } else if (tok == "[;") {
            // An assembly line: the rest of the line is text.
            while (pos < text.size() && text[pos] != '\n') ++pos;
        } else if (tok == "[v") {
            std::vector<std::string_view> fields;
            for (std::string_view f = next_token(); !f.empty() && f != "]"; f = next_token()) {
                if (f.back() == ']') {  // the record's end written against its last field
                    fields.push_back(f.substr(0, f.size() - 1));
                    break;
                }
                fields.push_back(f);
            }
            if (level != 0 || fields.size() < 4) continue;
            const char cls = fields[3][0];
            if (cls != 'E' && cls != 'e') continue;
            note(fields[0], fields[2] != "0");
        }
    }
    return symbols;
}
