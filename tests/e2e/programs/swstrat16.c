/* e2e: swstrat16: each switch strategy on sparse and dense cases with the
   type's extremes, checked against a table of inputs
   e2e: runs=always families=qel14,qel14e */
#include "e2e.h"

#pragma switch simple
static unsigned char sw_simple_ui(unsigned int v)
{
    switch (v) {
    case 0u: return 12;
    case 1u: return 49;
    case 3597u: return 86;
    case 17917u: return 123;
    case 23834u: return 160;
    case 47433u: return 197;
    case 54351u: return 234;
    case 60934u: return 20;
    case 62654u: return 57;
    case 62655u: return 94;
    case 62656u: return 131;
    case 62657u: return 168;
    case 65535u: return 205;
    }
    return 0;
}

static const unsigned int in_simple_ui[24] = { 0u, 1u, 2u, 3596u, 3597u, 3598u, 17916u, 17917u, 17918u, 23833u, 23834u, 47432u, 47433u, 47434u, 54350u, 54352u, 60933u, 60934u, 60935u, 62653u, 62654u, 62655u, 62656u, 65534u };
static const unsigned char ex_simple_ui[24] = { 12, 49, 0, 0, 86, 0, 0, 123, 0, 0, 160, 0, 197, 0, 0, 0, 0, 20, 0, 0, 57, 94, 131, 0 };

#pragma switch simple
static unsigned char sw_simple_si(int v)
{
    switch (v) {
    case (-32767 - 1): return 12;
    case -26358: return 49;
    case -25324: return 86;
    case -10240: return 123;
    case -728: return 160;
    case -727: return 197;
    case -726: return 234;
    case -725: return 20;
    case -724: return 57;
    case -723: return 94;
    case -722: return 131;
    case -721: return 168;
    case -720: return 205;
    case -719: return 242;
    case -718: return 28;
    case -717: return 65;
    case -66: return 102;
    case -1: return 139;
    case 0: return 176;
    case 11987: return 213;
    case 15282: return 250;
    case 32767: return 36;
    }
    return 0;
}

static const int in_simple_si[24] = { (-32767 - 1), -26357, -25325, -25324, -10241, -729, -728, -727, -726, -723, -722, -720, -718, -717, -716, -66, -1, 0, 11986, 11987, 15282, 15283, 32766, 32767 };
static const unsigned char ex_simple_si[24] = { 12, 0, 0, 86, 0, 0, 160, 197, 234, 94, 131, 205, 28, 65, 0, 102, 139, 176, 0, 213, 250, 0, 0, 36 };

#pragma switch search
static unsigned char sw_search_ui(unsigned int v)
{
    switch (v) {
    case 0u: return 12;
    case 1u: return 49;
    case 2595u: return 86;
    case 3203u: return 123;
    case 8631u: return 160;
    case 8632u: return 197;
    case 8633u: return 234;
    case 8634u: return 20;
    case 8635u: return 57;
    case 8636u: return 94;
    case 12566u: return 131;
    case 13077u: return 168;
    case 30363u: return 205;
    case 60870u: return 242;
    case 65535u: return 28;
    }
    return 0;
}

static const unsigned int in_search_ui[24] = { 0u, 1u, 2u, 2595u, 3202u, 3203u, 3204u, 8630u, 8631u, 8633u, 8634u, 8635u, 8637u, 12565u, 12567u, 13076u, 13078u, 30362u, 30363u, 60869u, 60870u, 60871u, 65534u, 65535u };
static const unsigned char ex_search_ui[24] = { 12, 49, 0, 86, 0, 123, 0, 0, 160, 234, 20, 57, 0, 0, 0, 0, 0, 0, 205, 0, 242, 0, 0, 28 };

