#include "check.h"

#include <cstdio>
#include <cstdlib>

#include "alert.h"

namespace {
ExitHookFn g_exit_hook = nullptr;
AssertHandlerFn g_assert_handler = nullptr;
bool g_exiting = false;
bool g_stdout_checked = false;

// False when what the program wrote to standard output did not all get
// there (a full disk, a device that takes nothing).
bool stdout_intact() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }
}  // namespace

ExitHookFn set_exit_hook(ExitHookFn hook) {
    ExitHookFn old = g_exit_hook;
    g_exit_hook = hook;
    return old;
}

void program_exit(int status) {
    // A run that lost its standard output has not succeeded. (The report may
    // itself end the program through the error limit: it comes once.)
    if (status == 0 && !g_exiting && !g_stdout_checked) {
        g_stdout_checked = true;
        if (!stdout_intact()) {
            alert_report(3920);
            status = 1;
        }
    }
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
