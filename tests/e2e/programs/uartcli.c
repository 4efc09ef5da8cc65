/* e2e: runs=always families=qel14,qel14e interrupt=3000/1000/400 a serial
   command line: bytes from the receive interrupt go into a ring buffer,
   main gathers them into lines, splits the words, looks the command up in
   a const table of names and handlers and builds its replies with sprintf */
#include <qel.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "e2e.h"

#define RXSIZE 16
#define RXMASK (RXSIZE - 1)
#define MAXARGS 4

static const char script[] = "set 3 250\rget 3\rbogus\radd -7 19\r";

static volatile unsigned char rx_buf[RXSIZE];
static volatile unsigned char rx_head, rx_tail, rx_lost;
static volatile unsigned char script_pos;

void interrupt uart_isr(void)
{
    unsigned char h;
    char c = script[script_pos];
    if (c == 0)
        return;
    h = (rx_head + 1) & RXMASK;
    if (h == rx_tail) {
        rx_lost++;
        return;
    }
    rx_buf[rx_head] = c;
    rx_head = h;
    script_pos++;
}

static char rx_get(void)
{
    char c;
    while (rx_head == rx_tail)
        ;
    c = rx_buf[rx_tail];
    rx_tail = (rx_tail + 1) & RXMASK;
    return c;
}

static int regs[8];
static char reply[32];
static unsigned char replies;

typedef signed char (*cmd_fn)(unsigned char argc, char *argv[]);

static signed char do_set(unsigned char argc, char *argv[])
{
    unsigned char r;
    if (argc != 3)
        return -1;
    r = (unsigned char)atoi(argv[1]);
    if (r >= sizeof regs / sizeof regs[0])
        return -2;
    regs[r] = atoi(argv[2]);
    sprintf(reply, "ok r%u=%d", r, regs[r]);
    return 0;
}

static signed char do_get(unsigned char argc, char *argv[])
{
    unsigned char r = (unsigned char)atoi(argv[1]);
    if (argc < 2)
        return -1;
    sprintf(reply, "r%u:%04x", r, regs[r]);
    return 0;
}

static signed char do_add(unsigned char argc, char *argv[])
{
    int sum = 0;
    unsigned char i;
    for (i = 1; i < argc; i++)
        sum += atoi(argv[i]);
    sprintf(reply, "%s=%d", argv[0], sum);
    return 0;
}

struct command {
    const char *name;
    cmd_fn fn;
};

static const struct command commands[] = {
    {"set", do_set},
    {"get", do_get},
    {"add", do_add},
};

static unsigned char split(char *line, char *argv[])
{
    unsigned char argc = 0;
    char *p = line;
    while (*p && argc < MAXARGS) {
        while (*p == ' ')
            *p++ = 0;
        if (*p == 0)
            break;
        argv[argc++] = p;
        while (*p && *p != ' ')
            p++;
    }
    return argc;
}

static signed char execute(char *line)
{
    char *argv[MAXARGS];
    unsigned char argc, i;
    argc = split(line, argv);
    if (argc == 0)
        return -3;
    for (i = 0; i < sizeof commands / sizeof commands[0]; i++)
        if (strcmp(argv[0], commands[i].name) == 0)
            return commands[i].fn(argc, argv);
    sprintf(reply, "? %s", argv[0]);
    return -4;
}

static unsigned char read_line(char *buf, unsigned char size)
{
    unsigned char n = 0;
    char c;
    for (;;) {
        c = rx_get();
        if (c == '\r' || c == '\n')
            break;
        if (n < size - 1)
            buf[n++] = c;
    }
    buf[n] = 0;
    return n;
}

int main(void)
{
    char line[20];
    signed char status;

    ei();
    read_line(line, sizeof line);
    CHECK(1, strcmp(line, "set 3 250") == 0);
    status = execute(line);
    CHECK(2, status == 0 && regs[3] == 250);
    CHECK(3, strcmp(reply, "ok r3=250") == 0);
    read_line(line, sizeof line);
    status = execute(line);
    CHECK(4, status == 0 && strcmp(reply, "r3:00fa") == 0);
    read_line(line, sizeof line);
    status = execute(line);
    CHECK(5, status == -4 && strcmp(reply, "? bogus") == 0);
    read_line(line, sizeof line);
    status = execute(line);
    CHECK(6, status == 0 && strcmp(reply, "add=12") == 0);
    CHECK(7, script_pos == sizeof script - 1);
    strcpy(line, "  ");
    CHECK(8, execute(line) == -3);
    strcpy(line, "set 9 1");
    CHECK(9, execute(line) == -2);
    e2e_finish();
    return 0;
}
