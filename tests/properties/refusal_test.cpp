/*
 * Tests the refusal helpers. A value that fails makes a helper print one error line and return
 * false; a value that passes makes it print nothing and return true. Each case pairs a call with
 * the exact line it must leave on standard error. The table covers refuse_value with text, integer
 * and double values, and the bound checks accept_finite, accept_above, accept_at_least,
 * accept_at_most and accept_within, NaN included.
 */
#include "properties/refusal.h"

#include "common/StreamCapture.h"
#include "common/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

// One call of the refusal function or of a check, and the line it must leave
// ("" for a value that passes).
struct RefusalCase
{
    const char* name;
    // A std::function lets each case call a different helper with its own arguments.
    std::function<bool()> call;
    std::string line;
};

void PrintTo(const RefusalCase& r, std::ostream* os)
{
    *os << r.name;
}

class RefusalLines : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(RefusalLines, PassOrRefuseWithOneLineNamingItemPropertyTextAndReason)
{
    const RefusalCase& r = GetParam();
    StderrCapture err;
    // The call must pass exactly when no line is expected.
    EXPECT_EQ(r.call(), r.line.empty());
    EXPECT_EQ(err.text(), r.line);
}

const double kNan = std::nan("");
const double kInf = HUGE_VAL;

// A line is "Error: ", then the item and a blank if there is an item, the property, a colon, the
// value in quotes and the reason. Integers print in full and doubles with six significant digits,
// so 123456789.0 shows as 1.23457e+08. above is strict, at least and at most include the bound,
// within includes both ends, and NaN fails every bound.
INSTANTIATE_TEST_SUITE_P(
    Refusal, RefusalLines,
    ::testing::Values(RefusalCase{"TextWithItem",
                                  [] { return refuse_value("G-1", "Family", "Nosuch", "is not a logic family"); },
                                  "Error: G-1 Family: \"Nosuch\" is not a logic family\n"},
                      RefusalCase{"TextOfNoItem", [] { return refuse_value("", "Resistance", "1e999", kNotFinite); },
                                  "Error: Resistance: \"1e999\" is not a finite number\n"},
                      RefusalCase{"IntegerInFull", [] { return refuse_value("S-1", "Size", 100000000, "is too big"); },
                                  "Error: S-1 Size: \"100000000\" is too big\n"},
                      RefusalCase{"DoubleInSixDigits",
                                  [] { return refuse_value("L-1", "Tf_ps", 123456789.0, "is too long"); },
                                  "Error: L-1 Tf_ps: \"1.23457e+08\" is too long\n"},
                      RefusalCase{"FinitePasses", [] { return accept_finite("T-1", "Temp", -40.5); }, ""},
                      RefusalCase{"NanIsNotFinite", [] { return accept_finite("T-1", "Temp", kNan); },
                                  "Error: T-1 Temp: \"nan\" is not a finite number\n"},
                      RefusalCase{"InfinityIsNotFinite", [] { return accept_finite("T-1", "Temp", -kInf); },
                                  "Error: T-1 Temp: \"-inf\" is not a finite number\n"},
                      RefusalCase{"AboveTheBoundPasses", [] { return accept_above("L-1", "MaxCurrent", 1e-9, 0); }, ""},
                      RefusalCase{"TheBoundIsNotAbove", [] { return accept_above("L-1", "MaxCurrent", 0.0, 0); },
                                  "Error: L-1 MaxCurrent: \"0\" is not above 0\n"},
                      RefusalCase{"NanIsNotAbove", [] { return accept_above("L-1", "MaxCurrent", kNan, 0); },
                                  "Error: L-1 MaxCurrent: \"nan\" is not above 0\n"},
                      RefusalCase{"TheBoundIsAtLeast", [] { return accept_at_least("A-1", "Gain", 0.0, 0); }, ""},
                      RefusalCase{"BelowIsLess", [] { return accept_at_least("A-1", "Gain", -0.5, 0); },
                                  "Error: A-1 Gain: \"-0.5\" is less than 0\n"},
                      RefusalCase{"TheBoundIsAtMost", [] { return accept_at_most("K-1", "Rows", 64, 64); }, ""},
                      RefusalCase{"AboveIsMore", [] { return accept_at_most("K-1", "Rows", 65, 64); },
                                  "Error: K-1 Rows: \"65\" is more than 64\n"},
                      RefusalCase{"LowEndIsWithin", [] { return accept_within("S-1", "Size", 0, 0, 256); }, ""},
                      RefusalCase{"HighEndIsWithin", [] { return accept_within("S-1", "Size", 256, 0, 256); }, ""},
                      RefusalCase{"BelowIsNotWithin", [] { return accept_within("S-1", "Size", -1, 0, 256); },
                                  "Error: S-1 Size: \"-1\" is not within 0 to 256\n"},
                      RefusalCase{"AboveIsNotWithin", [] { return accept_within("S-1", "Size", 257, 0, 256); },
                                  "Error: S-1 Size: \"257\" is not within 0 to 256\n"},
                      RefusalCase{"NanIsNotWithin", [] { return accept_within("V-1", "Level", kNan, 0.0, 1.0); },
                                  "Error: V-1 Level: \"nan\" is not within 0 to 1\n"}),
    tarnek_test::named_by(&RefusalCase::name));

}  // namespace
