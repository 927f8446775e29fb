// Motors in real-time runs as the host sees them: each motor's terminals
// load a divider from 5 V, probes record the divider's middle, and host
// updates of the motors' settings answer as they should while the run goes
// on.
//
// Runs use 1 ms step windows at a high speed setting; frames are awaited
// with generous time-outs and never timed.

#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "integration/ProbeRunTest.h"

namespace {

using namespace tarnek_test;

// Rail-<n> (5 V) - R-<n> (100 Ohm) - the pin, probed (record
// "R-<n>-rPin"); `ground` on Ground-<n>.
std::string divider(const std::string& n, const std::string& pin, const std::string& ground)
{
    const std::string rail = "Rail-" + n;
    const std::string r = "R-" + n;
    return circuit_item("Rail", rail, "Voltage=\"5\"") + circuit_item("Resistor", r, "Resistance=\"100\"")
           + circuit_item("Ground", "Ground-" + n) + circuit_wire("C-" + n + "a", rail + "-outnod", r + "-lPin")
           + circuit_wire("C-" + n + "b", r + "-rPin", pin)
           + circuit_wire("C-" + n + "c", ground, "Ground-" + n + "-Gnd")
           + circuit_item("Probe", r, "voltMes=\"rPin\"");
}

class MotorRun : public ProbeRunTest
{
protected:
    // Reads frames until the record's newest sample is within 1e-6 of the
    // value (false when it never came within 10 s of frames).
    bool reaches(const std::string& record, double value)
    {
        for (int frames = 0; frames < 500; ++frames) {
            const Samples& list = samples[record];
            if (!list.empty() && std::abs(list.back().value - value) < 1e-6)
                return true;
            collectUntil(now(record) + 1);
            if (HasFatalFailure())
                return false;
        }
        ADD_FAILURE() << record << " never reached " << value;
        return false;
    }
};

// The DC motor and one stepper half coil (A1 to the common pin) are 100 Ohm
// each: their dividers stand at 2.5 V, and at 3.75 V once "Resistance" is
// 300. Bad settings answer false, good ones true, and the run goes on; a
// servo is made and takes its speed.
TEST_F(MotorRun, MotorsLoadTheirTerminalsAndTakeTheHostsSettings)
{
    const std::string motor = "R-1-rPin";
    const std::string coil = "R-2-rPin";
    const std::string circuit = circuit_header(kMillisecondWindow, kFastSpeed) + circuit_item("DcMotor", "DcMotor-1")
                                + circuit_item("Stepper", "Stepper-1") + circuit_item("Servo", "Servo-1")
                                + divider("1", "DcMotor-1-lPin", "DcMotor-1-rPin")
                                + divider("2", "Stepper-1-PinA1", "Stepper-1-PinCo");
    samples[motor];
    samples[coil];
    ASSERT_TRUE(host->send(start_message(circuit)));
    collectUntil(1);
    ASSERT_TRUE(reaches(motor, 2.5));
    ASSERT_TRUE(reaches(coil, 2.5));

    update("DcMotor-1", "Resistance", "300");
    update("Stepper-1", "Resistance", "300");
    EXPECT_TRUE(reaches(motor, 3.75));
    EXPECT_TRUE(reaches(coil, 3.75));

    update("Stepper-1", "Bipolar", "true");
    update("DcMotor-1", "Volt_Nominal", "0", false);
    update("Stepper-1", "Steps", "4000", false);
    update("DcMotor-1", "RPM_Nominal", "0");
    update("Servo-1", "Speed", "-1", false);
    update("Servo-1", "Speed", "0.5");
    // The run goes on with the nodes it started with.
    const std::uint64_t after = now(coil);
    collectUntil(after + 50 * kMillisecondWindow);
    EXPECT_NEAR(samples[coil].back().value, 3.75, 1e-6);
    EXPECT_NEAR(samples[motor].back().value, 3.75, 1e-6);
    EXPECT_FALSE(logHas("Simulation Stopped"));
    EXPECT_TRUE(logHas("Creating Component: Servo Servo-1"));
}

}  // namespace
