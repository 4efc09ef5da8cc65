// Numbered messages: every diagnostic of a program is reported here by its
// message number; severity and text come from the message description file
// (dat/<lang>_msgs.txt). The reports take their arguments type-safely, so a
// text whose conversions do not match the caller's arguments never reads past
// them (see format.h).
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

using AlertOutputHook = void (*)(const char *line);
using AlertPreHook = void (*)();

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
int alert_set_level(int threshold);
void alert_warnings_are_errors(int flag);
bool alert_failed();
unsigned alert_error_count();
unsigned alert_warning_count();
void alert_set_position(const char *file, const unsigned *line, const char *const *line_start,
                        const char *const *current);
void alert_set_output_hook(AlertOutputHook hook);
void alert_set_pre_hook(AlertPreHook hook);
void alert_control(unsigned number, int command);
int alert_state(unsigned number);
void alert_disable_list(const char *list);

// Message files.
const char *alert_msgfile();
bool alert_load_msgfile(const char *path);
int alert_load_lang(int language_id);

// Language table.
int lang_id(const char *name);
const char *lang_code(int id);
int lang_get();
int lang_set(int id);
