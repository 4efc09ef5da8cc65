/* e2e: runs=always families=qel14,qel14e
   A configuration reader's scanner for a small JSON text: tokens found by
   a switch on the character in a loop with continue and break, strings
   with backslash escapes (\uXXXX kept as its low byte), numbers with a
   sign, decimals and an exponent scaled to thousandths in a long, the
   words true, false and null, nesting checked on a stack of brackets, and
   a goto to one error exit. The text and the key buffer are more RAM than
   a Qel12 chip has. */
#include "e2e.h"

typedef unsigned char u8;

enum tok { T_END, T_LBRACE, T_RBRACE, T_LBRACK, T_RBRACK, T_COLON, T_COMMA,
           T_STRING, T_NUMBER, T_TRUE, T_FALSE, T_NULL, T_ERROR };

static const char *pos;
static char str[16];
static u8 str_len;
static long num;   /* thousandths */
static u8 counts[T_ERROR + 1];

static u8 hex4(const char *s, unsigned *out)
{
    u8 i;
    unsigned v = 0;
    for (i = 0; i < 4; i++) {
        char c = s[i];
        v <<= 4;
        if (c >= '0' && c <= '9') v |= c - '0';
        else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
        else return 0;
    }
    *out = v;
    return 1;
}

static u8 word(const char *w)
{
    const char *p = pos;
    while (*w)
        if (*p++ != *w++) return 0;
    pos = p;
    return 1;
}

static enum tok scan_string(void)
{
    unsigned u;
    str_len = 0;
    for (;;) {
        char c = *pos++;
        if (c == '"') break;
        if (c == 0 || (unsigned char)c < ' ') return T_ERROR;
        if (c == '\\') {
            switch (c = *pos++) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case '"': case '\\': case '/': break;
            case 'u':
                if (!hex4(pos, &u)) return T_ERROR;
                pos += 4;
                c = (char)u;
                break;
            default:
                return T_ERROR;
            }
        }
        if (str_len < sizeof str - 1) str[str_len++] = c;
    }
    str[str_len] = 0;
    return T_STRING;
}

static enum tok scan_number(void)
{
    u8 neg = 0, frac = 0, seen_dot = 0, digits = 0;
    signed char exp = 0, eneg = 0;
    long v = 0;

    if (*pos == '-') { neg = 1; pos++; }
    for (;; pos++) {
        if (*pos == '.') {
            if (seen_dot) return T_ERROR;
            seen_dot = 1;
            continue;
        }
        if (*pos < '0' || *pos > '9') break;
        digits++;
        if (seen_dot) {
            if (frac == 3) continue;
            frac++;
        }
        v = v * 10 + (*pos - '0');
    }
    if (!digits) return T_ERROR;
    if (*pos == 'e' || *pos == 'E') {
        pos++;
        if (*pos == '-') { eneg = 1; pos++; }
        else if (*pos == '+') pos++;
        if (*pos < '0' || *pos > '9') return T_ERROR;
        while (*pos >= '0' && *pos <= '9')
            exp = exp * 10 + (*pos++ - '0');
        if (eneg) exp = -exp;
    }
    exp += 3 - frac;
    while (exp > 0) { v *= 10; exp--; }
    while (exp < 0) { v /= 10; exp++; }
    num = neg ? -v : v;
    return T_NUMBER;
}

static enum tok next(void)
{
    for (;;) {
        char c = *pos;
        switch (c) {
        case ' ': case '\t': case '\r': case '\n':
            pos++;
            continue;
        case 0: return T_END;
        case '{': pos++; return T_LBRACE;
        case '}': pos++; return T_RBRACE;
        case '[': pos++; return T_LBRACK;
        case ']': pos++; return T_RBRACK;
        case ':': pos++; return T_COLON;
        case ',': pos++; return T_COMMA;
        case '"': pos++; return scan_string();
        case 't': return word("true") ? T_TRUE : T_ERROR;
        case 'f': return word("false") ? T_FALSE : T_ERROR;
        case 'n': return word("null") ? T_NULL : T_ERROR;
        default:
            if (c == '-' || (c >= '0' && c <= '9')) return scan_number();
            return T_ERROR;
        }
    }
}

/* scans a whole text: 0 when the brackets match, else the place (from 1)
   of the token that went wrong */
static u8 scan(const char *text)
{
    char stack[8];
    u8 depth = 0, n = 0;
    enum tok t;
    u8 i;

    for (i = 0; i <= T_ERROR; i++)
        counts[i] = 0;
    pos = text;
    while ((t = next()) != T_END) {
        n++;
        counts[t]++;
        switch (t) {
        case T_LBRACE:
        case T_LBRACK:
            if (depth == sizeof stack) goto bad;
            stack[depth++] = t == T_LBRACE ? '}' : ']';
            break;
        case T_RBRACE:
        case T_RBRACK:
            if (!depth || stack[--depth] != (t == T_RBRACE ? '}' : ']')) goto bad;
            break;
        case T_ERROR:
            goto bad;
        default:
            break;
        }
    }
    if (depth) goto bad;
    return 0;
bad:
    return n ? n : 1;
}

static const char config[] =
    "{\"name\": \"pump\\t2\", \"rate\": 12.5, \"limits\": [-3, 1e3, 2.25E-1, 0.0005],\n"
    " \"on\": true, \"off\": false, \"x\": null, \"u\": \"\\u0041\\u00e9\"}";

int main(void)
{
    CHECK(1, scan(config) == 0);
    CHECK(2, counts[T_STRING] == 9 && counts[T_NUMBER] == 5 && counts[T_COLON] == 7);
    CHECK(3, counts[T_TRUE] == 1 && counts[T_FALSE] == 1 && counts[T_NULL] == 1);
    CHECK(4, counts[T_LBRACE] == 1 && counts[T_RBRACK] == 1 && counts[T_COMMA] == 9);
    CHECK(5, str_len == 2 && str[0] == 'A' && (unsigned char)str[1] == 0xE9);

    pos = "\"a\\\"b\\\\c\\/d\\ne\"";
    CHECK(6, next() == T_STRING && str_len == 9 && str[1] == '"' && str[3] == '\\' && str[5] == '/' && str[7] == '\n');
    pos = "12.5";
    CHECK(7, next() == T_NUMBER && num == 12500);
    pos = "-0.0005";
    CHECK(8, next() == T_NUMBER && num == 0);
    pos = "2.25E-1";
    CHECK(9, next() == T_NUMBER && num == 225);
    pos = "-7e+2]";
    CHECK(10, next() == T_NUMBER && num == -700000L && *pos == ']');
    pos = "1.2.3";
    CHECK(11, next() == T_ERROR);
    pos = "-x";
    CHECK(12, next() == T_ERROR);

    CHECK(13, scan("[1, [2, {\"a\": [3]}]]") == 0);
    CHECK(14, scan("[1, 2}") == 5);
    CHECK(15, scan("{\"a\": tru}") == 4);
    CHECK(16, scan("[[[[[[[[[1]]]]]]]]]") == 9);
    CHECK(17, scan("{\"k\": \"\\q\"}") == 4);
    CHECK(18, scan("[1, 2") == 4);
    CHECK(19, scan("") == 0 && scan("   ") == 0);
    e2e_finish();
    return 0;
}
