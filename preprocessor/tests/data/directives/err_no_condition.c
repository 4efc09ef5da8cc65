#if
kept
#endif
#ifdef 3
#endif
