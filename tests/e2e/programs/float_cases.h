/* Float arithmetic whose results the 24-bit form must round: check number,
   operands, operator and the bits of the result (sign, 8-bit exponent, 15
   fraction bits), as the host computes it from the operands in that form
   and rounds it to nearest (the suite's host test checks each pattern).
   floats.c computes each at run time. */
#ifndef FLOAT_CASES_H
#define FLOAT_CASES_H

#define FLOAT_CASES \
    FC(40, 1.0, /, 3.0, 0x3EAAABUL) \
    FC(41, 2.0, /, 3.0, 0x3F2AABUL) \
    FC(42, 0.1, +, 0.2, 0x3E999AUL) \
    FC(43, 1.1, *, 1.1, 0x3F9AE2UL) \
    FC(44, 1000.5, *, 0.001, 0x3F8010UL) \
    FC(45, -5.5, /, 7.0, 0xBF4925UL) \
    FC(46, 123.456, -, 0.001, 0x42F6E8UL) \
    FC(47, 3.14159, *, 2.71828, 0x4108A3UL) \
    FC(48, 100000.0, +, 0.5, 0x47C350UL) \
    FC(49, 1e10, /, 3.0, 0x4F46AFUL) \
    FC(50, -0.3, -, 0.7, 0xBF8000UL) \
    FC(51, 1e-3, *, 1e-3, 0x358637UL)

#endif
