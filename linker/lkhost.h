// Services the linker needs that the support library does not offer yet:
// pointing a standard stream at a file. Each is kept behind one small
// function so that the library's own version can replace it.
#pragma once

#include <cstdio>

// Makes a standard stream write to a file opened with the mode ("w" or "a").
// The stream stays as it was when the file cannot be opened (false).
bool lk_redirect(FILE *stream, const char *name, const char *mode);
// Makes a standard stream write where the open stream `to` writes.
bool lk_redirect_stream(FILE *stream, FILE *to);

