// The fixed voltage source's output as the host sees it: a host update of
// "Out" to "false" during a run, against the level a probe on the source's
// 1 kOhm load streams before and after it.
//
// Frames are awaited with generous time-outs and never timed.

#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "integration/ProbeRunTest.h"

namespace {

using namespace tarnek_test;

constexpr std::uint64_t kStep = 1000000;  // the reactive step and window, ps
constexpr double kLow = 1e-9;             // a digital pin's low output level

struct OutCase
{
    const char* name;
    const char* attributes;  // of the source's item line
    double level;            // the load's voltage before and after the update
};

void PrintTo(const OutCase& o, std::ostream* os)
{
    *os << o.name;
}

class FixedVoltOutRun : public ProbeRunTest, public ::testing::WithParamInterface<OutCase>
{
};

// The update raises the source's output request before "Out" false
// withdraws it again: an output held low by its item line stays low, and a
// driven one stays where it is.
TEST_P(FixedVoltOutRun, HostOutFalseDuringARunKeepsTheLevel)
{
    const OutCase& o = GetParam();
    const std::string record = "Load-1-lPin";
    samples[record];
    ASSERT_TRUE(host->send(
        start_message(circuit_header(kStep, kFastSpeed) + circuit_item("Fixed Voltage", "Fixed Voltage-1", o.attributes)
                      + circuit_item("Resistor", "Load-1", "Resistance=\"1 k\"") + circuit_item("Ground", "Ground-1")
                      + circuit_item("Probe", "Load-1", "voltMes=\"lPin\"")
                      + circuit_wire("Connector-1", "Fixed Voltage-1-outnod", "Load-1-lPin")
                      + circuit_wire("Connector-2", "Load-1-rPin", "Ground-1-Gnd"))));
    collectUntil(1 + 10 * kStep);
    const std::uint64_t from = now(record);
    update("Fixed Voltage-1", "Out", "false");
    collectUntil(from + 300 * kStep);

    int checked = 0;
    for (const Sample& s : samples[record]) {
        if (s.time < from)
            continue;
        ASSERT_NEAR(s.value, o.level, 1e-6) << "at " << s.time << " ps";
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Realtime, FixedVoltOutRun,
                         ::testing::Values(OutCase{"HeldLowByItsItemLine", "Voltage=\"3\" Out=\"false\"", kLow},
                                           OutCase{"Driven", "Voltage=\"3\"", 3}),
                         tarnek_test::named_by(&OutCase::name));

}  // namespace
