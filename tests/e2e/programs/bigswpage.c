/* e2e: bigswpage: a function with a switch of many arithmetic cases long
   enough to cross a program page, state tables of next states and handlers,
   and calls between pages
   e2e: runs=always families=qel14,qel14e */
#include "e2e.h"

static unsigned int big(unsigned char k, unsigned int x)
{
    unsigned int r = x;
    switch (k) {
    case 5: r = r * 5u + 5u; break;
    case 9: r ^= 2313u; break;
    case 10: r = (unsigned int)(r << 3) | 10u; break;
    case 11: r = (r >> 1) + 33u;
    case 12: r -= 144u; break;
    case 14: r = r * 14u + 14u; break;
    case 15: r ^= 3855u; break;
    case 16: r = (unsigned int)(r << 2) | 16u; break;
    case 17: r = (r >> 2) + 51u; break;
    case 18: r -= 324u; break;
    case 19: r = r * 19u + 19u; break;
    case 20: r ^= 5140u; break;
    case 22: r = (unsigned int)(r << 1) | 22u; break;
    case 23: r = (r >> 3) + 69u; break;
    case 24: r -= 576u;
    case 26: r = r * 26u + 26u; break;
    case 30: r ^= 7710u; break;
    case 31: r = (unsigned int)(r << 3) | 31u; break;
    case 34: r = (r >> 4) + 102u; break;
    case 36: r -= 1296u; break;
    case 38: r = r * 38u + 38u; break;
    case 42: r ^= 10794u; break;
    case 46: r = (unsigned int)(r << 4) | 46u; break;
    case 48: r = (r >> 3) + 144u; break;
    case 52: r -= 2704u; break;
    case 54: r = r * 54u + 54u;
    case 56: r ^= 14392u; break;
    case 57: r = (unsigned int)(r << 1) | 57u; break;
    case 61: r = (r >> 1) + 183u; break;
    case 62: r -= 3844u; break;
    case 63: r = r * 63u + 63u; break;
    case 69: r ^= 17733u; break;
    case 72: r = (unsigned int)(r << 2) | 72u; break;
    case 73: r = (r >> 3) + 219u; break;
    case 74: r -= 5476u; break;
    case 76: r = r * 76u + 76u; break;
    case 78: r ^= 20046u;
    case 79: r = (unsigned int)(r << 2) | 79u; break;
    case 80: r = (r >> 0) + 240u; break;
    case 87: r -= 7569u; break;
    case 88: r = r * 88u + 88u; break;
    case 89: r ^= 22873u; break;
    case 92: r = (unsigned int)(r << 1) | 92u; break;
    case 93: r = (r >> 3) + 279u; break;
    case 95: r -= 9025u; break;
    case 98: r = r * 98u + 98u; break;
    case 101: r ^= 25957u; break;
    case 107: r = (unsigned int)(r << 2) | 107u;
    case 108: r = (r >> 3) + 324u; break;
    case 109: r -= 11881u; break;
    case 111: r = r * 111u + 111u; break;
    case 114: r ^= 29298u; break;
    case 116: r = (unsigned int)(r << 4) | 116u; break;
    case 118: r = (r >> 3) + 354u; break;
    case 119: r -= 14161u; break;
    case 121: r = r * 121u + 121u; break;
    case 125: r ^= 32125u; break;
    case 126: r = (unsigned int)(r << 0) | 126u; break;
    case 127: r = (r >> 2) + 381u;
    case 129: r -= 16641u; break;
    case 131: r = r * 131u + 131u; break;
    case 134: r ^= 34438u; break;
    case 136: r = (unsigned int)(r << 3) | 136u; break;
    case 137: r = (r >> 2) + 411u; break;
    case 138: r -= 19044u; break;
    case 140: r = r * 140u + 140u; break;
    case 141: r ^= 36237u; break;
    case 142: r = (unsigned int)(r << 2) | 142u; break;
    case 143: r = (r >> 3) + 429u; break;
    case 144: r -= 20736u;
    case 146: r = r * 146u + 146u; break;
    case 147: r ^= 37779u; break;
    case 148: r = (unsigned int)(r << 1) | 148u; break;
    case 149: r = (r >> 4) + 447u; break;
    case 155: r -= 24025u; break;
    case 158: r = r * 158u + 158u; break;
    case 160: r ^= 41120u; break;
    case 161: r = (unsigned int)(r << 0) | 161u; break;
    case 162: r = (r >> 2) + 486u; break;
    case 163: r -= 26569u; break;
    case 164: r = r * 164u + 164u;
    case 165: r ^= 42405u; break;
    case 166: r = (unsigned int)(r << 5) | 166u; break;
    case 170: r = (r >> 0) + 510u; break;
    case 171: r -= 29241u; break;
    case 174: r = r * 174u + 174u; break;
    case 180: r ^= 46260u; break;
    case 182: r = (unsigned int)(r << 0) | 182u; break;
    case 185: r = (r >> 0) + 555u; break;
    case 189: r -= 35721u; break;
    case 192: r = r * 192u + 192u; break;
    case 194: r ^= 49858u;
    case 195: r = (unsigned int)(r << 6) | 195u; break;
    case 201: r = (r >> 1) + 603u; break;
    case 202: r -= 40804u; break;
    case 204: r = r * 204u + 204u; break;
    case 205: r ^= 52685u; break;
    case 208: r = (unsigned int)(r << 5) | 208u; break;
    case 209: r = (r >> 4) + 627u; break;
    case 210: r -= 44100u; break;
    case 211: r = r * 211u + 211u; break;
    case 212: r ^= 54484u; break;
    case 215: r = (unsigned int)(r << 5) | 215u;
    case 220: r = (r >> 0) + 660u; break;
    case 221: r -= 48841u; break;
    case 222: r = r * 222u + 222u; break;
    case 223: r ^= 57311u; break;
    case 228: r = (unsigned int)(r << 4) | 228u; break;
    case 230: r = (r >> 0) + 690u; break;
    case 232: r -= 53824u; break;
    case 233: r = r * 233u + 233u; break;
    case 235: r ^= 60395u; break;
    case 236: r = (unsigned int)(r << 5) | 236u; break;
    case 242: r = (r >> 2) + 726u;
    case 244: r -= 59536u; break;
    case 246: r = r * 246u + 246u; break;
    case 249: r ^= 63993u; break;
    case 250: r = (unsigned int)(r << 5) | 250u; break;
    case 252: r = (r >> 2) + 756u; break;
    case 253: r -= 64009u; break;
    default: r = 0xBEEF; break;
    }
    return r;
}

