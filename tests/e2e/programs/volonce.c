/* e2e: runs=always families=qel14,qel14e interrupt=600/1201/4500 cycles=9000000
   volatile objects changed in place and a volatile index stepped where it
   is read, while an interrupt function lands at every point of main's
   loop: it never finds a shifted byte, or a byte of a wider value, at a
   value in between the old and the new one (each is read once and written
   once), and it moves the index main stores by, which main finds stepped
   exactly once from the element it stored (the index is read once: the
   old value addresses the element and is stepped); volonce_cases.h
   checks the results, as volonce12.c does on Qel12 */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

#define VOLONCE_RING 9
#include "volonce_cases.h"

/* The values each object goes through in main's loop; main sets the
   object's step before it changes it, and the interrupt finds the object
   (each byte of it) at the value before the step or after it. */
unsigned char bseq[6] = {0x93, 0x98, 0x26, 0x60, 0x03, 0x15};
signed char sseq[4] = {-100, -25, -13, -104};
unsigned int wseq[5] = {0x1234, 0x91A0, 0x2468, 0x2608, 0x1FFF};
unsigned long lseq[4] = {0x12FEFEFEUL, 0x13000101UL, 0x12FFE102UL, 0x97FF0810UL};
volatile unsigned char bstep, sstep, wstep, lstep;
/* the interrupt's moves of the index: how many since main cleared the
   count, and the last one's old and new index */
volatile unsigned char moves, movedfrom, movedto;
volatile unsigned char isr_bad, watching = 1;
volatile unsigned int isr_count;

void interrupt isr(void)
{
    unsigned char j, b, x, y;

    isr_count++;
    /* the shapes are checked while main changes them (the check is long:
       it would hold the interrupts back to where main lets them in) */
    if (watching) {
        b = vb;
        if (b != bseq[bstep] && b != bseq[bstep + 1])
            isr_bad |= 1;
        b = (unsigned char)vsb;
        if (b != (unsigned char)sseq[sstep] && b != (unsigned char)sseq[sstep + 1])
            isr_bad |= 2;
        for (j = 0; j < 2; j++) {
            b = ((const volatile unsigned char *)&vw)[j];
            x = ((const unsigned char *)&wseq[wstep])[j];
            y = ((const unsigned char *)&wseq[wstep + 1])[j];
            if (b != x && b != y)
                isr_bad |= 4;
        }
        for (j = 0; j < 4; j++) {
            b = ((const volatile unsigned char *)&vl)[j];
            x = ((const unsigned char *)&lseq[lstep])[j];
            y = ((const unsigned char *)&lseq[lstep + 1])[j];
            if (b != x && b != y)
                isr_bad |= 8;
        }
    }
    /* move the index main stores by */
    b = vhead;
    movedfrom = b;
    b = (b + 3) & 7;
    vhead = b;
    movedto = b;
    moves++;
}

/* A pause of a varying length, with the interrupt held off, so that the
   interrupts land at ever different points of the code after it. */
unsigned char jitter = 1;
void pause(void)
{
    unsigned char d;

    jitter = (jitter >> 1) ^ (-(jitter & 1) & 0xB8);
    for (d = jitter & 31; d != 0; d--)
        continue;
}

int main(void)
{
    unsigned char k, a, h;
    unsigned int n;
    unsigned int checked = 0, skipped = 0, wrong = 0;

    /* the byte shifts and the wider changes, watched by the interrupt */
    vb = bseq[0];
    vsb = sseq[0];
    vw = wseq[0];
    vl = lseq[0];
    for (k = 0; k != 200; k++) {
        INTCON &= 0x7F;
        pause();
        vb = bseq[0];
        bstep = 0;
        vsb = sseq[0];
        sstep = 0;
        vw = wseq[0];
        wstep = 0;
        vl = lseq[0];
        lstep = 0;
        INTCON |= 0x80;
        vb <<= 3;
        bstep = 1;
        vb >>= 2;
        bstep = 2;
        vb <<= 4;
        bstep = 3;
        vb >>= 5;
        bstep = 4;
        vb *= 7;
        vsb >>= 2;
        sstep = 1;
        vsb >>= 1;
        sstep = 2;
        vsb <<= 3;
        vw <<= 3;
        wstep = 1;
        vw >>= 2;
        wstep = 2;
        vw += 0x01A0;
        wstep = 3;
        vw -= 0x0609;
        vl += 0x00010203UL;
        lstep = 1;
        vl -= vw;
        lstep = 2;
        vl <<= 3;
    }
    INTCON &= 0x7F;
    watching = 0;
    CHECK(1, isr_bad == 0);
    CHECK(2, vb == 0x15 && vsb == -104 && vw == 0x1FFF && vl == 0x97FF0810UL);
    CHECK(3, isr_count > 50);

    /* the index: main finds the element it stored and the index one past
       it, unless the interrupt moved the index after the store; the
       element is cleared again, so the value stored is the only one */
    k = 1;
    for (n = 0; n != 4000; n++) {
        INTCON &= 0x7F;
        pause();
        vhead &= 7;
        moves = 0;
        INTCON |= 0x80;
        ring[vhead++] = k;
        INTCON &= 0x7F;
        for (a = 0; a < 8 && ring[a] != k; a++)
            continue;
        h = vhead;
        if (a == 8) {
            wrong++;
        } else if (moves > 1) {
            skipped++;
        } else {
            checked++;
            if (moves == 1 && h == movedto) {
                if (movedfrom != a + 1)
                    wrong++;
            } else if (h != a + 1) {
                wrong++;
            }
            ring[a] = 0;
        }
        if (++k == 0)
            k = 1;
    }
    CHECK(4, wrong == 0);
    CHECK(5, checked > 3500);
    volonce_results();
    /* the interrupts still to come land in the idle loop */
    INTCON |= 0x80;
    e2e_finish();
    return 0;
}
