// Argument lists of the passes and the pass runner.
//
// Every program the driver starts is described by an ArgList: the pass's
// ToolIndex and its arguments in order, each with a configurable flag. The
// builders fill a list and hand it to run_pass, which adds the arguments that
// every pass gets, applies the option-set files of --getoption and
// --setoption, echoes the command under -V, starts the program from the
// installation's bin directory with an argument vector (never through a
// shell), waits for it and counts a failure. run_pass always frees the list.
#pragma once

#include <cstdint>

#include "alert.h"
#include "format.h"
#include "llist.h"

// The passes, in the order of the tool table.
enum ToolIndex : int {
    TOOL_TAVLIN = 0,
    TOOL_PREXEL = 1,
    TOOL_TOV = 2,
    TOOL_GENMAR = 3,
    TOOL_VESSIK = 4,
    TOOL_BROLK = 5,
    TOOL_FENDREL = 6,
    TOOL_MOSKEL = 7,
    TOOL_DRAVIN = 8,
    TOOL_ZEMLOR = 9,
    TOOL_MORVID = 10,
    TOOL_KASVEL = 11,
    TOOL_COUNT = 12,
};

// The program name of a pass.
const char *tool_name(ToolIndex tool);
// The first of the first `count` tools whose name contains `app`, or -1
// (the APP of --getoption searches all twelve, that of --setoption ten).
int tool_find(const char *app, int count);

// Item flags.
enum : uint32_t { ARG_CONFIGURABLE = 0x1 };

struct ArgItem {
    const char *text;  // shared text, not owned by the item
    uint32_t flags;
};

struct ArgList {
    ToolIndex tool;
    LList *items;  // of ArgItem, in argument order
};

// ---- What run_pass reads of the driver's options -------------------------
// The option handlers and the main program fill this record; run_pass only
// reads it.

enum OptionSetMode : int {
    OPTSET_NONE = 0,
    OPTSET_GET = 1,  // --getoption: write the configurable arguments, run nothing
    OPTSET_SET = 2,  // --setoption: replace them from the file ("off": skip the pass)
};

struct PassRunSettings {
    int32_t warn_level = 0;                     // --warn; "-W%d" when nonzero
    const char *msgdisable = nullptr;           // --msgdisable list; null: not given
    int32_t error_limit = 0;                    // --errors; "--emax=%d" when nonzero
    int32_t verbose = 0;                        // -V count
    bool noexec = false;                        // --noexec
    bool formatted_messages = false;            // -E, a format option or --ide
    OptionSetMode optset_mode = OPTSET_NONE;
    const char *optset_file[TOOL_COUNT] = {};   // per pass; null: none
    const char *msgfile = nullptr;              // message file the driver loaded; null: alert_msgfile()
};

extern PassRunSettings pass_settings;
// Passes that failed or could not be started; the main program tests it
// before each later step.
extern uint32_t pass_failure_count;

// Called when run_pass begins and again when the program it started has
// ended: the driver's main program ends the run there once it has been
// interrupted, so that no further pass starts and no failure is reported for
// the pass the interrupt stopped. Null (the default): nothing is called.
using PassCheckFn = void (*)();
void run_pass_set_check(PassCheckFn check);

// Test seam: the directory the pass programs are started from. Null (the
// default) means the installation's bin directory.
void run_pass_set_bin_dir(const char *dir);

// ---- List operations -------------------------------------------------------
// A null text never adds an item.

ArgList *arglist_new(ToolIndex tool);
void arglist_free(ArgList *list);
// A copy whose item texts are interned copies.
ArgList *arglist_copy(const ArgList *list);
uint32_t arglist_count(const ArgList *list);

void arglist_add(ArgList *list, uint32_t flags, const char *text);
void arglist_add_text(ArgList *list, const char *text);
void arglist_add_interned(ArgList *list, const char *text);
void arglist_push_front(ArgList *list, const char *text);
void arglist_push_front_flags(ArgList *list, uint32_t flags, const char *text);
void arglist_push_front_interned(ArgList *list, const char *text);

// The interned printf result.
void arglist_vaddf_flags(ArgList *list, uint32_t flags, const char *format, FmtArgs args);
void arglist_vpush_frontf_flags(ArgList *list, uint32_t flags, const char *format, FmtArgs args);

// (QEL_ALERT_PACK packs the arguments; a void call may be returned.)
template <typename... Args>
void arglist_addf(ArgList *list, const char *format, const Args &...args) {
    QEL_ALERT_PACK(arglist_vaddf_flags(list, 0, format, pack))
}
template <typename... Args>
void arglist_addf_flags(ArgList *list, uint32_t flags, const char *format, const Args &...args) {
    QEL_ALERT_PACK(arglist_vaddf_flags(list, flags, format, pack))
}
template <typename... Args>
void arglist_push_frontf(ArgList *list, const char *format, const Args &...args) {
    QEL_ALERT_PACK(arglist_vpush_frontf_flags(list, 0, format, pack))
}
template <typename... Args>
void arglist_push_frontf_flags(ArgList *list, uint32_t flags, const char *format, const Args &...args) {
    QEL_ALERT_PACK(arglist_vpush_frontf_flags(list, flags, format, pack))
}

// ---- Running ---------------------------------------------------------------

// Runs the pass the list describes and frees the list. True when the pass
// succeeded or did not have to run (--getoption, --noexec, --setoption
// "off"); false when it failed, could not be started, or its option-set file
// could not be used, each of which adds one to pass_failure_count.
bool run_pass(ArgList *list);
