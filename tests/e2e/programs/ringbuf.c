/* e2e: runs=always families=qel14,qel14e interrupt=3000/411/12 a receive ring buffer
   filled by the interrupt function and drained by main, the way a serial
   driver keeps bytes that arrive while main is busy */
#include <qel.h>
#include "e2e.h"

#define RXSIZE 8
#define RXMASK (RXSIZE - 1)

static volatile unsigned char rx_buf[RXSIZE];
static volatile unsigned char rx_head;
static volatile unsigned char rx_tail;
static volatile unsigned char rx_overruns;
static unsigned char next_byte = 'A';

void interrupt rx_isr(void)
{
    unsigned char h = (rx_head + 1) & RXMASK;
    if (h == rx_tail) {
        rx_overruns++;
        return;
    }
    rx_buf[rx_head] = next_byte++;
    rx_head = h;
}

static unsigned char rx_ready(void)
{
    return rx_head != rx_tail;
}

static unsigned char rx_get(void)
{
    unsigned char c;
    while (!rx_ready())
        ;
    c = rx_buf[rx_tail];
    rx_tail = (rx_tail + 1) & RXMASK;
    return c;
}

int main(void)
{
    unsigned char i, c;
    unsigned int sum = 0;

    CHECK(1, !rx_ready());
    ei();
    for (i = 0; i < 12; i++) {
        c = rx_get();
        CHECK(2, c == 'A' + i);
        sum += c;
    }
    di();
    CHECK(3, sum == 12 * 'A' + 66);
    CHECK(4, rx_overruns == 0);
    CHECK(5, !rx_ready());
    e2e_finish();
    return 0;
}
