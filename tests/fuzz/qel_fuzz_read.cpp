// Runs one reader of the support libraries on a file, for readers that no
// program runs on a file of the user's choosing:
//
//   qel_fuzz_read map FILE    the class table of a linker map file
//
// The reader's messages go to the standard error; the status is 0 when the
// file was read, 1 when the reader refused it.
#include <cstdio>
#include <string>
#include <vector>

#include "alert.h"
#include "check.h"
#include "mapclass.h"

int main(int argc, char **argv) {
    alert_set_component("reader");
    if (argc != 3 || std::string(argv[1]) != "map") {
        std::fprintf(stderr, "usage: qel_fuzz_read map FILE\n");
        return 2;
    }
    std::FILE *f = std::fopen(argv[2], "r");
    if (!f) return 2;
    std::vector<MapClassBlock> classes;
    const bool ok = mapc_read(f, classes);
    std::fclose(f);
    size_t rows = 0;
    for (const MapClassBlock &c : classes) rows += c.psects.size();
    std::printf("%zu classes, %zu psects\n", classes.size(), rows);
    program_exit(ok ? 0 : 1);
}
