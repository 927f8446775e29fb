// Digital pins: the admittance and source values of each mode, thresholds
// with hysteresis, high impedance, impedance changes, scheduled changes
// and slopes in a run, and the pin state codes.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "framework/Connector.h"
#include "framework/IoPin.h"
#include "kernel/eNode.h"

namespace {

// Every pin is created on the one recording component "G-1". Each pin's index is the size of that
// component's pin table when the pin is made.
class IoPinTest : public CircuitTest
{
protected:
    IoPinTest() : comp("Gate", "G-1") {}

    IoPin* pin(int mode, const std::string& name = "p")
    {
        // The new IoPin is appended to comp's table, so it is counted when the next pin takes its
        // index.
        auto* p = new IoPin("G-1-" + name, static_cast<int>(comp.pinTable().size()), &comp, mode);
        comp.pinTable().push_back(p);
        return p;
    }

    // The pin wired to a bare pin, so that a run puts it on a node of its own.
    IoPin* wiredPin(int mode)
    {
        IoPin* p = pin(mode);
        // The bare partner pin has the fixed index 9 and name "x".
        Pin* other = comp.addPin("x", 9);
        // Connectors are kept here, and this member is declared after comp. It is therefore
        // destroyed before comp and its pins.
        wires.push_back(std::make_unique<Connector>("Connector", "W", p, other));
        return p;
    }

    // One step window per batch.
    void oneWindowPerBatch() { sim()->setSpeed(0.05); }

