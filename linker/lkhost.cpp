#include "lkhost.h"

#include <unistd.h>

bool lk_redirect(FILE *stream, const char *name, const char *mode) {
    FILE *f = std::fopen(name, mode);
    if (!f) return false;
    bool ok = lk_redirect_stream(stream, f);
    std::fclose(f);
    return ok;
}

bool lk_redirect_stream(FILE *stream, FILE *to) {
    std::fflush(stream);
    return ::dup2(::fileno(to), ::fileno(stream)) >= 0;
}

