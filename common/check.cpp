#include "check.h"

#include <cstdio>
#include <cstdlib>

namespace {
ExitHookFn g_exit_hook = nullptr;
AssertHandlerFn g_assert_handler = nullptr;
bool g_exiting = false;
}  // namespace

ExitHookFn set_exit_hook(ExitHookFn hook) {
    ExitHookFn old = g_exit_hook;
    g_exit_hook = hook;
    return old;
}

void program_exit(int status) {
    if (!g_exiting) {
        g_exiting = true;
        if (g_exit_hook) g_exit_hook(status);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

AssertHandlerFn set_assert_handler(AssertHandlerFn handler) {
    AssertHandlerFn old = g_assert_handler;
    g_assert_handler = handler;
    return old;
}

void check_failed(const char *expr, const char *module, int line) {
    if (g_assert_handler) {
        g_assert_handler(expr, module, line);
    } else {
        std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, module, line);
        std::fflush(stderr);
    }
    program_exit(1);
}
