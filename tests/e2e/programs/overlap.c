/* e2e: runs=always words and longs added to and subtracted from through a
   pointer, where the pointer may reach the other operand: a destination that
   starts one byte inside the value must see the value as it was before the
   statement, not its own first bytes already written */
#include "e2e.h"

unsigned char wbuf[4];
unsigned char lbuf[6];
unsigned int *wp;
unsigned long *lp;
unsigned long lv;

static unsigned int word_at(const unsigned char *b) { return b[0] | (unsigned int)b[1] << 8; }

static unsigned long long_at(const unsigned char *b)
{
    return word_at(b) | (unsigned long)word_at(b + 2) << 16;
}

int main(void)
{
    /* The destination is bytes 1-2 of wbuf, the value bytes 0-1. */
    wbuf[0] = 0xFF;
    wbuf[1] = 0x01;
    wbuf[2] = 0x00;
    wbuf[3] = 0x55;
    wp = (unsigned int *)(wbuf + 1);
    *wp += *(unsigned int *)wbuf;
    CHECK(1, word_at(wbuf + 1) == 0x0001u + 0x01FFu && wbuf[0] == 0xFF && wbuf[3] == 0x55);

    wbuf[0] = 0x01;
    wbuf[1] = 0x02;
    wbuf[2] = 0x30;
    wp = (unsigned int *)(wbuf + 1);
    *wp -= *(unsigned int *)wbuf;
    CHECK(2, word_at(wbuf + 1) == (unsigned int)(0x3002u - 0x0201u));

    /* A word named by its address, the value read through a pointer that
       starts one byte below it. */
    wbuf[0] = 0xFF;
    wbuf[1] = 0x01;
    wbuf[2] = 0x00;
    wp = (unsigned int *)wbuf;
    *(unsigned int *)(wbuf + 1) += *wp;
    CHECK(3, word_at(wbuf + 1) == 0x0001u + 0x01FFu);

    /* Longs: the destination starts one byte inside the value. */
    lbuf[0] = 0xFF;
    lbuf[1] = 0xFF;
    lbuf[2] = 0x00;
    lbuf[3] = 0x01;
    lbuf[4] = 0x00;
    lbuf[5] = 0x77;
    lp = (unsigned long *)(lbuf + 1);
    *lp += *(unsigned long *)lbuf;
    CHECK(4, long_at(lbuf + 1) == 0x000100FFul + 0x0100FFFFul && lbuf[5] == 0x77);

    lbuf[0] = 0x01;
    lbuf[1] = 0x00;
    lbuf[2] = 0x00;
    lbuf[3] = 0x00;
    lbuf[4] = 0x40;
    lp = (unsigned long *)(lbuf + 1);
    *lp -= *(unsigned long *)lbuf;
    CHECK(5, long_at(lbuf + 1) == 0x40000000ul - 0x00000001ul);

    /* No overlap: the value is another object. */
    lv = 5;
    lp = (unsigned long *)lbuf;
    lbuf[0] = 1;
    lbuf[1] = lbuf[2] = lbuf[3] = 0;
    *lp += lv;
    CHECK(6, long_at(lbuf) == 6);

    e2e_finish();
    return 0;
}
