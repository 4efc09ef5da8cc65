/* e2e: runs=always comparison functions sharing the callers' function
   pointers: one of them also reached by bsearch with a key in main's frame,
   the other by qsort alone with the addresses of records in bank 2, so the
   two must take their pointer arguments alike (in one size) */
#include <stdlib.h>
#include "e2e.h"

#pragma addrqual require

struct rec { unsigned char id; int val; };

static bank2 struct rec recs[] = { { 9, -5 }, { 2, 700 }, { 7, 0 }, { 4, -700 } };

static int by_id(const void *a, const void *b)
{
    return (int)((const struct rec *)a)->id - (int)((const struct rec *)b)->id;
}

static int by_val(const void *a, const void *b)
{
    int x = ((const struct rec *)a)->val, y = ((const struct rec *)b)->val;
    return x < y ? -1 : x > y;
}

int main(void)
{
    struct rec key;

    qsort(recs, 4, sizeof recs[0], by_id);
    CHECK(1, recs[0].id == 2 && recs[1].id == 4 && recs[2].id == 7 && recs[3].id == 9);
    key.id = 7;
    CHECK(2, bsearch(&key, recs, 4, sizeof recs[0], by_id) == &recs[2]);
    qsort(recs, 4, sizeof recs[0], by_val);
    CHECK(3, recs[0].id == 4 && recs[1].id == 9 && recs[2].id == 7 && recs[3].id == 2);
    e2e_finish();
    return 0;
}
