#ifndef _ERRNO_H_
#define _ERRNO_H_

extern int errno;

#define EDOM 33
#define ERANGE 34

#endif
