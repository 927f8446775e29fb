// The contact grid: pin and element layouts for single and double throw,
// with and without reserved leading pins, contact admittances, pole counts,
// and rebuilds that stop a run and drop the wires of the contact pins.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContactTestSupport.h"
#include "components/electromechanical/MechContact.h"
#include "components/electromechanical/Switch.h"
#include "framework/Connector.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;
using namespace contact_test;
using Texts = std::vector<std::string>;

// A contact grid behind two reserved pins and four reserved element pins,
// laid out as a relay lays out its coil.
class ReservedContacts : public MechContact
{
public:
    // Mimics a relay: two coil pins at indexes 0 and 1 and four empty element pin slots exist
    // before setupSwitches runs. The contact pins and element pins must therefore start after
    // them. The constructor lays out one 1x1 grid, and the tests call setupSwitches again over it.
    explicit ReservedContacts(const std::string& id) : MechContact("Reserved", id)
    {
        // Tells setupSwitches where the contact element pins begin; the four null entries below
        // fill those slots.
        m_reservedEpins = 4;
        m_pins.assign(4, nullptr);
        m_pin.resize(2);
        m_pin[0] = new Pin(id + "-coilA", 0, this);
        m_pin[1] = new Pin(id + "-coilB", 1, this);
        setupSwitches(1, 1);
    }
};

// The ids of the element pins (empty text for an empty entry).
Texts element_pin_ids(MechContact& contact)
{
    // Null slots become empty text, so the reserved entries appear as "" in the expected lists
    // instead of being dereferenced.
    Texts ids;
    for (int i = 0; i < contact.getNumEpins(); ++i) {
        ePin* pin = contact.getEpin(i);
        ids.push_back(pin ? pin->getId() : std::string());
    }
    return ids;
}

// For each case: whether the reserved pins are present, the grid size, and the expected pin ids,
// pin indexes and element pin ids.
struct LayoutCase
{
    bool reserved;
    int poles;
    int throws;
    Texts pins;
    std::vector<int> indexes;
    Texts elementPins;
};

TEST(MechContact, PinAndElementLayouts)
{
    // Each pole has one pole pin (index 0) followed by its throw pins (index 1). A pole pin is
    // named pinP<k>, where k is its position in the pin list; throw pins are named switch<n>pinN,
    // with contacts counted across poles. For example, 2x2 gives pinP0, switch0, switch1, pinP3,
    // switch2, switch3. With the two coil pins in front, the same grid gives pinP2 and pinP5.
    // Element pins come in pairs, the P terminal then the N terminal.
    const std::vector<LayoutCase> cases = {
        {false, 1, 1, {"X-3-pinP0", "X-3-switch0pinN"}, {0, 1}, {"X-3-switch0pinP", "X-3-switch0pinN"}},
        {false,
         2,
         2,
         {"X-3-pinP0", "X-3-switch0pinN", "X-3-switch1pinN", "X-3-pinP3", "X-3-switch2pinN", "X-3-switch3pinN"},
         {0, 1, 1, 0, 1, 1},
         {"X-3-switch0pinP", "X-3-switch0pinN", "X-3-switch1pinP", "X-3-switch1pinN", "X-3-switch2pinP",
          "X-3-switch2pinN", "X-3-switch3pinP", "X-3-switch3pinN"}},
        {true,
         1,
         1,
         {"X-3-coilA", "X-3-coilB", "X-3-pinP2", "X-3-switch0pinN"},
         {0, 1, 0, 1},
         {"", "", "", "", "X-3-switch0pinP", "X-3-switch0pinN"}},
        {true,
         2,
         2,
         {"X-3-coilA", "X-3-coilB", "X-3-pinP2", "X-3-switch0pinN", "X-3-switch1pinN", "X-3-pinP5", "X-3-switch2pinN",
          "X-3-switch3pinN"},
         {0, 1, 0, 1, 1, 0, 1, 1},
         {"", "", "", "", "X-3-switch0pinP", "X-3-switch0pinN", "X-3-switch1pinP", "X-3-switch1pinN", "X-3-switch2pinP",
          "X-3-switch2pinN", "X-3-switch3pinP", "X-3-switch3pinN"}},
    };
    for (const LayoutCase& k : cases) {
        // Labels failures, for example as "1 2x2" for the reserved two-pole double-throw case.
        SCOPED_TRACE(std::to_string(k.reserved) + " " + std::to_string(k.poles) + "x" + std::to_string(k.throws));
        PartCircuit c("");
        std::unique_ptr<MechContact> contact;
        if (k.reserved)
            contact = std::make_unique<ReservedContacts>("X-3");
        else
            contact = std::make_unique<MechContact>("Test", "X-3");
        // Lays out the case's grid. For the reserved class this rebuilds over the 1x1 grid made in
        // its constructor.
        contact->setupSwitches(k.poles, k.throws);

        EXPECT_EQ(pin_ids(*contact), k.pins);
        std::vector<int> indexes;
        for (Pin* pin : contact->getPins())
            indexes.push_back(pin->getIndex());
        EXPECT_EQ(indexes, k.indexes);
        EXPECT_EQ(element_pin_ids(*contact), k.elementPins);
        // Every pin is registered in the circuit under its own id.
        for (Pin* pin : contact->getPins())
            EXPECT_EQ(c.circuit()->getPin(pin->getId()), pin) << pin->getId();

        // Contact n sits between its inner terminal and its throw pin; the
        // throw pins are the component's own pins.
        const int first = k.reserved ? 4 : 0;
        // One contact per pole and throw; for example, 2x2 gives 4.
        ASSERT_EQ(contact->getContacts().size(), static_cast<std::size_t>(k.poles * k.throws));
        for (int n = 0; n < k.poles * k.throws; ++n) {
            eResistor* element = contact->getContacts()[static_cast<std::size_t>(n)];
            EXPECT_EQ(element->getId(), "X-3-switch" + std::to_string(n));
            // Contact n uses element pins first + 2n and first + 2n + 1. For example, reserved
            // with n = 1 gives slots 6 and 7, which are switch1pinP and switch1pinN.
            EXPECT_EQ(element->getEpin(0), contact->getEpin(first + 2 * n));
            EXPECT_EQ(element->getEpin(1), contact->getEpin(first + 2 * n + 1));
            EXPECT_EQ(element->getEpin(0)->getIndex(), 1);
            EXPECT_DOUBLE_EQ(element->getAdmit(), 0.01);  // not applied before a stamp
        }
    }
}

