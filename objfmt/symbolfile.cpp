#include "symbolfile.h"

#include <cctype>

#include "alert.h"
#include "format.h"

namespace {

constexpr unsigned kMsgLongLine = 3801;

std::string str(std::string_view s) { return std::string(s); }

bool all_hex_digits(std::string_view word) {
    if (!word.empty() && word[0] == '-') word.remove_prefix(1);
    if (word.empty()) return false;
    for (char c : word)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A delta word: hexadecimal with an optional leading '-' (kept in two's complement).
bool parse_delta(std::string_view word, uint32_t &out) {
    bool negative = !word.empty() && word[0] == '-';
    if (negative) word.remove_prefix(1);
    if (!symf_hex(word, out)) return false;
    if (negative) out = 0u - out;
    return true;
}

// The linker writes the path of each input file as a line of its own; a path
// may hold blanks, so a line with a separator and no value is taken whole.
bool is_path_line(std::string_view line, const std::vector<std::string_view> &words) {
    uint32_t value;
    return words.size() >= 2 && !symf_hex(words[1], value) && line.find_first_of("/\\") != std::string_view::npos;
}

// "space:value" split at its last colon.
bool space_value(std::string_view word, std::string &space, uint32_t &value) {
    size_t colon = word.rfind(':');
    if (colon == std::string_view::npos) return false;
    space = str(word.substr(0, colon));
    return symf_hex(word.substr(colon + 1), value);
}

}  // namespace

// ---- Writing ----------------------------------------------------------------------

std::string symf_short_line(uint32_t value, std::string_view name) { return fmt("%4.4lX %s\n", value, str(name)); }

std::string symf_path_line(std::string_view path) { return str(path) + "\n"; }

std::string symf_long_line(std::string_view name, uint32_t value, uint32_t flags, const SymfPsect *psect,
                           bool with_class) {
    const std::string n = str(name);
    switch (flags & 0xFFFF) {
    case 1: return fmt("%s stk %ld\n", n, static_cast<int32_t>(value));
    case 3: return fmt("%s reg %lX\n", n, value);
    case 5: return fmt("%s\n", n);
    default: break;
    }
    std::string line = fmt("%s %lX", n, value);
    if (psect) {
        line += psect->link > psect->load ? fmt(" -%lX", psect->link - psect->load) : fmt(" %lX", psect->load - psect->link);
        if (with_class) line += fmt(" %s", psect->klass && psect->klass[0] ? psect->klass : "ABS");
    }
    return line + "\n";
}

std::string symf_segment_line(std::string_view name, uint32_t link, uint32_t size, std::string_view klass,
                              uint32_t load) {
    return fmt("%s %lX %lX %s %lX\n", str(name), link, link + size - 1, klass.empty() ? std::string("ABS") : str(klass),
               load);
}

std::string symf_mapped_symbol_line(std::string_view name, std::string_view space, uint32_t value, bool in_psect) {
    return fmt(in_psect ? "SY %s %s:%lX\n" : "AS %s %s:%lX\n", str(name), str(space), value);
}

std::string symf_mapped_segment_line(std::string_view name, std::string_view space, uint32_t link, uint32_t size) {
    return fmt("SG %s %s:%lX %lX\n", str(name), str(space), link, link + size - 1);
}

// ---- Reading ------------------------------------------------------------------------

bool SymfLineReader::next(std::string &line) {
    for (;;) {
        line.clear();
        if (!f_) return false;
        int c;
        bool any = false, too_long = false;
        while ((c = std::fgetc(f_)) != EOF && c != '\n') {
            any = true;
            if (line.size() < kSymfMaxLine) line += static_cast<char>(c);
            else too_long = true;
        }
        if (!any && c == EOF) return false;
        ++line_number_;
        if (too_long) {
            alert_report(kMsgLongLine, path_, line_number_, static_cast<unsigned>(kSymfMaxLine));
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
}

std::vector<std::string_view> symf_words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool symf_hex(std::string_view word, uint32_t &out) {
    if (word.empty()) return false;
    uint64_t v = 0;
    for (char c : word) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * 16 + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFu) return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

bool symf_parse_symbol(std::string_view line, SymfSymbol &out, const char *&what) {
    out = SymfSymbol();
    std::vector<std::string_view> words = symf_words(line);
    if (words.empty()) {
        what = "symbol line";
        return false;
    }
    if (is_path_line(line, words)) {
        size_t first = line.find_first_not_of(" \t"), last = line.find_last_not_of(" \t");
        words.assign(1, line.substr(first, last - first + 1));
    }
    if (words.size() >= 2 && !symf_hex(words[1], out.value)) {
        what = "symbol value";
        return false;
    }
    if (words.size() >= 3) {
        if (all_hex_digits(words[2])) {
            if (!parse_delta(words[2], out.delta)) {
                what = "psect delta";
                return false;
            }
            if (words.size() >= 4) {
                out.has_class = true;
                out.klass = str(words[3]);
            }
        } else {
            out.has_class = true;
            out.klass = str(words[2]);
        }
    }
    out.name = str(words[0]);
    return true;
}

bool symf_parse_segment(std::string_view line, SymfSegment &out, const char *&what) {
    out = SymfSegment();
    std::vector<std::string_view> words = symf_words(line);
    uint32_t start, end, load;
    if (words.size() < 5) {
        what = "segment line";
        return false;
    }
    if (!symf_hex(words[1], start) || !symf_hex(words[2], end) || !symf_hex(words[4], load)) {
        what = "segment address";
        return false;
    }
    if (end < start) {
        what = "segment bounds";
        return false;
    }
    out.name = str(words[0]);
    out.start = start;
    out.size = end - start + 1;
    out.klass = str(words[3]);
    out.load = load;
    return true;
}

bool symf_parse_short(std::string_view line, uint32_t &value, std::string &name) {
    std::vector<std::string_view> words = symf_words(line);
    if (words.size() != 2 || !symf_hex(words[0], value)) return false;
    name = str(words[1]);
    return true;
}

bool symf_parse_mapped(std::string_view line, SymfMapped &out) {
    out = SymfMapped();
    std::vector<std::string_view> words = symf_words(line);
    if (words.size() < 3) return false;
    if (words[0] == "SY" || words[0] == "AS") {
        if (words.size() != 3) return false;
        out.kind = words[0][0] == 'S' ? 'Y' : 'A';
    } else if (words[0] == "SG") {
        if (words.size() != 4 || !symf_hex(words[3], out.high)) return false;
        out.kind = 'G';
    } else {
        return false;
    }
    out.name = str(words[1]);
    return space_value(words[2], out.space, out.value);
}