#pragma switch search
static unsigned char sw_search_si(int v)
{
    switch (v) {
    case (-32767 - 1): return 12;
    case -18953: return 49;
    case -17595: return 86;
    case -14462: return 123;
    case -2403: return 160;
    case -2402: return 197;
    case -2401: return 234;
    case -2400: return 20;
    case -2399: return 57;
    case -2398: return 94;
    case -2397: return 131;
    case -1: return 168;
    case 0: return 205;
    case 545: return 242;
    case 14101: return 28;
    case 19011: return 65;
    case 32767: return 102;
    }
    return 0;
}

static const int in_search_si[24] = { (-32767 - 1), -32767, -18953, -17594, -14463, -14462, -14461, -2403, -2401, -2400, -2399, -2397, -2396, -2, -1, 0, 1, 544, 546, 14101, 14102, 19010, 19012, 32767 };
static const unsigned char ex_search_si[24] = { 12, 0, 49, 0, 0, 123, 0, 160, 234, 20, 57, 131, 0, 0, 168, 205, 0, 0, 0, 28, 0, 0, 0, 102 };

#pragma switch direct
static unsigned char sw_direct_ui(unsigned int v)
{
    switch (v) {
    case 0u: return 12;
    case 1u: return 49;
    case 2246u: return 86;
    case 11112u: return 123;
    case 11113u: return 160;
    case 11114u: return 197;
    case 11115u: return 234;
    case 11116u: return 20;
    case 11117u: return 57;
    case 35967u: return 94;
    case 50233u: return 131;
    case 51116u: return 168;
    case 60416u: return 205;
    case 63236u: return 242;
    case 65535u: return 28;
    }
    return 0;
}

static const unsigned int in_direct_ui[24] = { 0u, 1u, 2u, 2245u, 2246u, 2247u, 11111u, 11112u, 11114u, 11115u, 11116u, 11117u, 35966u, 50232u, 51115u, 51117u, 60415u, 60416u, 60417u, 63235u, 63236u, 63237u, 65534u, 65535u };
static const unsigned char ex_direct_ui[24] = { 12, 49, 0, 0, 86, 0, 0, 123, 197, 234, 20, 57, 0, 0, 0, 0, 0, 205, 0, 0, 242, 0, 0, 28 };

#pragma switch direct
static unsigned char sw_direct_si(int v)
{
    switch (v) {
    case (-32767 - 1): return 12;
    case -31405: return 49;
    case -24738: return 86;
    case -1: return 123;
    case 0: return 160;
    case 6908: return 197;
    case 7100: return 234;
    case 8267: return 20;
    case 11468: return 57;
    case 11469: return 94;
    case 11470: return 131;
    case 11471: return 168;
    case 11472: return 205;
    case 11473: return 242;
    case 17344: return 28;
    case 32767: return 65;
    }
    return 0;
}

static const int in_direct_si[24] = { (-32767 - 1), -32767, -31406, -31405, -24738, -24737, -2, 0, 6907, 6908, 7100, 7101, 8266, 8267, 8268, 11469, 11470, 11471, 11473, 11474, 17343, 17345, 32766, 32767 };
static const unsigned char ex_direct_si[24] = { 12, 0, 0, 49, 86, 0, 0, 160, 0, 197, 234, 0, 0, 20, 0, 94, 131, 168, 242, 0, 0, 0, 0, 65 };

#pragma switch speed
static unsigned char sw_speed_ui(unsigned int v)
{
    switch (v) {
    case 0u: return 12;
    case 1u: return 49;
    case 1099u: return 86;
    case 18638u: return 123;
    case 22908u: return 160;
    case 26231u: return 197;
    case 26232u: return 234;
    case 26233u: return 20;
    case 26234u: return 57;
    case 26235u: return 94;
    case 26236u: return 131;
    case 26237u: return 168;
    case 26238u: return 205;
    case 26239u: return 242;
    case 41271u: return 28;
    case 45977u: return 65;
    case 47077u: return 102;
    case 65535u: return 139;
    }
    return 0;
}