TEST(MechContact, SetSwitchWritesTheAdmittancesOfEveryPole)
{
    // Each case gives the grid, the state to set, and the expected admittance of each contact in
    // contact order.
    struct Case
    {
        int poles;
        int throws;
        bool state;
        std::vector<double> admit;
    };
    // Closed puts 1000 on the first throw of every pole and 0 on the others. Open swaps them for
    // double throw and gives 0 for single throw. For example, 2x2 open gives {0, 1000, 0, 1000}.
    const std::vector<Case> cases = {
        {1, 1, true, {1000}},
        {1, 1, false, {0}},
        {1, 2, true, {1000, 0}},
        {1, 2, false, {0, 1000}},
        {2, 2, true, {1000, 0, 1000, 0}},
        {2, 2, false, {0, 1000, 0, 1000}},
        {3, 1, true, {1000, 1000, 1000}},
    };
    PartCircuit c("");
    for (const Case& k : cases) {
        MechContact contact("Test", "X-1");
        contact.setupSwitches(k.poles, k.throws);
        // The flag is cleared first so that the check after setSwitch proves that setSwitch raised
        // it.
        contact.eElement::changed = false;
        contact.setSwitch(k.state);
        EXPECT_EQ(admittances(contact), k.admit) << k.poles << "x" << k.throws << " " << k.state;
        EXPECT_EQ(contact.isChecked(), k.state);
        EXPECT_TRUE(contact.eElement::changed);
        // updateStep clears the change flag.
        contact.updateStep();
        EXPECT_FALSE(contact.eElement::changed);
    }

    // Without poles only the state and the flag change.
    MechContact bare("Test", "X-2");
    bare.setSwitch(true);
    EXPECT_TRUE(bare.isChecked());
    EXPECT_TRUE(bare.eElement::changed);
    EXPECT_TRUE(bare.getContacts().empty());
}

// Rail 5 V on the pole of "Toggle-1"; its first throw pin to 1 kOhm to ground.
std::string railSwitchLoad(const Attributes& attributes = {})
{
    // Builds the circuit text: the rail feeds the pole pin "pinP0", and the first throw pin
    // "switch0pinN" feeds the load. Extra attributes are passed to the switch.
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Switch", "Toggle-1", attributes)
           + item("Resistor", "R-1", {{"Resistance", "1000"}}) + item("Ground", "Ground-1")
           + wire("Rail-1-outnod", "Toggle-1-pinP0") + wire("Toggle-1-switch0pinN", "R-1-lPin")
           + wire("R-1-rPin", "Ground-1-Gnd");
}

