/* e2e: runs=always a menu tree as firmware writes it: a typedef named as
   its structure tag, const tables of items with labels, handlers and child
   tables in program memory, searched by pointer; a const table of strings
   indexed by a variable and switched on by character */
#include "e2e.h"
typedef struct item item;
typedef void (*action)(unsigned char);
struct item {
    const char *label;
    action run;
    const struct item *child;
    unsigned char nchild;
};
static unsigned char level, last;
static void set_level(unsigned char v) { level = v; }
static void set_last(unsigned char v) { last = (unsigned char)(v + 100); }
static const item sub[] = {
    {"low", set_level, 0, 0},
    {"high", set_level, 0, 0},
};
static const item top[] = {
    {"mode", 0, sub, 2},
    {"reset", set_last, 0, 0},
};
static const char *const names[] = {"zero", "one", "two", "three"};
static unsigned char len(const char *s) { unsigned char n = 0; while (*s++) n++; return n; }
static const item *find(const item *list, unsigned char n, char first)
{
    while (n--) {
        if (list->label[0] == first) return list;
        list++;
    }
    return 0;
}
int main(void)
{
    const item *it;
    unsigned char i, total = 0;
    volatile unsigned char idx = 3;
    it = find(top, 2, 'm');
    CHECK(1, it == &top[0] && it->nchild == 2);
    it = find(it->child, it->nchild, 'h');
    CHECK(2, it == &sub[1] && len(it->label) == 4);
    it->run(7);
    CHECK(3, level == 7);
    it = find(top, 2, 'r');
    if (it && it->run) it->run(idx);
    CHECK(4, last == 103 && find(top, 2, 'x') == 0);
    for (i = 0; i < 4; i++) total += len(names[i]);
    CHECK(5, total == 15 && names[idx][1] == 'h' && *names[idx - 3] == 'z');
    switch (names[idx][0]) {
    case 'z': total = 0; break;
    case 't': total = 1; break;
    default: total = 2; break;
    }
    CHECK(6, total == 1);
    e2e_finish();
    return 0;
}
