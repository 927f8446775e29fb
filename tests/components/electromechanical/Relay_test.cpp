// The relay, built through its construct function in a test circuit: pins
// and properties, the coil evaluation with its hysteresis as a changing
// source drives the coil current window by window, the thresholds'
// strictness, double throw, a preset "Checked", an unwired coil pin and
// removal.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContactTestSupport.h"
#include "components/electromechanical/Relay.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;
using namespace contact_test;
using Texts = std::vector<std::string>;

// Rail-1 (the drive) through 900 Ohm into the coil of Relay-1, the coil's
// other pin to ground; Rail-2 (5 V) on the pole; each throw n drives 1 kOhm
// "R-<n>" to ground. The coil is 10 mH (tau = 10 reactive steps), so a few
// hundred windows settle it.
class RelayRig
{
public:
    explicit RelayRig(const Attributes& relay = {}, int throws = 1, bool wireCoilReturn = true)
        : c(item("Rail", "Rail-1", {{"Voltage", "0"}}) + item("Resistor", "R-ext", {{"Resistance", "900"}})
            + item("Ground", "Ground-c") + item("Rail", "Rail-2", {{"Voltage", "5"}}) + loads(throws)
            + wire("Rail-1-outnod", "R-ext-lPin"))
    {
        this->relay = build<Relay>(&Relay::construct, "RelaySPST", "Relay-1");
        set("Inductance", "0.01");
        for (const auto& [name, value] : relay)
            set(name, value);
        Circuit* circuit = c.circuit();
        join(circuit, circuit->getPin("R-ext-rPin"), this->relay->getPins()[0]);
        if (wireCoilReturn)
            join(circuit, this->relay->getPins()[1], circuit->getPin("Ground-c-Gnd"));
        join(circuit, circuit->getPin("Rail-2-outnod"), this->relay->getPins()[2]);
        for (int n = 0; n < throws; ++n)
            join(circuit, this->relay->getPins()[static_cast<std::size_t>(3 + n)],
                 circuit->getPin("R-" + std::to_string(n) + "-lPin"));
    }

    static std::string loads(int throws)
    {
        std::string text;
        for (int n = 0; n < throws; ++n) {
            const std::string r = "R-" + std::to_string(n);
            text += item("Resistor", r, {{"Resistance", "1000"}}) + item("Ground", "Ground-" + std::to_string(n))
                    + wire(r + "-rPin", "Ground-" + std::to_string(n) + "-Gnd");
        }
        return text;
    }

    bool set(const std::string& property, const std::string& value) { return relay->setPropStr(property, value); }

    // Sets the drive, then runs `windows` windows, checking each with the
    // coil current and the contact state.
    void drive(const std::string& volts, int windows, const std::function<void(double, bool)>& check = {})
    {
        ASSERT_TRUE(c.set("Rail-1", "Voltage", volts));
        for (int i = 0; i < windows; ++i) {
            c.windows();
            if (check)
                check(relay->getCoilCurrent(), relay->isChecked());
        }
    }

    // The load behind throw n sees the pole's 5 V.
    bool lit(int n = 0) const { return c.volt("R-" + std::to_string(n) + "-lPin") > 2.5; }

    PartCircuit c;
    std::unique_ptr<Relay> relay;  // goes before the circuit
};