TEST(MechContact, PoleCountsBelowOneGiveOneAndTooManyAreRefused)
{
    PartCircuit c(railSwitchLoad());
    auto* sw = c.get<Switch>("Toggle-1");
    // The connector pointer is kept so that each write can be checked for leaving the very same
    // wire on the pole pin, which means no rebuild.
    Connector* wire = c.circuit()->getPin("Toggle-1-pinP0")->getConnector();
    ASSERT_NE(wire, nullptr);

    struct Case
    {
        const char* value;
        bool applied;
        int poles;
        const char* log;
    };
    // Every case ends at 1 pole. "1" is the present value, "0" and "-3" come out as 1, and the two
    // values over 64 are refused with a log line. None of them rebuilds.
    const std::vector<Case> cases = {
        {"1", true, 1, ""},
        {"0", true, 1, ""},
        {"-3", true, 1, ""},
        {"65", false, 1, "Error: Toggle-1 Poles: \"65\" is more than 64\n"},
        {"100000", false, 1, "Error: Toggle-1 Poles: \"100000\" is more than 64\n"},
    };
    for (const Case& k : cases) {
        StderrCapture err;
        EXPECT_EQ(c.set("Toggle-1", "Poles", k.value), k.applied) << k.value;
        EXPECT_EQ(sw->getPoles(), k.poles) << k.value;
        EXPECT_EQ(err.text(), k.log) << k.value;
        // No rebuild: the same pin with its wire.
        EXPECT_EQ(c.circuit()->getPin("Toggle-1-pinP0")->getConnector(), wire) << k.value;
    }

    // 64 poles times (one pole pin plus one throw pin) gives 128 pins. The rebuild drops the pole
    // pin's wire.
    ASSERT_TRUE(c.set("Toggle-1", "Poles", "64"));
    EXPECT_EQ(sw->getPins().size(), 128u);
    EXPECT_EQ(c.circuit()->getPin("Toggle-1-pinP0")->getConnector(), nullptr);
}

TEST(MechContact, DoubleThrowFollowsTheFlagAndRepeatsChangeNothing)
{
    PartCircuit c(railSwitchLoad());
    auto* sw = c.get<Switch>("Toggle-1");
    struct Case
    {
        const char* dt;
        int throws;
        bool rebuilt;
    };
    // Each value is written twice. The first write changes the throw count and rebuilds; the
    // repeat finds nothing to change and keeps the pins and wires.
    const std::vector<Case> cases = {{"true", 2, true}, {"true", 2, false}, {"false", 1, true}, {"false", 1, false}};
    for (const Case& k : cases) {
        Pin* pole = c.circuit()->getPin("Toggle-1-pinP0");
        // The pole is rewired whenever the previous rebuild dropped its wire, so a repeat write
        // that does not rebuild shows up as a wire still present.
        if (!pole->getConnector())
            join(c.circuit(), c.circuit()->getPin("Rail-1-outnod"), pole);
        ASSERT_TRUE(c.set("Toggle-1", "DT", k.dt));
        EXPECT_EQ(sw->getThrows(), k.throws) << k.dt;
        EXPECT_EQ(sw->isDt(), k.throws == 2) << k.dt;
        // With one pole, the pins are the pole pin plus one pin per throw.
        EXPECT_EQ(sw->getPins().size(), static_cast<std::size_t>(1 + k.throws));
        // A rebuild makes the pins anew, without their wires.
        EXPECT_EQ(c.circuit()->getPin("Toggle-1-pinP0")->getConnector() == nullptr, k.rebuilt) << k.dt;
    }
}

