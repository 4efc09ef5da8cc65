#frob it
#IF 1
#if 0
#unknown
#endif
z
