// Numbered messages: every diagnostic of a program is reported here by its
// message number; severity and text come from the message description file
// (dat/<lang>_msgs.txt). The reports take their arguments type-safely, so a
// text whose conversions do not match the caller's arguments never reads past
// them (see format.h).
//
// Message description file: one description per line, "<number> <severity>
// <text>"; "#" starts a comment line. The severity is F (fatal), E (error),
// M (plain message) or a signed warning level; the text is a printf format
// over the report's arguments, where %m also gives the text of the system
// error number saved when the report started. Without --edf the file of the
// message language is found in the installation's dat directory; a number
// missing from it is looked up in dat/en_msgs.txt.
//
// A fatal message, an error past the error limit, and a message file that
// cannot be found once one had been loaded end the program through
// program_exit(1) (check.h), which runs the program's exit hook first.
#pragma once

#include "format.h"

// The kind of a report.
enum AlertKind : int {
    ALERT_NONE = 0,
    ALERT_FATAL = 1,
    ALERT_MESSAGE = 2,
    ALERT_ERROR = 3,
    ALERT_WARNING = 4,
    ALERT_SUPPRESSED = 5,
};

// Per-number setting on the enable/disable stack.
enum AlertNumState : int {
    ALERT_ENABLED = 0,
    ALERT_DISABLED = 1,
    ALERT_AS_WARNING = 2,
    ALERT_AS_ERROR = 3,
    ALERT_OFF = 4,
};

// Receives every finished output line (ending in its newline) in place of
// standard error; the buffer is reused, so the hook copies what it keeps.
using AlertOutputHook = void (*)(const char *line);
// Called just before a numbered or alert_report_text report is laid out.
using AlertPreHook = void (*)();
// The built-in layout of a report that is not a plain message, for programs
// that echo the source line: the hook gets the number, the kind and the
// report's text (number prefix included) and either builds the body of the
// line with alert_append and returns true, or returns false for the usual
// file and line prefix. " (warning)" and the newline are added afterwards.
using AlertEchoHook = bool (*)(unsigned number, int kind, const char *text);

// The component name printed by %a and by the version banner
// ("driver", "preprocessor", "linker", ...). Set once at the start of main.
void alert_set_component(const char *name);
const char *alert_component();

// Reports. 1 when a line was written, 0 when the report was dropped.
int alert_vreport(unsigned number, FmtArgs args);
int alert_vreport_once(unsigned number, FmtArgs args);
int alert_vreport_as(unsigned number, const char *type, const char *text, FmtArgs args);
int alert_vreport_text(const char *type, const char *text, FmtArgs args);
void alert_vprint(const char *format, FmtArgs args);
void alert_vcontinue(int finish, const char *format, FmtArgs args);
void alert_vappend(const char *format, FmtArgs args);
// Lays one report out and writes it (kind: an AlertKind or a type letter).
void alert_format(unsigned number, int kind, const char *text, FmtArgs args);

#define QEL_ALERT_PACK(call_args)                                      \
    if constexpr (sizeof...(Args) == 0) {                              \
        FmtArgs pack{};                                                \
        return call_args;                                              \
    } else {                                                           \
        const FmtArg arr[] = {FmtArg(args)...};                        \
        FmtArgs pack(arr, sizeof...(Args));                            \
        return call_args;                                              \
    }

template <typename... Args>
int alert_report(unsigned number, const Args &...args) {
    QEL_ALERT_PACK(alert_vreport(number, pack))
}
template <typename... Args>
int alert_report_once(unsigned number, const Args &...args) {
    QEL_ALERT_PACK(alert_vreport_once(number, pack))
}
template <typename... Args>
int alert_report_as(unsigned number, const char *type, const char *text, const Args &...args) {
    QEL_ALERT_PACK(alert_vreport_as(number, type, text, pack))
}
template <typename... Args>
int alert_report_text(const char *type, const char *text, const Args &...args) {
    QEL_ALERT_PACK(alert_vreport_text(type, text, pack))
}
template <typename... Args>
void alert_print(const char *format, const Args &...args) {
    QEL_ALERT_PACK(alert_vprint(format, pack))
}
template <typename... Args>
void alert_continue(int finish, const char *format, const Args &...args) {
    QEL_ALERT_PACK(alert_vcontinue(finish, format, pack))
}
template <typename... Args>
void alert_append(const char *format, const Args &...args) {
    QEL_ALERT_PACK(alert_vappend(format, pack))
}

// Settings and queries.
void alert_use_formats(int flag);
void alert_set_formats(const char *error_format, const char *warning_format, const char *message_format);
unsigned alert_set_limit(unsigned limit);
// Forgets the reports made so far: the error and warning counts and the
// reports made once per position (a test program runs many cases in turn).
void alert_forget_reports();
int alert_set_level(int threshold);
void alert_warnings_are_errors(int flag);
bool alert_failed();
unsigned alert_error_count();
unsigned alert_warning_count();
// A number that moves whenever a report is made or a line (or a part of one)
// printed, whatever its kind: a caller that compares it before and after
// some work knows whether the work said anything.
unsigned alert_activity();
void alert_set_position(const char *file, const unsigned *line, const char *const *line_start,
                        const char *const *current);
void alert_set_output_hook(AlertOutputHook hook);
void alert_set_pre_hook(AlertPreHook hook);
void alert_set_echo_hook(AlertEchoHook hook);
// Enable/disable stack: commands 0 to 4 set the number's AlertNumState on the
// top level; the others ignore the number.
enum AlertCommand : int {
    ALERT_PUSH = 5,              // push a copy of the top level
    ALERT_POP = 6,               // drop the top level (never the last one)
    ALERT_DISABLE_WARNINGS = 7,  // disable every warning of the message file in use
    ALERT_RESET = 8,             // every number back to enabled
};
void alert_control(unsigned number, int command);
int alert_state(unsigned number);
// A list given with --msgdisable=: "0" disables every warning of the message
// file in use; otherwise numbers separated by commas, each disabled, or, with
// ":off" after it, switched off (everything but fatal messages dropped).
void alert_disable_list(const char *list);

// Message files.
const char *alert_msgfile();
bool alert_load_msgfile(const char *path);
int alert_load_lang(int language_id);

// Language table: ids 7 German (de), 9 English (en), 12 French (fr); 255
// stands for the stored setting `language` (registry.h).
int lang_id(const char *name);     // 255 when unknown
const char *lang_code(int id);     // "en" for an id not in the table
int lang_get();                    // the stored language, 9 when unreadable
int lang_set(int id);              // stores it; 0 on success
