/* e2e: swstrat32: each switch strategy on sparse and dense cases with the
   type's extremes, checked against a table of inputs
   e2e: runs=always families=qel14,qel14e */
#include "e2e.h"

#pragma switch simple
static unsigned char sw_simple_ul(unsigned long v)
{
    switch (v) {
    case 0UL: return 12;
    case 1UL: return 49;
    case 31064373UL: return 86;
    case 510745611UL: return 123;
    case 534443557UL: return 160;
    case 1022050301UL: return 197;
    case 1022050302UL: return 234;
    case 1022050303UL: return 20;
    case 1022050304UL: return 57;
    case 1022050305UL: return 94;
    case 1022050306UL: return 131;
    case 1022050307UL: return 168;
    case 1022050308UL: return 205;
    case 1022050309UL: return 242;
    case 1022050310UL: return 28;
    case 1022050311UL: return 65;
    case 1022050312UL: return 102;
    case 1131179306UL: return 139;
    case 1147120938UL: return 176;
    case 3338197566UL: return 213;
    case 4294967295UL: return 250;
    }
    return 0;
}

static const unsigned long in_simple_ul[24] = { 0UL, 1UL, 2UL, 31064372UL, 31064373UL, 31064374UL, 534443557UL, 534443558UL, 1022050300UL, 1022050302UL, 1022050303UL, 1022050304UL, 1022050306UL, 1022050307UL, 1022050309UL, 1022050313UL, 1131179305UL, 1131179307UL, 1147120937UL, 1147120938UL, 1147120939UL, 3338197566UL, 3338197567UL, 4294967295UL };
static const unsigned char ex_simple_ul[24] = { 12, 49, 0, 0, 86, 0, 160, 0, 0, 234, 20, 57, 131, 168, 242, 0, 0, 0, 0, 176, 0, 213, 0, 250 };

#pragma switch simple
static unsigned char sw_simple_sl(long v)
{
    switch (v) {
    case (-2147483647L - 1): return 12;
    case -2052210671L: return 49;
    case -2052210670L: return 86;
    case -2052210669L: return 123;
    case -2052210668L: return 160;
    case -1730775644L: return 197;
    case -1351857930L: return 234;
    case -1L: return 20;
    case 0L: return 57;
    case 432606856L: return 94;
    case 933119044L: return 131;
    case 1233952337L: return 168;
    case 1978651700L: return 205;
    case 2147483647L: return 242;
    }
    return 0;
}

static const long in_simple_sl[24] = { (-2147483647L - 1), -2052210671L, -2052210670L, -2052210669L, -2052210667L, -1730775645L, -1730775644L, -1730775643L, -1351857931L, -1351857930L, -2L, -1L, 1L, 432606855L, 432606856L, 432606857L, 933119043L, 933119045L, 1233952336L, 1233952338L, 1978651699L, 1978651701L, 2147483646L, 2147483647L };
static const unsigned char ex_simple_sl[24] = { 12, 49, 86, 123, 0, 0, 197, 0, 0, 234, 0, 20, 0, 0, 94, 0, 0, 0, 0, 0, 0, 0, 0, 242 };

#pragma switch search
static unsigned char sw_search_ul(unsigned long v)
{
    switch (v) {
    case 0UL: return 12;
    case 1UL: return 49;
    case 76987961UL: return 86;
    case 308271887UL: return 123;
    case 948342427UL: return 160;
    case 948342428UL: return 197;
    case 948342429UL: return 234;
    case 948342430UL: return 20;
    case 948342431UL: return 57;
    case 948342432UL: return 94;
    case 948342433UL: return 131;
    case 963966560UL: return 168;
    case 1719179043UL: return 205;
    case 2324967441UL: return 242;
    case 3329654166UL: return 28;
    case 4294967295UL: return 65;
    }
    return 0;
}

static const unsigned long in_search_ul[24] = { 1UL, 2UL, 76987961UL, 308271886UL, 308271887UL, 308271888UL, 948342426UL, 948342428UL, 948342430UL, 948342431UL, 948342432UL, 948342433UL, 948342434UL, 963966560UL, 963966561UL, 1719179043UL, 1719179044UL, 2324967440UL, 2324967441UL, 2324967442UL, 3329654165UL, 3329654166UL, 3329654167UL, 4294967294UL };
static const unsigned char ex_search_ul[24] = { 49, 0, 86, 0, 123, 0, 0, 197, 20, 57, 94, 131, 0, 168, 0, 205, 0, 0, 242, 0, 0, 28, 0, 0 };

