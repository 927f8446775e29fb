// Toggle switches and push buttons: properties, the host's flips and
// presses applied at the next step window, requests that land while a
// window applies the previous one, "Checked" during a run, and presses that
// reach the button past a probe sharing its id.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ContactTestSupport.h"
#include "common/Eventually.h"
#include "components/electromechanical/Push.h"
#include "components/electromechanical/Switch.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;
using namespace contact_test;
using Texts = std::vector<std::string>;

// 5 V rail on the pole of `id` (type `type`); each of the first `loads`
// throw pins n drives 1 kOhm "R-<n>" to its own ground (a pin takes one
// wire).
std::string railContactLoads(const std::string& type, const std::string& id, const Attributes& attributes,
                             int loads = 1)
{
    std::string text =
        item("Rail", "Rail-1", {{"Voltage", "5"}}) + item(type, id, attributes) + wire("Rail-1-outnod", id + "-pinP0");
    for (int n = 0; n < loads; ++n) {
        const std::string r = "R-" + std::to_string(n);
        const std::string ground = "Ground-" + std::to_string(n);
        text += item("Resistor", r, {{"Resistance", "1000"}}) + item("Ground", ground)
                + wire(id + "-switch" + std::to_string(n) + "pinN", r + "-lPin") + wire(r + "-rPin", ground + "-Gnd");
    }
    return text;
}

// True when the load behind throw n sees the rail (1 kOhm after 1 mOhm).
bool lit(const PartCircuit& c, int n = 0)
{
    const double v = c.volt("R-" + std::to_string(n) + "-lPin");
    EXPECT_TRUE(v < 1e-6 || std::abs(v - 5.0 * 1000 / 1000.001) < 1e-6) << "R-" << n << " at " << v << " V";
    return v > 2.5;
}

TEST(Switch, NewSwitchAndPushButton)
{
    PartCircuit c(item("Switch", "Switch-1") + item("Push", "Push-1"));
    EXPECT_EQ(pin_ids(*c.get<Switch>("Switch-1")), (Texts{"Switch-1-pinP0", "Switch-1-switch0pinN"}));
    EXPECT_EQ(pin_ids(*c.get<Push>("Push-1")), (Texts{"Push-1-pinP0", "Push-1-switch0pinN"}));
    EXPECT_EQ(c.prop("Switch-1", "DT"), "false");
    EXPECT_EQ(c.prop("Switch-1", "Checked"), "false");
    EXPECT_DOUBLE_EQ(c.value("Switch-1", "Poles"), 1);
    EXPECT_EQ(c.prop("Switch-1", "Key"), "");
    EXPECT_DOUBLE_EQ(c.value("Push-1", "Poles"), 1);
    Push* push = c.get<Push>("Push-1");
    for (const char* absent : {"DT", "Checked", "Key"})
        EXPECT_EQ(push->getProperty(absent), nullptr) << absent;
    // A new contact asks the first window to apply its state.
    EXPECT_TRUE(push->eElement::changed);
}

TEST(Switch, KeyKeepsTheFirstByteUpperCased)
{
    PartCircuit c(item("Switch", "Toggle-1"));
    const std::vector<std::pair<const char*, const char*>> cases = {{"ab", "A"}, {"z", "Z"},  {"5", "5"},
                                                                    {"", ""},    {"Qx", "Q"}, {"\xc3\xa9", "\xc3"}};
    for (const auto& [text, key] : cases) {
        ASSERT_TRUE(c.set("Toggle-1", "Key", text));
        EXPECT_EQ(c.prop("Toggle-1", "Key"), key) << text;
    }
}

TEST(Switch, EveryHostUpdateFlipsItAtTheNextWindow)
{
    PartCircuit c(railContactLoads("Switch", "Switch-1", {}));
    c.start();
    c.windows();
    EXPECT_FALSE(lit(c));

    for (const bool expected : {true, false, true}) {
        ASSERT_TRUE(c.set("Switch-1", "anything", "at all"));
        EXPECT_EQ(lit(c), !expected) << "applied before the window";
        c.windows();
        EXPECT_EQ(lit(c), expected);
        EXPECT_FALSE(c.get<Switch>("Switch-1")->eElement::changed);
    }
}

TEST(Switch, TwoFlipsInOneWindowCancel)
{
    PartCircuit c(railContactLoads("Switch", "Switch-1", {}));
    c.start();
    c.windows();
    auto* sw = c.get<Switch>("Switch-1");
    ASSERT_TRUE(c.set("Switch-1", "", ""));
    ASSERT_TRUE(c.set("Switch-1", "", ""));
    EXPECT_FALSE(sw->isChecked());
    EXPECT_TRUE(sw->eElement::changed);  // re-stamped with the unchanged state
    c.windows();
    EXPECT_FALSE(lit(c));
    EXPECT_EQ(admittances(*sw), std::vector<double>{0});
}