    RecordingComponent comp;
    std::vector<std::unique_ptr<Connector>> wires;
};

// The admittance and output voltage a freshly made pin of one mode must report.
struct ModeCase
{
    int mode;
    double admit;
    double outVolt;
};

TEST_F(IoPinTest, NewPinValuesPerMode)
{
    // For openCo the output voltage is the current divided by the admittance: 1e-9 × 1e-9 / (0.025
    // + 1e-9). The product with getAdmit therefore gives back the 1e-18 that is stamped.
    const std::vector<ModeCase> cases = {
        {IoPin::undef_mode, 1.0 / 1e-9, 1e-9},
        {IoPin::input, 1e-14, 0},
        {IoPin::openCo, 0.025 + 1e-9, 1e-9 * 1e-9 / (0.025 + 1e-9)},
        {IoPin::output, 0.025, 1e-9},
        {IoPin::source, 999999999.9999999, 1e-9},
    };
    for (const ModeCase& c : cases) {
        IoPin* p = pin(c.mode, "m" + std::to_string(c.mode));
        EXPECT_EQ(p->getPinMode(), c.mode);
        // The tolerance is relative to the expected admittance, so the very large source value and
        // the 1e-14 input value are both checked to about twelve digits.
        EXPECT_NEAR(p->getAdmit(), c.admit, c.admit * 1e-12) << c.mode;
        // Output voltages are about 1e-9 or smaller, so a fixed 1e-24 tolerance suffices.
        EXPECT_NEAR(p->getOutVolt(), c.outVolt, 1e-24) << c.mode;
    }
}

TEST_F(IoPinTest, PullupAddsOneSiemensTowardTheHighLevel)
{
    IoPin* p = pin(IoPin::input);
    p->setOutHighV(5);
    p->setPullup(true);
    // The pullup adds 1 S to the input's 1e-14 S. The output voltage is scaled so that admittance
    // × voltage is 5, which equals 1 S × 5 V.
    EXPECT_DOUBLE_EQ(p->getAdmit(), 1 + 1e-14);
    EXPECT_DOUBLE_EQ(p->getOutVolt() * p->getAdmit(), 5);  // the stamped current
    p->setPullup(false);
    EXPECT_DOUBLE_EQ(p->getAdmit(), 1e-14);

    IoPin* out = pin(IoPin::output, "o");
    out->setPullup(true);  // push-pull outputs ignore it
    EXPECT_DOUBLE_EQ(out->getAdmit(), 0.025);
}

TEST_F(IoPinTest, OutputStateSetsTheLevelOrTheSinkingAdmittance)
{
    IoPin* out = pin(IoPin::output, "o");
    out->setOutHighV(5);
    out->setOutLowV(0.2);
    out->setOutState(true);
    EXPECT_DOUBLE_EQ(out->getOutVolt(), 5);
    EXPECT_DOUBLE_EQ(out->getAdmit(), 0.025);
    out->setInverted(true);  // the output follows the inversion
    // An inverted output drives the low level, 0.2 V, while its state is true.
    EXPECT_DOUBLE_EQ(out->getOutVolt(), 0.2);

    IoPin* oc = pin(IoPin::openCo, "oc");
    EXPECT_DOUBLE_EQ(oc->getGLow(), 0.025);
    oc->setOutState(true);
    // An open-collector pin sinks with 0.025 S while low. Once set true it leaves only 1e-8 S.
    EXPECT_DOUBLE_EQ(oc->getGLow(), 1e-8);

    IoPin* in = pin(IoPin::input, "in");
    in->setOutState(true);  // inputs keep their values
    EXPECT_DOUBLE_EQ(in->getAdmit(), 1e-14);
}

// The input switches high only above the high threshold and low only below the low threshold.
// Between them it keeps its last level.
TEST_F(IoPinTest, InputThresholdsHaveHysteresis)
{
    IoPin* p = pin(IoPin::input);
    p->setInputHighV(2.0);
    p->setInputLowV(1.0);
    eNode node("");
    p->setNode(&node);
    struct Step
    {
        double volt;
        bool level;
    };
    // 2.0 stays low and 2.01 turns high, so the high threshold must be exceeded. 1.0 stays high,
    // so the low threshold must be undercut.
    const std::vector<Step> steps = {{3.0, true},  {1.5, true},  {0.5, false}, {1.5, false},
                                     {2.0, false}, {2.01, true}, {1.0, true}};
    for (bool inverted : {false, true}) {
        // With inversion every expected level is flipped, which is why the expectation compares
        // against level != inverted.
        p->setInverted(inverted);
        for (const Step& s : steps) {
            node.setVolt(s.volt);
            EXPECT_EQ(p->getInpState(), s.level != inverted) << s.volt << " inverted " << inverted;
        }
        // The voltage is driven to 0 and read, so the next pass starts from a low level as the
        // first one did.
        node.setVolt(0);
        p->getInpState();
    }
    // The pin is detached before the local node goes out of scope.
    p->setNode(nullptr);
}

TEST_F(IoPinTest, HighImpedanceAndBack)
{
    IoPin* out = pin(IoPin::output);
    out->setOutHighV(5);
    out->setOutLowV(0);
    out->setOutState(true);
    out->setStateZ(true);
    // In high impedance the pin stamps 1e-11 S and no voltage, whatever its output state.
    EXPECT_DOUBLE_EQ(out->getAdmit(), 1e-11);
    EXPECT_DOUBLE_EQ(out->getOutVolt(), 0);

    out->setOutputImp(25);  // only stored while high impedance
    EXPECT_DOUBLE_EQ(out->getAdmit(), 1e-11);
    out->setOpenImp(1e10);
    // The open impedance sets the high-impedance admittance: 1/1e10 = 1e-10 S.
    EXPECT_DOUBLE_EQ(out->getAdmit(), 1e-10);

    out->setStateZ(false);
    // Leaving high impedance applies the 25 Ω stored above, giving 1/25 = 0.04 S, and restores the
    // 5 V of the true state.
    EXPECT_DOUBLE_EQ(out->getAdmit(), 0.04);
    EXPECT_DOUBLE_EQ(out->getOutVolt(), 5);
    out->setOutputImp(50);
    // Outside high impedance a new output impedance applies at once: 1/50 = 0.02 S.
    EXPECT_DOUBLE_EQ(out->getAdmit(), 0.02);
}

TEST_F(IoPinTest, InputImpedanceAppliesInInputMode)
{
    IoPin* in = pin(IoPin::input);
    in->setInputImp(1e6);
    // 1/1e6 Ω gives 1e-6 S. The value is kept across the switch to output and back.
    EXPECT_DOUBLE_EQ(in->getAdmit(), 1e-6);
    in->setPinMode(IoPin::output);
    EXPECT_DOUBLE_EQ(in->getAdmit(), 0.025);
    in->setPinMode(IoPin::input);
    EXPECT_DOUBLE_EQ(in->getAdmit(), 1e-6);
}

TEST_F(IoPinTest, SourcePinHoldsItsNodeAtTheHighLevel)
{
    IoPin* p = wiredPin(IoPin::source);
    p->setOutHighV(3.3);
    startRun();
    p->setOutState(true);
    sim()->runCircuit();
    ASSERT_NE(p->getNode(), nullptr);
    EXPECT_NEAR(p->getNode()->getVolt(), 3.3, 1e-9);
    // A source pin's other node is the shared ground node.
    EXPECT_EQ(p->getOtherNode(), IoPin::groundNode());
    stopRun();
}

TEST_F(IoPinTest, ScheduledChangesApplyLaterAndReplaceEachOther)
{
    IoPin* p = wiredPin(IoPin::output);
    p->setOutHighV(5);
    startRun();
    // All scheduled times below are offsets from this run time.
    const std::uint64_t now = sim()->getSimTime();

    p->scheduleState(true, 0);  // without a delay and slopes: at once
    EXPECT_TRUE(p->getOutState());
    // An event time of 0 means no change is pending.
    EXPECT_EQ(p->getEventTime(), 0u);

    p->scheduleState(false, 1000);
    EXPECT_EQ(p->getEventTime(), now + 1000);
    p->scheduleState(false, 3000);  // already pending: nothing changes
    EXPECT_EQ(p->getEventTime(), now + 1000);
    p->scheduleState(true, 500);  // replaces the pending change
    EXPECT_EQ(p->getEventTime(), now + 500);
    // A pending change is applied only when it falls due, so the state read here is still the true
    // set at once above.
    EXPECT_TRUE(p->getOutState());

    p->toggleOutState(200);
    // toggleOutState schedules the opposite of the current true state, due 200 later.
    EXPECT_EQ(p->getEventTime(), now + 200);
    sim()->runCircuit();
    EXPECT_FALSE(p->getOutState());
    EXPECT_EQ(p->getEventTime(), 0u);
    // After the change the node sits at the pin's low level, the 1e-9 seen for output mode in the
    // mode table.
    EXPECT_NEAR(p->getNode()->getVolt(), 1e-9, 1e-12);
    stopRun();
}

TEST_F(IoPinTest, SlopeRampsThroughIntermediateLevels)
{
    IoPin* p = wiredPin(IoPin::output);
    p->setOutHighV(4);
    p->setOutLowV(0);
    // The clock period of 937 becomes the spacing between slope steps.
    sim()->getClock().setPeriod(937);
    oneWindowPerBatch();
    startRun();
    // The step count is set after the run starts. With four steps the 0 to 4 V swing rises 1 V per
    // step.
    p->setSteps(4);
    const std::uint64_t start = sim()->getSimTime();

    p->scheduleState(true, 0);
    EXPECT_TRUE(p->getOutState());  // the state being reached
    // The target state is reported at once, and the first intermediate step is due one period
    // after the start.
    EXPECT_EQ(p->getEventTime(), start + 937);

    ASSERT_TRUE(sim()->rewriteChangedNodes());
    EXPECT_NEAR(p->getNode()->getVolt(), 1e-5, 1e-12);  // the first step's level

    // Events are due 937 ps apart; each window ends on one.
    const std::vector<double> levels = {1, 2, 3, 4};
    // Each window ends on the next due step, so after i + 1 windows the time is start + 937 × (i +
    // 1) and the level is i + 1 volts.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        sim()->runCircuit();
        EXPECT_EQ(sim()->getSimTime(), start + 937 * (i + 1));
        EXPECT_NEAR(p->getNode()->getVolt(), levels[i], 1e-9) << i;
    }
    // The final state came 4 x 937 = 3748 ps after the start.
    EXPECT_EQ(p->getEventTime(), 0u);
    // The step counter is back to 0 once the final level is reached.
    EXPECT_EQ(p->nlStep, 0);
    stopRun();
}

