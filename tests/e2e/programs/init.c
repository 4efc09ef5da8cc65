/* e2e: runs=always
   initialisation: static and global data, cleared data, automatic
   initialisers, static locals that keep their values */
#include "e2e.h"

unsigned char zc;
int zi;
long zl;
unsigned char zarr[5];
unsigned char ic = 0xC3;
int ii = -12345;
long il = 0x12345678L;
unsigned int iarr[4] = {1, 2000, 30000, 65535u};
unsigned char partial[6] = {9, 8};
char str[] = "ab";
const int ctab[3] = {-1, 0, 1};
struct pair {
    unsigned char a;
    int b;
} ipair = {7, -7};
static unsigned char file_static = 42;
/* reached only through the initial value of another object */
struct pair hidden = {3, 300};
struct pair *hidden_ptr = &hidden;
bank1 unsigned char b1init = 0x5A;
bank1 unsigned char b1zero;

static unsigned char counter(void)
{
    static unsigned char count = 10;
    static unsigned char zero;
    zero++;
    return count++ + zero;
}

int main(void)
{
    unsigned char i;
    unsigned char sum = 0;
    int auto_i = ii + 1;
    unsigned char auto_arr[3];
    struct pair auto_pair;

    auto_arr[0] = 1;
    auto_arr[1] = 2;
    auto_arr[2] = 3;
    auto_pair = ipair;
    CHECK(1, zc == 0 && zi == 0 && zl == 0 && b1zero == 0);
    for (i = 0; i < 5; i++)
        sum |= zarr[i];
    CHECK(2, sum == 0);
    CHECK(3, ic == 0xC3 && ii == -12345 && il == 0x12345678L);
    CHECK(4, iarr[0] == 1 && iarr[1] == 2000 && iarr[2] == 30000 && iarr[3] == 65535u);
    CHECK(5, partial[0] == 9 && partial[1] == 8 && partial[2] == 0 && partial[5] == 0);
    CHECK(6, str[0] == 'a' && str[1] == 'b' && str[2] == 0 && sizeof str == 3);
    CHECK(7, ctab[0] == -1 && ctab[2] == 1);
    CHECK(8, ipair.a == 7 && ipair.b == -7 && auto_pair.b == -7);
    CHECK(9, file_static == 42 && b1init == 0x5A);
    CHECK(10, auto_i == -12344 && auto_arr[0] + auto_arr[1] + auto_arr[2] == 6);
    CHECK(11, counter() == 11 && counter() == 13 && counter() == 15);
    str[0] = 'z';
    ic++;
    CHECK(12, str[0] == 'z' && ic == 0xC4);
    hidden_ptr->a++;
    CHECK(13, hidden_ptr->a == 4 && hidden_ptr->b == 300);
    e2e_finish();
    return 0;
}
