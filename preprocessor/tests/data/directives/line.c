first __LINE__
#
#  12
twelve __LINE__ __FILE__
#line 100 "renamed.c"
hundred __LINE__ __FILE__
#include "inc/named.h"
back __LINE__ __FILE__
#line 7
seven __LINE__
