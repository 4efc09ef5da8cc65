/* e2e: runs=always pointers to functions that return pointers: to data, to
   const data, to structures and to functions; in variables, arrays, struct
   members and parameters; initialised, assigned, compared and called */
#include "e2e.h"

struct pt { int x; int y; };

int gv;
int arr[3] = {10, 20, 30};
static const char msg[] = "qel";
struct pt pts[2] = {{1, 2}, {3, 4}};

static int *at(int k) { gv = k; return &gv; }
static int *elem(int k) { return &arr[k]; }
static const char *cat(int k) { return &msg[k]; }
static struct pt *ptat(int k) { return &pts[k]; }
static int twice(int k) { return k * 2; }
static int negate(int k) { return -k; }
static int (*pick(int k))(int) { return k ? negate : twice; }

int *(*g)(int) = at;
typedef int *(*pf)(int);
pf h;
const char *(*cf)(int) = cat;
struct pt *(*sf)(int);
int (*(*ff)(int))(int) = pick;
typedef int (*unop)(int);
typedef unop (*unopsel)(int);
unopsel fsel;

static pf table[2] = {at, elem};
int *(*table2[])(int) = {elem, at};

struct holder {
    int *(*get)(int);
    const char *(*text)(int);
    unsigned char tag;
};
struct holder hold = {elem, cat, 7};

static int *via(int *(*f)(int), int k) { return f(k); }
static int viasel(int (*(*f)(int))(int), int sel, int v) { return f(sel)(v); }
static pf choose(unsigned char k) { return k ? elem : at; }

volatile unsigned char one = 1;

int main(void)
{
    h = at;
    CHECK(1, *g(1) == 1);
    CHECK(2, *h(2) == 2 && gv == 2);
    h = elem;
    CHECK(3, *h(2) == 30);
    CHECK(4, h == elem && h != at && g == at);
    CHECK(5, h != g);
    g = h;
    CHECK(6, g == h && *g(0) == 10);
    *g(one) = 21;
    CHECK(7, arr[1] == 21);
    CHECK(8, *cf(1) == 'e' && cf(0)[2] == 'l');
    sf = ptat;
    CHECK(9, sf(one)->y == 4 && (*sf)(0)->x == 1);
    sf(0)->x = 9;
    CHECK(10, pts[0].x == 9);
    CHECK(11, ff(0)(5) == 10 && ff(one)(5) == -5 && (*ff)(1)(3) == -3);
    fsel = pick;
    CHECK(12, fsel == ff && fsel(0) == twice && fsel(1) != twice);
    CHECK(13, *table[0](5) == 5 && *table[one](0) == 10);
    CHECK(14, *table2[0](2) == 30 && *table2[one](6) == 6);
    CHECK(15, table[1] == table2[0] && table[0] != table2[0]);
    CHECK(16, *hold.get(one) == 21 && *hold.text(2) == 'l' && hold.tag == 7);
    hold.get = at;
    CHECK(17, *hold.get(8) == 8 && gv == 8 && hold.get == at);
    CHECK(18, *via(elem, 2) == 30 && *via(g, 0) == 10 && *via(hold.get, 3) == 3);
    CHECK(19, viasel(pick, 0, 7) == 14 && viasel(ff, 1, 7) == -7);
    CHECK(20, choose(one) == elem && *choose(0)(4) == 4);
    g = 0;
    CHECK(21, g == 0 && !g && h);
    g = choose(one);
    CHECK(22, g && *g(2) == 30);
    e2e_finish();
    return 0;
}
