#ifdef X junk
#endif more
#undef Y z
w
