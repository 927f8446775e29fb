// Host updates of the adjustable and controlled sources and the resistor
// array while a run goes on with its own timer thread and step tasks. Built
// with ThreadSanitizer, this is where a setting shared between the host
// thread and the step without an atomic would show.
//
// Only values are asserted: the run is awaited with a generous time-out,
// never timed.

#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "components/common/ThreadedRun.h"
#include "components/passive/Csource.h"
#include "components/passive/FixedVolt.h"
#include "components/passive/ResistorDip.h"
#include "components/passive/VoltSource.h"
#include "framework/IoPin.h"
#include "kernel/eResistor.h"

namespace {

using namespace part_test;

// A voltage source controls a controlled source; a current source and a
// pulled-up array each drive a load.
std::string sources()
{
    return item("Voltage Source", "Voltage Source-1") + item("Csource", "Csource-1")
           + item("Current Source", "Current Source-1") + item("ResistorDip", "ResistorDip-1", {{"PullUp", "true"}})
           + item("Resistor", "Load-1") + item("Resistor", "Load-2") + item("Resistor", "Load-3")
           + item("Ground", "Ground-1") + item("Ground", "Ground-2") + item("Ground", "Ground-3")
           + item("Ground", "Ground-4") + item("Ground", "Ground-5")
           + wire("Voltage Source-1-outPin", "Csource-1-cpPin") + wire("Csource-1-cmPin", "Ground-1-Gnd")
           + wire("Csource-1-s1Pin", "Load-1-lPin") + wire("Load-1-rPin", "Ground-2-Gnd")
           + wire("Csource-1-s2Pin", "Ground-3-Gnd") + wire("Current Source-1-outPin", "Load-2-lPin")
           + wire("Load-2-rPin", "Ground-4-Gnd") + wire("ResistorDip-1-resistor0-ePin0", "Load-3-lPin")
           + wire("Load-3-rPin", "Ground-5-Gnd");
}

TEST(SourcesRun, HostUpdatesDuringAThreadedRun)
{
    ThreadedRun run(sources());
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(1 + i % 7);
        EXPECT_TRUE(run.set("Voltage Source-1", "Value_Volt", n));
        EXPECT_TRUE(run.set("Current Source-1", "Value_Amp", "0.00" + n));
        EXPECT_TRUE(run.set("Csource-1", "Gain", n));
        EXPECT_TRUE(run.set("ResistorDip-1", "Resistance", n + "00"));
        if (i % 30 == 0) {
            EXPECT_TRUE(run.set("Voltage Source-1", "MaxValue", "10"));
            EXPECT_TRUE(run.set("Voltage Source-1", "MinValue", "-1"));
            EXPECT_TRUE(run.set("Csource-1", "CurrSource", i % 60 ? "true" : "false"));
            EXPECT_TRUE(run.set("Csource-1", "CurrControl", "false"));
            EXPECT_TRUE(run.set("Csource-1", "Voltage", n));
            EXPECT_TRUE(run.set("Csource-1", "Current", n));
            EXPECT_TRUE(run.set("ResistorDip-1", "PuVolt", n));
        }
        std::this_thread::yield();
    }

    run.settleAndStop();

    // The last values (i = 299: n = 6; i = 270: a current output).
    auto* volt = run.get<VoltSource>("Voltage Source-1");
    auto* csource = run.get<Csource>("Csource-1");
    auto* dip = run.get<ResistorDip>("ResistorDip-1");
    ASSERT_TRUE(volt && csource && dip);
    EXPECT_EQ(volt->outPin()->getOutHighV(), 6);
    EXPECT_EQ(csource->getGain(), 6);
    EXPECT_TRUE(csource->isCurrSource());
    EXPECT_DOUBLE_EQ(dip->resistor(7)->getRes(), 600);
}

// A window that comes while a host update is half applied (its request
// raised, its level not yet stored) leaves the request for the next window,
// which drives the level the update brought.
TEST(FixedVoltRun, AWindowDuringAHostUpdateLeavesItsRequestForTheNext)
{
    PartCircuit c(item("Fixed Voltage", "Source-1", {{"Voltage", "3"}})
                  + item("Resistor", "Resistor-1", {{"Resistance", "1000"}}) + item("Ground", "Ground-1")
                  + wire("Source-1-outnod", "Resistor-1-lPin") + wire("Resistor-1-rPin", "Ground-1-Gnd"));
    FixedVolt* source = c.get<FixedVolt>("Source-1");
    c.start();
    c.windows(2);
    ASSERT_TRUE(c.set("Source-1", "Voltage", "4"));  // pending: no window since
    std::promise<void> raised;
    std::promise<void> finish;
    std::thread host([&] {
        const auto update = source->holdUpdate();  // as a host update holds it
        source->Component::changed = true;
        raised.set_value();
        finish.get_future().wait();
        source->setVoltage(5);
    });
    raised.get_future().wait();
    c.windows(1);
    finish.set_value();
    host.join();
    c.windows(1);
    EXPECT_NEAR(c.volt("Source-1-outnod"), 5.0, 1e-8);
}

}  // namespace
