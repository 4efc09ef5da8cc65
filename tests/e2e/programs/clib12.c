/* e2e: runs=always string.h and stdlib.h sized for a Qel12 chip (its
   arguments in RAM: a library function that reads a constant string needs
   a third return-stack level there): memset and memcpy over structs,
   memmove overlapping both ways, strncpy's padding, strncmp, strspn and
   strcspn at their counts, atoi at the limits, div and abs */
#include <stdlib.h>
#include <string.h>
#include "e2e.h"

struct rec { unsigned char id; int v; };
static struct rec r[3];
static char s[8];
static char t[4];

int main(void)
{
    unsigned char k;
    div_t d;

    memset(r, 0xFF, sizeof r);
    CHECK(1, r[2].v == -1 && r[0].id == 255);
    r[0].id = 1; r[0].v = -300;
    memcpy(&r[1], &r[0], sizeof r[0]);
    CHECK(2, r[1].id == 1 && r[1].v == -300 && r[2].v == -1);
    for (k = 0; k < 7; ++k)
        s[k] = (char)('a' + k);
    memmove(s + 1, s, 4);
    CHECK(3, s[0] == 'a' && s[1] == 'a' && s[2] == 'b' && s[4] == 'd' && s[5] == 'f');
    memmove(s, s + 2, 5);
    CHECK(4, s[0] == 'b' && s[1] == 'c' && s[3] == 'f' && s[4] == 'g' && s[5] == 'f');
    t[0] = 'x'; t[1] = 'y'; t[2] = 0;
    strncpy(s, t, 4);
    CHECK(5, s[1] == 'y' && s[2] == 0 && s[3] == 0 && s[4] == 'g');
    t[2] = 'z'; t[3] = 0;
    CHECK(6, strncmp(s, t, 2) == 0 && strncmp(s, t, 3) < 0 && strncmp(t, s, 65535u) > 0);
    CHECK(7, strspn(t, s) == 2 && strcspn(t, t + 1) == 1);
    CHECK(8, atoi("-32768") == -32767 - 1 && atoi(" 32767") == 32767);
    d = div(-7, 2);
    CHECK(9, d.quot == -3 && d.rem == -1);
    k = (unsigned char)abs(-100);
    CHECK(10, k == 100);
    e2e_finish();
    return 0;
}
