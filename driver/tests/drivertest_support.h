// Shared by the driver's unit tests: chips of our korrin.ini and golden files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "chipconfig.h"
#include "lists.h"
#include "testsupport.h"

namespace drivertest {

using ChipPtr = std::unique_ptr<ChipInfo, decltype(&chip_free)>;

// A chip of the staged korrin.ini, read without memory-layout hooks.
inline ChipPtr load_chip(const char *name) {
    const std::string path = std::string(QEL_STAGE_DIR) + "/dat/korrin.ini";
    return ChipPtr(chip_select(path.c_str(), name), chip_free);
}

// Compares `text` with the golden file data/<name>; with QEL_UPDATE_GOLDEN set
// in the environment the file is rewritten instead.
inline void expect_golden(const std::string &name, const std::string &text) {
    const auto path = std::filesystem::path(QEL_TEST_DATA) / name;
    if (std::getenv("QEL_UPDATE_GOLDEN")) {
        qeltest::write_file(path, text);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(text, qeltest::read_file(path)) << "golden file " << name;
}

// The driver keeps psect records to the end of its run; tests free them
// before the spaces.
inline void free_psects(MemSpace *spaces) {
    for (MemSpace *sp = spaces; sp; sp = sp->next)
        for (MemClass *mc = sp->classes; mc; mc = mc->next)
            while (MemPsect *p = mc->psects) {
                mc->psects = p->next;
                std::free(p);
            }
}

// What a report wrote into a file.
inline std::string report_text(const std::function<void(std::FILE *)> &report) {
    std::FILE *f = std::tmpfile();
    report(f);
    std::rewind(f);
    std::string text;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

}  // namespace drivertest
