/* Tables built from one list of entries. */
#include "config.h"

#define COLOURS(X) \
    X(red, 0xF800) \
    X(green, 0x07E0) \
    X(blue, 0x001F) \
    X(white, 0xFFFF)

#define AS_ENUM(name, value) COLOUR_##name,
#define AS_VALUE(name, value) value,
#define AS_NAME(name, value) #name,

enum colour { COLOURS(AS_ENUM) COLOUR_COUNT };
static const u16 colour_values[] = { COLOURS(AS_VALUE) 0 };
static const char *const colour_names[] = { COLOURS(AS_NAME) 0 };

#define REGISTERS(R)            \
    R(STATUS, 0x03, "status")  \
    R(PORTA, 0x05, "port a")   \
    R(TRISA, 0x85, "tris a")

#define REG_ADDRESS(name, addr, text) enum { name##_ADDR = addr };
#define REG_TABLE(name, addr, text) { addr, text, STR(name) },
REGISTERS(REG_ADDRESS)
struct reg { u16 address; const char *text; const char *name; };
static const struct reg registers[] = { REGISTERS(REG_TABLE) { 0, 0, 0 } };

const char *colour_name(enum colour c)
{
    return c < COLOUR_COUNT ? colour_names[c] : "?";
}

u32 table_sizes(void)
{
    return ARRAY_SIZE(colour_values) + ARRAY_SIZE(registers) * 0x100;
}
