/* The tables of mmtables.c: constants, structures with pointer members and
   a string in program memory, a const pointer into one of them. */
struct step { unsigned char len; unsigned int val; };
struct ent { const char *name; unsigned char v; unsigned char *slot; };

const unsigned char gamma[8] = {0, 1, 4, 9, 16, 25, 36, 49};
const struct step steps[3] = {{1, 100}, {2, 2000}, {3, 30000}};
const char hello[] = "hi there";
const unsigned char *const gp = &gamma[4];
unsigned char counts[3];
unsigned char slots[3];
const struct ent ents[] = {{"ab", 1, &slots[0]}, {"cde", 2, &slots[1]}, {"f", 3, &slots[2]}};
struct ent cur = {"xyz", 9, &slots[1]};

const struct ent *pick(unsigned char i)
{
    return &ents[i];
}
