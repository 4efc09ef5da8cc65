#include "stringcache.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <string_view>
#include <unordered_set>

#include "alloc.h"
#include "check.h"

namespace {
constexpr const char *kModule = "stringcache";

// The interned texts, found by content; the table grows with them, so
// interning stays constant-time however many names a run makes.
std::unordered_set<std::string_view> &intern_table() {
    static std::unordered_set<std::string_view> table;
    return table;
}

// The shared scratch buffer in which results are built before interning.
char *g_buf = nullptr;
size_t g_buf_size = 0;

char *scratch(size_t need) {
    if (g_buf_size < need) {
        std::free(g_buf);
        g_buf_size = need * 2 > 4096 ? need * 2 : 4096;
        g_buf = static_cast<char *>(alloc_mem(g_buf_size));
    }
    return g_buf;
}

InternedString intern_n(const char *s, size_t n) {
    char *b = scratch(n + 1);
    std::memcpy(b, s, n);
    b[n] = 0;
    return sc_intern(b);
}

// Position of the last path separator ("/" or "\"), else of the last ":".
const char *last_sep(const char *path) {
    const char *p = nullptr;
    for (const char *c = path; *c; ++c)
        if (sc_is_sep(*c)) p = c;
    if (!p) p = std::strrchr(path, ':');
    return p;
}
}  // namespace

InternedString sc_intern(const char *s) {
    std::unordered_set<std::string_view> &table = intern_table();
    if (auto hit = table.find(std::string_view(s)); hit != table.end()) return hit->data();
    char *copy = alloc_strdup(s);
    table.insert(std::string_view(copy));
    return copy;
}

unsigned sc_hash(const void *key) {
    uint32_t h = 0;
    for (const unsigned char *s = static_cast<const unsigned char *>(key); *s; ++s) h = 2 * h + *s;
    return h;
}

