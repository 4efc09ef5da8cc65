// kasvel: prints every record of object files, list fix-up files and object
// libraries as text (one line per record, one indented line per entry).
//
//   kasvel [--edf=<message file>] [-l] [-O<output>] file...
//
// A file whose name ends in ".lib" or ".LIB", or any file after -l, is read
// as a library. Without -O the text goes to the standard output; with it the
// text is written to a new file that replaces the output whole. With more
// than one file each file's text starts with a line "<name>:". The status is
// 1 when a file cannot be read or is malformed (its text still shows where).
#include <cstdio>
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "getargs.h"
#include "kasvel.h"

namespace {

void kasvel_exit(int) { std::fflush(stdout); }

}  // namespace

int main(int argc, char **argv) {
    alert_set_component("kasvel");
    set_exit_hook(kasvel_exit);
    getargs_main(argc, argv, "kasvel");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    program_exit(kasvel_main(args));
}
