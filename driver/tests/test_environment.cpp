// Run as one process, the driver's tests report far more errors than one run
// of the driver may: the message system's error limit is lifted for the whole
// test program (ctest runs each test alone, where it is never reached).
#include <gtest/gtest.h>

#include <cstdint>

#include "alert.h"

namespace {

class LiftErrorLimit : public testing::Environment {
public:
    void SetUp() override { alert_set_limit(UINT32_MAX); }
};

[[maybe_unused]] testing::Environment *const kLiftErrorLimit =
    testing::AddGlobalTestEnvironment(new LiftErrorLimit);

}  // namespace
