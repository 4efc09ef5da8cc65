#else
#elif 1
#endif
text
