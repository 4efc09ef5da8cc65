/* The conversions that printf.c prints: check number, expected text, format
   and arguments (PF0 to PF2 by the number of arguments). The suite's host
   test prints every case with the host's own printf and compares the texts,
   so each expected text is what the host prints. The arguments mean the same
   with the target's 16-bit int and the host's wider one. sprintf's format
   is not read by the compiler: its engine holds the features the argument
   types imply, and the flags of the format work with them all. The floating
   values of PRINTF_FLOAT_CASES are exact in both double sizes and printed
   with no more digits than the 24-bit form holds. */
#ifndef PRINTF_CASES_H
#define PRINTF_CASES_H

#define PRINTF_CASES \
    PF2(1, "-1234|65535", "%d|%u", -1234, 65535u) \
    PF1(2, "beef", "%x", 0xBEEFu) \
    PF1(3, "FF", "%X", 255) \
    PF1(4, "10", "%o", 8) \
    PF1(5, "-7", "%i", -7) \
    PF1(6, "0", "%u", 0u) \
    PF1(7, "[   42]", "[%5d]", 42) \
    PF1(8, "[7   ]", "[%-4u]", 7u) \
    PF1(9, "[005]", "[%03d]", 5) \
    PF1(10, "[-05]", "[%03d]", -5) \
    PF2(11, "+5|-5", "%+d|%+d", 5, -5) \
    PF1(12, " 5", "% d", 5) \
    PF1(13, "0xff", "%#x", 255) \
    PF1(14, "010", "%#o", 8) \
    PF1(15, "007", "%.3d", 7) \
    PF2(16, "   9", "%*d", 4, 9) \
    PF1(17, "qel", "%s", "qel") \
    PF1(18, "qe", "%.2s", "qel") \
    PF1(19, "ab   |", "%-5s|", "ab") \
    PF1(20, "   ab", "%5s", "ab") \
    PF2(21, "ok", "%c%c", 'o', 'k') \
    PF0(22, "100%", "100%%") \
    PF2(23, "-123456 4000000000", "%ld %lu", -123456L, 4000000000UL) \
    PF1(24, "12345678", "%lx", 0x12345678UL) \
    PF1(25, "-2147483648", "%ld", -2147483647L - 1) \
    PF1(26, "32767", "%d", 32767) \
    PF1(27, "-32768", "%d", -32767 - 1)

/* The floating conversions, which printfloat.c prints (with them the
   program no longer fits a Qel14 chip's program memory). */
#define PRINTF_FLOAT_CASES \
    PF2(30, "1.500000|-2.250000", "%f|%f", 1.5, -2.25) \
    PF2(31, "0.000000|100000.0", "%f|%.1f", 0.0, 100000.0) \
    PF2(32, "[   1.500][0.06  ]", "[%8.3f][%-6.2f]", 1.5, 0.0625) \
    PF2(33, "+3.0|007.25", "%+.1f|%06.2f", 3.0, 7.25) \
    PF2(34, "1.250000e-01|5.00E+00", "%e|%.2E", 0.125, 5.0) \
    PF2(35, "1.02e+03|-1.6e-02", "%.2e|%.1e", 1024.0, -0.015625) \
    PF2(36, "0.0625|100", "%g|%g", 0.0625, 100.0) \
    PF2(37, "2.5|1.5e+06", "%G|%g", 2.5, 1500000.0) \
    PF2(38, "7.|2.00000", "%#.0f|%#g", 7.0, 2.0)

#endif
