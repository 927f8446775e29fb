// The DIP switch bank, built through its construct function in a test
// circuit: a new bank, the "State" mask applied at the next window, "Size"
// growing and shrinking from the end (and refused beyond the mask's bits),
// key toggles, an unconnected pin and a size change during a run.

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ContactTestSupport.h"
#include "common/Eventually.h"
#include "components/electromechanical/SwitchDip.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;
using namespace contact_test;
using Texts = std::vector<std::string>;

// Three lamps: a 5 V rail "Rail-<i>" on switch i's "-pinP" and 1 kOhm
// "R-<i>" from its "-pinN" to ground, for switches 0, 2 and 5.
class DipRig
{
public:
    // The circuit text holds only the rails, resistors and grounds; the bank is built afterwards
    // and its pins joined to them, so the lamp wires can only be made once those pins exist.
    DipRig() : c(text())
    {
        dip = build<SwitchDip>(&SwitchDip::construct, "SwitchDip", "SwitchDip-1");
        for (int i : kLamps)
            wireLamp(i);
    }

    // Switches 0, 2 and 5 let one mask test both kinds of bit: "State" 5 (binary 101) keeps 0 and
    // 2 on and turns 5 off, and shrinking to 4 deletes switch 5 while 0 and 2 stay.
    static constexpr int kLamps[] = {0, 2, 5};

    // For i = 2 this adds "Rail-2", "R-2" and "Ground-2", and wires "R-2-rPin" to "Ground-2-Gnd";
    // the rail and the resistor's left pin stay free for wireLamp.
    static std::string text()
    {
        std::string t;
        for (int i : kLamps) {
            const std::string n = std::to_string(i);
            t += item("Rail", "Rail-" + n, {{"Voltage", "5"}}) + item("Resistor", "R-" + n, {{"Resistance", "1000"}})
                 + item("Ground", "Ground-" + n) + wire("R-" + n + "-rPin", "Ground-" + n + "-Gnd");
        }
        return t;
    }

    void wireLamp(int i)
    {
        const std::string n = std::to_string(i);
        Circuit* circuit = c.circuit();
        join(circuit, circuit->getPin("Rail-" + n + "-outnod"), pin(i, "P"));
        join(circuit, pin(i, "N"), circuit->getPin("R-" + n + "-lPin"));
    }

    // Returns null once the switch is gone, as the shrink test expects for switch 5.
    Pin* pin(int i, const char* side) const
    {
        return c.circuit()->getPin("SwitchDip-1-switch" + std::to_string(i) + "-pin" + side);
    }

    // Which of the lamps see their rail.
    std::vector<bool> lit() const
    {
        std::vector<bool> result;
        // 2.5 V is half the rail, so a lamp counts as lit only when its switch joins the rail to
        // the resistor.
        for (int i : kLamps)
            result.push_back(c.volt("R-" + std::to_string(i) + "-lPin") > 2.5);
        return result;
    }

    std::vector<bool> switches() const
    {
        std::vector<bool> on;
        // Reads every switch the bank has now, so the vector's length follows "Size".
        for (int i = 0; i < dip->getSize(); ++i)
            on.push_back(dip->isOn(i));
        return on;
    }

    PartCircuit c;
    std::unique_ptr<SwitchDip> dip;  // goes before the circuit
};

TEST(SwitchDip, ANewBankHasEightConductingSwitches)
{
    DipRig rig;
    SwitchDip& dip = *rig.dip;
    EXPECT_EQ(dip.getPropStr("Size"), "8 _Lines");
    EXPECT_DOUBLE_EQ(dip.getProperty("Size")->getValue(), 8);
    // 255 sets the low eight bits, one per switch.
    EXPECT_DOUBLE_EQ(dip.getProperty("State")->getValue(), 255);
    EXPECT_EQ(rig.switches(), std::vector<bool>(8, true));
    const Texts ids = pin_ids(dip);
    // Two pins per switch, P before N, in switch order.
    ASSERT_EQ(ids.size(), 16u);
    EXPECT_EQ(ids[0], "SwitchDip-1-switch0-pinP");
    EXPECT_EQ(ids[1], "SwitchDip-1-switch0-pinN");
    EXPECT_EQ(ids[15], "SwitchDip-1-switch7-pinN");
    for (Pin* pin : dip.getPins())
        EXPECT_EQ(pin->getIndex(), 0) << pin->getId();

    rig.c.start();
    rig.c.windows();
    EXPECT_EQ(rig.lit(), (std::vector<bool>{true, true, true}));
    // 5 V over the switch's 1 mOhm and 1 kOhm.
    EXPECT_NEAR(rig.c.volt("R-2-lPin"), 5.0 * 1000 / 1000.001, 1e-6);
}

