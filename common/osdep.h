// Host layer: what the programs need of the operating system.
//
// Paths: "/" is the separator produced; "\" is accepted as one wherever "/"
// is. A path is absolute when it starts with "/", when its second character is
// ":" (a drive) or when it starts with two backslashes (a network name).
//
// Results described as "new" are heap strings (alloc.h) that the caller frees
// with std::free.
#pragma once

#include <cstddef>

// ---- Temporary files ----------------------------------------------------

// A new temporary file, created empty (mode 0600, never an existing file) in
// the first directory of TEMP, TMP, TMPDIR and /tmp (variables that are unset
// or empty are skipped) where that works; returns its new name. The name is
// recorded, and the file is removed when the process exits unless
// os_keep_temps was set by then. When no directory takes the file, the
// program stops with a fatal message.
char *os_temp_name();
// Nonzero keeps the recorded temporary files at exit.
void os_keep_temps(unsigned char flag);
// The exit handler: unless kept, removes every recorded file, newest first,
// ignoring failures.
void os_remove_temps();
// As os_remove_temps, but async-signal-safe (only unlink calls), for use
// inside a signal handler.
void os_remove_temps_now();
// Catches `sig` unless it is ignored already: the handler removes the
// temporary files (as os_remove_temps_now) and the temporary files of
// uncommitted outputs (outfile.h) and ends the process at once with
// `status`, doing nothing else. Returns true when the handler was installed.
bool os_catch_signal(int sig, int status);

// ---- Process --------------------------------------------------------------

// New copy of the running program's real path (symbolic links resolved);
// null when it cannot be read.
char *os_program_path();
// New copy of the argument, wrapped in double quotes when it contains white
// space (for showing a command line; programs are never started through a
// shell).
char *os_quote_arg(const char *arg);
// Sets an environment variable for this process and the programs it starts;
// 0 for a null name, else the host's result (0 on success).
int os_setenv(const char *name, const char *value);
// Starts the program at `path` with the argument vector `argv` (null-ended,
// element 0 the program's name), passed as they are, and waits for it.
// Returns its exit status (0 to 255), 128 plus the signal number when a signal
// ended it, or -1 when it could not be started (errno then tells why).
int os_spawn(const char *path, const char *const *argv);

// ---- Paths ----------------------------------------------------------------

// New text: directory, one "/", name (one trailing separator of the directory
// and one leading separator of the name are dropped); null for a null or
// empty directory.
char *os_path_join(const char *dir, const char *name);
// New normalised path: separator runs become one separator, "." components
// go, ".." removes the component before it; a trailing separator goes (not
// the one of a root).
char *os_path_normalize(const char *path);
bool os_is_absolute(const char *path);
// New absolute normalised path (relative paths are taken from the current
// directory).
char *os_abs_path(const char *path);
// New path relative to the current directory when it lies inside it ("."
// for the directory itself), else absolute.
char *os_rel_path(const char *path);
// Pointer into the path after its last separator, else after its last ":";
// the path itself when it has neither; null for null.
const char *os_basename(const char *path);
// New copy of the text before the last separator, else before the last ":";
// null when the path has neither, or is null.
char *os_dirname(const char *path);
// True when the file or directory exists and the name stored on disk is
// spelled exactly as the last component of the path (letter case included).
bool os_exists_exact(const char *path);
// The same test for a path known to exist (just opened, say): true when
// the stored name of its last component is spelled exactly as given.
bool os_listed_exact(const char *path);
// False when the listing of the path's directory (read once per directory
// and run, and shared with os_exists_exact) has no entry spelled as its last
// component: the file cannot be opened, unless it was made after the
// listing was read. True when the directory cannot be listed.
bool os_may_exist(const char *path);
bool os_exists(const char *path);
bool os_is_dir(const char *path);
// Creates the directory and its missing parents: 0 when the path is a
// directory afterwards, 1 on failure.
int os_mkdirs(const char *path);

// ---- Memory -------------------------------------------------------------

// Gives the pages of freed heap memory back to the system where the C
// library can (the free pages between chunks in use as well as at the end);
// elsewhere does nothing. For a program that has just freed a large part of
// its memory and goes on to need memory of other sizes, so that its peak
// does not add the two.
void os_release_free_memory();

// ---- Other ----------------------------------------------------------------

using QsortCompareFn = int (*)(const void *a, const void *b);

// Quicksort in place (not stable); the larger part of each split waits on a
// small stack, so the depth stays logarithmic.
void os_qsort(void *base, size_t count, size_t size, QsortCompareFn compare);

// Letter case changed in place (C locale); the string itself, null for null.
char *os_lower(char *s);
char *os_upper(char *s);

// Strings of 16-bit units ended by a 0 unit.
char16_t *os_wcopy(char16_t *target, const char16_t *source);
size_t os_wlen(const char16_t *s);
char16_t *os_wdup(const char16_t *s);  // new copy; free with std::free
// 0 when equal; else 1 or -1 as the first differing unit (unsigned) of the
// first string is greater or smaller.
int os_wcmp(const char16_t *a, const char16_t *b);