static const unsigned int in_speed_ui[24] = { 0u, 2u, 1098u, 1099u, 18637u, 18639u, 22907u, 22909u, 26231u, 26232u, 26233u, 26234u, 26235u, 26236u, 26238u, 41271u, 41272u, 45976u, 45977u, 45978u, 47076u, 47078u, 65534u, 65535u };
static const unsigned char ex_speed_ui[24] = { 12, 0, 0, 86, 0, 0, 0, 0, 197, 234, 20, 57, 94, 131, 205, 28, 0, 0, 65, 0, 0, 0, 0, 139 };

#pragma switch speed
static unsigned char sw_speed_si(int v)
{
    switch (v) {
    case (-32767 - 1): return 12;
    case -28787: return 49;
    case -26245: return 86;
    case -14484: return 123;
    case -7059: return 160;
    case -7058: return 197;
    case -7057: return 234;
    case -7056: return 20;
    case -7055: return 57;
    case -7054: return 94;
    case -7053: return 131;
    case -7052: return 168;
    case -7051: return 205;
    case -7050: return 242;
    case -7049: return 28;
    case -1111: return 65;
    case -1: return 102;
    case 0: return 139;
    case 26388: return 176;
    case 32205: return 213;
    case 32767: return 250;
    }
    return 0;
}

static const int in_speed_si[24] = { -32767, -28788, -26246, -26245, -14484, -14483, -7060, -7059, -7058, -7055, -7053, -7052, -7051, -7049, -1112, -1111, -1110, -1, 0, 1, 26388, 32204, 32205, 32206 };
static const unsigned char ex_speed_si[24] = { 0, 0, 0, 86, 123, 0, 0, 160, 197, 57, 131, 168, 205, 28, 0, 65, 0, 102, 139, 0, 176, 0, 213, 0 };

#pragma switch space
static unsigned char sw_space_ui(unsigned int v)
{
    switch (v) {
    case 0u: return 12;
    case 1u: return 49;
    case 3081u: return 86;
    case 5002u: return 123;
    case 5125u: return 160;
    case 13101u: return 197;
    case 18404u: return 234;
    case 26093u: return 20;
    case 26094u: return 57;
    case 26095u: return 94;
    case 26096u: return 131;
    case 26097u: return 168;
    case 26098u: return 205;
    case 26099u: return 242;
    case 26100u: return 28;
    case 26101u: return 65;
    case 36681u: return 102;
    case 65535u: return 139;
    }
    return 0;
}

static const unsigned int in_space_ui[24] = { 0u, 2u, 3080u, 3081u, 3082u, 5001u, 5002u, 5124u, 5126u, 13102u, 18403u, 26093u, 26094u, 26095u, 26096u, 26098u, 26099u, 26101u, 26102u, 36680u, 36681u, 36682u, 65534u, 65535u };
static const unsigned char ex_space_ui[24] = { 12, 0, 0, 86, 0, 0, 123, 0, 0, 0, 0, 20, 57, 94, 131, 205, 242, 65, 0, 0, 102, 0, 0, 139 };

#pragma switch space
static unsigned char sw_space_si(int v)
{
    switch (v) {
    case (-32767 - 1): return 12;
    case -23332: return 49;
    case -21600: return 86;
    case -21599: return 123;
    case -21598: return 160;
    case -21597: return 197;
    case -21596: return 234;
    case -21595: return 20;
    case -21594: return 57;
    case -21593: return 94;
    case -21592: return 131;
    case -2997: return 168;
    case -1: return 205;
    case 0: return 242;
    case 773: return 28;
    case 7578: return 65;
    case 20546: return 102;
    case 24978: return 139;
    case 32767: return 176;
    }
    return 0;
}

static const int in_space_si[24] = { (-32767 - 1), -32767, -23333, -23332, -23331, -21601, -21596, -21595, -21593, -21592, -2998, -2997, -2996, -2, -1, 0, 1, 772, 773, 7577, 7579, 24977, 24979, 32767 };
static const unsigned char ex_space_si[24] = { 12, 0, 0, 49, 0, 0, 234, 20, 94, 131, 0, 168, 0, 0, 205, 242, 0, 0, 28, 0, 0, 0, 0, 176 };