TEST(Switch, CheckedInTheTextStartsClosedAndTheFirstFlipOpens)
{
    PartCircuit c(railContactLoads("Switch", "Switch-1", {{"Checked", "true"}}));
    EXPECT_EQ(admittances(*c.get<Switch>("Switch-1")), std::vector<double>{1000});
    c.start();
    c.windows();
    EXPECT_TRUE(lit(c));
    ASSERT_TRUE(c.set("Switch-1", "", ""));
    c.windows();
    EXPECT_FALSE(lit(c));
}

TEST(Switch, DoubleThrowConnectsTheSecondThrowWhileOff)
{
    PartCircuit c(railContactLoads("Switch", "Switch-1", {{"DT", "true"}}, 2));
    c.start();
    c.windows();
    EXPECT_FALSE(lit(c, 0));
    EXPECT_TRUE(lit(c, 1));
    ASSERT_TRUE(c.set("Switch-1", "", ""));
    c.windows();
    EXPECT_TRUE(lit(c, 0));
    EXPECT_FALSE(lit(c, 1));
}

// "Checked" by name (an id without "Switch") re-stamps at once, the run
// paused around it, and the run goes on.
TEST(Switch, CheckedByNameDuringARunAppliesAtOnce)
{
    PartCircuit c(railContactLoads("Switch", "Toggle-4", {}));
    c.start();
    c.windows();
    auto* sw = c.get<Switch>("Toggle-4");
    ASSERT_TRUE(c.set("Toggle-4", "Checked", "true"));
    EXPECT_EQ(admittances(*sw), std::vector<double>{1000});
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.windows();
    EXPECT_TRUE(lit(c));
    // The button follows, so the next flip opens it.
    EXPECT_TRUE(sw->toggle());
    c.windows();
    EXPECT_FALSE(lit(c));
}

TEST(Switch, RequestsWhileStoppedOrPausedApplyAtTheNextStampOrWindow)
{
    PartCircuit c(railContactLoads("Switch", "Switch-1", {}));
    ASSERT_TRUE(c.set("Switch-1", "", ""));  // before any run
    c.start();
    EXPECT_EQ(admittances(*c.get<Switch>("Switch-1")), std::vector<double>{1000});
    c.windows();
    EXPECT_TRUE(lit(c));

    c.sim()->pauseSim();
    ASSERT_TRUE(c.set("Switch-1", "", ""));
    EXPECT_TRUE(lit(c));
    c.sim()->resumeSim();
    c.windows();
    EXPECT_FALSE(lit(c));
}

// A switch whose contact writes first run a hook: a request landing there
// (after the window took the changed flag, before the contacts are
// written) happens exactly where a host request could.
class HookedSwitch : public Switch
{
public:
    using Switch::Switch;
    std::function<void()> hook;

protected:
    void applyContacts(bool closed) override
    {
        if (hook) {
            std::function<void()> run = std::move(hook);
            hook = nullptr;
            run();
        }
        Switch::applyContacts(closed);
    }
};

Component* construct_hooked(std::string type, std::string id)
{
    return new HookedSwitch(std::move(type), std::move(id));
}

TEST(Switch, AFlipLandingWhileAWindowAppliesTheLastOneIsAppliedNext)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "R-0", {{"Resistance", "1000"}})
                  + item("Ground", "Ground-0") + wire("R-0-rPin", "Ground-0-Gnd"));
    auto sw = build<HookedSwitch>(construct_hooked, "Switch", "Switch-9");
    join(c.circuit(), c.circuit()->getPin("Rail-1-outnod"), sw->getPins()[0]);
    join(c.circuit(), sw->getPins()[1], c.circuit()->getPin("R-0-lPin"));
    c.start();
    c.windows();
    EXPECT_FALSE(lit(c));

    sw->toggle();
    sw->hook = [&] { sw->toggle(); };
    c.windows();
    EXPECT_TRUE(lit(c)) << "the window applies the request it took";
    EXPECT_FALSE(sw->isChecked());
    EXPECT_TRUE(sw->eElement::changed) << "the later request is still pending";
    c.windows();
    EXPECT_FALSE(lit(c));
    EXPECT_FALSE(sw->eElement::changed);
}

TEST(Push, DownClosesAndUpOpensFromTheNextWindow)
{
    PartCircuit c(railContactLoads("Push", "Push-1", {}));
    c.start();
    c.windows();
    EXPECT_FALSE(lit(c));

    struct Case
    {
        const char* text;
        bool answer;
        bool lit;
    };
    const std::vector<Case> cases = {
        {"Down", true, true}, {"Down", true, true},    {"down", false, true}, {"Up", true, false},
        {"", false, false},   {"Press", false, false}, {"Down", true, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.set("Push-1", k.text, ""), k.answer) << k.text;
        c.windows();
        EXPECT_EQ(lit(c), k.lit) << k.text;
    }
    Push* push = c.get<Push>("Push-1");
    EXPECT_FALSE(push->setButtonState("UP"));
    EXPECT_TRUE(push->isChecked());
    push->release();
    EXPECT_FALSE(push->isChecked());
    push->press();
    EXPECT_TRUE(push->isChecked());
}

