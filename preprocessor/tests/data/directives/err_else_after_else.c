#if 0
#else
yes
#else
no
#elif 1
#endif
after
