/* Interrupt counter: a 16-bit count of interrupts (no interrupts on
   Qel12). */
volatile unsigned int ticks;

void interrupt isr(void)
{
    ticks++;
}

void main(void) { while (ticks < 3) continue; }
