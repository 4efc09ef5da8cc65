/* The interrupt function of mmisrfp.c: it picks a handler of
   parts/mmisrfp_b.c's table in a switch and calls it through the table. */
typedef long (*handler_t)(long, unsigned char);
extern const handler_t handlers[4];
extern volatile unsigned char events;
extern volatile long level;
extern volatile unsigned char log_[16];

void interrupt on_event(void)
{
    unsigned char k;

    switch (events & 7) {
    case 0:
    case 4:
        k = 0;
        break;
    case 1:
        k = 1;
        break;
    case 2:
    case 5:
        k = 2;
        break;
    default:
        k = 3;
        break;
    }
    log_[events & 15] = k;
    level = handlers[k](level, events);
    events++;
}