#pragma switch time
static unsigned char sw_time_ui(unsigned int v)
{
    switch (v) {
    case 0u: return 12;
    case 1u: return 49;
    case 3849u: return 86;
    case 19635u: return 123;
    case 46191u: return 160;
    case 46192u: return 197;
    case 46193u: return 234;
    case 46194u: return 20;
    case 46195u: return 57;
    case 46196u: return 94;
    case 46197u: return 131;
    case 46198u: return 168;
    case 46199u: return 205;
    case 46200u: return 242;
    case 46201u: return 28;
    case 56892u: return 65;
    case 62025u: return 102;
    case 62674u: return 139;
    case 62722u: return 176;
    case 65535u: return 213;
    }
    return 0;
}

static const unsigned int in_time_ui[24] = { 2u, 3848u, 3849u, 19634u, 19635u, 19636u, 46190u, 46191u, 46193u, 46194u, 46195u, 46197u, 46198u, 46201u, 46202u, 56891u, 62024u, 62673u, 62674u, 62675u, 62721u, 62722u, 62723u, 65534u };
static const unsigned char ex_time_ui[24] = { 0, 0, 86, 0, 123, 0, 0, 160, 234, 20, 57, 131, 168, 28, 0, 0, 0, 0, 139, 0, 0, 176, 0, 0 };

#pragma switch time
static unsigned char sw_time_si(int v)
{
    switch (v) {
    case (-32767 - 1): return 12;
    case -29111: return 49;
    case -16013: return 86;
    case -1: return 123;
    case 0: return 160;
    case 5374: return 197;
    case 5375: return 234;
    case 5376: return 20;
    case 5377: return 57;
    case 5378: return 94;
    case 5379: return 131;
    case 5380: return 168;
    case 13232: return 205;
    case 18961: return 242;
    case 24296: return 28;
    case 32191: return 65;
    case 32767: return 102;
    }
    return 0;
}

static const int in_time_si[24] = { (-32767 - 1), -32767, -29112, -29111, -29110, -16013, -2, -1, 0, 1, 5373, 5374, 5376, 5377, 5379, 5380, 5381, 13232, 18960, 18961, 18962, 24296, 32190, 32192 };
static const unsigned char ex_time_si[24] = { 12, 0, 0, 49, 0, 86, 0, 123, 160, 0, 0, 197, 20, 57, 131, 168, 0, 205, 0, 242, 0, 28, 0, 0 };

int main(void)
{
    unsigned char i, bad;

    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_simple_ui(in_simple_ui[i]) != ex_simple_ui[i]) bad = i + 1;
    CHECK(1, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_simple_si(in_simple_si[i]) != ex_simple_si[i]) bad = i + 1;
    CHECK(2, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_search_ui(in_search_ui[i]) != ex_search_ui[i]) bad = i + 1;
    CHECK(3, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_search_si(in_search_si[i]) != ex_search_si[i]) bad = i + 1;
    CHECK(4, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_direct_ui(in_direct_ui[i]) != ex_direct_ui[i]) bad = i + 1;
    CHECK(5, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_direct_si(in_direct_si[i]) != ex_direct_si[i]) bad = i + 1;
    CHECK(6, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_speed_ui(in_speed_ui[i]) != ex_speed_ui[i]) bad = i + 1;
    CHECK(7, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_speed_si(in_speed_si[i]) != ex_speed_si[i]) bad = i + 1;
    CHECK(8, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_space_ui(in_space_ui[i]) != ex_space_ui[i]) bad = i + 1;
    CHECK(9, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_space_si(in_space_si[i]) != ex_space_si[i]) bad = i + 1;
    CHECK(10, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_time_ui(in_time_ui[i]) != ex_time_ui[i]) bad = i + 1;
    CHECK(11, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_time_si(in_time_si[i]) != ex_time_si[i]) bad = i + 1;
    CHECK(12, bad == 0);
    e2e_finish();
    return 0;
}
