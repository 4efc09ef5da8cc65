/* e2e: runs=always
   A value changed in place through a pointer stepped before use in the
   same statement: *++p <<= n and (*++pp)[k] <<= n (the step goes ahead of
   the statement, whose address is then read, changed and stored back),
   multiplied in place through such an address, and a step after use. */
#include "e2e.h"

struct cell { unsigned char k; int v; };
struct cell grid[2][2];
struct cell *rows[2];
struct cell **rp;
int arr[4] = {1, 2, 3, 4};
int *ptrs[2];
int *ip;
int **ipp;

int main(void)
{
    ip = arr;
    *++ip <<= 1;
    CHECK(1, arr[1] == 4 && arr[2] == 3 && ip == &arr[1]);
    ptrs[0] = arr;
    ptrs[1] = arr + 2;
    ipp = ptrs;
    (*++ipp)[1] <<= 2;
    CHECK(2, arr[3] == 16 && arr[2] == 3 && ipp == &ptrs[1]);
    rows[0] = grid[0];
    rows[1] = grid[1];
    grid[1][1].v = 21;
    grid[0][1].v = 5;
    rp = rows;
    (*++rp)[1].v *= 2;
    CHECK(3, grid[1][1].v == 42 && grid[0][1].v == 5 && rp == &rows[1]);
    (*--rp)[1].v *= 3;
    CHECK(4, grid[0][1].v == 15 && grid[1][1].v == 42 && rp == rows);
    *ip++ *= 7;
    CHECK(5, arr[1] == 28 && arr[2] == 3 && ip == &arr[2]);
    (*ipp)[0] >>= 1;
    CHECK(6, arr[2] == 1 && arr[3] == 16);
    e2e_finish();
    return 0;
}
