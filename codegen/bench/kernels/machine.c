/* State-machine switch: a byte event moves a state; the third state
   counts. */
unsigned char st, count;

void machine(unsigned char ev)
{
    switch (st) {
    case 0:
        if (ev == 'a')
            st = 1;
        break;
    case 1:
        st = ev == 'b' ? 2 : 0;
        break;
    case 2:
        count++;
        st = 0;
        break;
    }
}

void main(void) { machine('a'); machine('b'); machine('x'); machine('a'); }
