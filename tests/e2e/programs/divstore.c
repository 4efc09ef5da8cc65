/* e2e: runs=always divisions and remainders whose divisor is an assignment
   of a small constant to a variable read nowhere else ("q = x / (n = 7)"):
   once the store is gone the operation narrows to a routine of a smaller
   size that nothing else in the program calls; that routine is built too
   and gives the right result */
#include "e2e.h"

unsigned char guc = 152;
signed char gsc = -100;
unsigned int guw = 50000;
int asl, bsl, csl, dsl;
long lsl;
unsigned char bq;
int iq, jq, kq;
unsigned int wq;

int main(void) {
    bq = guc / (unsigned char)(asl = 7);
    CHECK(1, bq == 21);
    iq = guc % (bsl = 9);
    CHECK(2, iq == 8);
    jq = gsc / (csl = 7);
    CHECK(3, jq == -14);
    kq = gsc % (dsl = 7);
    CHECK(4, kq == -2);
    wq = guw % (lsl = 300);
    CHECK(5, wq == 200);
    e2e_finish();
    return 0;
}