TEST(Relay, PinsPropertiesAndLibraryItem)
{
    PartCircuit c("");
    auto relay = build<Relay>(&Relay::construct, "RelaySPST", "Relay-1");
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(pin_ids(*relay),
              (Texts{"Relay-1-inductor-lPin", "Relay-1-inductor-rPin", "Relay-1-pinP2", "Relay-1-switch0pinN"}));
    // The coil's pins are the coil's, and listed as the relay's own too.
    Component* coil = relay->getCoil();
    ASSERT_NE(coil, nullptr);
    EXPECT_EQ(coil->getId(), "Relay-1-inductor");
    EXPECT_EQ(coil->getItemType(), "Inductor");
    EXPECT_EQ(relay->getPins()[0], coil->getPins()[0]);
    EXPECT_EQ(relay->getPins()[1], coil->getPins()[1]);
    EXPECT_EQ(relay->getOwnedPins().size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(relay->getEpin(i), nullptr) << i;
    EXPECT_EQ(relay->getEpin(4)->getId(), "Relay-1-switch0pinP");

    for (const char* name : {"DT", "Checked", "Poles", "IOn", "IOff", "Inductance", "Rcoil"})
        EXPECT_NE(relay->getProperty(name), nullptr) << name;
    EXPECT_EQ(relay->getPropStr("DT"), "false");
    EXPECT_EQ(relay->getPropStr("Checked"), "false");
    EXPECT_DOUBLE_EQ(relay->getProperty("Poles")->getValue(), 1);
    EXPECT_DOUBLE_EQ(relay->getIOn(), 0.02);
    EXPECT_DOUBLE_EQ(relay->getIOff(), 0.01);
    EXPECT_DOUBLE_EQ(relay->getProperty("Inductance")->getValue(), 0.1);
    EXPECT_DOUBLE_EQ(relay->getProperty("Rcoil")->getValue(), 100);
    Texts groups;
    for (const propGroup& group : relay->getPropGroups())
        groups.push_back(group.name);
    EXPECT_EQ(groups, (Texts{"CompBase", "Main", "Electric", "Coil"}));

    ASSERT_TRUE(relay->setPropStr("DT", "true"));
    EXPECT_EQ(pin_ids(*relay), (Texts{"Relay-1-inductor-lPin", "Relay-1-inductor-rPin", "Relay-1-pinP2",
                                      "Relay-1-switch0pinN", "Relay-1-switch1pinN"}));
}

// The coil current rises through 15 mA (open), to 21 mA (closing above
// 20 mA), falls back to 15 mA (still closed) and toward 10 mA (closed while
// above it), then is driven to -25 mA: it opens on the way through zero and
// closes again past -20 mA.
TEST(Relay, CoilCurrentSwitchesTheContactsWithHysteresis)
{
    RelayRig rig;
    rig.c.start();
    // About 1 V per mA (900 Ohm, the coil's 100 Ohm and the rail's pin).
    rig.drive("15", 200, [](double current, bool closed) {
        EXPECT_LT(current, 0.0151);
        EXPECT_FALSE(closed) << current;
    });
    const double fifteen = rig.relay->getCoilCurrent();
    EXPECT_NEAR(fifteen, 0.015, 0.0002);
    EXPECT_FALSE(rig.lit());

    rig.drive("21", 200, [](double current, bool closed) { EXPECT_EQ(closed, current > 0.02) << current; });
    EXPECT_NEAR(rig.relay->getCoilCurrent(), 0.021, 0.0002);
    EXPECT_TRUE(rig.lit());

    rig.drive("15", 200, [](double current, bool closed) { EXPECT_TRUE(closed) << current; });
    EXPECT_NEAR(rig.relay->getCoilCurrent(), fifteen, 1e-6);
    EXPECT_TRUE(rig.lit());

    rig.drive("10", 200, [](double current, bool closed) {
        if (current > 0.0101) {
            EXPECT_TRUE(closed) << current;
        }
    });
    EXPECT_NEAR(rig.relay->getCoilCurrent(), 0.010, 0.0002);

    bool openedThroughZero = false;
    rig.drive("-25", 200, [&](double current, bool closed) {
        if (std::abs(current) < 0.0099) {
            EXPECT_FALSE(closed) << current;
            openedThroughZero = true;
        }
        if (current < -0.0201) {
            EXPECT_TRUE(closed) << current;
        }
    });
    EXPECT_TRUE(openedThroughZero);
    EXPECT_NEAR(rig.relay->getCoilCurrent(), -0.025, 0.0003);
    EXPECT_TRUE(rig.lit());
}

// Both comparisons are strict: a current equal to "IOn" does not pull in,
// one equal to "IOff" lets go.
TEST(Relay, ThresholdsAreStrict)
{
    RelayRig rig;
    rig.c.start();
    rig.drive("15", 300);
    const double x = rig.relay->getCoilCurrent();
    ASSERT_GT(x, 0.0);

    struct Step
    {
        const char* what;
        double iOn;
        double iOff;
        bool closed;
    };
    const std::vector<Step> steps = {
        {"equal to IOn", x, 0.01, false},
        {"just above IOn", std::nextafter(x, 0.0), 0.01, true},
        {"above IOff", std::nextafter(x, 0.0), std::nextafter(x, 0.0), true},
        {"equal to IOff", std::nextafter(x, 0.0), x, false},
    };
    for (const Step& s : steps) {
        rig.relay->setIOn(s.iOn);
        rig.relay->setIOff(s.iOff);
        rig.relay->voltChanged();
        EXPECT_EQ(rig.relay->isChecked(), s.closed) << s.what;
    }
}

// A negative drop-out keeps the contacts closed at no coil current; a new
// run forgets the pulled-in coil, so its first evaluation lets them go.
TEST(Relay, PullInAtOrBelowZeroIsKeptAndANegativeDropOutLatches)
{
    RelayRig rig;
    for (const char* value : {"0", "-1"}) {
        EXPECT_TRUE(rig.set("IOn", value));
        EXPECT_DOUBLE_EQ(rig.relay->getIOn(), 0.02) << value;
    }
    EXPECT_TRUE(rig.set("IOff", "-1"));
    EXPECT_DOUBLE_EQ(rig.relay->getIOff(), -1);

    rig.c.start();
    rig.drive("21", 200);
    EXPECT_TRUE(rig.relay->isChecked());
    rig.drive("0", 300);
    EXPECT_NEAR(rig.relay->getCoilCurrent(), 0.0, 1e-9);
    EXPECT_TRUE(rig.relay->isChecked());
    EXPECT_TRUE(rig.lit());

    rig.c.stop();
    rig.c.start();
    rig.c.windows();
    EXPECT_FALSE(rig.relay->isChecked());
    EXPECT_FALSE(rig.lit());
}

TEST(Relay, DoubleThrowMovesThePoleToTheFirstThrowOnPullIn)
{
    RelayRig rig(Attributes{{"DT", "true"}}, 2);
    rig.c.start();
    rig.c.windows();
    EXPECT_FALSE(rig.lit(0));
    EXPECT_TRUE(rig.lit(1));
    rig.drive("25", 200);
    EXPECT_TRUE(rig.lit(0));
    EXPECT_FALSE(rig.lit(1));
}

// "Checked" presets the contacts until the first coil evaluation, which
// comes with the first solve that moves a coil node.
TEST(Relay, CheckedHoldsUntilACoilNodeChanges)
{
    RelayRig rig(Attributes{{"Checked", "true"}});
    rig.c.start();
    EXPECT_TRUE(rig.relay->isChecked());
    EXPECT_EQ(admittances(*rig.relay), std::vector<double>{1000});
    rig.c.windows();
    EXPECT_FALSE(rig.relay->isChecked());
    EXPECT_FALSE(rig.lit());
}

// With its return pin unwired the coil carries nothing; the wired side is
// still watched, so the first change there evaluates the coil.
TEST(Relay, AnUnwiredCoilPinLeavesThatSideUnwatched)
{
    RelayRig rig(Attributes{{"Checked", "true"}}, 1, false);
    rig.c.start();
    rig.c.windows();
    EXPECT_EQ(rig.relay->getPins()[1]->getNode(), nullptr);
    EXPECT_NE(rig.relay->getPins()[0]->getNode(), nullptr);
    EXPECT_TRUE(rig.relay->isChecked());
    rig.drive("30", 5);
    EXPECT_DOUBLE_EQ(rig.relay->getCoilCurrent(), 0.0);
    EXPECT_FALSE(rig.relay->isChecked());
    EXPECT_EQ(rig.c.sim()->simState(), Simulator::kRunning);
}

TEST(Relay, RemovalDeletesTheContactsAndTheCoil)
{
    PartCircuit c("");
    const std::size_t elements = c.sim()->getElementList().size();
    auto relay = build<Relay>(&Relay::construct, "RelaySPST", "Relay-1");
    EXPECT_GT(c.sim()->getElementList().size(), elements + 2);
    relay->remove();
    EXPECT_EQ(relay->getCoil(), nullptr);
    EXPECT_EQ(c.circuit()->getPin("Relay-1-inductor-lPin"), nullptr);
    EXPECT_NE(c.circuit()->getPin("Relay-1-pinP2"), nullptr);
    EXPECT_EQ(c.sim()->getElementList().size(), elements + 1);  // the relay's own element
    EXPECT_DOUBLE_EQ(relay->getCoilCurrent(), 0.0);
    relay.reset();
    EXPECT_EQ(c.sim()->getElementList().size(), elements);
}

}  // namespace
