/* e2e: families=qel14,qel14e runs=always settings kept in data EEPROM: a
   struct saved byte by byte with a checksum, loaded back and checked, a
   version byte from __EEPROM_DATA, and a bad checksum that falls back to
   the defaults */
#include <qel.h>
#include "e2e.h"

__EEPROM_DATA(3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF);

#define CFG_ADDR 0x10

struct config {
    unsigned char contrast;
    unsigned int baud;
    int trim;
};

static const struct config defaults = {40, 9600, 0};
static struct config cfg;

static unsigned char sum_bytes(const unsigned char *p, unsigned char n)
{
    unsigned char s = 0x5A;
    while (n--)
        s += *p++;
    return s;
}

static void save(const struct config *c)
{
    const unsigned char *p = (const unsigned char *)c;
    unsigned char i;
    for (i = 0; i < sizeof *c; i++)
        eeprom_write(CFG_ADDR + i, p[i]);
    eeprom_write(CFG_ADDR + sizeof *c, sum_bytes(p, sizeof *c));
}

static unsigned char load(struct config *c)
{
    unsigned char *p = (unsigned char *)c;
    unsigned char i;
    for (i = 0; i < sizeof *c; i++)
        p[i] = EEPROM_READ(CFG_ADDR + i);
    if (EEPROM_READ(CFG_ADDR + sizeof *c) != sum_bytes(p, sizeof *c)) {
        *c = defaults;
        return 0;
    }
    return 1;
}

int main(void)
{
    struct config mine = {55, 19200, -12};

    CHECK(1, eeprom_read(0) == 3);                /* layout version */
    CHECK(2, load(&cfg) == 0);                    /* erased: defaults */
    CHECK(3, cfg.contrast == 40 && cfg.baud == 9600 && cfg.trim == 0);
    save(&mine);
    cfg.contrast = 0;
    CHECK(4, load(&cfg) == 1);
    CHECK(5, cfg.contrast == 55 && cfg.baud == 19200 && cfg.trim == -12);
    EEPROM_WRITE(CFG_ADDR + 1, 0x01);             /* corrupt a byte */
    CHECK(6, load(&cfg) == 0 && cfg.baud == 9600);
    e2e_finish();
    return 0;
}
