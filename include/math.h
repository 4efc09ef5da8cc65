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
extern double exp(double x);
extern double log(double x);
extern double log10(double x);
extern double pow(double x, double y);
extern double sin(double x);
extern double cos(double x);
extern double tan(double x);
extern double asin(double x);
extern double acos(double x);
extern double atan(double x);
extern double atan2(double y, double x);
extern double sinh(double x);
extern double cosh(double x);
extern double tanh(double x);

#endif
