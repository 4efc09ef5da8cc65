#include "list.h"
#include "config.h"

struct job {
    int priority;
    struct list_node link;
};
typedef struct job job;

DECLARE_LIST_OPS(job);

static struct list_node queue = LIST_INIT(queue);

void job_push(struct list_node *head, job *item)
{
    item->link.next = head;
    item->link.prev = head->prev;
    head->prev->next = &item->link;
    head->prev = &item->link;
}

int job_count(const struct list_node *head)
{
    struct list_node *pos;
    int n = 0;
    list_for_each(pos, (struct list_node *) head)
        n++;
    return n;
}

int highest(void)
{
    struct list_node *pos;
    int best = -1;
    list_for_each(pos, &queue) {
        job *j = container_of(pos, job, link);
        best = MAX(best, j->priority);
    }
    return CLAMP(best, 0, 100);
}
