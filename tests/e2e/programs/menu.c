/* e2e: runs=always families=qel14,qel14e a menu driven by buttons: an
   enum state machine with a nested switch, a 2-D table of next states, a
   table of const string pointers for the item names, static locals that
   keep the edit value and a repeat counter, and the screen line built
   into a RAM buffer */
#include <string.h>
#include "e2e.h"

enum key { K_NONE, K_UP, K_DOWN, K_OK, K_BACK, K_COUNT };
enum state { S_HOME, S_MENU, S_EDIT, S_SAVED, S_COUNT };
enum item { I_SPEED, I_LIGHT, I_ALARM, I_COUNT };

static const char * const item_names[I_COUNT] = {"Speed", "Light", "Alarm"};
static const char * const state_names[] = {"home", "menu", "edit", "saved"};

static const unsigned char next_state[S_COUNT][K_COUNT] = {
    /*            none     up      down    ok       back */
    /* home  */ {S_HOME, S_HOME, S_HOME, S_MENU, S_HOME},
    /* menu  */ {S_MENU, S_MENU, S_MENU, S_EDIT, S_HOME},
    /* edit  */ {S_EDIT, S_EDIT, S_EDIT, S_SAVED, S_MENU},
    /* saved */ {S_MENU, S_MENU, S_MENU, S_MENU, S_MENU},
};

static const unsigned char limits[I_COUNT][2] = {{1, 9}, {0, 100}, {0, 1}};

static enum state state = S_HOME;
static enum item cursor = I_SPEED;
static unsigned char settings[I_COUNT] = {5, 50, 0};
static char screen[17];
static unsigned char saves;

static void show(const char *label, unsigned char value)
{
    unsigned char n = 0;
    const char *p = label;
    while (*p && n < 10)
        screen[n++] = *p++;
    screen[n++] = ':';
    if (value >= 100)
        screen[n++] = (char)('0' + value / 100);
    if (value >= 10)
        screen[n++] = (char)('0' + value / 10 % 10);
    screen[n++] = (char)('0' + value % 10);
    screen[n] = 0;
}

static unsigned char edit(enum key k, unsigned char reset)
{
    static unsigned char value;
    static unsigned char repeat;
    unsigned char step;

    if (reset) {
        value = settings[cursor];
        repeat = 0;
        return value;
    }
    if (k == K_NONE)
        return value;
    repeat = (k == K_UP || k == K_DOWN) ? repeat + 1 : 0;
    step = repeat > 3 ? 10 : 1;
    switch (k) {
    case K_UP:
        value = value + step > limits[cursor][1] ? limits[cursor][1] : value + step;
        break;
    case K_DOWN:
        value = value < limits[cursor][0] + step ? limits[cursor][0] : value - step;
        break;
    default:
        break;
    }
    return value;
}

static void press(enum key k)
{
    enum state next = (enum state)next_state[state][k];
    unsigned char v;

    switch (state) {
    case S_MENU:
        switch (k) {
        case K_UP:
            cursor = cursor == I_SPEED ? I_ALARM : (enum item)(cursor - 1);
            break;
        case K_DOWN:
            if (++cursor == I_COUNT)
                cursor = I_SPEED;
            break;
        case K_OK:
            edit(K_NONE, 1);
            break;
        default:
            break;
        }
        break;
    case S_EDIT:
        v = edit(k, 0);
        if (k == K_OK) {
            settings[cursor] = v;
            saves++;
        }
        break;
    default:
        break;
    }
    state = next;
    switch (state) {
    case S_HOME:
        strcpy(screen, state_names[S_HOME]);
        break;
    case S_MENU:
    case S_EDIT:
        show(item_names[cursor], state == S_EDIT ? edit(K_NONE, 0) : settings[cursor]);
        break;
    default:
        strcpy(screen, state_names[state]);
        break;
    }
}

static void keys(const char *s)
{
    for (; *s; s++)
        press(*s == 'u' ? K_UP : *s == 'd' ? K_DOWN : *s == 'o' ? K_OK : *s == 'b' ? K_BACK : K_NONE);
}

int main(void)
{
    press(K_NONE);
    CHECK(1, strcmp(screen, "home") == 0 && state == S_HOME);
    press(K_OK);
    CHECK(2, state == S_MENU && strcmp(screen, "Speed:5") == 0);
    keys("dd");
    CHECK(3, cursor == I_ALARM && strcmp(screen, "Alarm:0") == 0);
    keys("d");
    CHECK(4, cursor == I_SPEED);
    keys("u");
    CHECK(5, cursor == I_ALARM);
    keys("uo");
    CHECK(6, state == S_EDIT && strcmp(screen, "Light:50") == 0);
    keys("uuuuuu");          /* 1,1,1,10,10,10 */
    CHECK(7, strcmp(screen, "Light:83") == 0);
    keys("uuu");             /* 10,10 then clamped */
    CHECK(8, strcmp(screen, "Light:100") == 0);
    keys("dd");              /* repeat keeps growing: 10,10 */
    CHECK(9, strcmp(screen, "Light:80") == 0);
    keys("o");
    CHECK(10, state == S_SAVED && settings[I_LIGHT] == 80 && saves == 1);
    CHECK(11, strcmp(screen, "saved") == 0);
    keys("x");
    CHECK(12, state == S_MENU && strcmp(screen, "Light:80") == 0);
    keys("dodddddddddddob"); /* alarm: 0 clamped at its floor */
    CHECK(13, settings[I_ALARM] == 0 && state == S_MENU);
    keys("oub");             /* leave without saving */
    CHECK(14, settings[I_ALARM] == 0 && saves == 2);
    keys("b");
    CHECK(15, state == S_HOME && strcmp(screen, "home") == 0);
    CHECK(16, sizeof item_names / sizeof item_names[0] == 3);
    e2e_finish();
    return 0;
}
