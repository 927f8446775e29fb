/*
 * Tests the rate limit on logging failed accepts. failed() reports at most one failure per second,
 * and each report carries how many failures were held back since the previous one.
 */
#include "server/AcceptThrottle.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = AcceptThrottle::Clock;

TEST(AcceptThrottle, OneLineASecondCountingTheUnlogged)
{
    AcceptThrottle throttle;
    const Clock::time_point start{};
    EXPECT_EQ(throttle.failed(start), 0u);
    // A listener retrying every 100 ms.
    for (auto at = 100ms; at < 1000ms; at += 100ms)
        EXPECT_FALSE(throttle.failed(start + at)) << at.count();
    // The nine failures at 100–900 ms went unlogged, so the report a second after the first
    // carries 9. The one at 1500 ms is held back and counted in the report at 60 s.
    EXPECT_EQ(throttle.failed(start + 1000ms), 9u);
    EXPECT_FALSE(throttle.failed(start + 1500ms));
    // After a quiet spell, the next failure is logged at once.
    EXPECT_EQ(throttle.failed(start + 60s), 1u);
    EXPECT_EQ(throttle.failed(start + 120s), 0u);
}

TEST(AcceptThrottle, NoteTellsWhatWentUnlogged)
{
    EXPECT_EQ(AcceptThrottle::unloggedNote(0), "");
    EXPECT_EQ(AcceptThrottle::unloggedNote(9), " (9 more failed since the last report)");
    EXPECT_EQ(AcceptThrottle::unloggedNote(3, "refused"), " (3 more refused since the last report)");
    EXPECT_EQ(AcceptThrottle::unloggedNote(0, "refused"), "");
}

}  // namespace
