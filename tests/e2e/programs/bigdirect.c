/* e2e: bigdirect: a jump-table switch whose case bodies fill more than one
   program page, so its table entries reach every page of the function
   e2e: runs=always families=qel14,qel14e */
#include "e2e.h"
static volatile unsigned char vk;
#pragma switch direct
static unsigned int big(unsigned char k, unsigned int x)
{
    unsigned int r = x;
    switch (k) {
    case 40: if (r > 21600u) r -= 108u; else r += vk; if (r > 21600u) r -= 108u; else r += vk; r ^= (unsigned int)(r >> 3) + 73u; r = r * 8u + 216u; break;
    case 41: if (r > 24400u) r -= 122u; else r += vk; if (r > 9400u) r -= 47u; else r += vk; r = r * 5u + 136u; r = r * 8u + 202u; r ^= (unsigned int)(r >> 3) + 4u; if (r > 47800u) r -= 239u; else r += vk; r = r * 7u + 110u; r = r * 5u + 38u; r = r * 7u + 236u; break;
    case 42: r ^= (unsigned int)(r >> 3) + 11u; r ^= (unsigned int)(r >> 3) + 190u; r ^= (unsigned int)(r >> 3) + 158u; r ^= (unsigned int)(r >> 3) + 9u; r ^= (unsigned int)(r >> 3) + 139u; r = r * 5u + 178u; r ^= (unsigned int)(r >> 3) + 167u; r = r * 8u + 6u; break;
    case 43: r = r * 2u + 210u; r = r * 6u + 32u; r = r * 7u + 117u; if (r > 28400u) r -= 142u; else r += vk; r ^= (unsigned int)(r >> 3) + 88u; r = r * 8u + 125u; if (r > 9600u) r -= 48u; else r += vk; r ^= (unsigned int)(r >> 3) + 10u; break;
    case 44: r = r * 2u + 210u; r = r * 8u + 20u; if (r > 10800u) r -= 54u; else r += vk; if (r > 49800u) r -= 249u; else r += vk; if (r > 38800u) r -= 194u; else r += vk; r = r * 7u + 187u; if (r > 6400u) r -= 32u; else r += vk; if (r > 24400u) r -= 122u; else r += vk; r ^= (unsigned int)(r >> 3) + 212u; break;
    case 45: r = r * 6u + 88u; if (r > 45600u) r -= 228u; else r += vk; r ^= (unsigned int)(r >> 3) + 105u; r ^= (unsigned int)(r >> 3) + 94u; break;
    case 46: r ^= (unsigned int)(r >> 3) + 99u; r ^= (unsigned int)(r >> 3) + 125u; r = r * 8u + 69u; r = r * 6u + 214u; if (r > 8200u) r -= 41u; else r += vk; r ^= (unsigned int)(r >> 3) + 184u; r ^= (unsigned int)(r >> 3) + 1u; break;
    case 47: if (r > 28200u) r -= 141u; else r += vk; if (r > 38400u) r -= 192u; else r += vk; if (r > 11400u) r -= 57u; else r += vk; break;
    case 48: if (r > 16400u) r -= 82u; else r += vk; r = r * 8u + 160u; if (r > 9400u) r -= 47u; else r += vk; if (r > 8800u) r -= 44u; else r += vk; r ^= (unsigned int)(r >> 3) + 90u; if (r > 17800u) r -= 89u; else r += vk; r ^= (unsigned int)(r >> 3) + 239u; break;
    case 49: r = r * 8u + 27u; r = r * 5u + 17u; r ^= (unsigned int)(r >> 3) + 199u; r = r * 7u + 96u; break;
    case 50: if (r > 2000u) r -= 10u; else r += vk; if (r > 26800u) r -= 134u; else r += vk; r = r * 3u + 246u; r = r * 2u + 105u; if (r > 49400u) r -= 247u; else r += vk; r = r * 7u + 152u; r ^= (unsigned int)(r >> 3) + 227u; if (r > 25200u) r -= 126u; else r += vk; break;
    case 51: r = r * 5u + 171u; r = r * 4u + 240u; if (r > 8400u) r -= 42u; else r += vk; r ^= (unsigned int)(r >> 3) + 18u; r ^= (unsigned int)(r >> 3) + 207u; if (r > 39800u) r -= 199u; else r += vk; break;
    case 52: r ^= (unsigned int)(r >> 3) + 15u; r ^= (unsigned int)(r >> 3) + 14u; r ^= (unsigned int)(r >> 3) + 169u; r ^= (unsigned int)(r >> 3) + 9u; r = r * 3u + 64u; r = r * 5u + 101u; break;
    case 53: if (r > 17400u) r -= 87u; else r += vk; r = r * 2u + 231u; if (r > 7800u) r -= 39u; else r += vk; r ^= (unsigned int)(r >> 3) + 187u; r ^= (unsigned int)(r >> 3) + 13u; if (r > 7200u) r -= 36u; else r += vk; if (r > 27000u) r -= 135u; else r += vk; r = r * 6u + 123u; r = r * 8u + 244u; break;
    case 54: r = r * 5u + 94u; r ^= (unsigned int)(r >> 3) + 226u; r ^= (unsigned int)(r >> 3) + 154u; if (r > 25000u) r -= 125u; else r += vk; r ^= (unsigned int)(r >> 3) + 232u; r = r * 4u + 79u; if (r > 27400u) r -= 137u; else r += vk; r = r * 3u + 71u; if (r > 39400u) r -= 197u; else r += vk; break;
    case 55: if (r > 19600u) r -= 98u; else r += vk; if (r > 6600u) r -= 33u; else r += vk; r ^= (unsigned int)(r >> 3) + 7u; break;
    case 56: if (r > 16800u) r -= 84u; else r += vk; if (r > 12800u) r -= 64u; else r += vk; r ^= (unsigned int)(r >> 3) + 108u; r ^= (unsigned int)(r >> 3) + 175u; r = r * 6u + 193u; r = r * 2u + 35u; r ^= (unsigned int)(r >> 3) + 25u; break;
    case 57: r = r * 8u + 48u; r ^= (unsigned int)(r >> 3) + 165u; r = r * 8u + 202u; break;
    case 58: r = r * 8u + 223u; r ^= (unsigned int)(r >> 3) + 168u; r ^= (unsigned int)(r >> 3) + 33u; break;
    case 59: r ^= (unsigned int)(r >> 3) + 242u; r ^= (unsigned int)(r >> 3) + 102u; r = r * 6u + 228u; r = r * 8u + 160u; r = r * 7u + 47u; r ^= (unsigned int)(r >> 3) + 220u; if (r > 10400u) r -= 52u; else r += vk; break;
    case 60: r = r * 3u + 141u; if (r > 31000u) r -= 155u; else r += vk; if (r > 26000u) r -= 130u; else r += vk; r = r * 5u + 199u; r = r * 2u + 203u; r ^= (unsigned int)(r >> 3) + 100u; r = r * 7u + 222u; if (r > 20400u) r -= 102u; else r += vk; break;
    case 61: if (r > 43800u) r -= 219u; else r += vk; r ^= (unsigned int)(r >> 3) + 60u; if (r > 49400u) r -= 247u; else r += vk; r ^= (unsigned int)(r >> 3) + 155u; break;
    case 62: r = r * 6u + 11u; r = r * 4u + 100u; if (r > 16000u) r -= 80u; else r += vk; r ^= (unsigned int)(r >> 3) + 231u; if (r > 42000u) r -= 210u; else r += vk; if (r > 41200u) r -= 206u; else r += vk; if (r > 25200u) r -= 126u; else r += vk; if (r > 5200u) r -= 26u; else r += vk; break;
    case 63: if (r > 3200u) r -= 16u; else r += vk; if (r > 30600u) r -= 153u; else r += vk; if (r > 16600u) r -= 83u; else r += vk; r ^= (unsigned int)(r >> 3) + 80u; if (r > 36000u) r -= 180u; else r += vk; if (r > 27000u) r -= 135u; else r += vk; r = r * 2u + 49u; break;
    case 64: r ^= (unsigned int)(r >> 3) + 209u; r ^= (unsigned int)(r >> 3) + 52u; r ^= (unsigned int)(r >> 3) + 17u; r ^= (unsigned int)(r >> 3) + 169u; r = r * 2u + 28u; r = r * 8u + 167u; r ^= (unsigned int)(r >> 3) + 161u; break;
    case 65: r = r * 8u + 160u; if (r > 35000u) r -= 175u; else r += vk; r ^= (unsigned int)(r >> 3) + 181u; if (r > 24200u) r -= 121u; else r += vk; r ^= (unsigned int)(r >> 3) + 132u; r ^= (unsigned int)(r >> 3) + 225u; r = r * 7u + 19u; break;
    case 66: if (r > 2600u) r -= 13u; else r += vk; r = r * 2u + 112u; r ^= (unsigned int)(r >> 3) + 64u; break;
    case 67: r ^= (unsigned int)(r >> 3) + 151u; r ^= (unsigned int)(r >> 3) + 186u; r = r * 7u + 117u; r ^= (unsigned int)(r >> 3) + 103u; r ^= (unsigned int)(r >> 3) + 84u; if (r > 11800u) r -= 59u; else r += vk; if (r > 47000u) r -= 235u; else r += vk; r = r * 3u + 22u; break;
    case 68: r ^= (unsigned int)(r >> 3) + 45u; if (r > 19200u) r -= 96u; else r += vk; r = r * 3u + 155u; r ^= (unsigned int)(r >> 3) + 200u; if (r > 32200u) r -= 161u; else r += vk; if (r > 39000u) r -= 195u; else r += vk; break;
    case 69: if (r > 37600u) r -= 188u; else r += vk; if (r > 35800u) r -= 179u; else r += vk; r = r * 7u + 68u; r ^= (unsigned int)(r >> 3) + 124u; r ^= (unsigned int)(r >> 3) + 99u; r ^= (unsigned int)(r >> 3) + 158u; if (r > 42400u) r -= 212u; else r += vk; if (r > 49400u) r -= 247u; else r += vk; break;
    case 70: r ^= (unsigned int)(r >> 3) + 42u; r ^= (unsigned int)(r >> 3) + 52u; r ^= (unsigned int)(r >> 3) + 225u; break;
    case 71: r = r * 5u + 38u; r = r * 4u + 142u; if (r > 4200u) r -= 21u; else r += vk; if (r > 15600u) r -= 78u; else r += vk; r ^= (unsigned int)(r >> 3) + 242u; if (r > 38200u) r -= 191u; else r += vk; r = r * 2u + 119u; r = r * 2u + 245u; break;
    default: r = 7; break;
    }
    return r;
}

