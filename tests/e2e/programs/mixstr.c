/* e2e: runs=always families=qel14,qel14e
   Character pointers that reach RAM or program memory through the C
   library: a const table of records copied into RAM and compared with it
   (memcpy, memcmp: on Qel14E the table's address is cut to the one-byte
   form the library's parameter takes, after the null test of the widened
   address), names picked from either place compared, copied and joined.
   (The records outgrow the Qel12 data memory.) */
#include <string.h>
#include "e2e.h"

struct rec { char tag[4]; unsigned char len; int val; };
static const struct rec defaults[3] = {{"abc", 3, 100}, {"de", 2, -5}, {"", 0, 0}};
static struct rec live[3];
static char buf[16];

static const char *pick(unsigned char k)
{
    if (k < 3)
        return defaults[k].tag;
    return live[k - 3].tag;
}

static unsigned char count_char(const char *s, char c)
{
    unsigned char n = 0;
    for (; *s; s++)
        if (*s == c)
            n++;
    return n;
}

int main(void)
{
    unsigned char k;
    const char *a, *b;
    const struct rec *rp;

    memcpy(live, defaults, sizeof live);
    CHECK(1, live[0].val == 100 && live[1].len == 2 && strcmp(live[1].tag, "de") == 0);
    CHECK(2, memcmp(&live[0], &defaults[0], sizeof(struct rec)) == 0);
    live[1].tag[0] = 'x';
    CHECK(3, memcmp(live, defaults, sizeof live) != 0);
    CHECK(4, strcmp(pick(1), pick(4)) < 0 && strcmp(pick(4), pick(1)) > 0);
    CHECK(5, strcmp(pick(0), pick(3)) == 0 && strlen(pick(3)) == 3 && strlen(pick(2)) == 0);
    strcpy(buf, pick(0));
    strcat(buf, pick(4));
    strcat(buf, pick(1));
    CHECK(6, strcmp(buf, "abcxede") == 0 && strlen(buf) == 7);
    CHECK(7, count_char(buf, 'e') == 2 && count_char(pick(1), 'e') == 1 && count_char(pick(5), 'a') == 0);
    a = strchr(buf, 'x');
    CHECK(8, a == buf + 3 && *a == 'x');
    b = pick(0);
    CHECK(9, strncmp(b, buf, 3) == 0 && strncmp(b, buf, 4) != 0);
    rp = &defaults[1];
    memcpy(&live[2], rp, sizeof *rp);
    CHECK(10, live[2].val == -5 && live[2].tag[1] == 'e');
    k = 0;
    for (rp = defaults; rp < defaults + 3; rp++)
        k += rp->len;
    CHECK(11, k == 5);
    memset(buf, 'z', 5);
    CHECK(12, buf[4] == 'z' && buf[5] == 'd' && strlen(buf) == 7);
    e2e_finish();
    return 0;
}
