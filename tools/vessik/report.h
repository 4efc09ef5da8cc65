// Message reporting of the assembler: errors are reported in the second
// pass only (the first pass sees every line again in the second), so each
// fault is reported once, with the file and line of the source.
#pragma once

#include "alert.h"
#include "vessik.h"

namespace vessik {

template <typename... Args>
void Assembler::error(unsigned number, const Args &...args) {
    if (pass != 2) return;
    alert_report(number, args...);
}

// Small text helpers shared by the modules.
std::string to_lower(std::string_view s);
std::string_view trim(std::string_view s);
bool is_ident_start(char c);
bool is_ident_char(char c);
// The text before a ';' that is not inside quotes.
std::string_view strip_comment(std::string_view s);
// Splits operands at top-level commas (outside parentheses, brackets and quotes).
std::vector<std::string_view> split_operands(std::string_view s);

}  // namespace vessik
