// Host updates of the dial parts while a run goes on with its own timer
// thread and step tasks. Built with ThreadSanitizer, this is where a value or
// flag shared between the host thread and the step without an atomic would
// show.
//
// Only values are asserted: the run is awaited with a generous time-out,
// never timed.

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "components/common/ThreadedRun.h"
#include "components/passive/Ldr.h"
#include "components/passive/Potentiometer.h"
#include "components/passive/RTD.h"
#include "components/passive/Strain.h"
#include "components/passive/Thermistor.h"
#include "components/passive/VarResistor.h"

namespace {

using namespace part_test;

// Each dial part between its own rail and ground.
std::string dial_parts()
{
    std::string text;
    int n = 0;
    for (const char* type : {"VarResistor", "Potentiometer", "LDR", "Thermistor", "RTD", "Strain"}) {
        const std::string k = std::to_string(++n);
        const bool pot = std::string(type) == "Potentiometer";
        text += item("Rail", "Rail-" + k, {{"Voltage", "5"}}) + item(type, std::string(type) + "-1")
                + item("Ground", "Ground-" + k)
                + wire("Rail-" + k + "-outnod", std::string(type) + (pot ? "-1-PinA" : "-1-lPin"))
                + wire(std::string(type) + (pot ? "-1-PinB" : "-1-rPin"), "Ground-" + k + "-Gnd");
    }
    return text;
}

TEST(DialPartsRun, HostUpdatesDuringAThreadedRun)
{
    ThreadedRun run(dial_parts());
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(1 + i % 9);
        EXPECT_TRUE(run.set("VarResistor-1", "Value_Ohm", n + "00"));
        EXPECT_TRUE(run.set("Potentiometer-1", "Value_Ohm", n + "0"));
        EXPECT_TRUE(run.set("LDR-1", "Lux", n));
        EXPECT_TRUE(run.set("Thermistor-1", "Temp", n + "0"));
        EXPECT_TRUE(run.set("RTD-1", "Temp", n + "1"));
        EXPECT_TRUE(run.set("Strain-1", "Force_N", n + "00"));
        if (i % 30 == 0) {
            EXPECT_TRUE(run.set("Potentiometer-1", "Resistance", n + "000"));
            EXPECT_TRUE(run.set("LDR-1", "Gamma", "0.9"));
            EXPECT_TRUE(run.set("Thermistor-1", "R25", "20000"));
            EXPECT_TRUE(run.set("RTD-1", "R0", "1000"));
            EXPECT_TRUE(run.set("Strain-1", "Temp", n + "0"));
            EXPECT_TRUE(run.set("VarResistor-1", "Max_Resistance", "2000"));
        }
        std::this_thread::yield();
    }

    run.settleAndStop();

    // The last values (i = 299: n = 3; the parameters of i = 270: n = 1).
    auto* var = run.get<VarResistor>("VarResistor-1");
    auto* pot = run.get<Potentiometer>("Potentiometer-1");
    auto* rtd = run.get<RTD>("RTD-1");
    ASSERT_TRUE(var && pot && rtd);
    EXPECT_DOUBLE_EQ(var->getRes(), 300);
    EXPECT_DOUBLE_EQ(pot->resA().getRes(), 30);
    EXPECT_DOUBLE_EQ(pot->resB().getRes(), 1000 - 30);
    EXPECT_NEAR(rtd->getRes(), rtd->resistanceFor(31), 1e-9);
    EXPECT_DOUBLE_EQ(rtd->getR0(), 1000);
}

}  // namespace