int sc_cmp(const void *a, const void *b) {
    return std::strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

InternedString sc_vprintf(const char *format, FmtArgs args) {
    std::string text = fmt_format(format ? format : "", args);
    size_t l = std::strlen(format ? format : "");
    if (g_buf_size < 10 * l) scratch(20 * l > 4096 ? 20 * l : 4096);
    return intern_n(text.data(), text.size());
}

const char *sc_concat(const char *a, const char *b) {
    if (!a) return b;
    if (!b) return a;
    size_t la = std::strlen(a), lb = std::strlen(b);
    char *buf = scratch(la + lb + 1);
    std::memcpy(buf, a, la);
    std::memcpy(buf + la, b, lb + 1);
    return sc_intern(buf);
}

const char *sc_path_join(const char *dir, const char *name) {
    if (!dir || !*dir) return name;
    if (sc_is_sep(*name)) ++name;
    size_t ld = std::strlen(dir), ln = std::strlen(name);
    bool sep = !sc_is_sep(dir[ld - 1]);
    char *buf = scratch(ld + ln + 2);
    std::memcpy(buf, dir, ld);
    if (sep) buf[ld++] = '/';
    std::memcpy(buf + ld, name, ln + 1);
    return sc_intern(buf);
}

InternedString sc_dirname(const char *path) {
    if (!path) return nullptr;
    const char *p = last_sep(path);
    if (!p) return nullptr;
    return intern_n(path, static_cast<size_t>(p - path));
}

bool sc_ends_with(const char *s, const char *suffix) {
    if (!s || !suffix) return false;
    size_t ls = std::strlen(s), lx = std::strlen(suffix);
    return lx <= ls && std::strcmp(s + ls - lx, suffix) == 0;
}

bool sc_iends_with(const char *s, const char *suffix) {
    if (!s || !suffix) return false;
    size_t ls = std::strlen(s), lx = std::strlen(suffix);
    return lx <= ls && strcasecmp(s + ls - lx, suffix) == 0;
}

InternedString sc_has_suffix(const char *s, const char *suffix) {
    return sc_ends_with(s, suffix) ? sc_intern(suffix) : nullptr;
}

InternedString sc_has_isuffix(const char *s, const char *suffix) {
    return sc_iends_with(s, suffix) ? sc_intern(suffix) : nullptr;
}

bool sc_starts_with(const char *s, const char *prefix) {
    if (!s || !prefix) return false;
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool sc_istarts_with(const char *s, const char *prefix) {
    if (!s || !prefix) return false;
    return strncasecmp(s, prefix, std::strlen(prefix)) == 0;
}

InternedString sc_rest_after(const char *s, const char *prefix) {
    return sc_starts_with(s, prefix) ? sc_intern(s + std::strlen(prefix)) : nullptr;
}

InternedString sc_irest_after(const char *s, const char *prefix) {
    return sc_istarts_with(s, prefix) ? sc_intern(s + std::strlen(prefix)) : nullptr;
}

InternedString sc_basename(const char *path) {
    if (!path) return nullptr;
    const char *p = last_sep(path);
    return sc_intern(p ? p + 1 : path);
}

bool sc_is_absolute(const char *path) {
    if (!path || !*path) return false;
    return path[0] == '/' || path[1] == ':' || (path[0] == '\\' && path[1] == '\\');
}

InternedString sc_set_ext(const char *path, const char *ext) {
    if (*ext == '.') ++ext;
    const char *dot = std::strrchr(path, '.');
    size_t stem = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    size_t le = std::strlen(ext);
    char *buf = scratch(stem + le + 2);
    std::memcpy(buf, path, stem);
    buf[stem] = '.';
    std::memcpy(buf + stem + 1, ext, le + 1);
    return sc_intern(buf);
}

InternedString sc_prefix(const char *s, size_t n) {
    if (!s) return nullptr;
    size_t l = std::strlen(s);
    return intern_n(s, n < l ? n : l);
}

InternedString sc_lower(const char *s) {
    size_t l = std::strlen(s);
    char *buf = scratch(l + 1);
    for (size_t i = 0; i <= l; ++i) buf[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    return sc_intern(buf);
}

InternedString sc_upper(const char *s) {
    size_t l = std::strlen(s);
    char *buf = scratch(l + 1);
    for (size_t i = 0; i <= l; ++i) buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    return sc_intern(buf);
}

InternedString sc_trim(const char *s) {
    const char *b = s;
    while (*b && std::isspace(static_cast<unsigned char>(*b))) ++b;
    const char *e = b + std::strlen(b);
    while (e > b && std::isspace(static_cast<unsigned char>(e[-1]))) --e;
    return intern_n(b, static_cast<size_t>(e - b));
}

InternedString sc_from_vector(const Vector *chars) {
    if (!chars) return nullptr;
    unsigned n = vec_size(chars);
    char *buf = scratch(n + 1);
    for (unsigned i = 0; i < n; ++i) buf[i] = static_cast<char>(vec_as_int(chars->items[i]));
    buf[n] = 0;
    return sc_intern(buf);
}

InternedString sc_between(const char *s, char open, char close, const char **open_pos, const char **close_pos) {
    if (open_pos) *open_pos = nullptr;
    if (close_pos) *close_pos = nullptr;
    if (!s) return nullptr;
    const char *o = std::strchr(s, open);
    if (!o) return nullptr;
    if (open_pos) *open_pos = o;
    const char *c = std::strchr(o + 1, close);
    if (!c) return nullptr;
    if (close_pos) *close_pos = c;
    return intern_n(o + 1, static_cast<size_t>(c - o - 1));
}

InternedString sc_escape(const char *s, const char *set, char escape) {
    if (!escape) escape = '\\';
    size_t cnt = 0;
    for (const char *p = s; *p; ++p)
        if (std::strchr(set, *p)) ++cnt;
    if (cnt == 0) return sc_intern(s);
    size_t l = std::strlen(s);
    char *buf = scratch(l + cnt + 1);
    char *xp = buf;
    for (const char *p = s; *p; ++p) {
        if (std::strchr(set, *p)) *xp++ = escape;
        *xp++ = *p;
    }
    QEL_CHECK(xp == buf + l + cnt, kModule);
    *xp = 0;
    return sc_intern(buf);
}

InternedString sc_quote(const char *s, char quote) {
    size_t cnt = 0, l = std::strlen(s);
    for (const char *p = s; *p; ++p)
        if (*p == quote) ++cnt;
    char *buf = scratch(l + cnt + 3);
    char *xp = buf;
    *xp++ = quote;
    for (const char *p = s; *p; ++p) {
        if (*p == quote) *xp++ = '\\';
        *xp++ = *p;
    }
    *xp++ = quote;
    *xp = 0;
    return sc_intern(buf);
}

Vector *sc_split(const char *s, const char *delimiters) {
    Vector *v = vec_new();
    const char *p = s;
    for (;;) {
        while (*p && std::strchr(delimiters, *p)) ++p;
        size_t n = std::strcspn(p, delimiters);
        if (n == 0) break;
        vec_push(v, const_cast<char *>(intern_n(p, n)));
        p += n;
    }
    return v;
}
