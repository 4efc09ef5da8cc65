// Writes the inputs of the linker benchmark: <modules> object modules
// m<k>.obj, each with code (class CODE, in words) and data (class RAM) of its
// own, <symbols>/<modules> global symbols, calls into the module before it
// through relocations, a few local labels, call-graph records, and one
// library lib.lib of 50 modules of which the program uses half.
//
//   qel_linkbench_gen <directory> <modules> <symbols>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "objbuilder.h"

using namespace objb;

namespace {

std::string name(const char *kind, unsigned module, unsigned k) {
    return std::string("_") + kind + std::to_string(module) + "_" + std::to_string(k);
}

ObjModule program_module(unsigned m, unsigned per_module) {
    ObjModule o;
    o.ident("QEL14", Version{3, 5})
        .xpsect({.name = "text", .align = 2, .space = 0, .delta = 2, .cls = "CODE"})
        .xpsect({.name = "data", .space = 1, .delta = 1, .cls = "RAM"})
        .psect("text", F_GLOBAL)
        .psect("data", F_GLOBAL);
    const unsigned functions = (per_module + 1) / 2, objects = per_module - functions;
    o.text(0, "text", Bytes(8 * functions, 0x55));
    // Each function calls the one of the same number in the module before.
    for (unsigned k = 0; k < functions && m > 0; ++k) o.reloc(uint16_t(8 * k + 2), R_SYM | 4, name("f", m - 1, k));
    if (objects > 0) o.text(0, "data", Bytes(2 * objects, 0));
    for (unsigned k = 0; k < functions; ++k) {
        o.sym(name("f", m, k), 4 * k, F_GLOBAL, "text");
        o.sym("l" + std::to_string(k), 4 * k + 1, K_LABEL, "text");
        if (m > 0) o.sym(name("f", m - 1, k), 0, F_GLOBAL | K_EXTERN);
    }
    for (unsigned k = 0; k < objects; ++k) o.sym(name("d", m, k), 2 * k, F_GLOBAL, "data");
    o.sym("_lib" + std::to_string(m % 25), 0, F_GLOBAL | K_EXTERN);
    for (unsigned k = 0; k < functions; ++k) {
        o.fn_sizes(name("f", m, k), 2, 1);
        if (m > 0) o.fn_call(name("f", m, k), name("f", m - 1, k));
    }
    if (m == 0) o.start(0, "text");
    return o.end();
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <directory> <modules> <symbols>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const unsigned modules = unsigned(std::strtoul(argv[2], nullptr, 10));
    const unsigned symbols = unsigned(std::strtoul(argv[3], nullptr, 10));
    if (modules == 0) return 2;
    const unsigned per_module = symbols / modules < 1 ? 1 : symbols / modules;
    std::filesystem::create_directories(dir);
    for (unsigned m = 0; m < modules; ++m)
        program_module(m, per_module).write(dir / ("m" + std::to_string(m) + ".obj"));
    ObjLibrary lib;
    for (unsigned k = 0; k < 50; ++k) {
        ObjModule o;
        o.ident("QEL14", Version{3, 5})
            .xpsect({.name = "text", .align = 2, .space = 0, .delta = 2, .cls = "CODE"})
            .psect("text", F_GLOBAL)
            .text(0, "text", Bytes(6, 0x33))
            .sym("_lib" + std::to_string(k), 0, F_GLOBAL, "text")
            .end();
        lib.add("lib" + std::to_string(k) + ".obj", o);
    }
    lib.write(dir / "lib.lib");
    return 0;
}
