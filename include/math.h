#ifndef _MATH_H_
#define _MATH_H_

#define HUGE_VAL 3.40277175e+38

extern double fabs(double x);
extern double floor(double x);
extern double ceil(double x);
extern double fmod(double x, double y);
extern double ldexp(double x, int e);
extern double frexp(double x, int *e);
extern double modf(double x, double *ip);
extern double sqrt(double x);

#endif