#pragma switch search
static unsigned char sw_search_sl(long v)
{
    switch (v) {
    case (-2147483647L - 1): return 12;
    case -2048163558L: return 49;
    case -1778436773L: return 86;
    case -1735764932L: return 123;
    case -1036706194L: return 160;
    case -709520279L: return 197;
    case -615635939L: return 234;
    case -1L: return 20;
    case 0L: return 57;
    case 1409004105L: return 94;
    case 1409004106L: return 131;
    case 1409004107L: return 168;
    case 1409004108L: return 205;
    case 1409004109L: return 242;
    case 2147483647L: return 28;
    }
    return 0;
}

static const long in_search_sl[24] = { (-2147483647L - 1), -2147483647L, -2048163557L, -1778436774L, -1778436773L, -1735764932L, -1735764931L, -1036706195L, -1036706194L, -709520279L, -709520278L, -615635940L, -615635939L, -615635938L, 0L, 1L, 1409004104L, 1409004105L, 1409004106L, 1409004107L, 1409004109L, 1409004110L, 2147483646L, 2147483647L };
static const unsigned char ex_search_sl[24] = { 12, 0, 0, 0, 86, 123, 0, 0, 160, 197, 0, 0, 234, 0, 57, 0, 0, 94, 131, 168, 242, 0, 0, 28 };

#pragma switch direct
static unsigned char sw_direct_ul(unsigned long v)
{
    switch (v) {
    case 0UL: return 12;
    case 1UL: return 49;
    case 1258499724UL: return 86;
    case 1950936356UL: return 123;
    case 2071774021UL: return 160;
    case 2435640584UL: return 197;
    case 2914323589UL: return 234;
    case 2914323590UL: return 20;
    case 2914323591UL: return 57;
    case 2914323592UL: return 94;
    case 2914323593UL: return 131;
    case 2914323594UL: return 168;
    case 3759162804UL: return 205;
    case 3954850931UL: return 242;
    case 4294967295UL: return 28;
    }
    return 0;
}

static const unsigned long in_direct_ul[24] = { 1UL, 1258499723UL, 1258499724UL, 1258499725UL, 1950936355UL, 1950936356UL, 1950936357UL, 2071774020UL, 2071774022UL, 2435640583UL, 2435640584UL, 2435640585UL, 2914323591UL, 2914323592UL, 2914323593UL, 2914323594UL, 2914323595UL, 3759162803UL, 3759162804UL, 3954850930UL, 3954850931UL, 3954850932UL, 4294967294UL, 4294967295UL };
static const unsigned char ex_direct_ul[24] = { 49, 0, 86, 0, 0, 123, 0, 0, 0, 0, 197, 0, 57, 94, 131, 168, 0, 0, 205, 0, 242, 0, 0, 28 };

#pragma switch direct
static unsigned char sw_direct_sl(long v)
{
    switch (v) {
    case (-2147483647L - 1): return 12;
    case -1353768966L: return 49;
    case -466028945L: return 86;
    case -466028944L: return 123;
    case -466028943L: return 160;
    case -466028942L: return 197;
    case -466028941L: return 234;
    case -466028940L: return 20;
    case -466028939L: return 57;
    case -466028938L: return 94;
    case -466028937L: return 131;
    case -466028936L: return 168;
    case -466028935L: return 205;
    case -245927388L: return 242;
    case -47163949L: return 28;
    case -1L: return 65;
    case 0L: return 102;
    case 405507724L: return 139;
    case 587198380L: return 176;
    case 1467107396L: return 213;
    case 2147483647L: return 250;
    }
    return 0;
}

static const long in_direct_sl[24] = { -1353768967L, -1353768965L, -466028944L, -466028943L, -466028942L, -466028941L, -466028940L, -466028939L, -466028938L, -466028937L, -466028934L, -245927389L, -245927388L, -245927387L, -47163950L, -47163949L, -47163948L, -2L, -1L, 0L, 405507723L, 405507724L, 405507725L, 2147483646L };
static const unsigned char ex_direct_sl[24] = { 0, 0, 123, 160, 197, 234, 20, 57, 94, 131, 0, 0, 242, 0, 0, 28, 0, 0, 65, 102, 0, 139, 0, 0 };

#pragma switch speed
static unsigned char sw_speed_ul(unsigned long v)
{
    switch (v) {
    case 0UL: return 12;
    case 1UL: return 49;
    case 985286202UL: return 86;
    case 1932324415UL: return 123;
    case 2304320801UL: return 160;
    case 2304320802UL: return 197;
    case 2304320803UL: return 234;
    case 2304320804UL: return 20;
    case 2304320805UL: return 57;
    case 2304320806UL: return 94;
    case 2304320807UL: return 131;
    case 2304320808UL: return 168;
    case 2304320809UL: return 205;
    case 2304320810UL: return 242;
    case 2595677136UL: return 28;
    case 2756533421UL: return 65;
    case 3499546233UL: return 102;
    case 4154301778UL: return 139;
    case 4294967295UL: return 176;
    }
    return 0;
}

