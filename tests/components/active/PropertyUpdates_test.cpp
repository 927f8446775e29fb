// The table test of property updates shared by the analog semiconductor
// devices; each device's test file instantiates it with its own table.

#include <cmath>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "components/active/ActiveTestSupport.h"
#include "components/common/PartCircuit.h"

namespace active_test {

TEST_P(PropertyUpdates, AnswerReadBackAndLog)
{
    const auto& [type, u] = GetParam();
    part_test::PartCircuit c(part_test::item(type, "Part-1"));
    StderrCapture err;
    EXPECT_EQ(c.set("Part-1", u.property, u.text), u.answer);
    EXPECT_NEAR(c.value("Part-1", u.property), u.readBack, std::fabs(u.readBack) * 1e-12);
    if (*u.logLine == '\0')
        EXPECT_EQ(err.text(), "");
    else
        EXPECT_NE(err.text().find(u.logLine), std::string::npos) << err.text();
}

}  // namespace active_test