int main(void)
{
    unsigned char k, bad = 0;
    vk = 3;
    static const unsigned int xs[80] = { 56790u, 26977u, 43947u, 48755u, 24747u, 34192u, 10747u, 3747u, 42219u, 33323u, 20107u, 26198u, 31245u, 36360u, 49675u, 20599u, 51467u, 61206u, 52649u, 57262u, 60387u, 36782u, 22851u, 50414u, 35704u, 12970u, 24701u, 28205u, 4505u, 45953u, 48193u, 2488u, 9814u, 5147u, 52186u, 57833u, 58934u, 31487u, 996u, 19383u, 12388u, 40496u, 24943u, 59520u, 48571u, 392u, 48502u, 21784u, 17688u, 56644u, 6443u, 40454u, 24585u, 54675u, 52818u, 32023u, 29506u, 61307u, 2307u, 9569u, 10543u, 57119u, 24680u, 19936u, 7817u, 65189u, 64407u, 61749u, 44301u, 20015u, 35353u, 20115u, 46284u, 37745u, 39057u, 1211u, 9308u, 8864u, 24424u, 12865u };
    static const unsigned int want[80] = { 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 45752u, 42833u, 26806u, 7327u, 9837u, 2417u, 4535u, 21733u, 9787u, 33018u, 14315u, 23233u, 44756u, 58524u, 20564u, 29453u, 5955u, 25146u, 18806u, 5413u, 34984u, 55693u, 2158u, 36669u, 36728u, 28105u, 59572u, 53097u, 12234u, 9943u, 39213u, 34367u, 7u, 7u, 7u, 7u, 7u, 7u, 7u, 7u };
    for (k = 0; k < 80; k++)
        if (big(k, xs[k]) != want[k]) bad = k + 1;
    CHECK(1, bad == 0);
    CHECK(2, big(255, 1) == 7 && big(39, 1) == 7 && big(72, 1) == 7);
    e2e_finish();
    return 0;
}
