/* Logging and table macros: stringising, pasting, nested configuration. */
#define LOG_LEVEL 2
#define STR(x) #x
#define XSTR(x) STR(x)
#define CAT(a, b) a##b
#define XCAT(a, b) CAT(a, b)
#define LOG(level, msg) do { if ((level) <= LOG_LEVEL) log_write(#level ": " msg, __LINE__); } while (0)
#define TRACE(var) log_value(STR(var), (long)(var))
#define VERSION_MAJOR 1
#define VERSION_MINOR 4
#define VERSION_TEXT XSTR(VERSION_MAJOR) "." XSTR(VERSION_MINOR)

#define COLOURS(X) X(red, 1) X(green, 2) X(blue, 4)
#define AS_ENUM(name, value) CAT(COLOUR_, name) = value,
#define AS_NAME(name, value) STR(name),
enum colour { COLOURS(AS_ENUM) COLOUR_COUNT };
static const char *const colour_names[] = { COLOURS(AS_NAME) 0 };

#ifndef BOARD
#  define BOARD 2
#endif
#if BOARD == 1
#  define LED_PIN 3
#elif BOARD == 2
#  if defined(LOG_LEVEL) && LOG_LEVEL > 1
#    define LED_PIN 5
#  else
#    define LED_PIN 6
#  endif
#else
#  error unknown board
#endif

int XCAT(handler_, LED_PIN)(int v) {
    LOG(1, "start " VERSION_TEXT);
    TRACE(v + LED_PIN);
    return CAT(COLOUR_, green) + v / 2;
}
