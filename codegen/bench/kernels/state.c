/* Table-driven state machine: next state from a table in program memory. */
const unsigned char next[4][2] = {{1, 0}, {2, 0}, {2, 3}, {1, 0}};
unsigned char state, hits;

void step(unsigned char in)
{
    state = next[state][in];
    if (state == 3)
        hits++;
}

void main(void) { step(1); step(1); step(0); step(1); }
