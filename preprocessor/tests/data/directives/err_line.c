a __LINE__
#line 4294967397
b __LINE__
#line 2147483647
c
d
