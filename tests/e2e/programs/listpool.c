/* e2e: runs=always families=qel14,qel14e
   Sorted linked lists kept in a static pool of nodes in bank 1, with the
   free list head in bank 2 and list heads in bank 3: insertion and removal
   through pointers to the links, counting and summing, pointer comparisons
   and differences over the pool. (The pool outgrows the Qel12 data
   memory.) */
#include <string.h>
#include "e2e.h"

#pragma addrqual require

struct node {
    struct node *next;
    unsigned char key;
    int val;
};

#define NPOOL 8
bank1 struct node pool[NPOOL];
bank2 struct node *freelist;
static struct node *head;
bank3 struct node *heads[3];

static void pool_init(void)
{
    unsigned char i;
    freelist = 0;
    for (i = NPOOL; i-- > 0;) {
        pool[i].next = freelist;
        freelist = &pool[i];
    }
}

static struct node *alloc(void)
{
    struct node *n = freelist;
    if (n)
        freelist = n->next;
    return n;
}

static void release(struct node *n)
{
    n->next = freelist;
    freelist = n;
}

/* sorted insert through a pointer to the link */
static void insert(struct node **list, unsigned char key, int val)
{
    struct node **pp = list;
    struct node *n;
    while (*pp && (*pp)->key < key)
        pp = &(*pp)->next;
    n = alloc();
    if (!n)
        return;
    n->key = key;
    n->val = val;
    n->next = *pp;
    *pp = n;
}

static unsigned char removekey(struct node **list, unsigned char key)
{
    struct node **pp;
    for (pp = list; *pp; pp = &(*pp)->next) {
        if ((*pp)->key == key) {
            struct node *dead = *pp;
            *pp = dead->next;
            release(dead);
            return 1;
        }
    }
    return 0;
}

static unsigned char count(const struct node *n)
{
    unsigned char c = 0;
    while (n) {
        c++;
        n = n->next;
    }
    return c;
}

static int sum(struct node *n)
{
    int s = 0;
    for (; n; n = n->next)
        s += n->val * n->key;
    return s;
}

static unsigned char keys[NPOOL + 1];

static void listkeys(struct node *n)
{
    unsigned char *k = keys;
    while (n) {
        *k++ = n->key;
        n = n->next;
    }
    *k = 0;
}

int main(void)
{
    unsigned char i;
    struct node *p;

    pool_init();
    CHECK(1, freelist == &pool[0]);
    CHECK(2, count(freelist) == NPOOL);
    insert(&head, 5, 50);
    insert(&head, 2, -20);
    insert(&head, 9, 90);
    insert(&head, 7, 70);
    insert(&head, 1, 10);
    listkeys(head);
    CHECK(3, memcmp(keys, "\x01\x02\x05\x07\x09", 6) == 0);
    CHECK(4, count(head) == 5 && count(freelist) == 3);
    CHECK(5, sum(head) == 10 - 40 + 250 + 490 + 810);
    CHECK(6, removekey(&head, 5));
    CHECK(7, !removekey(&head, 5));
    CHECK(8, removekey(&head, 1));
    CHECK(9, removekey(&head, 9));
    listkeys(head);
    CHECK(10, keys[0] == 2 && keys[1] == 7 && keys[2] == 0);
    CHECK(11, count(freelist) == 6);

    for (i = 0; i < 3; i++)
        heads[i] = 0;
    for (i = 0; i < 6; i++)
        insert(&heads[i % 3], 10 - i, i * 100);
    CHECK(12, count(heads[0]) == 2 && count(heads[1]) == 2 && count(heads[2]) == 2);
    CHECK(13, heads[0]->key == 7 && heads[0]->next->key == 10);
    CHECK(14, heads[2]->key == 5 && heads[2]->next->val == 200);
    CHECK(15, freelist == 0);
    insert(&head, 3, 3);
    CHECK(16, count(head) == 2);
    /* pointer comparisons and differences within the pool */
    p = heads[1];
    CHECK(17, p >= pool && p < pool + NPOOL);
    CHECK(18, (unsigned char)(p - pool) < NPOOL);
    i = 0;
    for (p = pool; p != &pool[NPOOL]; ++p)
        i += p->key;
    CHECK(19, i == 2 + 7 + 10 + 9 + 8 + 7 + 6 + 5);
    e2e_finish();
    return 0;
}
