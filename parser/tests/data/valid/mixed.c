typedef char *va_list;
#define va_start(ap, last) ((ap) = (char *)&(last) + sizeof(last))
#define va_arg(ap, type) (*(type *)(((ap) += sizeof(type)) - sizeof(type)))
#define va_end(ap)
typedef unsigned char uint8_t;
typedef unsigned int uint16_t;
typedef struct node { int value; struct node *next; } node_t;
enum color { RED, GREEN = 5, BLUE };
static node_t pool[4];
static const char message[] = "hello";
int table[] = { 1, 2, 3, 4 };
int matrix[2][3] = { {1,2,3}, {4,5,6} };
volatile uint8_t PORTB @ 0x06;
int (*handler)(int);
char *names[3] = { "a", "bb", "ccc" };
struct pair { char a; long b; } pairs[2] = { { 'x', 1L }, { 'y', 2L } };
union u { int i; char c[2]; };

static int square(int x) { return x * x; }

int fact(int n)
{
    if (n <= 1)
        return 1;
    return n * fact(n - 1);
}

int sum(int count, ...)
{
    va_list ap;
    int total = 0;
    va_start(ap, count);
    while (count--)
        total += va_arg(ap, int);
    va_end(ap);
    return total;
}

uint8_t bits(uint8_t v)
{
    uint8_t n = 0;
    while (v) {
        n += v & 1;
        v >>= 1;
    }
    return n;
}

int list_len(node_t *p)
{
    int n;
    for (n = 0; p != 0; p = p->next)
        n++;
    return n;
}

int dispatch(int c)
{
    switch (c) {
    case RED: return 1;
    case GREEN: return 2;
    case BLUE:
    case 10: return 3;
    default: break;
    }
    return -1;
}

void copy(char *d, const char *s)
{
    while ((*d++ = *s++) != '\0')
        ;
}

long mix(int a, long b, unsigned c)
{
    long r = a + b;
    r = r * 3 / 2 % 7;
    r |= (long)c << 4;
    return r > 0 ? r : -r;
}

int main(void)
{
    int i, j;
    char buf[8];
    union u x;
    struct pair *pp = &pairs[1];
    handler = square;
    for (i = 0; i < 4; i++)
        pool[i].next = i < 3 ? &pool[i + 1] : 0;
    j = (*handler)(3) + handler(4);
    j += fact(5) + sum(3, 1, 2, 3) + bits(0xA5) + list_len(pool);
    j += dispatch(GREEN) + matrix[1][2] + table[2];
    copy(buf, message);
    x.i = 0x1234;
    j += x.c[0];
    j += pp->a + (int)pp->b;
    j += sizeof(node_t) + sizeof buf + sizeof(int[4]);
    do { j--; } while (j > 100);
    if (j == 0 && i != 0 || !j)
        goto done;
    PORTB = (uint8_t)j;
done:
    return 0;
}
