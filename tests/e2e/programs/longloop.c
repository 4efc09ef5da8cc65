/* e2e: longloop: one function longer than a program page: a loop whose
   body crosses the page (its back edge, its break and continue jump back
   across), if/else chains whose arms land on the other page, and a goto
   from the end back to a label near the start
   e2e: runs=always families=qel14,qel14e */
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
        if ((acc & 116u) > 222u) acc = acc * 15u + 222u; else acc ^= 25752u;
        if (i == 1 && acc > 28800u) acc -= 220u; else if (i > 1) acc += vk + 144u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 2) + (unsigned int)(acc << 2) + 237u;
        if (acc == 120u) break;
        if ((acc & 0xF00u) == 4u * 0x100u && i == 9) continue;
        if ((acc & 131u) > 219u) acc = acc * 4u + 219u; else acc ^= 28689u;
        if (i == 5 && acc > 30200u) acc -= 49u; else if (i > 5) acc += vk + 151u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 3) + (unsigned int)(acc << 2) + 48u;
        if (acc == 132u) break;
        if ((acc & 0xF00u) == 10u * 0x100u && i == 9) continue;
        if ((acc & 162u) > 158u) acc = acc * 9u + 158u; else acc ^= 25596u;
        if (i == 0 && acc > 40800u) acc -= 48u; else if (i > 2) acc += vk + 204u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 0) + (unsigned int)(acc << 1) + 25u;
        if (acc == 78u) break;
        if ((acc & 0xF00u) == 5u * 0x100u && i == 9) continue;
        if ((acc & 24u) > 138u) acc = acc * 14u + 138u; else acc ^= 3312u;
        if (i == 4 && acc > 41600u) acc -= 228u; else if (i > 6) acc += vk + 208u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 3) + (unsigned int)(acc << 1) + 178u;
        if (acc == 11u) break;
        if ((acc & 0xF00u) == 9u * 0x100u && i == 9) continue;
        if ((acc & 102u) > 247u) acc = acc * 14u + 247u; else acc ^= 25194u;
        if (i == 8 && acc > 23200u) acc -= 168u; else if (i > 3) acc += vk + 116u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 0) + (unsigned int)(acc << 2) + 190u;
        if (acc == 167u) break;
        if ((acc & 0xF00u) == 9u * 0x100u && i == 9) continue;
        if ((acc & 160u) > 4u) acc = acc * 7u + 4u; else acc ^= 640u;
        if (i == 3 && acc > 42600u) acc -= 136u; else if (i > 0) acc += vk + 213u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 2) + (unsigned int)(acc << 4) + 17u;
        if (acc == 10u) break;
        if ((acc & 0xF00u) == 1u * 0x100u && i == 9) continue;
        if ((acc & 226u) > 62u) acc = acc * 8u + 62u; else acc ^= 14012u;
        if (i == 7 && acc > 30800u) acc -= 8u; else if (i > 4) acc += vk + 154u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 0) + (unsigned int)(acc << 5) + 200u;
        if (acc == 84u) break;
        if ((acc & 0xF00u) == 1u * 0x100u && i == 9) continue;
        if ((acc & 152u) > 216u) acc = acc * 12u + 216u; else acc ^= 32832u;
        if (i == 2 && acc > 10200u) acc -= 133u; else if (i > 1) acc += vk + 51u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 0) + (unsigned int)(acc << 2) + 60u;
        if (acc == 76u) break;
        if ((acc & 0xF00u) == 0u * 0x100u && i == 9) continue;
        if ((acc & 2u) > 170u) acc = acc * 5u + 170u; else acc ^= 340u;
        if (i == 6 && acc > 4400u) acc -= 118u; else if (i > 5) acc += vk + 22u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 3) + (unsigned int)(acc << 0) + 168u;
        if (acc == 105u) break;
        if ((acc & 0xF00u) == 14u * 0x100u && i == 9) continue;
        if ((acc & 239u) > 216u) acc = acc * 8u + 216u; else acc ^= 51624u;
        if (i == 1 && acc > 4400u) acc -= 182u; else if (i > 2) acc += vk + 22u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 1) + (unsigned int)(acc << 3) + 66u;
        if (acc == 195u) break;
        if ((acc & 0xF00u) == 11u * 0x100u && i == 9) continue;
        if ((acc & 132u) > 74u) acc = acc * 5u + 74u; else acc ^= 9768u;
        if (i == 5 && acc > 1600u) acc -= 18u; else if (i > 6) acc += vk + 8u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 0) + (unsigned int)(acc << 5) + 145u;
        if (acc == 28u) break;
        if ((acc & 0xF00u) == 7u * 0x100u && i == 9) continue;
        if ((acc & 28u) > 217u) acc = acc * 5u + 217u; else acc ^= 6076u;
        if (i == 0 && acc > 15000u) acc -= 99u; else if (i > 3) acc += vk + 75u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 3) + (unsigned int)(acc << 0) + 18u;
        if (acc == 5u) break;
        if ((acc & 0xF00u) == 9u * 0x100u && i == 9) continue;
        if ((acc & 176u) > 1u) acc = acc * 10u + 1u; else acc ^= 176u;
        if (i == 4 && acc > 11000u) acc -= 54u; else if (i > 0) acc += vk + 55u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 3) + (unsigned int)(acc << 0) + 238u;
        if (acc == 14u) break;
        if ((acc & 0xF00u) == 9u * 0x100u && i == 9) continue;
        if ((acc & 97u) > 182u) acc = acc * 9u + 182u; else acc ^= 17654u;
        if (i == 8 && acc > 20400u) acc -= 108u; else if (i > 4) acc += vk + 102u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 4) + (unsigned int)(acc << 1) + 19u;
        if (acc == 162u) break;
        if ((acc & 0xF00u) == 3u * 0x100u && i == 9) continue;
        if ((acc & 200u) > 173u) acc = acc * 8u + 173u; else acc ^= 34600u;
        if (i == 3 && acc > 14000u) acc -= 87u; else if (i > 1) acc += vk + 70u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 3) + (unsigned int)(acc << 2) + 23u;
        if (acc == 86u) break;
        if ((acc & 0xF00u) == 4u * 0x100u && i == 9) continue;
        if ((acc & 247u) > 105u) acc = acc * 3u + 105u; else acc ^= 25935u;
        if (i == 7 && acc > 39000u) acc -= 237u; else if (i > 5) acc += vk + 195u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 1) + (unsigned int)(acc << 5) + 31u;
        if (acc == 64u) break;
        if ((acc & 0xF00u) == 5u * 0x100u && i == 9) continue;
        if ((acc & 26u) > 3u) acc = acc * 3u + 3u; else acc ^= 78u;
        if (i == 2 && acc > 3200u) acc -= 120u; else if (i > 2) acc += vk + 16u; else acc = (unsigned int)(acc << 1) | 1u;
        acc = (acc >> 0) + (unsigned int)(acc << 5) + 205u;
        if (acc == 46u) break;
        if ((acc & 0xF00u) == 15u * 0x100u && i == 9) continue;
        if ((acc & 144u) > 49u) acc = acc * 4u + 49u; else acc ^= 7056u;
        if (i == 6 && acc > 23000u) acc -= 131u; else if (i > 6) acc += vk + 115u; else acc = (unsigned int)(acc << 1) | 1u;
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
    CHECK(1, longfn(0) == 6476u);
    vk = 7;
    CHECK(2, longfn(0) == 29091u);
    vk = 0;
    CHECK(3, longfn(3) == 40629u);
    vk = 7;
    CHECK(4, longfn(3) == 9989u);
    vk = 0;
    CHECK(5, longfn(4) == 29811u);
    vk = 7;
    CHECK(6, longfn(4) == 51593u);
    vk = 0;
    CHECK(7, longfn(6) == 9197u);
    vk = 7;
    CHECK(8, longfn(6) == 8261u);
    vk = 0;
    CHECK(9, longfn(12) == 44876u);
    vk = 7;
    CHECK(10, longfn(12) == 19319u);
    vk = 0;
    CHECK(11, longfn(20) == 5903u);
    vk = 7;
    CHECK(12, longfn(20) == 33903u);
    e2e_finish();
    return 0;
}
