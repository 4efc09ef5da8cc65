// Every test of the code generator starts alike, whatever ran before it in
// the same process and wherever the process runs: the English message texts
// of the build tree are loaded, and the reports of earlier tests (counts,
// reports made once per position) are forgotten.
#include <gtest/gtest.h>

#include <memory>

#include "alert.h"

namespace {

class FreshState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override {
        alert_load_msgfile(QEL_MSG_FILE);
        alert_forget_reports();
    }
};

[[maybe_unused]] const bool kInstalled = [] {
    // The listener list owns what it is given.
    testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<FreshState>().release());
    return true;
}();

}  // namespace

TEST(TestState, MessageTextsComeFromTheBuildTree) {
    EXPECT_STREQ(alert_msgfile(), QEL_MSG_FILE);
    EXPECT_EQ(alert_error_count(), 0u);
}
