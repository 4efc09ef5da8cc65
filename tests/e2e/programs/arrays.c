/* e2e: runs=always families=qel14,qel14e arrays and pointers in several
   banks and in program memory (the arrays need more data memory than the
   Qel12 chip has) */
#include "e2e.h"

#define N 8

unsigned char a0[N];
bank1 unsigned char a1[N];
bank2 int a2[N / 2];
bank3 unsigned char a3[N];
const unsigned char table[] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
const char text[] = "qel";
unsigned char grid[3][4];
volatile unsigned char idx = 5;

static unsigned int total(const unsigned char *p, unsigned char n)
{
    unsigned int s = 0;
    while (n--)
        s += *p++;
    return s;
}

static void fill(unsigned char *p, unsigned char n, unsigned char v)
{
    unsigned char i;
    for (i = 0; i < n; i++)
        p[i] = v + i;
}

int main(void)
{
    unsigned char i, j;
    unsigned char *p;
    int *ip;
    const unsigned char *cp;
    unsigned char local[6];

    fill(a0, N, 10);
    fill(a1, N, 20);
    fill(a3, N, 40);
    CHECK(1, a0[0] == 10 && a0[7] == 17 && a1[3] == 23 && a3[7] == 47);
    CHECK(2, total(a0, N) == 108 && total(a1, N) == 188 && total(a3, N) == 348);
    for (i = 0; i < N / 2; i++)
        a2[i] = -1000 * i;
    ip = &a2[1];
    CHECK(3, *ip == -1000 && ip[2] == -3000 && *(ip - 1) == 0);
    ip++;
    CHECK(4, *ip == -2000 && ip - a2 == 2);
    p = &a1[idx];
    CHECK(5, *p == 25 && p[-5] == 20 && p > a1 && p - a1 == 5);
    *p = 99;
    CHECK(6, a1[5] == 99 && a1[idx] == 99);
    CHECK(7, total(table, sizeof table) == 39 && table[idx] == 9);
    cp = table + 2;
    CHECK(8, cp[0] == 4 && *(cp + 3) == 9);
    CHECK(9, sizeof text == 4 && text[0] == 'q' && text[3] == 0);
    for (i = 0; i < 3; i++)
        for (j = 0; j < 4; j++)
            grid[i][j] = i * 4 + j;
    CHECK(10, grid[2][3] == 11 && grid[1][0] == 4 && *(&grid[0][0] + 9) == 9);
    p = grid[1];
    CHECK(11, p[3] == 7);
    fill(local, sizeof local, 1);
    CHECK(12, total(local, sizeof local) == 21);
    p = local;
    p += 3;
    *p-- = 50;
    *p = *p + 1;
    CHECK(13, local[3] == 50 && local[2] == 4);
    p = 0;
    CHECK(14, p == 0 && !p);
    e2e_finish();
    return 0;
}
