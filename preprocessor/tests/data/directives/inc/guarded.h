#ifndef GUARD
#define GUARD 1
guarded_once
#endif
