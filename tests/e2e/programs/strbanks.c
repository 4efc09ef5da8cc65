/* e2e: runs=always families=qel14,qel14e
   The C library on buffers in banks 1 to 3: copies, overlapping moves,
   searches, formatting, and strtol whose end pointer reaches a RAM buffer
   on one call and a const string on the other; the distance of that end
   pointer from the const string. */
#include <string.h>
#include <stdlib.h>
#include <stdio.h>
#include "e2e.h"
#pragma addrqual require
bank2 char b2[24];
bank3 char b3[24];
bank1 char b1[16];
static const char num[] = "  +4711 rest";
void putch(char c) { (void)c; }
volatile unsigned char vi = 2;
int main(void)
{
    char *end;
    unsigned char i = vi;
    long v;
    strcpy(b2, "bank two");
    strcpy(b3, b2);
    strcat(b3, "!");
    CHECK(1, strcmp(b3, "bank two!") == 0 && strlen(b3) == 9);
    memmove(b3 + 1, b3, 8);
    CHECK(2, memcmp(b3, "bbank two", 9) == 0);
    memmove(b3, b3 + i, 5);
    CHECK(3, memcmp(b3, "ank t", 5) == 0);
    strcpy(b1, num);
    v = strtol(b1, &end, 10);
    CHECK(4, v == 4711 && end == b1 + 7 && *end == ' ');
    v = strtol(num + i, &end, 0);
    CHECK(5, v == 4711 && end - num == 7);
    sprintf(b2, "%s=%ld", "v", v);
    CHECK(6, strcmp(b2, "v=4711") == 0);
    sprintf(b3, "[%3u|%-3d]", (unsigned)i, -i);
    CHECK(7, strcmp(b3, "[  2|-2 ]") == 0);
    CHECK(8, strchr(b3, '|') - b3 == 4 && strrchr(b2, '7') == b2 + 3 && strstr(b2, "71") == b2 + 3);
    memset(b1, '-', 4);
    b1[4] = 0;
    CHECK(9, strcmp(b1, "----") == 0 && atoi(b2 + 2) == 4711);
    strncpy(b2, b1, 2);
    CHECK(10, strncmp(b2, "--4711", 6) == 0);
    e2e_finish();
    return 0;
}
