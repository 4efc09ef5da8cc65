// Provisional message system: prints "(number) " and the arguments. The full
// message description file handling replaces it.
#include "alert.h"

#include <cstdio>
#include <string>

#include "check.h"

namespace {
const char *g_component = "";
unsigned g_errors = 0, g_warnings = 0;
}  // namespace

void alert_set_component(const char *name) { g_component = name; }
const char *alert_component() { return g_component; }

int alert_vreport(unsigned number, FmtArgs args) {
    std::string line = "(" + std::to_string(number) + ")";
    for (const FmtArg &a : args) {
        line += ' ';
        line += fmt_format("%s", FmtArgs(&a, 1));
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    ++g_errors;
    return 1;
}
int alert_vreport_once(unsigned number, FmtArgs args) { return alert_vreport(number, args); }
int alert_vreport_as(unsigned number, const char *type, const char *text, FmtArgs args) {
    std::fprintf(stderr, "(%u) %s\n", number, fmt_format(text, args).c_str());
    if (type && (*type == 'F' || *type == 'f')) program_exit(1);
    return 1;
}
int alert_vreport_text(const char *type, const char *text, FmtArgs args) {
    return alert_vreport_as(0, type, text, args);
}
void alert_vprint(const char *format, FmtArgs args) {
    std::fprintf(stderr, "%s\n", fmt_format(format, args).c_str());
}
void alert_vcontinue(int, const char *format, FmtArgs args) { alert_vprint(format, args); }
void alert_vappend(const char *format, FmtArgs args) {
    std::fputs(fmt_format(format, args).c_str(), stderr);
}
void alert_format(unsigned number, int, const char *text, FmtArgs args) {
    alert_vreport_as(number, "M", text, args);
}
void alert_use_formats(int) {}
void alert_set_formats(const char *, const char *, const char *) {}
unsigned alert_set_limit(unsigned) { return 20; }
int alert_set_level(int) { return 0; }
void alert_warnings_are_errors(int) {}
bool alert_failed() { return g_errors != 0; }
unsigned alert_error_count() { return g_errors; }
unsigned alert_warning_count() { return g_warnings; }
void alert_set_position(const char *, const unsigned *, const char *const *, const char *const *) {}
void alert_set_output_hook(AlertOutputHook) {}
void alert_set_pre_hook(AlertPreHook) {}
void alert_control(unsigned, int) {}
int alert_state(unsigned) { return 0; }
void alert_disable_list(const char *) {}
const char *alert_msgfile() { return nullptr; }
bool alert_load_msgfile(const char *) { return false; }
int alert_load_lang(int) { return 0; }
int lang_id(const char *) { return 255; }
const char *lang_code(int) { return "en"; }
int lang_get() { return 9; }
int lang_set(int) { return 0; }
