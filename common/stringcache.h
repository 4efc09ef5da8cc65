// Interned strings: one stored copy of every distinct text, compared by
// pointer, never freed. Every operation here returns interned strings.
//
// Paths: "/" is the separator produced; "\" is accepted wherever "/" is.
#pragma once

#include <cstddef>

#include "format.h"
#include "vector.h"

using InternedString = const char *;

InternedString sc_intern(const char *s);
unsigned sc_hash(const void *s);
int sc_cmp(const void *a, const void *b);
InternedString sc_vprintf(const char *format, FmtArgs args);
template <typename... Args>
InternedString sc_printf(const char *format, const Args &...args) {
    if constexpr (sizeof...(Args) == 0) {
        return sc_vprintf(format, {});
    } else {
        const FmtArg a[] = {FmtArg(args)...};
        return sc_vprintf(format, FmtArgs(a, sizeof...(Args)));
    }
}
const char *sc_concat(const char *a, const char *b);
const char *sc_path_join(const char *dir, const char *name);
InternedString sc_dirname(const char *path);
bool sc_ends_with(const char *s, const char *suffix);
bool sc_iends_with(const char *s, const char *suffix);
InternedString sc_has_suffix(const char *s, const char *suffix);
InternedString sc_has_isuffix(const char *s, const char *suffix);
bool sc_starts_with(const char *s, const char *prefix);
bool sc_istarts_with(const char *s, const char *prefix);
InternedString sc_rest_after(const char *s, const char *prefix);
InternedString sc_irest_after(const char *s, const char *prefix);
InternedString sc_basename(const char *path);
bool sc_is_absolute(const char *path);
InternedString sc_set_ext(const char *path, const char *ext);
InternedString sc_prefix(const char *s, size_t n);
InternedString sc_lower(const char *s);
InternedString sc_upper(const char *s);
InternedString sc_trim(const char *s);
InternedString sc_from_vector(const Vector *chars);
InternedString sc_between(const char *s, char open, char close, const char **open_pos = nullptr,
                          const char **close_pos = nullptr);
InternedString sc_escape(const char *s, const char *set, char escape);
InternedString sc_quote(const char *s, char quote);
Vector *sc_split(const char *s, const char *delimiters);

// Path helpers shared by the host layer and the string cache.
inline bool sc_is_sep(char c) { return c == '/' || c == '\\'; }
