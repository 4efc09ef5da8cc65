#include "asmsyntax.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

constexpr std::string_view kDirectives[] = {
    "psect", "global", "extern", "equ",    "set",      "db",     "dw",     "ds",          "fcf",    "org",
    "end",   "processor", "opt", "title",  "subtitle", "list",   "nolist", "page",        "file",   "line",
    "macro", "endm",   "if",     "elsif",  "else",     "endif",  "signat", "dabs",        "fncall", "fnarg",
    "fnindir", "fnindarg", "fnaddr", "fnsize", "fnroot", "fnsetlink", "fnlevelroot", "fnconf", "fngroup",
};

// The instruction words of the three families and the pseudo-instructions.
constexpr std::string_view kMnemonics[] = {
    "addwf", "andwf",  "clrf",   "clrw",   "comf",   "decf",  "decfsz",  "incf",    "incfsz", "iorwf",
    "movf",  "movwf",  "nop",    "rlf",    "rrf",    "subwf", "swapf",   "xorwf",   "bcf",    "bsf",
    "btfsc", "btfss",  "addlw",  "andlw",  "iorlw",  "movlw", "retlw",   "sublw",   "xorlw",  "call",
    "goto",  "return", "retfie", "clrwdt", "sleep",  "option", "tris",   "addwfc",  "subwfb", "lslf",
    "lsrf",  "asrf",   "movlb",  "movlp",  "bra",    "brw",   "callw",   "addfsr",  "moviw",  "movwi",
    "reset", "pagesel", "banksel", "ljmp", "fcall",  "nop2",
};

std::string lowerOf(std::string_view w) {
    std::string s(w);
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

size_t skipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

size_t nameEnd(std::string_view s, size_t i) {
    while (i < s.size() && asmNameChar(s[i])) ++i;
    return i;
}

}  // namespace

bool asmNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '@'; }

bool asmNameChar(char c) { return asmNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$'; }

std::string_view asmCodeOf(std::string_view s) {
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"') {
            quote = c;
        } else if (c == '\'' && i + 2 < s.size() && s[i + 2] == '\'') {
            i += 2;
        } else if (c == ';') {
            return s.substr(0, i);
        }
    }
    return s;
}

bool asmIsDirective(std::string_view lower) {
    return std::find(std::begin(kDirectives), std::end(kDirectives), lower) != std::end(kDirectives);
}

bool asmIsMnemonic(std::string_view lower) {
    return std::find(std::begin(kMnemonics), std::end(kMnemonics), lower) != std::end(kMnemonics);
}

std::vector<AsmNameAt> asmNamesOf(std::string_view line) {
    std::vector<AsmNameAt> out;
    const std::string_view s = asmCodeOf(line);
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '"') {
            size_t close = s.find('"', i + 1);
            i = close == std::string_view::npos ? s.size() : close + 1;
        } else if (c == '\'' && i + 2 < s.size() && s[i + 2] == '\'') {
            i += 3;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') {
            i = nameEnd(s, i + 1);   // a number (0FFh, 0x1F) or the address '$'
        } else if (asmNameStart(c)) {
            const size_t end = nameEnd(s, i + 1);
            out.push_back({i, end - i});
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

AsmLineDefs asmLineDefs(std::string_view line, const std::function<bool(std::string_view)> &isMacro) {
    AsmLineDefs defs;
    const std::string_view s = asmCodeOf(line);
    bool col0 = !s.empty() && !std::isspace(static_cast<unsigned char>(s[0]));
    size_t i = 0;
    // Labels with colons, any number of them.
    for (;;) {
        i = skipBlanks(s, i);
        if (i >= s.size() || !asmNameStart(s[i])) break;
        const size_t end = nameEnd(s, i);
        if (end < s.size() && s[end] == ':') {
            defs.names.emplace_back(s.substr(i, end - i));
            i = end + 1;
            col0 = false;
            continue;
        }
        break;
    }
    i = skipBlanks(s, i);
    if (i >= s.size() || !asmNameStart(s[i])) return defs;
    const size_t end = nameEnd(s, i);
    const std::string_view word = s.substr(i, end - i);
    const std::string lower = lowerOf(word);
    size_t j = skipBlanks(s, end);
    const std::string second = lowerOf(s.substr(j, nameEnd(s, j) - j));
    if (second == "equ" || second == "set" || second == "macro") {
        defs.names.emplace_back(word);
        defs.macro = second == "macro";
        return defs;
    }
    std::string first = lower;
    if (col0 && !asmIsDirective(lower) && !asmIsMnemonic(lower) && !(isMacro && isMacro(word))) {
        defs.names.emplace_back(word);
        first = second;
    }
    defs.psect = first == "psect";
    return defs;
}
