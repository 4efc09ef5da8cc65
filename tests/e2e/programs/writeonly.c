/* e2e: runs=always globals that are only written: the stores go with the
   objects, so the program still links and runs */
volatile unsigned char e2e_fail;
volatile unsigned char e2e_done;

unsigned char sink;
int wide_sink;
static long file_sink;
bank1 unsigned char banked_sink;
volatile unsigned char seen;

void main(void)
{
    sink = 5;
    wide_sink = 300;
    wide_sink += seen;
    file_sink = 70000L;
    banked_sink = 9;
    seen = 0x3C;
    if (seen != 0x3C)
        e2e_fail = 1;
    e2e_done = 0xA5;
    for (;;)
        ;
}
