// The optimisation settings of the end-to-end matrices (the programs of
// programs/ and the generated coverage programs).
#pragma once

#include <cstddef>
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

}  // namespace qeltest
