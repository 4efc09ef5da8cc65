/* 16-byte copy: a table in program memory into an array. */
const unsigned char from16[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
unsigned char to16[16];

void copy16(void)
{
    unsigned char i;
    for (i = 0; i < 16; i++)
        to16[i] = from16[i];
}

volatile unsigned char seen16;

void main(void)
{
    copy16();
    seen16 = to16[15];
}