static const unsigned long in_speed_ul[24] = { 0UL, 2UL, 985286201UL, 985286203UL, 1932324414UL, 1932324416UL, 2304320800UL, 2304320803UL, 2304320807UL, 2304320808UL, 2304320809UL, 2304320810UL, 2304320811UL, 2595677135UL, 2595677136UL, 2595677137UL, 2756533420UL, 2756533421UL, 3499546233UL, 3499546234UL, 4154301777UL, 4154301778UL, 4294967294UL, 4294967295UL };
static const unsigned char ex_speed_ul[24] = { 12, 0, 0, 0, 0, 0, 0, 234, 131, 168, 205, 242, 0, 0, 28, 0, 0, 65, 102, 0, 0, 139, 0, 176 };

#pragma switch speed
static unsigned char sw_speed_sl(long v)
{
    switch (v) {
    case (-2147483647L - 1): return 12;
    case -1973271427L: return 49;
    case -1958472825L: return 86;
    case -913526205L: return 123;
    case -883485944L: return 160;
    case -883485943L: return 197;
    case -883485942L: return 234;
    case -883485941L: return 20;
    case -883485940L: return 57;
    case -883485939L: return 94;
    case -883485938L: return 131;
    case -883485937L: return 168;
    case -883485936L: return 205;
    case -883485935L: return 242;
    case -883485934L: return 28;
    case -883485933L: return 65;
    case -381906268L: return 102;
    case -1L: return 139;
    case 0L: return 176;
    case 180706168L: return 213;
    case 598079559L: return 250;
    case 2147483647L: return 36;
    }
    return 0;
}

static const long in_speed_sl[24] = { (-2147483647L - 1), -1973271426L, -1958472825L, -1958472824L, -913526206L, -913526204L, -883485945L, -883485944L, -883485943L, -883485942L, -883485941L, -883485939L, -883485938L, -883485937L, -883485934L, -883485932L, -381906269L, -381906267L, 0L, 180706169L, 598079558L, 598079560L, 2147483646L, 2147483647L };
static const unsigned char ex_speed_sl[24] = { 12, 0, 86, 0, 0, 0, 0, 160, 197, 234, 20, 94, 131, 168, 28, 0, 0, 0, 176, 0, 0, 0, 0, 36 };

#pragma switch space
static unsigned char sw_space_ul(unsigned long v)
{
    switch (v) {
    case 0UL: return 12;
    case 1UL: return 49;
    case 131409058UL: return 86;
    case 131409059UL: return 123;
    case 131409060UL: return 160;
    case 131409061UL: return 197;
    case 131409062UL: return 234;
    case 131409063UL: return 20;
    case 131409064UL: return 57;
    case 131409065UL: return 94;
    case 131409066UL: return 131;
    case 837892571UL: return 168;
    case 1074703619UL: return 205;
    case 2094171156UL: return 242;
    case 2211019031UL: return 28;
    case 2764044038UL: return 65;
    case 3954415314UL: return 102;
    case 4294967295UL: return 139;
    }
    return 0;
}

static const unsigned long in_space_ul[24] = { 1UL, 131409057UL, 131409058UL, 131409059UL, 131409061UL, 131409063UL, 131409064UL, 131409066UL, 131409067UL, 837892570UL, 837892571UL, 837892572UL, 1074703618UL, 2094171155UL, 2094171156UL, 2094171157UL, 2211019030UL, 2211019032UL, 2764044037UL, 2764044038UL, 2764044039UL, 3954415315UL, 4294967294UL, 4294967295UL };
static const unsigned char ex_space_ul[24] = { 49, 0, 86, 123, 197, 20, 57, 131, 0, 0, 168, 0, 0, 0, 242, 0, 0, 0, 0, 65, 0, 0, 0, 139 };

#pragma switch space
static unsigned char sw_space_sl(long v)
{
    switch (v) {
    case (-2147483647L - 1): return 12;
    case -2087684390L: return 49;
    case -498110708L: return 86;
    case -202279987L: return 123;
    case -1L: return 160;
    case 0L: return 197;
    case 796596336L: return 234;
    case 1191463761L: return 20;
    case 1430122388L: return 57;
    case 1430122389L: return 94;
    case 1430122390L: return 131;
    case 1430122391L: return 168;
    case 1430122392L: return 205;
    case 1430122393L: return 242;
    case 1430122394L: return 28;
    case 1430122395L: return 65;
    case 1430122396L: return 102;
    case 1430122397L: return 139;
    case 1610186948L: return 176;
    case 2147483647L: return 213;
    }
    return 0;
}

