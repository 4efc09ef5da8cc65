/* e2e: runs=always
   Pointers stored in structures and read through a pointer to another
   structure type: one of the same layout (a parameter of the other type),
   one that begins with the structure (a pointer to the outer structure
   used as a pointer to its first member), nested one level further, and a
   pointer stored through the other type and read through the first. The
   buffers lie in the upper banks, where a one-byte access of bank 0 would
   miss them. */
#include "e2e.h"

#pragma addrqual require

struct node { unsigned char *buf; unsigned char n; };
struct view { unsigned char *data; unsigned char len; };
struct wrap { struct node in; unsigned char tag; };
struct outer { struct wrap w; unsigned char more; };

bank3 unsigned char store[4];
bank2 unsigned char other[3];
bank1 unsigned char third[3];

struct node nd;
struct node nd2;
struct wrap wr;
struct outer ou;

static void put(struct view *v, unsigned char i, unsigned char x) { v->data[i] = x; }
static unsigned char get(const struct view *v, unsigned char i) { return v->data[i]; }
static void head(struct node *p, unsigned char x) { p->buf[0] = x; }

void main(void)
{
    struct node *p;
    struct view *vw;

    nd.buf = store;
    nd.n = 4;
    put((struct view *)&nd, 1, 9);
    CHECK(1, store[1] == 9);
    CHECK(2, get((struct view *)&nd, 1) == 9);

    wr.in.buf = other;
    p = (struct node *)&wr;
    p->buf[2] = 7;
    CHECK(3, other[2] == 7);
    head((struct node *)&ou, 5);
    CHECK(4, third[0] == 0);
    ou.w.in.buf = third;
    head((struct node *)&ou, 5);
    CHECK(5, third[0] == 5);

    vw = (struct view *)&nd2;
    vw->data = store;
    nd2.buf[3] = 11;
    CHECK(6, store[3] == 11);
    e2e_finish();
}
