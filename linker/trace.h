// Linker traces on standard error, shown from a debug level up (each
// -Debug option raises the level by one).
#pragma once

#include <cstdio>

#include "format.h"
#include "options.h"

template <typename... Args>
void link_trace(int level, const char *format, const Args &...args) {
    if (g_opt.debug < level) return;
    std::fputs(fmt(format, args...).c_str(), stderr);
}
