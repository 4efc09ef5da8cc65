#ifndef SYS_TYPES_H
#define SYS_TYPES_H
typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned long u32;
#define BIT(n) (1U << (n))
#define MASK(hi, lo) ((BIT((hi) - (lo) + 1) - 1) << (lo))
#define FIELD_GET(v, hi, lo) (((v) & MASK(hi, lo)) >> (lo))
#endif
