#include "alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "check.h"

namespace {
[[noreturn]] void out_of_memory(size_t size) {
    std::fprintf(stderr, "can't allocate %u bytes of memory\n", static_cast<unsigned>(size));
    program_exit(1);
}

void *checked_malloc(size_t size, size_t reported) {
    void *p = std::malloc(size ? size : 1);
    if (!p) out_of_memory(reported);
    return p;
}
}  // namespace

void *alloc_mem(size_t size) {
    void *p = checked_malloc(size, size);
    std::memset(p, 0, size ? size : 1);
    return p;
}

char *alloc_vsprintf(const char *format, FmtArgs args) {
    constexpr size_t kMax = 4095;
    std::string text = fmt_format(format ? format : "", args, kMax + 1);
    if (text.size() > kMax) {
        std::fputs("buffer overflow in vsnprintf", stderr);
        text.resize(kMax);
    }
    char *p = static_cast<char *>(checked_malloc(text.size() + 1, 4096));
    std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

char *alloc_concat(const char *a, const char *b) {
    size_t la = a ? std::strlen(a) : 0, lb = b ? std::strlen(b) : 0;
    char *p = static_cast<char *>(checked_malloc(la + lb + 1, la + lb + 1));
    if (la) std::memcpy(p, a, la);
    if (lb) std::memcpy(p + la, b, lb);
    p[la + lb] = 0;
    return p;
}

char *alloc_concat_free(char *a, const char *b) {
    char *p = alloc_concat(a, b);
    std::free(a);
    return p;
}

char *alloc_strdup(const char *s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s);
    char *p = static_cast<char *>(checked_malloc(n + 1, n + 1));
    std::memcpy(p, s, n + 1);
    return p;
}
