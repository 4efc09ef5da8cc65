/* A register header as a board support file would write it: addresses,
   bit positions, masks built from them, and field access macros. */
#define SFR8(addr) (*(volatile unsigned char *)(addr))
#define BIT(n) (1u << (n))
#define FIELD_MASK(pos, width) (((1u << (width)) - 1u) << (pos))
#define FIELD_GET(reg, pos, width) (((reg) >> (pos)) & ((1u << (width)) - 1u))
#define FIELD_SET(reg, pos, width, v) \
    ((reg) = ((reg) & ~FIELD_MASK(pos, width)) | (((v) << (pos)) & FIELD_MASK(pos, width)))

#define PORTA SFR8(0x05)
#define TRISA SFR8(0x85)
#define STATUS SFR8(0x03)
#define STATUS_C 0
#define STATUS_Z 2
#define STATUS_RP0 5
#define OPTION_PS_POS 0
#define OPTION_PS_WIDTH 3

#if defined(PORTA) && (FIELD_MASK(1, 3) == 0x0E) && (BIT(7) | BIT(0)) == 0x81
int mask_ok = 1;
#else
int mask_ok = 0;
#endif

#if (0x80 >> 3) == 16 && (-8 / 2) == -4 && (7 % -3) == 1 && (1 | 1 ^ 1) == 1
int arith_ok = 1;
#else
int arith_ok = 0;
#endif

void set_prescaler(unsigned v) {
    unsigned char opt = 0;
    FIELD_SET(opt, OPTION_PS_POS, OPTION_PS_WIDTH, v);
    TRISA = (unsigned char)~BIT(2);
    PORTA |= BIT(STATUS_Z);
    if (STATUS & BIT(STATUS_C)) PORTA = FIELD_GET(opt, 1, 2);
}
