/* e2e: runs=always families=qel14,qel14e
   A sensor logger: readings kept in a circular log of records, statistics
   with long sums, the log sorted by value, a const threshold table searched
   by halves, and settings packed with a checksum, copied out and back.
   (The log outgrows the Qel12 data memory.) */
#include <string.h>
#include "e2e.h"

#define LOG_SIZE 8

typedef struct {
    unsigned char chan;
    int value;
    unsigned int stamp;
} Reading;

typedef struct {
    unsigned char version;
    unsigned char flags;
    int offset[3];
    unsigned int period;
    unsigned char sum;
} Settings;

static Reading log_buf[LOG_SIZE];
static unsigned char log_head, log_count;
static unsigned int now;

static const int thresholds[] = { -400, -100, 0, 150, 300, 800, 2000, 5000 };
#define NTHRESH (sizeof thresholds / sizeof thresholds[0])

static void log_put(unsigned char chan, int value)
{
    Reading *r = &log_buf[log_head];
    r->chan = chan;
    r->value = value;
    r->stamp = now;
    now += 7;
    log_head = (unsigned char)((log_head + 1) % LOG_SIZE);
    if (log_count < LOG_SIZE)
        log_count++;
}

/* The index of the oldest reading. */
static unsigned char log_first(void)
{
    return (unsigned char)((log_head + LOG_SIZE - log_count) % LOG_SIZE);
}

typedef struct {
    int min, max;
    long sum;
    unsigned char n;
} Stats;

static void stats_for(unsigned char chan, Stats *s)
{
    unsigned char i, k = log_first();
    s->min = 32767;
    s->max = -32767 - 1;
    s->sum = 0;
    s->n = 0;
    for (i = 0; i < log_count; i++) {
        const Reading *r = &log_buf[k];
        if (r->chan == chan) {
            if (r->value < s->min) s->min = r->value;
            if (r->value > s->max) s->max = r->value;
            s->sum += r->value;
            s->n++;
        }
        if (++k == LOG_SIZE) k = 0;
    }
}

/* Sorts copies of the log by value, ties by stamp, with insertion sort. */
static void sort_by_value(Reading *out, unsigned char n)
{
    unsigned char i, j;
    for (i = 1; i < n; i++) {
        Reading key = out[i];
        j = i;
        while (j > 0 && (out[j - 1].value > key.value ||
                         (out[j - 1].value == key.value && out[j - 1].stamp > key.stamp))) {
            out[j] = out[j - 1];
            j--;
        }
        out[j] = key;
    }
}

/* The number of thresholds at or below v. */
static unsigned char level_of(int v)
{
    unsigned char lo = 0, hi = NTHRESH;
    while (lo < hi) {
        unsigned char mid = (unsigned char)((lo + hi) >> 1);
        if (thresholds[mid] <= v) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

static unsigned char checksum(const unsigned char *p, unsigned char n)
{
    unsigned char s = 0x5A;
    while (n--) {
        s = (unsigned char)((s << 1) | (s >> 7));
        s ^= *p++;
    }
    return s;
}

static void settings_seal(Settings *s)
{
    s->sum = checksum((const unsigned char *)s, (unsigned char)(sizeof *s - 1));
}

static unsigned char settings_ok(const Settings *s)
{
    return s->sum == checksum((const unsigned char *)s, (unsigned char)(sizeof *s - 1));
}

static unsigned char store[sizeof(Settings)];

volatile int r_min, r_max;
volatile long r_sum;
volatile unsigned char r_n, r_lv[6], r_ok1, r_ok2, r_first;
volatile int r_sorted[LOG_SIZE];
volatile unsigned int r_stamp0;

void main(void)
{
    static const int samples[] = { 120, -350, 4000, 0, 299, -1, 150, 7000, 2500, -32000, 150 };
    Reading sorted[LOG_SIZE];
    Stats st;
    Settings s, back;
    unsigned char i;

    for (i = 0; i < sizeof samples / sizeof samples[0]; i++)
        log_put((unsigned char)(i & 1), samples[i]);
    CHECK(1, log_count == LOG_SIZE);
    r_first = log_first();
    CHECK(2, r_first == 3);
    CHECK(3, log_buf[r_first].value == 0 && log_buf[r_first].stamp == 21);

    stats_for(0, &st);
    r_min = st.min; r_max = st.max; r_sum = st.sum; r_n = st.n;
    /* channel 0 of the kept eight: 299 150 2500 150 */
    CHECK(4, r_n == 4);
    CHECK(5, r_min == 150 && r_max == 2500);
    CHECK(6, r_sum == 3099L);
    stats_for(1, &st);
    /* channel 1: 0 -1 7000 -32000 */
    CHECK(7, st.n == 4 && st.min == -32000 && st.max == 7000 && st.sum == -25001L);
    CHECK(8, (int)(st.sum / st.n) == -6250 && (int)(st.sum % st.n) == -1);

    for (i = 0; i < LOG_SIZE; i++)
        sorted[i] = log_buf[(log_first() + i) % LOG_SIZE];
    sort_by_value(sorted, LOG_SIZE);
    for (i = 0; i < LOG_SIZE; i++)
        r_sorted[i] = sorted[i].value;
    CHECK(9, r_sorted[0] == -32000 && r_sorted[1] == -1 && r_sorted[2] == 0 && r_sorted[3] == 150);
    CHECK(10, r_sorted[4] == 150 && r_sorted[5] == 299 && r_sorted[6] == 2500 && r_sorted[7] == 7000);
    r_stamp0 = sorted[3].stamp;
    CHECK(11, r_stamp0 == 42 && sorted[4].stamp == 70);

    {
        static const int probe[6] = { -32768, -400, -101, 0, 4999, 32767 };
        static const unsigned char want[6] = { 0, 1, 1, 3, 7, 8 };
        for (i = 0; i < 6; i++) {
            r_lv[i] = level_of(probe[i]);
            CHECK(12 + i, r_lv[i] == want[i]);
        }
    }

    s.version = 3;
    s.flags = 0x81;
    s.offset[0] = -12;
    s.offset[1] = 300;
    s.offset[2] = -32768;
    s.period = 50000u;
    settings_seal(&s);
    memcpy(store, &s, sizeof s);
    memset(&back, 0, sizeof back);
    memcpy(&back, store, sizeof back);
    r_ok1 = settings_ok(&back);
    CHECK(20, r_ok1 == 1);
    CHECK(21, back.offset[2] == -32768 && back.period == 50000u && back.flags == 0x81);
    store[3] ^= 0x10;
    memcpy(&back, store, sizeof back);
    r_ok2 = settings_ok(&back);
    CHECK(22, r_ok2 == 0);
    CHECK(23, memcmp(&s, &back, sizeof s) != 0);
    store[3] ^= 0x10;
    CHECK(24, memcmp(&s, store, sizeof s) == 0);

    e2e_finish();
}
