// The optimisation settings of the end-to-end matrices (the programs of
// programs/ and the generated coverage programs).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef QEL_E2E_BUILD_ONLY
#define QEL_E2E_BUILD_ONLY 0
#endif

namespace qeltest {

// True where the programs are built and their build checked, but not run
// (the sanitizer build: the simulator checks the generated code, which the
// optimised build runs in full).
constexpr bool kE2eBuildOnly = QEL_E2E_BUILD_ONLY != 0;

// The optimisation settings the program numbered `program` is built with on
// the family numbered `family`: both where the programs run; where they are
// only built, one, alternating over programs and families, so that the
// corpus goes through both roads of the code generator and every program
// through each family once.
inline std::vector<bool> e2e_optimisations(std::size_t program, std::size_t family) {
    if (!kE2eBuildOnly) return {false, true};
    return {(program + family) % 2 == 1};
}

// The korrin options of an optimised build: none (the driver's default,
// which lets the assembler optimise the generated code), or, when the
// environment variable QEL_E2E_ASMOPT is "off", the default without the
// assembler's optimisation, so that the matrix can be run both ways.
inline std::vector<std::string> e2e_optimised_options() {
    const char *v = std::getenv("QEL_E2E_ASMOPT");
    if (v && std::strcmp(v, "off") == 0) return {"--opt=default,-asm"};
    return {};
}

}  // namespace qeltest