TEST(Push, ATwoPoleButtonClosesBothContacts)
{
    PartCircuit c(railContactLoads("Push", "Push-1", {{"Poles", "2"}}) + item("Rail", "Rail-2", {{"Voltage", "3"}})
                  + item("Resistor", "R-5", {{"Resistance", "1000"}}) + item("Ground", "Ground-5")
                  + wire("Rail-2-outnod", "Push-1-pinP2") + wire("Push-1-switch1pinN", "R-5-lPin")
                  + wire("R-5-rPin", "Ground-5-Gnd"));
    c.start();
    c.windows();
    EXPECT_FALSE(lit(c, 0));
    EXPECT_NEAR(c.volt("R-5-lPin"), 0, 1e-9);
    ASSERT_TRUE(c.set("Push-1", "Down", ""));
    c.windows();
    EXPECT_TRUE(lit(c, 0));
    EXPECT_NEAR(c.volt("R-5-lPin"), 3.0 * 1000 / 1000.001, 1e-6);
    EXPECT_EQ(admittances(*c.get<Push>("Push-1")), (std::vector<double>{1000, 1000}));
}

// Probes take the id of the part they measure: a press reaches the button
// whether the probe comes before or after it in the text.
TEST(Push, APressPassesAProbeSharingTheButtonsId)
{
    for (const bool probeFirst : {true, false}) {
        const std::string probe = item("Probe", "Push-1", {{"voltMes", "switch0pinN"}});
        PartCircuit c(probeFirst ? probe + railContactLoads("Push", "Push-1", {})
                                 : railContactLoads("Push", "Push-1", {}) + probe);
        ASSERT_EQ(c.circuit()->getComponents().size(), 5u);
        c.start();
        ASSERT_TRUE(c.set("Push-1", "Down", "")) << probeFirst;
        c.windows();
        EXPECT_TRUE(lit(c)) << probeFirst;
    }
}

TEST(Push, RemovingAButtonWithAPendingPressAppliesNothing)
{
    PartCircuit c(railContactLoads("Push", "Push-1", {}));
    c.start();
    c.windows();
    Push* push = c.get<Push>("Push-1");
    ASSERT_TRUE(c.set("Push-1", "Down", ""));
    push->remove();
    EXPECT_EQ(admittances(*push), std::vector<double>{-1});
    push->updateStep();
    EXPECT_TRUE(push->eElement::changed == false);
}

// Flips, presses and "Checked" by name while the run goes on with its own
// timer thread and step tasks (the suite reruns this under
// ThreadSanitizer). The voltages are read with the run paused.
TEST(Switch, HostRequestsDuringAThreadedRun)
{
    const std::string text = railContactLoads("Switch", "Switch-1", {}) + item("Rail", "Rail-2", {{"Voltage", "5"}})
                             + item("Push", "Push-2") + item("Resistor", "R-2", {{"Resistance", "1000"}})
                             + item("Ground", "Ground-2") + wire("Rail-2-outnod", "Push-2-pinP0")
                             + wire("Push-2-switch0pinN", "R-2-lPin") + wire("R-2-rPin", "Ground-2-Gnd")
                             + item("Rail", "Rail-3", {{"Voltage", "5"}}) + item("Switch", "Toggle-3")
                             + item("Resistor", "R-3", {{"Resistance", "1000"}}) + item("Ground", "Ground-3")
                             + wire("Rail-3-outnod", "Toggle-3-pinP0") + wire("Toggle-3-switch0pinN", "R-3-lPin")
                             + wire("R-3-rPin", "Ground-3-Gnd");
    // No console capture: the Simulator's threads write to the console too.
    auto circuit = std::make_unique<Circuit>(header() + text);
    Simulator* sim = circuit->getSimulator();
    sim->startSim(false);

    for (int i = 0; i < 101; ++i) {
        EXPECT_EQ(circuit->setAttribute({"Switch-1", "", ""}), 1);
        EXPECT_EQ(circuit->setAttribute({"Push-2", i % 2 ? "Up" : "Down", ""}), 1);
        EXPECT_EQ(circuit->setAttribute({"Toggle-3", "Checked", i % 2 ? "false" : "true"}), 1);
        std::this_thread::yield();
    }
    // 101 flips, the last press "Down", the last "Checked" true: all lit.
    // A few windows later (a pause would hold the run back: poll the time).
    const std::uint64_t reached = sim->getSimTime();
    EXPECT_TRUE(eventually([&] { return sim->getSimTime() >= reached + 3 * sim->getReactiveStep(); }));
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
    sim->pauseSim();
    for (const char* pin : {"R-0-lPin", "R-2-lPin", "R-3-lPin"})
        EXPECT_GT(circuit->getPin(pin)->getNode()->getVolt(), 4.9) << pin;
    sim->stopSim();
    circuit.reset();
}

}  // namespace
