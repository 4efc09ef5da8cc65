#if 1
#ifdef X
open
#endif
