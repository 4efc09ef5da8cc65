#include nothing
#include "missing.h"
next
