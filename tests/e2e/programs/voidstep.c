/* e2e: runs=always arithmetic on void pointers steps by bytes (p + 1,
   p++, p += 2, p - q); it stepped by 0 */
#include "e2e.h"
unsigned char buf[8] = {1,2,3,4,5,6,7,8};
int words[4] = {10, 20, 30, 40};
void *p, *q; const void *cp; void **pp; void *tab[3];
int i;
int main(void) {
    p = buf; q = buf + 5;
    p = p + 1; CHECK(1, *(unsigned char *)p == 2);
    p++; CHECK(2, *(unsigned char *)p == 3);
    p += 2; CHECK(3, *(unsigned char *)p == 5);
    i = q - p; CHECK(4, i == 1);
    i = p - q; CHECK(5, i == -1);
    --p; CHECK(6, *(unsigned char *)p == 4);
    cp = words; cp = (const char *)cp + 2; CHECK(7, *(const int *)cp == 20);
    cp = words; cp += 4; CHECK(8, *(const int *)cp == 30);
    pp = tab; pp++; CHECK(9, (unsigned char *)pp - (unsigned char *)tab == sizeof(void *));
    q = &((char *)p)[2]; CHECK(10, *(unsigned char *)q == 6);
    e2e_finish(); return 0;
}
