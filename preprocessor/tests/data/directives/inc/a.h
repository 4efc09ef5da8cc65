a_header
#include "b.h"
