#include <stdlib.h>

/* Shell sort: no recursion, which the chips' small call stacks cannot
   afford, and no extra memory. */
void qsort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *))
{
    unsigned char *b = (unsigned char *)base;
    unsigned char *p, *q, t;
    size_t gap, i, j, k;

    for (gap = count >> 1; gap != 0; gap >>= 1) {
        for (i = gap; i < count; ++i) {
            for (j = i; j >= gap; j -= gap) {
                p = b + (j - gap) * size;
                q = b + j * size;
                if ((*compare)(p, q) <= 0)
                    break;
                for (k = 0; k < size; ++k) {
                    t = p[k];
                    p[k] = q[k];
                    q[k] = t;
                }
            }
        }
    }
}
