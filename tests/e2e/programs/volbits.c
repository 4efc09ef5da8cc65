/* e2e: runs=always flags in bit-fields of volatile structures, the way an
   interrupt and main share them: single bits set and cleared, a wider
   field changed, a field of an array element and one through a pointer */
#include "e2e.h"

struct flags {
    unsigned ready : 1;
    unsigned error : 1;
    unsigned mode : 3;
    unsigned busy : 1;
};

static volatile struct flags st;
static volatile struct flags chans[3];
static volatile unsigned char idx = 2;

static void mark(volatile struct flags *f)
{
    f->busy = 1;
    f->mode = 6;
}

int main(void)
{
    volatile unsigned char *raw = (volatile unsigned char *)&st;

    st.ready = 1;
    CHECK(1, *raw == 0x01 && st.ready == 1);
    st.error = 1;
    st.ready = 0;
    CHECK(2, *raw == 0x02);
    st.mode = 5;
    st.mode = st.mode + 1;
    CHECK(3, st.mode == 6 && *raw == 0x1A);
    st.busy = !st.busy;
    CHECK(4, st.busy == 1 && *raw == 0x3A);
    chans[idx].ready = 1;
    chans[1].error = 1;
    CHECK(5, chans[2].ready == 1 && chans[1].error == 1 && chans[0].ready == 0 && chans[2].error == 0);
    mark(&chans[0]);
    CHECK(6, chans[0].busy == 1 && chans[0].mode == 6 && chans[1].busy == 0);
    mark(&st);
    st.error = 0;
    CHECK(7, *raw == 0x38);
    e2e_finish();
    return 0;
}
