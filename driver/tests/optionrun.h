// In-process runs of the driver's option table, for the option and layout
// tests: each run starts from the reset state in a scratch directory, with the
// source tree's chip configuration file (or a fixture), and records what was
// printed and which message numbers were reported.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "alert.h"
#include "layout.h"
#include "options.h"
#include "testsupport.h"

namespace optionrun {

// Message numbers reported, in order; the installation directory (1228) is
// left out, as a test program is not installed.
inline std::vector<int> messages(const std::string &err) {
    std::vector<int> out;
    static const std::regex number(R"(\((\d+)\))");
    for (std::sregex_iterator it(err.begin(), err.end(), number), end; it != end; ++it)
        if (int n = std::stoi((*it)[1]); n != 1228) out.push_back(n);
    return out;
}

// One row of a table of cases: a command line (after --chip), what to look
// at afterwards, what it should show, and the messages it should report.
struct Case {
    std::vector<std::string> args;
    std::function<std::string()> observe;
    std::string expected;
    std::vector<int> messages;
};

class OptionRun : public testing::Test {
protected:
    void SetUp() override {
        alert_set_limit(1000000);
        driver_options.chip_file = chip_file_.c_str();
    }
    void TearDown() override {
        for (const char *v : {"QOR_ERR_FORMAT", "QOR_WARN_FORMAT", "QOR_MSG_FORMAT"}) unsetenv(v);
        alert_use_formats(0);
        alert_control(0, ALERT_RESET);
        alert_set_level(0);
        options_reset();
        driver_options.chip_file = nullptr;
    }

    // Applies a command line (without the program name) in the scratch
    // directory; out_ and err_ get what was printed. Then, unless parsing
    // stopped, the rules after parsing and the layout are completed.
    int run(std::vector<std::string> words, bool finish = true) {
        std::vector<char *> argv;
        std::string prog = "korrin";
        argv.push_back(prog.data());
        for (auto &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        qeltest::CurrentDir cd(dir_.path());
        qeltest::StdinRedirect in("");
        files_.clear();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int r = options_parse(static_cast<int>(words.size()) + 1, argv.data(), add_file);
        if (r == 0 && finish) {
            options_finish();
            layout_finish();
        }
        std::fflush(nullptr);
        err_ = testing::internal::GetCapturedStderr();
        out_ = testing::internal::GetCapturedStdout();
        return r;
    }

    std::vector<int> reported() const { return messages(err_); }

    // Runs every case with the chip selected first.
    void run_cases(const char *chip, const std::vector<Case> &cases) {
        for (const Case &c : cases) {
            std::vector<std::string> args = {std::string("--chip=") + chip};
            args.insert(args.end(), c.args.begin(), c.args.end());
            std::string shown = testing::PrintToString(c.args);
            ASSERT_EQ(run(args), 0) << shown << err_;
            EXPECT_EQ(c.observe(), c.expected) << shown;
            EXPECT_EQ(reported(), c.messages) << shown << "\n" << err_;
            TearDown();
            SetUp();
        }
    }

    static void add_file(const char *word) { files_.push_back(word); }

    std::string chip_file_ = QEL_SOURCE_DIR "/dat/korrin.ini";
    qeltest::ScratchDir dir_;
    std::string out_, err_;
    static inline std::vector<std::string> files_;
};

}  // namespace optionrun
