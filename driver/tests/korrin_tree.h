// A test fixture: korrin in a scratch installation whose passes are the
// stand-in (standin_tree.h), run in a scratch working directory, with its
// temporary files in a scratch directory of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin_tree.h"
#include "testsupport.h"

namespace drivertest {

class KorrinTree : public testing::Test {
protected:
    using Strings = std::vector<std::string>;

    void SetUp() override {
        tree_.add_program(qeltest::stage_program("korrin"));
        std::filesystem::copy_file(qeltest::stage_bin().parent_path() / "dat" / "korrin.ini",
                                   tree_.root() / "dat" / "korrin.ini");
        make_inputs();
    }

    // The fixture's input files in the working directory.
    virtual void make_inputs() {}

    // An empty working directory with the input files, no runs logged and
    // no stand-in told how to end.
    void reset() {
        for (const auto &p : std::filesystem::directory_iterator(work_.path())) std::filesystem::remove_all(p);
        std::filesystem::remove(tree_.root() / "standin.log");
        std::filesystem::remove(tree_.root() / "standin.ctl");
        make_inputs();
    }

    // In the working directory, temporary files in their own directory, no
    // options or message formats from the environment.
    qeltest::RunOptions options() const {
        qeltest::RunOptions o;
        o.cwd = work_.path();
        for (const char *name : {"TEMP", "TMP", "TMPDIR"}) o.env_set[name] = temp_.path().string();
        o.env_unset = {"KORRIN_OPTIONS", "QOR_ERR_FORMAT", "QOR_WARN_FORMAT", "QOR_MSG_FORMAT"};
        return o;
    }

    std::filesystem::path korrin_path() const { return tree_.bin() / "korrin"; }

    // The programs run, in order.
    Strings passes() const {
        Strings names;
        for (const qeltest::StandinRun &run : tree_.runs()) names.push_back(run.program);
        return names;
    }

    bool has(const std::string &file) const { return std::filesystem::exists(work_ / file); }

    qeltest::StandinTree tree_;
    qeltest::ScratchDir work_, temp_;
};

}  // namespace drivertest