// Running or paused, a rebuild stops the run before any pin goes; the
// contact pins come back under their ids without their wires, the other
// pins keep theirs, and the next start runs the new contacts.
TEST(MechContact, ARebuildDuringARunStopsItAndDropsTheContactWires)
{
    // The same scenario runs once with the simulation running and once paused.
    for (const bool paused : {false, true}) {
        // "Checked" closes the first throw, so the load sees the rail's 5 V before the rebuild.
        PartCircuit c(railSwitchLoad({{"Checked", "true"}}));
        c.start();
        c.windows(2);
        EXPECT_NEAR(c.volt("R-1-lPin"), 5.0, 1e-4);
        if (paused)
            c.sim()->pauseSim();

        {
            StdoutCapture out;
            ASSERT_TRUE(c.set("Toggle-1", "DT", "true"));
        }
        EXPECT_EQ(c.sim()->simState(), Simulator::kStopped) << paused;
        for (const char* id : {"Toggle-1-pinP0", "Toggle-1-switch0pinN", "Toggle-1-switch1pinN"}) {
            Pin* pin = c.circuit()->getPin(id);
            ASSERT_NE(pin, nullptr) << id;
            EXPECT_EQ(pin->getConnector(), nullptr) << id;
        }
        // The far ends of the dropped wires lose them too, while the load's wire to ground stays.
        EXPECT_EQ(c.circuit()->getPin("Rail-1-outnod")->getConnector(), nullptr);
        EXPECT_EQ(c.circuit()->getPin("R-1-lPin")->getConnector(), nullptr);
        EXPECT_NE(c.circuit()->getPin("R-1-rPin")->getConnector(), nullptr);

        // Wired again, the next start runs the new contacts (the state stays:
        // the first throw is closed); writing the present value again changes
        // nothing, and the run goes on.
        join(c.circuit(), c.circuit()->getPin("Rail-1-outnod"), c.circuit()->getPin("Toggle-1-pinP0"));
        join(c.circuit(), c.circuit()->getPin("Toggle-1-switch0pinN"), c.circuit()->getPin("R-1-lPin"));
        c.start();
        // Writing the present value a second time does not rebuild, so the run just started keeps
        // going.
        ASSERT_TRUE(c.set("Toggle-1", "DT", "true"));
        EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
        EXPECT_NE(c.circuit()->getPin("Toggle-1-pinP0")->getConnector(), nullptr);
        c.windows(2);
        EXPECT_NEAR(c.volt("R-1-lPin"), 5.0, 1e-4);
    }
}

TEST(MechContact, AnUnwiredPoleStampsNothing)
{
    // The pole pin is left unwired; only the first throw pin reaches the load.
    PartCircuit c(item("Switch", "Toggle-1", {{"Checked", "true"}}) + item("Resistor", "R-1")
                  + item("Ground", "Ground-1") + wire("Toggle-1-switch0pinN", "R-1-lPin")
                  + wire("R-1-rPin", "Ground-1-Gnd"));
    c.start();
    c.windows(2);
    auto* sw = c.get<Switch>("Toggle-1");
    // The unwired pole side gets no node, while the wired throw side does.
    EXPECT_EQ(sw->getEpin(0)->getNode(), nullptr);
    EXPECT_NE(sw->getEpin(1)->getNode(), nullptr);
    // The closed contact still carries its admittance of 1000, and the run goes on despite the
    // missing node.
    EXPECT_EQ(admittances(*sw), std::vector<double>{1000});
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
}

TEST(MechContact, RemoveDeletesTheContactElements)
{
    PartCircuit c("");
    // The baseline is taken before the contact adds its own element and its contact elements.
    const std::size_t before = c.sim()->getElementList().size();
    {
        MechContact contact("Test", "X-1");
        contact.setupSwitches(2, 2);
        EXPECT_EQ(c.sim()->getElementList().size(), before + 5);  // its own element and four contacts
        // Removal deletes the four contact elements but keeps the contact's own element until
        // destruction.
        contact.remove();
        EXPECT_EQ(c.sim()->getElementList().size(), before + 1);
        // All four contact slots remain after removal, and each reads -1.
        EXPECT_EQ(admittances(contact), (std::vector<double>{-1, -1, -1, -1}));
        contact.setSwitch(true);  // nothing left to write
    }
    // Destroying the contact at the end of the scope removes its own element.
    EXPECT_EQ(c.sim()->getElementList().size(), before);
}

TEST(MechContact, SingleContactLayoutOnTheFirstTwoPins)
{
    PartCircuit c("");
    MechContact contact("Test", "X-1");
    contact.setupSwitches(1, 1);
    // Replaces the grid with one element named "res0" across the first two component pins: one
    // pole, not double throw.
    contact.setupSingleContact();
    EXPECT_EQ(contact.getPoles(), 1);
    EXPECT_FALSE(contact.isDt());
    ASSERT_EQ(contact.getContacts().size(), 1u);
    eResistor* element = contact.getContacts()[0];
    EXPECT_EQ(element->getId(), "res0");
    EXPECT_EQ(element->getEpin(0), contact.getPins()[0]);
    EXPECT_EQ(element->getEpin(1), contact.getPins()[1]);
    contact.setSwitch(true);
    // Closing writes 1000 straight into that single element.
    EXPECT_DOUBLE_EQ(element->getAdmit(), 1000);
}

}  // namespace
