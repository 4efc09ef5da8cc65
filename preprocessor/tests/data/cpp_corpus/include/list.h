#ifndef LIST_H
#define LIST_H
#include "config.h"

struct list_node {
    struct list_node *next, *prev;
};

#define LIST_INIT(name) { &(name), &(name) }
#define offset_of(type, member) ((u32) &((type *) 0)->member)
#define container_of(ptr, type, member) \
    ((type *) ((char *) (ptr) - offset_of(type, member)))
#define list_for_each(pos, head) \
    for ((pos) = (head)->next; (pos) != (head); (pos) = (pos)->next)

#define DECLARE_LIST_OPS(type)                              \
    void type##_push(struct list_node *head, type *item);  \
    type *type##_pop(struct list_node *head);               \
    int type##_count(const struct list_node *head)

#endif