/* A tiny machine: states step through a const table of next states, each
   state's handler is a function in a const table of pointers. */
enum st { S_IDLE, S_HDR, S_BODY, S_SUM, S_ERR, S_NST };
enum ev { E_BYTE, E_END, E_BAD, E_NEV };

static unsigned char acc, body_n, errs;
static void h_idle(unsigned char b) { acc = 0; body_n = 0; (void)b; }
static void h_hdr(unsigned char b) { acc = b; }
static void h_body(unsigned char b) { acc += b; body_n++; }
static void h_sum(unsigned char b) { if (b != acc) errs++; }
static void h_err(unsigned char b) { errs += 16; (void)b; }

static void (*const handler[S_NST])(unsigned char) = { h_idle, h_hdr, h_body, h_sum, h_err };
static const unsigned char next[S_NST][E_NEV] = {
    /* idle */ { S_HDR, S_IDLE, S_ERR },
    /* hdr  */ { S_BODY, S_SUM, S_ERR },
    /* body */ { S_BODY, S_SUM, S_ERR },
    /* sum  */ { S_HDR, S_IDLE, S_ERR },
    /* err  */ { S_ERR, S_IDLE, S_ERR },
};

static unsigned char run_machine(const unsigned char *ev, const unsigned char *by, unsigned char n)
{
    unsigned char s = S_IDLE, i;
    for (i = 0; i < n; i++) {
        s = next[s][ev[i]];
        handler[s](by[i]);
    }
    return s;
}

static const unsigned char ev1[] = { E_BYTE, E_BYTE, E_BYTE, E_END, E_BYTE, E_END, E_BAD, E_BYTE, E_END };
static const unsigned char by1[] = { 10, 20, 30, 60, 5, 6, 0, 0, 0 };

int main(void)
{
    unsigned char s;
    CHECK(1, big(5, 17947u) == 24204u);
    CHECK(2, big(253, 56429u) == 57956u);
    CHECK(3, big(11, 36493u) == 18135u);
    CHECK(4, big(24, 54433u) == 24052u);
    CHECK(5, big(131, 47024u) == 65427u);
    CHECK(6, big(134, 49865u) == 17487u);
    CHECK(7, big(98, 30245u) == 14988u);
    CHECK(8, big(42, 19781u) == 26479u);
    CHECK(9, big(162, 10876u) == 3205u);
    CHECK(10, big(24, 23097u) == 61284u);
    CHECK(11, big(137, 19830u) == 5368u);
    CHECK(12, big(16, 30403u) == 56092u);
    CHECK(13, big(57, 30583u) == 61183u);
    CHECK(14, big(209, 1581u) == 725u);
    CHECK(15, big(78, 63565u) == 55375u);
    CHECK(16, big(30, 23900u) == 17218u);
    CHECK(17, big(202, 34438u) == 59170u);
    CHECK(18, big(69, 36953u) == 54556u);
    CHECK(19, big(111, 536u) == 59607u);
    CHECK(20, big(250, 19094u) == 21242u);
    CHECK(21, big(235, 54912u) == 15723u);
    CHECK(22, big(19, 48398u) == 2077u);
    CHECK(23, big(126, 41761u) == 41855u);
    CHECK(24, big(114, 16448u) == 12850u);
    CHECK(25, big(146, 7076u) == 50202u);
    CHECK(26, big(76, 59853u) == 26920u);
    CHECK(27, big(0, 51429u) == 48879u);
    CHECK(28, big(1, 52175u) == 48879u);
    CHECK(29, big(2, 52294u) == 48879u);
    CHECK(30, big(255, 51658u) == 48879u);

    s = run_machine(ev1, by1, sizeof ev1);
    CHECK(60, s == S_IDLE && errs == 33 && body_n == 0);
    s = run_machine(ev1, by1, 4);
    CHECK(61, s == S_SUM && errs == 33 && acc == 60);

    e2e_finish();
    return 0;
}
