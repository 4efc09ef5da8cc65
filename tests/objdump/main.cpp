// Prints the records of object files, list fix-up files and object
// libraries as text, one line per record and one indented line per entry.
//
//   qel_objdump [-l] file...
//
// A file whose name ends in ".lib" or ".LIB", or any file after -l, is read
// as a library. The status is 1 when a file cannot be read or is malformed.
#include <cstdio>
#include <string>

#include "objbuilder.h"

int main(int argc, char **argv) {
    bool as_library = false;
    int status = 0;
    for (int k = 1; k < argc; ++k) {
        std::string name = argv[k];
        if (name == "-l") {
            as_library = true;
            continue;
        }
        std::FILE *probe = std::fopen(name.c_str(), "rb");
        if (!probe) {
            std::fprintf(stderr, "qel_objdump: cannot open %s\n", name.c_str());
            status = 1;
            continue;
        }
        std::fclose(probe);
        objb::Bytes bytes = objb::read_file(name);
        bool library = as_library || (name.size() >= 4 && (name.compare(name.size() - 4, 4, ".lib") == 0 ||
                                                            name.compare(name.size() - 4, 4, ".LIB") == 0));
        std::string text;
        bool ok = library ? objb::dump_library(bytes, text) : objb::dump_object(bytes, text);
        if (argc > 2 + (as_library ? 1 : 0)) std::printf("%s:\n", name.c_str());
        std::fputs(text.c_str(), stdout);
        if (!ok) status = 1;
    }
    return status;
}
