/* The conversions that printf.c prints: check number, expected text, format
   and arguments (PF0 to PF2 by the number of arguments). The suite's host
   test prints every case with the host's own printf and compares the texts,
   so each expected text is what the host prints. The arguments mean the same
   with the target's 16-bit int and the host's wider one. sprintf's format
   is not read by the compiler: its engine holds the features the argument
   types imply, and the '+' flag is not among them. */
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

#endif