TEST_F(IoPinTest, PinStateCodes)
{
    eNode node("");
    struct Case
    {
        int mode;
        bool outState;
        double volt;
        bool z;
        int code;
    };
    // Each case gives a mode, an output state, a node voltage and the Z flag, together with the
    // code getPinState must then report.
    const std::vector<Case> cases = {
        {IoPin::input, false, 3.0, false, 7},     {IoPin::input, false, 0.0, false, 6},
        {IoPin::output, false, 3.0, false, 5},    {IoPin::output, true, 0.0, false, 4},
        {IoPin::openCo, false, 0.0, false, 2},    {IoPin::openCo, true, 0.0, false, 1},
        {IoPin::openCo, true, 3.0, false, 3},     {IoPin::output, true, 3.0, true, 0},
        {IoPin::undef_mode, true, 3.0, false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        IoPin* p = pin(c.mode, "s" + std::to_string(n++));
        // State and Z are set before the node is attached and its voltage set, so updateStep sees
        // all four inputs together.
        p->setOutState(c.outState);
        p->setStateZ(c.z);
        p->setNode(&node);
        node.setVolt(c.volt);
        p->updateStep();
        EXPECT_EQ(p->getPinState(), c.code) << "mode " << c.mode << " volt " << c.volt;
        // Each pin is detached before the next case reuses the same node.
        p->setNode(nullptr);
    }
    IoPin* unused = pin(IoPin::input, "unused");
    unused->setUnused(true);
    unused->setNode(&node);
    node.setVolt(5);
    unused->updateState();
    // A pin marked unused reports code 0, even at 5 V.
    EXPECT_EQ(unused->getPinState(), 0);
    unused->setNode(nullptr);
}

TEST_F(IoPinTest, ExternallyStampedPinKeepsTheFarNodeItsOwnerGave)
{
    IoPin* p = wiredPin(IoPin::output);
    eNode mine("");
    p->setExternalStamp(true);
    // With external stamping the owner supplies the far node, and the run start leaves it in place
    // rather than replacing it as for the source pin.
    p->setOtherNode(&mine);
    startRun();
    EXPECT_EQ(p->getOtherNode(), &mine);
    stopRun();
}

TEST_F(IoPinTest, InitializeClearsTheStates)
{
    IoPin* p = pin(IoPin::source);
    // A source pin starts with its output state true. initialize clears both the state and the
    // next state.
    EXPECT_TRUE(p->getOutState());
    p->initialize();
    EXPECT_FALSE(p->getOutState());
    EXPECT_FALSE(p->getNextState());
}

}  // namespace
