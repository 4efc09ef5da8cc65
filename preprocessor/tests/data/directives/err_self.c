self
#include "err_self.c"
