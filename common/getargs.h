// Argument reading: turns a command line given as text, or read from standard
// input, into an argument array in the form that main receives.
//
// Splitting: arguments are separated by runs of spaces, tabs and newlines. A
// single or double quote starts a quoted stretch that ends at the next quote
// of the same kind; the quotes are removed, and inside the stretch blanks and
// the other quote are ordinary. Quoted and unquoted stretches that touch form
// one argument. A backslash is an ordinary character, except at the very end
// of a line read from a stream, where it joins the next line to this one.
#pragma once

#include <cstdio>

// Number of filled slots of the last array returned (slot 0 included), like
// the count that main receives.
extern int getargs_argc;

// Splits `text`, or with null reads standard input, into a new array: slot 0
// holds the empty text, the arguments follow, then a null pointer. The array
// and every argument are heap blocks that belong to the caller (getargs_free
// releases them). A given text is changed in place: its trailing spaces and
// carriage returns are cut off. Reading standard input, "<name>> " is written
// on standard error before each line when standard input is a terminal; a
// terminal line ends the arguments unless it ends with a backslash, while a
// file or pipe is read to its end.
char **getargs(char *text, const char *name);

// As getargs with null, reading `in`; `terminal` chooses the line-at-a-time
// behaviour of a terminal.
char **getargs_stream(FILE *in, bool terminal, const char *name);

// Frees an array returned by getargs.
void getargs_free(char **args);

// Makes the named file the process's standard input. False, with standard
// input left as it was, when the file cannot be opened for reading (a
// directory counts as unreadable).
bool getargs_reopen_stdin(const char *path);

// The usual start of a program: with no arguments (argc <= 1), reads them from
// standard input; with exactly one argument "@file", makes the file standard
// input and reads them from it (message 141 with "command" and the name when
// it cannot be opened: the arguments are then read from the standard input
// the program was given). Any other command line is left as it is. On
// reading, argc and argv are replaced by the array read (slot 0 empty).
void getargs_main(int &argc, char **&argv, const char *name);
