// Services the linker needs that the support library does not offer yet:
// pointing a standard stream at a file, the file-identity test and a minimal
// information page.
// Each is kept behind one small function so that the library's own version
// can replace it.
#pragma once

#include <cstdio>

// Makes a standard stream write to a file opened with the mode ("w" or "a").
// The stream stays as it was when the file cannot be opened (false).
bool lk_redirect(FILE *stream, const char *name, const char *mode);

// True when both names lead to one existing file.
bool lk_same_file(const char *a, const char *b);

// The HTML information page of --udf: opened with a title, then text, then
// closed. Without an open page the calls do nothing.
bool lk_html_open(const char *file, const char *title);
void lk_html_anchor(const char *name);
void lk_html_args(int argc, const char *const *argv, const char *heading);
void lk_html_close();
