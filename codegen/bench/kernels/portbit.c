/* Port bit test and set: a pin of one port copied to a pin of another. */
volatile unsigned char PORTB @ 0x06;
volatile unsigned char PORTC @ 0x07;

void portbit(void)
{
    if (PORTB & 0x01)
        PORTC |= 0x04;
    else
        PORTC &= ~0x04;
}

void main(void) { portbit(); }
