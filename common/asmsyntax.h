// The assembler's source syntax where more than the assembler reads it:
// the characters of a name, where a line's comment starts, the directive and
// instruction words (of every family, the pseudo-instructions included), and
// the names a line defines. The code generator reads its in-line assembly
// with these when it copies a function.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A name starts with a letter, '_', '?' or '@' and goes on with those, the
// digits and '$'.
bool asmNameStart(char c);
bool asmNameChar(char c);

// The line up to its comment: a ';' outside a string and a character
// constant ('x').
std::string_view asmCodeOf(std::string_view line);

// Words (lower case) that the assembler never takes for a label.
bool asmIsDirective(std::string_view lower);
bool asmIsMnemonic(std::string_view lower);

// One name of a line: where it stands.
struct AsmNameAt {
    size_t pos;
    size_t len;
};

// The names of a line's code (not its comment, strings or character
// constants; a word that starts with a digit is a number), in order.
std::vector<AsmNameAt> asmNamesOf(std::string_view line);

// What a line defines: its labels (a name followed by ':' where a label may
// stand, or a name at the start of the line that is no directive or
// instruction word, nor a macro by `isMacro`) and the name before equ, set
// or macro. `macro` is set when the line starts a macro (its one name is the
// macro's), `psect` when the line is a psect directive.
struct AsmLineDefs {
    std::vector<std::string> names;
    bool macro = false;
    bool psect = false;
};
AsmLineDefs asmLineDefs(std::string_view line, const std::function<bool(std::string_view)> &isMacro = {});
