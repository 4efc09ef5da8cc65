// The macro table: 64 buckets of macro records. The key of a name is the
// sum of its units plus its number of units; within a bucket the records of
// one key are kept in ascending order of their names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "prexel.h"

// Parameter counts that are not a number of parameters.
constexpr int32_t kObjectLike = -1;
constexpr int32_t kDynamicLine = -2;  // __LINE__
constexpr int32_t kDynamicFile = -3;  // __FILE__

struct MacroDef {
    MacroDef *next = nullptr;     // chain in the bucket
    bool has_text = false;        // false for the dynamic macros
    UnitString text;              // the encoded body
    int32_t key = 0;
    int32_t params = 0;           // -1 object-like, 0 and up function-like, -2/-3 dynamic
    int8_t active = 0;            // expansions of this macro now being read
    const std::string *file = nullptr;  // stream name of the first #define (macro_file_name)
    int32_t line = 0;             // line of the first #define
    UnitString name;
};

constexpr unsigned kMacroBuckets = 64;

int32_t macro_key(std::u16string_view name);

enum class MacroFind { Define, Delete, Lookup };
// Define: removes a record of that name and returns a fresh one in its
// place (no body, parameter count 0). Delete: removes the record; returns it
// (released, not to be used) or null when there was none, so the result
// tells whether the name was there. Lookup: the record or null.
MacroDef *macro_table_find(std::u16string_view name, MacroFind mode);

// Defines an object-like macro with the given replacement.
MacroDef *macro_define_object(std::u16string_view name, std::u16string_view body);

// The name of a #define's file as messages show it, kept once for the run.
const std::string *macro_file_name(std::u16string_view stream_name);

// The chain of bucket b (0 to 63).
MacroDef *macro_bucket(unsigned b);
