#ifndef GUARD_STRING
#define GUARD_STRING
char *comment_start = "/*";
#endif
int after_string;
