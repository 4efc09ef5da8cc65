/* e2e: runs=always families=qel14,qel14e a command dispatcher: a const table of names and
   function pointers searched by name, handlers that take a pointer to the
   device state, and a default handler */
#include <string.h>
#include "e2e.h"

struct device {
    unsigned char led;
    unsigned int speed;
    unsigned char errors;
};

typedef void (*handler)(struct device *, unsigned int);

static void cmd_on(struct device *d, unsigned int arg) { (void)arg; d->led = 1; }
static void cmd_off(struct device *d, unsigned int arg) { (void)arg; d->led = 0; }
static void cmd_speed(struct device *d, unsigned int arg) { d->speed = arg; }
static void cmd_faster(struct device *d, unsigned int arg) { d->speed += arg; }
static void cmd_unknown(struct device *d, unsigned int arg) { (void)arg; d->errors++; }

struct command {
    const char *name;
    handler fn;
};

static const struct command commands[] = {
    {"on", cmd_on},
    {"off", cmd_off},
    {"speed", cmd_speed},
    {"up", cmd_faster},
};

static const handler by_code[] = {cmd_off, cmd_on, cmd_unknown};

static struct device dev;

static void run(const char *name, unsigned int arg)
{
    unsigned char i;
    for (i = 0; i < sizeof commands / sizeof commands[0]; i++) {
        if (strcmp(commands[i].name, name) == 0) {
            commands[i].fn(&dev, arg);
            return;
        }
    }
    cmd_unknown(&dev, arg);
}

volatile unsigned char code = 1;

int main(void)
{
    handler h;

    run("on", 0);
    CHECK(1, dev.led == 1);
    run("speed", 300);
    run("up", 25);
    CHECK(2, dev.speed == 325);
    run("off", 0);
    CHECK(3, dev.led == 0);
    run("reboot", 0);
    CHECK(4, dev.errors == 1);
    by_code[code](&dev, 0);
    CHECK(5, dev.led == 1);
    h = by_code[code + 1];
    (*h)(&dev, 0);
    CHECK(6, dev.errors == 2);
    h = commands[2].fn;
    h(&dev, 7);
    CHECK(7, dev.speed == 7);
    e2e_finish();
    return 0;
}
