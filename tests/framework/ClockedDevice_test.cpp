// The clocked device: clock states per trigger mode, inverted clocks, and
// trigger-mode changes during a run.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "framework/Connector.h"
#include "framework/IoPin.h"
#include "framework/eClockedDevice.h"
#include "kernel/eNode.h"

namespace {

// Evaluates its clock whenever a watched node changes.
class CountingDevice : public eClockedDevice
{
public:
    using eClockedDevice::eClockedDevice;
    // Records the clock state after each notification from a watched node; the stamp test reads
    // the first entry to see whether a low-to-high change was taken as a rising edge.
    void voltChanged() override
    {
        updateClock();
        seen.push_back(getClockState());
    }
    std::vector<int> seen;
};

class ClockedDeviceTest : public CircuitTest
{
protected:
    // Both thresholds sit at 2.5 V, so the 0 V and 5 V used by `states` read cleanly low and high.
    // The pin is owned by `comp` and handed to the device as its clock.
    ClockedDeviceTest() : comp("FlipFlopD", "FF-1"), device("FF-1-clocked")
    {
        clock = new IoPin("FF-1-clk", 0, &comp, IoPin::input);
        clock->setInputHighV(2.5);
        clock->setInputLowV(2.5);
        device.setClockPin(clock);
    }

    // The clock states seen for a series of levels.
    std::vector<int> states(const std::vector<bool>& levels)
    {
        // The node is local, so the pin is attached only for the loop and detached before
        // returning. Otherwise the pin would keep a pointer to a node that no longer exists.
        eNode node("");
        clock->setNode(&node);
        std::vector<int> result;
        for (bool level : levels) {
            node.setVolt(level ? 5 : 0);
            device.updateClock();
            result.push_back(device.getClockState());
        }
        clock->setNode(nullptr);
        return result;
    }

    RecordingComponent comp;
    CountingDevice device;
    IoPin* clock;
};

TEST_F(ClockedDeviceTest, StatesPerTriggerMode)
{
    struct Case
    {
        int mode;
        std::vector<bool> levels;
        std::vector<int> states;
    };
    // For triggerClock the expected states are 0 while low, 1 on the first high sample, 2 while
    // staying high, and 3 on the first low after high. triggerEnable follows the level, and
    // triggerNone gives 1 whatever the level.
    const std::vector<Case> cases = {
        {eClockedDevice::triggerClock, {false, true, true, false, false}, {0, 1, 2, 3, 0}},
        {eClockedDevice::triggerEnable, {true, true, false}, {1, 1, 0}},
        {eClockedDevice::triggerNone, {true, false, true}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        device.setTriggerMode(c.mode);
        // The clocked modes are stamped first, so each case starts from the state `stamp` sets
        // rather than from the previous case's last sample.
        if (c.mode != eClockedDevice::triggerNone)
            device.stamp();
        EXPECT_EQ(states(c.levels), c.states) << c.mode;
    }
}

TEST_F(ClockedDeviceTest, WithoutAClockPinEveryModeGivesRising)
{
    // With no clock pin, every mode gives clockRising after stamp and update. Inverting and
    // releasing the absent pin must simply do nothing harmful.
    eClockedDevice bare("bare");
    for (int mode : {0, 1, 2}) {
        bare.setTriggerMode(mode);
        bare.stamp();
        bare.updateClock();
        EXPECT_EQ(bare.getClockState(), eClockedDevice::clockRising) << mode;
    }
    EXPECT_FALSE(bare.getClockInverted());
    bare.setClockInverted(true);
    bare.releaseClockPin();
}

TEST_F(ClockedDeviceTest, InvertedClockStartsHigh)
{
    device.setClockInverted(true);
    EXPECT_TRUE(device.getClockInverted());
    // Stamping after inverting makes the starting level inverted too. A low pin therefore reads
    // high, giving 2 (no edge), then 3 on the high pin, then 1 on low again.
    device.stamp();
    // A low pin voltage reads high: no rising edge at first.
    EXPECT_EQ(states({false, true, false}), (std::vector<int>{2, 3, 1}));
}

TEST_F(ClockedDeviceTest, TriggerChangeStopsARunAndModeNoneReleasesTheClockWire)
{
    RecordingComponent other("Clock", "Clock-1");
    Pin* source = other.addPin("out", 0);
    auto* wire = new Connector("Connector", "W-1", source, clock);
    circuit->addConnector(wire);

    // While the simulator is stopped, the new mode is only stored and the wire stays attached.
    device.setTriggerMode(eClockedDevice::triggerEnable);  // stopped: only stored
    EXPECT_EQ(device.getTriggerMode(), eClockedDevice::triggerEnable);
    EXPECT_EQ(clock->getConnector(), wire);

    startRun();
    {
        StdoutCapture out;
        // During a run, switching to triggerNone stops the simulation and removes the wire from
        // both pins and from the circuit. The capture swallows what the change prints.
        device.setTriggerMode(eClockedDevice::triggerNone);
    }
    EXPECT_EQ(sim()->simState(), Simulator::kStopped);
    EXPECT_EQ(clock->getConnector(), nullptr);
    EXPECT_EQ(source->getConnector(), nullptr);
    EXPECT_TRUE(circuit->getConnectors().empty());
}

TEST_F(ClockedDeviceTest, ClockWatchIsSetAtStamp)
{
    RecordingComponent other("Clock", "Clock-1");
    auto* source = new IoPin("Clock-1-out", 0, &other, IoPin::output);
    other.pinTable().push_back(source);
    source->setOutHighV(5);
    Connector wire("Connector", "W-1", source, clock);
    // The wire joins the two pins before the run, so stamping finds a node on the clock pin to
    // watch.
    startRun();  // stamps the device: it watches the clock node
    ASSERT_NE(clock->getNode(), nullptr);
    source->setOutState(true);
    // Running the circuit propagates the source going high, which triggers voltChanged.
    sim()->runCircuit();
    ASSERT_FALSE(device.seen.empty());
    EXPECT_EQ(device.seen.front(), eClockedDevice::clockRising);
    stopRun();
}

}  // namespace
