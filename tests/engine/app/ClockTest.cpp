#include "engine/app/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace engine {
namespace {

TEST(ClockTest, ASetSourceIsReadUntilTheSteadyClockIsPutBack) {
    std::int64_t now = 5;
    Clock::setSource([&now] { return now; });
    EXPECT_EQ(Clock::getTimeInMilliseconds(), 5);
    now += 250;
    EXPECT_EQ(Clock::getTimeInMilliseconds(), 255);

    Clock::setSource({});
    const std::int64_t first = Clock::getTimeInMilliseconds();
    EXPECT_GT(first, 255); // the steady clock counts from long before this test
    EXPECT_GE(Clock::getTimeInMilliseconds(), first);
}

} // namespace
} // namespace engine
