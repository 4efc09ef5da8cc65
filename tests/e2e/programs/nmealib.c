/* e2e: runs=always families=qel14,qel14e
   The GPS sentence parser of nmea.c written with the C library: the
   sentence found with strchr and strrchr, its talker and type compared
   with strncmp and memcmp, the checksum read by strtoul in base 16, fields
   taken with strcspn and strncpy (empty ones kept), numbers read by atoi,
   atol, strtol with the end pointer, and strtod for the decimals;
   a configuration line split by strtok. The line buffer and the library's
   frames are more RAM than a Qel12 chip has. */
#include <stdlib.h>
#include <string.h>
#include "e2e.h"

static const char rmc[] =
    "junk$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68\r\n";

static char line[90];
static char field[16];

/* the XOR of the characters between '$' and '*' against the hex digits
   after '*'; -1 when the sentence is malformed */
static int sentence_ok(const char *s)
{
    const char *start = strchr(s, '$');
    const char *star = strrchr(s, '*');
    char *end;
    unsigned char sum = 0;
    unsigned long given;

    if (start == NULL || star == NULL || star < start) return -1;
    for (++start; start < star; ++start)
        sum ^= (unsigned char)*start;
    given = strtoul(star + 1, &end, 16);
    if (end != star + 3) return -1;
    return given == sum;
}

/* copies field n (0 = the sentence type) of the sentence at s into field;
   its length, or -1 past the last */
static int get_field(const char *s, unsigned char n)
{
    size_t len;
    s = strchr(s, '$');
    if (s == NULL) return -1;
    ++s;
    while (n--) {
        s += strcspn(s, ",*");
        if (*s != ',') return -1;
        ++s;
    }
    len = strcspn(s, ",*");
    if (len >= sizeof field) len = sizeof field - 1;
    strncpy(field, s, len);
    field[len] = 0;
    return (int)len;
}

static void rmc_check(void)
{
    char *end;
    long l;
    double d;

    strcpy(line, rmc);
    CHECK(1, sentence_ok(rmc) == 1);
    CHECK(2, sentence_ok(line) == 1);
    line[12] ^= 1;
    CHECK(3, sentence_ok(line) == 0);
    CHECK(4, sentence_ok("$GPX*4") == -1 && sentence_ok("*00$A") == -1 && sentence_ok("GPX") == -1);

    CHECK(5, get_field(rmc, 0) == 5 && strncmp(field, "GP", 2) == 0 && memcmp(field + 2, "RMC", 3) == 0);
    CHECK(6, get_field(line, 1) == 6 && atol(field) == 235446L);
    CHECK(7, get_field(rmc, 2) == 1 && field[0] == 'A');
    CHECK(8, get_field(rmc, 3) == 7);
    l = strtol(field, &end, 10);
    CHECK(9, l == 4916 && *end == '.' && atoi(end + 1) == 45);
    /* a double has 24 bits by default: 4916.45 is held to within 1/8 */
    d = strtod(field, &end);
    CHECK(10, d > 4916.3 && d < 4916.6 && *end == 0);
    CHECK(11, get_field(rmc, 7) == 5 && strtod(field, NULL) == 0.5);
    CHECK(12, get_field(rmc, 11) == 1 && field[0] == 'E');
    CHECK(13, get_field(rmc, 12) == -1);
    CHECK(14, get_field("$A,,B*00", 1) == 0 && field[0] == 0);
    CHECK(15, get_field("$A,,B*00", 2) == 1 && field[0] == 'B');
}

/* "key=value" pairs split by strtok on blanks and ';' */
static long rate, offset;
static unsigned char unknown;

static void config(char *text)
{
    char *tok, *eq;
    for (tok = strtok(text, " ;"); tok != NULL; tok = strtok(NULL, " ;")) {
        eq = strchr(tok, '=');
        if (eq == NULL) {
            unknown++;
            continue;
        }
        *eq++ = 0;
        if (strcmp(tok, "rate") == 0) rate = strtol(eq, NULL, 0);
        else if (strcmp(tok, "offset") == 0) offset = atol(eq);
        else unknown++;
    }
}

int main(void)
{
    rmc_check();
    strcpy(line, "  rate=0x1F4 ;;offset=-70000 mode bogus=1;");
    config(line);
    CHECK(20, rate == 500 && offset == -70000L && unknown == 2);
    e2e_finish();
    return 0;
}
