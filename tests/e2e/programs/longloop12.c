/* e2e: longloop12: one function longer than a program page: a loop whose
   body crosses the page (its back edge, its break and continue jump back
   across), if/else chains whose arms land on the other page, and a goto
   from the end back to a label near the start
   e2e: runs=always families=qel12 */
#include "e2e.h"

static volatile unsigned char vk;

static unsigned int longfn(unsigned char n)
{
    unsigned int acc = 1;
    unsigned char i, again = 0;
top:
    for (i = 0; i < n; i++) {
        if (i == 5)
            continue;
        if ((acc & 122u) > 69u) acc = acc * 8u + 69u; else acc ^= 8418u;
        if (i == 1 && acc > 33800u) acc -= 136u; else if (i > 1) acc += vk + 169u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 1) + (unsigned int)(acc << 0) + 171u;
        if (acc == 37u) break;
        if ((acc & 0xF00u) == 2u * 0x100u && i == 9) continue;
        if ((acc & 3u) > 96u) acc = acc * 6u + 96u; else acc ^= 288u;
        if (i == 5 && acc > 24800u) acc -= 71u; else if (i > 5) acc += vk + 124u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 0) + (unsigned int)(acc << 4) + 165u;
        if (acc == 118u) break;
        if ((acc & 0xF00u) == 1u * 0x100u && i == 9) continue;
        if ((acc & 222u) > 154u) acc = acc * 4u + 154u; else acc ^= 34188u;
        if (i == 0 && acc > 11800u) acc -= 143u; else if (i > 2) acc += vk + 59u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 1) + (unsigned int)(acc << 2) + 1u;
        if (acc == 160u) break;
        if ((acc & 0xF00u) == 6u * 0x100u && i == 9) continue;
        if ((acc & 113u) > 95u) acc = acc * 12u + 95u; else acc ^= 10735u;
        if (i == 4 && acc > 8400u) acc -= 87u; else if (i > 6) acc += vk + 42u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 2) + (unsigned int)(acc << 0) + 232u;
        if (acc == 16u) break;
        if ((acc & 0xF00u) == 4u * 0x100u && i == 9) continue;
        if ((acc & 210u) > 52u) acc = acc * 5u + 52u; else acc ^= 10920u;
        if (i == 8 && acc > 4000u) acc -= 132u; else if (i > 3) acc += vk + 20u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 1) + (unsigned int)(acc << 0) + 176u;
        if (acc == 87u) break;
        if ((acc & 0xF00u) == 15u * 0x100u && i == 9) continue;
        acc += i;
    }
    if (!again) {
        again = 1;
        n = (unsigned char)(n - 3);
        goto top;
    }
    return acc;
}

int main(void)
{
    vk = 0;
    CHECK(1, longfn(0) == 16421u);
    vk = 7;
    CHECK(2, longfn(0) == 8155u);
    vk = 0;
    CHECK(3, longfn(3) == 914u);
    vk = 7;
    CHECK(4, longfn(3) == 35252u);
    vk = 0;
    CHECK(5, longfn(4) == 11058u);
    vk = 7;
    CHECK(6, longfn(4) == 32043u);
    vk = 0;
    CHECK(7, longfn(6) == 63698u);
    vk = 7;
    CHECK(8, longfn(6) == 29108u);
    vk = 0;
    CHECK(9, longfn(12) == 1099u);
    vk = 7;
    CHECK(10, longfn(12) == 6880u);
    vk = 0;
    CHECK(11, longfn(20) == 27078u);
    vk = 7;
    CHECK(12, longfn(20) == 21549u);
    e2e_finish();
    return 0;
}
