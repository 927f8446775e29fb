/*
 * Checks format_timestamp and current_timestamp, which write a time as "YYYY-MM-DD HH:MM:SS.mmm"
 * in the local zone. The fixture pins TZ to UTC so the expected texts hold on any machine, and
 * restores the machine's own setting afterwards.
 */
#include "server/Timestamp.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace {

// Formats in UTC for the duration of a test, whatever the machine's zone.
class UtcZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembers whether TZ was set at all, so TearDown can unset it rather than leave an empty
        // value.
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    std::optional<std::string> saved_;
};

TEST_F(UtcZone, FormatsWholeSecondsAndThreeDigitMilliseconds)
{
    using namespace std::chrono;
    const struct
    {
        long long millis;
        const char* text;
    } cases[] = {
        {0, "1970-01-01 00:00:00.000"},
        {1005, "1970-01-01 00:00:01.005"},
        {59999, "1970-01-01 00:00:59.999"},
        {1709251199123, "2024-02-29 23:59:59.123"},
        {1709251200000, "2024-03-01 00:00:00.000"},
        // Before 1970 the milliseconds still count up within their second.
        {-1, "1969-12-31 23:59:59.999"},
        {-1500, "1969-12-31 23:59:58.500"},
    };
    for (const auto& c : cases) {
        // Milliseconds since the epoch, negative ones included, become a time point; -1500 lies in
        // second -2 at 500 ms, giving 23:59:58.500.
        const system_clock::time_point when{duration_cast<system_clock::duration>(milliseconds(c.millis))};
        EXPECT_EQ(format_timestamp(when), c.text) << c.millis;
    }
}

TEST_F(UtcZone, UsesTheLocalZone)
{
    ::setenv("TZ", "UTC-2", 1);  // two hours east of UTC
    ::tzset();
    const std::chrono::system_clock::time_point epoch{};
    // Two hours east of UTC, the epoch reads 02:00.
    EXPECT_EQ(format_timestamp(epoch), "1970-01-01 02:00:00.000");
}

TEST(Server, CurrentTimestampHasTheFixedShape)
{
    // Only the shape is checked, since the value is the current time.
    EXPECT_TRUE(std::regex_match(current_timestamp(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")));
}

}  // namespace
