/* Shared by mmdata.c and parts/mmdata_a.c, parts/mmdata_b.c. */
#ifndef MMDATA_H
#define MMDATA_H

struct cfg {
    unsigned char id;
    unsigned int gain;
    long offset;
    unsigned char tag[3];
};

extern unsigned char xb;
extern signed char xsc;
extern unsigned int xw;
extern int xsw;
extern unsigned long xl;
extern long xsl;
extern float xf;
extern unsigned char xarr[10];
extern unsigned int xwarr[5];
extern long xlarr[3];
extern struct cfg xcfg;
extern struct cfg xcfgs[2];
extern const unsigned char ctab[];
extern const unsigned int cwtab[6];
extern const struct cfg ccfg;
extern const char *const names[];
extern unsigned char *pxarr;
extern const unsigned int *pcw;
extern struct cfg *pcfg;
extern unsigned char xuninit[4];

unsigned char count_a(void);
unsigned char count_b(void);
unsigned int sum_ctab(unsigned char n);
void fill(unsigned char *p, unsigned char n, unsigned char v);
long scale(const struct cfg *c, int x);
unsigned char namelen(unsigned char i);

#endif
