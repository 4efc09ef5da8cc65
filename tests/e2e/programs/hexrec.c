/* e2e: runs=always families=qel14,qel14e hex records of a boot loader:
   bytes written as hex digits into a line (":LLAAAATT data CC", the
   checksum the two's complement of the byte sum), parsed back with
   character constants (unsigned int here) in the digit tests, damaged
   lines refused, and lines kept through pointers to pointers: a table of
   const strings walked to its null end, and a list of line pointers sorted
   by swapping pointers (the line buffers outgrow Qel12's data memory) */
#include "e2e.h"

static const char digits[] = "0123456789ABCDEF";
static char lines[3][24];
static char *order[3];
static const char *const names[] = {"data", "eof", "segment", "start", 0};

static char *hex8(char *p, unsigned char v)
{
    *p++ = digits[v >> 4];
    *p++ = digits[v & 0x0F];
    return p;
}

static unsigned char make(char *p, unsigned int addr, unsigned char type, const unsigned char *d, unsigned char n)
{
    unsigned char sum, i;
    char *start = p;
    *p++ = ':';
    p = hex8(p, n);
    p = hex8(p, addr >> 8);
    p = hex8(p, (unsigned char)addr);
    p = hex8(p, type);
    sum = n + (addr >> 8) + (unsigned char)addr + type;
    for (i = 0; i < n; i++) {
        p = hex8(p, d[i]);
        sum += d[i];
    }
    p = hex8(p, (unsigned char)-sum);
    *p = 0;
    return (unsigned char)(p - start);
}

static int nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

static int byte_at(const char **pp)
{
    int hi = nibble(**pp), lo;
    if (hi < 0)
        return -1;
    ++*pp;
    lo = nibble(*(*pp)++);
    if (lo < 0)
        return -1;
    return hi << 4 | lo;
}

/* The data bytes into out; the count, or -1 for a damaged line. */
static int parse(const char *s, unsigned int *addr, unsigned char *type, unsigned char *out)
{
    int n, v, i;
    unsigned char sum;
    if (*s++ != ':')
        return -1;
    if ((n = byte_at(&s)) < 0)
        return -1;
    sum = n;
    if ((v = byte_at(&s)) < 0)
        return -1;
    *addr = (unsigned int)v << 8;
    sum += v;
    if ((v = byte_at(&s)) < 0)
        return -1;
    *addr |= v;
    sum += v;
    if ((v = byte_at(&s)) < 0)
        return -1;
    *type = v;
    sum += v;
    for (i = 0; i < n; i++) {
        if ((v = byte_at(&s)) < 0)
            return -1;
        out[i] = v;
        sum += v;
    }
    if ((v = byte_at(&s)) < 0 || (unsigned char)(sum + v) != 0 || *s != 0)
        return -1;
    return n;
}

static unsigned char total_length(const char *const *w)
{
    unsigned char n = 0;
    const char *p;
    for (; *w; w++)
        for (p = *w; *p; p++)
            n++;
    return n;
}

static int cmp_lines(const char *a, const char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return (unsigned char)*a - (unsigned char)*b;
}

static void sort_lines(char **v, unsigned char n)
{
    unsigned char i, j;
    char *t;
    for (i = 1; i < n; i++)
        for (j = i; j > 0 && cmp_lines(v[j - 1], v[j]) > 0; j--) {
            t = v[j];
            v[j] = v[j - 1];
            v[j - 1] = t;
        }
}

int main(void)
{
    static const unsigned char code[4] = {0x02, 0x33, 0x7A, 0xFF};
    unsigned char buf[8], type;
    unsigned int addr;
    char **pp;

    CHECK(1, make(lines[0], 0x0100, 0, code, 4) == 19);
    CHECK(2, lines[0][0] == ':' && lines[0][1] == '0' && lines[0][2] == '4' && lines[0][17] == '4' && lines[0][18] == 'D');
    CHECK(3, make(lines[1], 0, 1, code, 0) == 11 && lines[1][9] == 'F' && lines[1][10] == 'F');
    make(lines[2], 0xABCD, 4, code + 2, 2);
    CHECK(4, lines[2][3] == 'A' && lines[2][6] == 'D' && lines[2][11] == 'F' && lines[2][14] == '9' && lines[2][15] == 0);

    CHECK(5, parse(lines[0], &addr, &type, buf) == 4 && addr == 0x0100 && type == 0 && buf[3] == 0xFF);
    CHECK(6, parse(lines[2], &addr, &type, buf) == 2 && addr == 0xABCD && type == 4 && buf[0] == 0x7A);
    CHECK(7, parse(":00000001ff", &addr, &type, buf) == 0 && type == 1);
    CHECK(8, parse(":00000001FE", &addr, &type, buf) == -1 && parse("00000001FF", &addr, &type, buf) == -1);
    CHECK(9, parse(":0000G001FF", &addr, &type, buf) == -1 && parse(":00000001FF0", &addr, &type, buf) == -1);
    lines[0][9] = 'c';
    CHECK(10, parse(lines[0], &addr, &type, buf) == -1);
    lines[0][9] = '0';

    CHECK(11, total_length(names) == 19 && total_length(names + 3) == 5 && total_length(names + 4) == 0);

    order[0] = lines[2];
    order[1] = lines[0];
    order[2] = lines[1];
    sort_lines(order, 3);
    CHECK(12, order[0] == lines[1] && order[1] == lines[2] && order[2] == lines[0]);
    for (pp = order; pp < order + 3 && **pp == ':'; pp++)
        ;
    CHECK(13, pp == order + 3 && nibble('g') == -1 && nibble('a') == 10);
    e2e_finish();
    return 0;
}
