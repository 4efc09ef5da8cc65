/* The results of volatile objects changed in place and of a volatile
   index stepped where it is read (volonce.c, volonce12.c): each is read
   once and written once, and the values come out as without volatile. */
volatile unsigned char vb, vhead;
volatile signed char vsb;
volatile unsigned int vw;
bank1 volatile unsigned long vl;
bank1 volatile unsigned char ring[VOLONCE_RING];
struct vpair {
    unsigned char tag;
    unsigned int w;
};
bank1 volatile struct vpair vp;
bank1 volatile unsigned char varr[3];
unsigned char *volatile vptr;
unsigned char vidx;

static unsigned char volonce_twice(unsigned char v)
{
    return v + v;
}

static void volonce_results(void)
{
    unsigned char i, t;

    /* byte shifts of every kind, and a product */
    vb = 0x93;
    vb <<= 3;
    CHECK(101, vb == 0x98);
    vb >>= 2;
    CHECK(102, vb == 0x26);
    vb <<= 4;
    CHECK(103, vb == 0x60);
    vb >>= 5;
    CHECK(104, vb == 0x03);
    vb *= 7;
    CHECK(105, vb == 21);
    vsb = -100;
    vsb >>= 2;
    CHECK(106, vsb == -25);
    vsb >>= 1;
    CHECK(107, vsb == -13);
    vsb <<= 3;
    CHECK(108, vsb == -104);
    /* wider values: shifts, sums with carries, steps by one */
    vw = 0x1234;
    vw <<= 3;
    CHECK(109, vw == 0x91A0);
    vw >>= 2;
    CHECK(110, vw == 0x2468);
    vw += 0x01A0;
    CHECK(111, vw == 0x2608);
    vw -= 0x0609;
    CHECK(112, vw == 0x1FFF);
    vw--;
    CHECK(113, vw == 0x1FFE);
    vw++;
    CHECK(114, vw == 0x1FFF);
    vl = 0x12FEFEFEUL;
    vl += 0x00010203UL;
    CHECK(115, vl == 0x13000101UL);
    vl -= vw;
    CHECK(116, vl == 0x12FFE102UL);
    vl <<= 3;
    CHECK(117, vl == 0x97FF0810UL);
    vl++;
    CHECK(118, vl == 0x97FF0811UL);
    vl *= 3;
    CHECK(119, vl == 0xC7FD1833UL);
    /* a member and an element by an index */
    vp.tag = 0x5A;
    vp.w = 0x0F0F;
    vp.w <<= 4;
    CHECK(120, vp.w == 0xF0F0 && vp.tag == 0x5A);
    vidx = 2;
    varr[vidx] = 0x81;
    varr[vidx] >>= 3;
    CHECK(121, varr[2] == 0x10);
    /* the index read once: the old value addresses and is stepped */
    vhead = 0;
    for (i = 1; i <= 5; i++)
        ring[vhead++] = i;
    CHECK(122, vhead == 5 && ring[0] == 1 && ring[4] == 5);
    ring[vhead--] = 0x77;
    CHECK(123, vhead == 4 && ring[5] == 0x77);
    t = ring[vhead++];
    CHECK(124, vhead == 5 && t == 5);
    t = volonce_twice(vhead++);
    CHECK(126, vhead == 6 && t == 10);
    vhead = 2;
    ring[++vhead] = 0x66;
    ring[--vhead] = 0x65;
    CHECK(127, vhead == 2 && ring[3] == 0x66 && ring[2] == 0x65);
    vptr = (unsigned char *)&ring[0];
    *vptr++ = 0x42;
    *vptr++ = 0x43;
    CHECK(125, vptr == &ring[2] && ring[0] == 0x42 && ring[1] == 0x43);
}