static const long in_space_sl[24] = { -2147483647L, -2087684390L, -498110709L, -498110707L, -2L, -1L, 796596335L, 796596336L, 796596337L, 1191463760L, 1191463761L, 1430122387L, 1430122388L, 1430122390L, 1430122391L, 1430122392L, 1430122393L, 1430122395L, 1430122397L, 1430122398L, 1610186947L, 1610186948L, 2147483646L, 2147483647L };
static const unsigned char ex_space_sl[24] = { 0, 49, 0, 0, 0, 160, 0, 234, 0, 0, 20, 0, 57, 131, 168, 205, 242, 65, 139, 0, 0, 176, 0, 213 };

#pragma switch time
static unsigned char sw_time_ul(unsigned long v)
{
    switch (v) {
    case 0UL: return 12;
    case 1UL: return 49;
    case 1700946960UL: return 86;
    case 2224939331UL: return 123;
    case 2572037493UL: return 160;
    case 2572037494UL: return 197;
    case 2572037495UL: return 234;
    case 2572037496UL: return 20;
    case 2572037497UL: return 57;
    case 2834864678UL: return 94;
    case 3098100232UL: return 131;
    case 3617319965UL: return 168;
    case 4233356777UL: return 205;
    case 4294967295UL: return 242;
    }
    return 0;
}

static const unsigned long in_time_ul[24] = { 0UL, 1UL, 2UL, 1700946959UL, 1700946960UL, 2224939330UL, 2224939332UL, 2572037493UL, 2572037496UL, 2572037497UL, 2572037498UL, 2834864677UL, 2834864678UL, 2834864679UL, 3098100231UL, 3098100232UL, 3098100233UL, 3617319964UL, 3617319965UL, 3617319966UL, 4233356776UL, 4233356777UL, 4233356778UL, 4294967294UL };
static const unsigned char ex_time_ul[24] = { 12, 49, 0, 0, 86, 0, 0, 160, 20, 57, 0, 0, 94, 0, 0, 131, 0, 0, 168, 0, 0, 205, 0, 0 };

#pragma switch time
static unsigned char sw_time_sl(long v)
{
    switch (v) {
    case (-2147483647L - 1): return 12;
    case -1674710285L: return 49;
    case -1451330901L: return 86;
    case -767344655L: return 123;
    case -1L: return 160;
    case 0L: return 197;
    case 422823328L: return 234;
    case 422823329L: return 20;
    case 422823330L: return 57;
    case 422823331L: return 94;
    case 422823332L: return 131;
    case 422823333L: return 168;
    case 422823334L: return 205;
    case 422823335L: return 242;
    case 422823336L: return 28;
    case 422823337L: return 65;
    case 422823338L: return 102;
    case 422823339L: return 139;
    case 649325794L: return 176;
    case 1752584521L: return 213;
    case 1812088680L: return 250;
    case 2147483647L: return 36;
    }
    return 0;
}

static const long in_time_sl[24] = { (-2147483647L - 1), -2147483647L, -1674710286L, -1451330902L, -1451330901L, -1451330900L, -767344656L, -767344655L, -767344654L, -2L, 0L, 422823329L, 422823330L, 422823331L, 422823332L, 422823335L, 422823337L, 422823338L, 649325794L, 649325795L, 1752584521L, 1752584522L, 1812088679L, 2147483646L };
static const unsigned char ex_time_sl[24] = { 12, 0, 0, 0, 86, 0, 0, 123, 0, 0, 197, 20, 57, 94, 131, 242, 65, 102, 176, 0, 213, 0, 0, 0 };

int main(void)
{
    unsigned char i, bad;

    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_simple_ul(in_simple_ul[i]) != ex_simple_ul[i]) bad = i + 1;
    CHECK(1, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_simple_sl(in_simple_sl[i]) != ex_simple_sl[i]) bad = i + 1;
    CHECK(2, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_search_ul(in_search_ul[i]) != ex_search_ul[i]) bad = i + 1;
    CHECK(3, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_search_sl(in_search_sl[i]) != ex_search_sl[i]) bad = i + 1;
    CHECK(4, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_direct_ul(in_direct_ul[i]) != ex_direct_ul[i]) bad = i + 1;
    CHECK(5, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_direct_sl(in_direct_sl[i]) != ex_direct_sl[i]) bad = i + 1;
    CHECK(6, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_speed_ul(in_speed_ul[i]) != ex_speed_ul[i]) bad = i + 1;
    CHECK(7, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_speed_sl(in_speed_sl[i]) != ex_speed_sl[i]) bad = i + 1;
    CHECK(8, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_space_ul(in_space_ul[i]) != ex_space_ul[i]) bad = i + 1;
    CHECK(9, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_space_sl(in_space_sl[i]) != ex_space_sl[i]) bad = i + 1;
    CHECK(10, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_time_ul(in_time_ul[i]) != ex_time_ul[i]) bad = i + 1;
    CHECK(11, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_time_sl(in_time_sl[i]) != ex_time_sl[i]) bad = i + 1;
    CHECK(12, bad == 0);
    e2e_finish();
    return 0;
}
