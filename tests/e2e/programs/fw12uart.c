/* e2e: runs=always families=qel12
   A bit-banged serial transmit with delay loops, and copy, fill and sum
   loops with pointers into arrays in different banks. */
#include <qel.h>
#include "e2e.h"

/* Arrays big enough to land in different banks. */
unsigned char rxbuf[12], txbuf[12], work[10];
unsigned char txlen;
bit line;
unsigned char sent[6];
unsigned char nsent;

void bit_delay(void)
{
    unsigned char d = 3;
    while (--d) ;
}

/* Software UART: start bit, 8 data bits LSB first, stop bit. Each
   level is recorded the way the pin would see it. */
void uart_tx(unsigned char c)
{
    unsigned char n = 8;
    line = 0; GP0 = 0;
    bit_delay();
    while (n) {
        line = c & 1;
        GP0 = line;
        if (nsent < sizeof sent) sent[nsent++] = GP0;
        c >>= 1;
        bit_delay();
        n--;
    }
    line = 1; GP0 = 1;
    bit_delay();
}

void copy(unsigned char *d, const unsigned char *s, unsigned char n)
{
    while (n--) *d++ = *s++;
}

unsigned char sum(unsigned char *p, unsigned char n)
{
    unsigned char s = 0;
    unsigned char *e = p + n;
    while (p != e) s += *p++;
    return s;
}

void fill(unsigned char *p, unsigned char v, unsigned char n)
{
    for (; n; n--, v += 3) *p++ = v;
}

int main(void)
{
    unsigned char i;
    unsigned char *q;
    fill(rxbuf, 1, sizeof rxbuf);
    fill(work, 200, sizeof work);
    copy(txbuf, rxbuf, sizeof rxbuf);
    CHECK(1, txbuf[0] == 1 && txbuf[11] == 34 && sum(txbuf, 12) == sum(rxbuf, 12));
    CHECK(2, sum(rxbuf, 12) == 12 + 3 * 66);
    copy(work + 2, txbuf + 8, 4);
    CHECK(3, work[1] == 203 && work[2] == 25 && work[5] == 34 && work[6] == (unsigned char)(200 + 18));
    q = work;
    for (i = 0; i < 10; i++) if (*q++ > 100) txlen++;
    CHECK(4, txlen == 6);
    nsent = 0;
    uart_tx(0xA5);
    CHECK(5, nsent == 6 && sent[0] == 1 && sent[1] == 0 && sent[2] == 1 && sent[5] == 1 && line && GP0);
    q = &rxbuf[11];
    while (q >= rxbuf && *q > 20) q--;
    CHECK(6, q == &rxbuf[6]);
    e2e_finish();
    return 0;
}
