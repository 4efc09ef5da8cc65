/* Programs of the kind compiler test suites hold. */
typedef int (*binop)(int, int);
struct point { int x, y; };
union word { unsigned int w; unsigned char b[2]; };

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static binop ops[2] = { add, sub };

int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

int ack(int m, int n)
{
    if (m == 0)
        return n + 1;
    if (n == 0)
        return ack(m - 1, 1);
    return ack(m - 1, ack(m, n - 1));
}

struct point mid(struct point a, struct point b)
{
    struct point r;
    r.x = (a.x + b.x) / 2;
    r.y = (a.y + b.y) / 2;
    return r;
}

int apply(binop f, int a, int b) { return f(a, b); }

static int strlen_(const char *s)
{
    const char *p = s;
    while (*p)
        p++;
    return p - s;
}

static void reverse(char *s)
{
    char *e = s + strlen_(s) - 1;
    char t;
    while (s < e) {
        t = *s;
        *s++ = *e;
        *e-- = t;
    }
}

static unsigned rotl(unsigned v, int n) { return (v << n) | (v >> (16 - n)); }

static long mulacc(const int *a, const int *b, int n)
{
    long s = 0;
    int i;
    for (i = 0; i < n; ++i)
        s += (long)a[i] * b[i];
    return s;
}

static int classify(int c)
{
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u':
        return 1;
    case ' ': case '\t': case '\n':
        return 2;
    default:
        if (c >= '0' && c <= '9')
            return 3;
    }
    return 0;
}

int main(void)
{
    char text[12];
    int v[3];
    int w[3];
    struct point p, q, m;
    union word u;
    int i, total = 0;
    static int calls;
    for (i = 0; i < 3; i++) {
        v[i] = i + 1;
        w[i] = 3 - i;
    }
    text[0] = 'a'; text[1] = 'b'; text[2] = 0;
    reverse(text);
    p.x = 0; p.y = 0; q.x = 4; q.y = 8;
    m = mid(p, q);
    u.w = 0x1234;
    total += fib(7) + ack(1, 2) + apply(ops[1], 5, 3) + (int)mulacc(v, w, 3);
    total += m.x + m.y + u.b[0] + classify(text[0]) + (int)rotl(1u, 3);
    total += sizeof(struct point) + sizeof(union word);
    calls++;
    i = 0;
    do
        total -= 1;
    while (++i < 3);
    if (total > 1000 || total < 0)
        return 1;
    goto end;
end:
    return total == 0;
}
