// Stand-ins for services of the whole-program phase. Each is weak and
// yields to the real definition when that is linked in.
struct Symbol;

__attribute__((weak)) void symNoteUse(Symbol *, int) {}