TEST(SwitchDip, StateAppliesAtTheNextWindow)
{
    DipRig rig;
    rig.c.start();
    rig.c.windows();
    // Mask 5 sets bits 0 and 2; the switches report it at once, but the lamps keep the old state
    // until the next window applies it.
    ASSERT_TRUE(rig.dip->setPropStr("State", "5"));
    EXPECT_EQ(rig.switches(), (std::vector<bool>{true, false, true, false, false, false, false, false}));
    EXPECT_EQ(rig.lit(), (std::vector<bool>{true, true, true})) << "applied before the window";
    rig.c.windows();
    // Bit 5 is clear, so the third lamp goes dark, and the window consumes the changed flag.
    EXPECT_EQ(rig.lit(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(rig.dip->eElement::changed);

    // The present mask is ignored.
    rig.dip->setState(5);
    EXPECT_FALSE(rig.dip->eElement::changed);
}

TEST(SwitchDip, KeysToggleTheirSwitch)
{
    DipRig rig;
    struct Case
    {
        int key;
        int mask;
        bool changed;
    };
    // Key 3 toggles bit 3: 255 minus 8 gives 247, and a second press restores 255. Keys 8 and -1
    // lie outside switches 0 to 7 and leave both mask and flag alone.
    const std::vector<Case> cases = {{3, 247, true}, {3, 255, true}, {8, 255, false}, {-1, 255, false}};
    for (const Case& k : cases) {
        rig.dip->eElement::changed = false;
        rig.dip->keyPressed(k.key);
        EXPECT_EQ(rig.dip->getState(), k.mask) << k.key;
        EXPECT_EQ(rig.dip->eElement::changed, k.changed) << k.key;
    }
    // From mask 0, key 5 sets only bit 5 (mask 32), so only the third lamp lights.
    rig.dip->setState(0);
    rig.dip->keyPressed(5);
    rig.c.start();
    rig.c.windows();
    EXPECT_EQ(rig.lit(), (std::vector<bool>{false, false, true}));
}

TEST(SwitchDip, SizeGrowsAndShrinksFromTheEnd)
{
    DipRig rig;
    SwitchDip& dip = *rig.dip;
    struct Case
    {
        const char* size;
        bool applied;
        int switches;
        int mask;
        const char* log;
    };
    // Growing from 8 to 10 turns the new switches on (255 + 256 + 512 = 1023); "0" is taken as 8
    // and "-1" leaves no switches, while the mask stays; "33" is refused with the logged error;
    // "32" sets all 32 bits, which reads -1 as a signed int.
    const std::vector<Case> cases = {
        {"4", true, 4, 255, ""},  // the mask stays
        {"10", true, 10, 1023, ""},
        {"0", true, 8, 1023, ""},
        {"33", false, 8, 1023, "Error: SwitchDip-1 Size: \"33\" is more than 32\n"},
        {"-1", true, 0, 1023, ""},
        {"32", true, 32, -1, ""},
    };
    for (const Case& k : cases) {
        // A fresh capture per case, so each log is compared alone.
        StderrCapture err;
        EXPECT_EQ(dip.getProperty("Size")->setValStr(k.size), k.applied) << k.size;
        EXPECT_EQ(dip.getSize(), k.switches) << k.size;
        EXPECT_EQ(dip.getPins().size(), 2u * static_cast<unsigned>(k.switches)) << k.size;
        EXPECT_EQ(dip.getState(), k.mask) << k.size;
        EXPECT_EQ(err.text(), k.log) << k.size;
    }
    EXPECT_EQ(rig.switches(), std::vector<bool>(32, true));
}

TEST(SwitchDip, ShrinkingDeletesThePinsAndTheirWires)
{
    DipRig rig;
    // Shrinking to 4 deletes switches 4 to 7 with their wires, so the rail for lamp 5 loses its
    // connector, while switch 2 keeps its wire and the mask keeps 255.
    ASSERT_TRUE(rig.dip->setPropStr("Size", "4"));
    EXPECT_EQ(rig.pin(5, "P"), nullptr);
    EXPECT_EQ(rig.c.circuit()->getPin("Rail-5-outnod")->getConnector(), nullptr);
    EXPECT_NE(rig.pin(2, "P")->getConnector(), nullptr);
    EXPECT_DOUBLE_EQ(rig.dip->getProperty("State")->getValue(), 255);

    // Switch 5 comes back with new, unwired pins; its mask bit is still set, so rewiring it lights
    // the lamp again.
    ASSERT_TRUE(rig.dip->setPropStr("Size", "10"));
    EXPECT_EQ(rig.pin(9, "N")->getId(), "SwitchDip-1-switch9-pinN");
    EXPECT_EQ(rig.pin(5, "P")->getConnector(), nullptr);  // made anew, unwired
    rig.wireLamp(5);
    rig.c.start();
    rig.c.windows();
    EXPECT_EQ(rig.lit(), (std::vector<bool>{true, true, true}));
}

TEST(SwitchDip, ASizeChangeDuringARunStopsIt)
{
    DipRig rig;
    rig.c.start();
    {
        StdoutCapture out;
        // Even the present size stops a running simulation; the capture takes what the stop
        // prints.
        ASSERT_TRUE(rig.dip->setPropStr("Size", "8"));
    }
    EXPECT_EQ(rig.c.sim()->simState(), Simulator::kStopped);
    rig.c.start();
    StderrCapture err;
    // A refused size changes nothing, so the run keeps going.
    EXPECT_FALSE(rig.dip->getProperty("Size")->setValStr("40"));
    EXPECT_EQ(rig.c.sim()->simState(), Simulator::kRunning);
}

TEST(SwitchDip, ASwitchWithAnUnconnectedPinAddsNothing)
{
    DipRig rig;
    // With pin N loose, switch 2 adds no contact to either node.
    rig.pin(2, "N")->removeConnector();
    rig.c.start();
    rig.c.windows();
    EXPECT_EQ(rig.pin(2, "N")->getNode(), nullptr);
    ASSERT_NE(rig.pin(2, "P")->getNode(), nullptr);
    // The rail's node holds the rail's own entry only.
    EXPECT_NEAR(rig.c.volt("Rail-2-outnod"), 5.0, 1e-9);
    // The 1 mOhm contact adds 1/0.001 = 1000 S to a rail node; Rail-0's node has it and Rail-2's
    // must not, so they differ by exactly 1000.
    EXPECT_NEAR(rig.pin(2, "P")->getNode()->getTotalAdmit(), rig.c.node("Rail-0-outnod")->getTotalAdmit() - 1000, 1e-6);
    EXPECT_EQ(rig.lit(), (std::vector<bool>{true, false, true}));
}

TEST(SwitchDip, RemoveDeletesEverySwitch)
{
    DipRig rig;
    // Removal deletes every pin and wire, leaving a size of 0.
    rig.dip->remove();
    EXPECT_EQ(rig.dip->getSize(), 0);
    EXPECT_TRUE(rig.dip->getPins().empty());
    EXPECT_EQ(rig.pin(0, "P"), nullptr);
    EXPECT_EQ(rig.c.circuit()->getPin("Rail-0-outnod")->getConnector(), nullptr);
}

// Masks and keys while the run goes on with its own timer thread and step
// tasks (the suite reruns this under ThreadSanitizer); the voltages are
// read with the run paused.
TEST(SwitchDip, MaskChangesDuringAThreadedRun)
{
    // No console capture: the Simulator's threads write to the console too.
    auto circuit = std::make_unique<Circuit>(header() + DipRig::text());
    // Built straight from construct, outside PartCircuit, so the test owns the bank and must
    // release it itself.
    std::unique_ptr<SwitchDip> dip(dynamic_cast<SwitchDip*>(SwitchDip::construct("SwitchDip", "SwitchDip-1")));
    for (int i : DipRig::kLamps) {
        const std::string n = std::to_string(i);
        const std::string name = "SwitchDip-1-switch" + n;
        join(circuit.get(), circuit->getPin("Rail-" + n + "-outnod"), circuit->getPin(name + "-pinP"));
        join(circuit.get(), circuit->getPin(name + "-pinN"), circuit->getPin("R-" + n + "-lPin"));
    }
    Simulator* sim = circuit->getSimulator();
    sim->startSim(false);
    // Each mask write and key press happens under the circuit's mutex, and the yield gives the
    // run's threads a turn in between.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<std::mutex> lock(circuit->getMutex());
            EXPECT_TRUE(dip->setPropStr("State", std::to_string(i % 64)));
            dip->keyPressed(i % 8);
        }
        std::this_thread::yield();
    }
    // The last mask, 7, with switch 7 toggled: switches 0, 1, 2 and 7 on.
    EXPECT_EQ(dip->getState(), 0x87);
    // Polls sim time rather than pausing at once, so at least three reactive steps, and their
    // windows, pass after the last change.
    const std::uint64_t reached = sim->getSimTime();
    EXPECT_TRUE(eventually([&] { return sim->getSimTime() >= reached + 3 * sim->getReactiveStep(); }));
    sim->pauseSim();
    EXPECT_GT(circuit->getPin("R-0-lPin")->getNode()->getVolt(), 4.9);
    EXPECT_GT(circuit->getPin("R-2-lPin")->getNode()->getVolt(), 4.9);
    // 0x87 leaves bit 5 clear, so the third lamp must be dark.
    EXPECT_LT(circuit->getPin("R-5-lPin")->getNode()->getVolt(), 1e-6);
    sim->stopSim();
    // The bank goes before the circuit, the same order DipRig's members keep.
    dip.reset();
    circuit.reset();
}

}  // namespace
