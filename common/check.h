// Program exit and internal consistency checks.
//
// Every program sets its exit hook at the start of main. The message system
// calls program_exit(1) after a fatal message or when the error limit is
// passed; the hook does the program's own clean-up and, when it returns, the
// process ends with the given status.
//
// QEL_CHECK(expr, module) is an internal consistency check that holds in every
// build type (it does not depend on NDEBUG). A failed check calls the
// program's assertion handler and never goes on: when the handler returns,
// the program ends with status 1 through program_exit.
#pragma once

using ExitHookFn = void (*)(int status);
using AssertHandlerFn = void (*)(const char *expr, const char *module, int line);

// Sets the program's exit hook; returns the previous one (null: none).
ExitHookFn set_exit_hook(ExitHookFn hook);

// Calls the exit hook (once; a hook that itself ends the program through
// program_exit does not recurse) and ends the process with `status`. A status
// of 0 becomes 1, with message 3920, when standard output could not be
// written whole.
[[noreturn]] void program_exit(int status);

// Sets the assertion handler; null restores the default, which prints the
// run-time library's style of assertion report on standard error.
AssertHandlerFn set_assert_handler(AssertHandlerFn handler);

[[noreturn]] void check_failed(const char *expr, const char *module, int line);

#define QEL_CHECK(expr, module)                                 \
    do {                                                        \
        if (!(expr)) check_failed(#expr, (module), __LINE__);   \
    } while (0)
