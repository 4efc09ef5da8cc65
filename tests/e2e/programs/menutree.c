/* e2e: runs=always families=qel14,qel14e
   A menu tree in program memory: menus and their items are const
   structures that point to each other (a parent link, a submenu, a handler
   and its argument), walked through pointers. An item's label is read into
   a pointer that may also point to a name in RAM, both through a
   conditional and through a function's result. (Qel12 has no room for the
   code.) */
#include <string.h>
#include "e2e.h"

struct menu;
typedef unsigned char (*action_t)(unsigned char);

struct item {
    const char *label;
    const struct menu *sub;
    action_t act;
    unsigned char arg;
};

struct menu {
    const char *title;
    unsigned char n;
    const struct item *items;
    const struct menu *parent;
};

static unsigned char level, volume = 3;
static char custom[10] = "Custom";

static unsigned char set_level(unsigned char a) { level = a; return a; }
static unsigned char vol_up(unsigned char a) { volume += a; return volume; }

extern const struct menu m_root, m_sound;

static const struct item sound_items[] = {
    {"Louder", 0, vol_up, 1},
    {"Much louder", 0, vol_up, 5},
};
static const struct item level_items[] = {
    {"Low", 0, set_level, 1},
    {"Mid", 0, set_level, 2},
    {"High", 0, set_level, 3},
};
static const struct menu m_level = {"Level", 3, level_items, &m_root};
const struct menu m_sound = {"Sound", 2, sound_items, &m_root};
static const struct item root_items[] = {
    {"Sound", &m_sound, 0, 0},
    {"Level", &m_level, 0, 0},
    {"Quit", 0, 0, 0},
};
const struct menu m_root = {"Main", 3, root_items, 0};

static const struct menu *cur = &m_root;
static unsigned char sel;

static unsigned char slen(const char *s)
{
    unsigned char n = 0;
    while (*s++)
        n++;
    return n;
}

static unsigned char press(void)
{
    const struct item *it = &cur->items[sel];
    if (it->sub) {
        cur = it->sub;
        sel = 0;
        return 1;
    }
    if (it->act)
        return it->act(it->arg);
    return 0;
}

static void back(void)
{
    if (cur->parent)
        cur = cur->parent;
    sel = 0;
}

static const char *name_of(unsigned char which)
{
    if (which == 0xFF)
        return custom;
    return cur->items[which].label;
}

static unsigned char depth(const struct menu *m)
{
    unsigned char d = 0;
    while (m->parent) {
        m = m->parent;
        d++;
    }
    return d;
}

int main(void)
{
    unsigned char total = 0, i;
    const char *s;
    char buf[12];

    CHECK(1, strcmp(cur->title, "Main") == 0);
    CHECK(2, slen(name_of(2)) == 4);
    sel = 1;
    CHECK(3, press() == 1 && cur == &m_level);
    CHECK(4, depth(cur) == 1 && depth(&m_root) == 0);
    sel = 2;
    CHECK(5, press() == 3 && level == 3);
    back();
    CHECK(6, cur == &m_root && sel == 0);
    CHECK(7, press() == 1 && cur == &m_sound);
    sel = 1;
    CHECK(8, press() == 8 && volume == 8);
    sel = 0;
    CHECK(9, press() == 9);
    for (i = 0; i < cur->n; i++)
        total += slen(cur->items[i].label);
    CHECK(10, total == 6 + 11);
    s = name_of(0xFF);
    CHECK(11, slen(s) == 6 && s[0] == 'C');
    strcpy(buf, name_of(1));
    CHECK(12, strcmp(buf, "Much louder") == 0);
    custom[0] = 'X';
    s = name_of(0xFF);
    CHECK(13, *s == 'X');
    s = i ? m_level.items[1].label : custom;
    CHECK(14, s[1] == 'i' && strlen(s) == 3);
    CHECK(15, m_root.items[1].sub->items[2].act == set_level);
    CHECK(16, m_root.items[0].sub->items[1].arg == 5);
    CHECK(17, strcmp(m_root.items[1].sub->parent->items[2].label, "Quit") == 0);
    e2e_finish();
    return 0;
}
