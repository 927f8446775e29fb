// Switches and push buttons in real-time runs as the host sees them: red
// LEDs behind 1 kOhm from 5 V stream "83" while their contact is closed and
// "0" while it is open, host flips and presses show within a few frames,
// and structural updates stop the run.
//
// Nothing here measures wall-clock time: frames are awaited with generous
// time-outs, and assertions are on the values the stream carries.

#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "HostRun.h"

namespace {

using namespace std::chrono_literals;
using host_run::CircuitText;
using nlohmann::json;
using tarnek_test::control_message;
using tarnek_test::update_message;

using Leds = std::map<std::string, std::string>;

bool shows(const json& frame, const Leds& leds)
{
    for (const auto& [id, text] : leds) {
        if (!frame.contains(id) || frame.at(id).at(1) != text)
            return false;
    }
    return true;
}

class Switches : public host_run::HostRunTest
{
protected:
    // True once a frame shows every listed LED state.
    bool seen(const Leds& leds)
    {
        const bool found = host->frameWhere([&](const json& f) { return shows(f, leds); }).has_value();
        if (!found)
            ADD_FAILURE() << "never shown: " << json(leds).dump() << "\n" << engine->readLog();
        return found;
    }
};

TEST_F(Switches, APushButtonLightsItsLedWhileDown)
{
    start(CircuitText().stage("Push", "Push-1", "1"));
    ASSERT_TRUE(seen({{"Led-1", "0"}}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(update("Push-1", "Down"), yes);
        ASSERT_TRUE(seen({{"Led-1", "83"}}));
        EXPECT_EQ(update("Push-1", "Up"), yes);
        ASSERT_TRUE(seen({{"Led-1", "0"}}));
    }
    EXPECT_EQ(update("Push-1", "down"), no);
}

// A double-throw switch between two LEDs, any update flips it; a switch
// checked in the text starts lit; a two-pole button lights both its LEDs.
TEST_F(Switches, DoubleThrowCheckedAndTwoPoleContacts)
{
    CircuitText circuit;
    circuit.item("Switch", "Switch-1", "DT=\"true\"")
        .rail("1", "5", "Switch-1-pinP0")
        .lamp("1", "Switch-1-switch0pinN")
        .lamp("2", "Switch-1-switch1pinN")
        .stage("Switch", "Switch-3", "3", "Checked=\"true\"")
        .stage("Push", "Push-4", "4", "Poles=\"2\"")
        .rail("5", "5", "Push-4-pinP2")
        .lamp("5", "Push-4-switch1pinN");
    start(circuit);
    ASSERT_TRUE(seen({{"Led-1", "0"}, {"Led-2", "83"}, {"Led-3", "83"}, {"Led-4", "0"}, {"Led-5", "0"}}));

    EXPECT_EQ(update("Switch-1", "Checked", "false"), yes);  // flips, whatever it says
    ASSERT_TRUE(seen({{"Led-1", "83"}, {"Led-2", "0"}}));
    EXPECT_EQ(update("Switch-1", "anything"), yes);
    ASSERT_TRUE(seen({{"Led-1", "0"}, {"Led-2", "83"}}));

    EXPECT_EQ(update("Switch-3", ""), yes);
    ASSERT_TRUE(seen({{"Led-3", "0"}}));

    EXPECT_EQ(update("Push-4", "Down"), yes);
    ASSERT_TRUE(seen({{"Led-4", "83"}, {"Led-5", "83"}}));
}

// A switch whose id does not say "Switch" takes "Checked" by name, at once.
TEST_F(Switches, CheckedByNameOnAToggle)
{
    start(CircuitText().stage("Switch", "Toggle-4", "4"));
    ASSERT_TRUE(seen({{"Led-4", "0"}}));
    EXPECT_EQ(update("Toggle-4", "Checked", "true"), yes);
    ASSERT_TRUE(seen({{"Led-4", "83"}}));
    EXPECT_EQ(update("Toggle-4", "Checked", "false"), yes);
    ASSERT_TRUE(seen({{"Led-4", "0"}}));
}

// An even burst of flips leaves the switch as it was, an odd one flips it.
TEST_F(Switches, BurstsOfFlips)
{
    start(CircuitText().stage("Switch", "Switch-1", "1"));
    ASSERT_TRUE(seen({{"Led-1", "0"}}));
    for (const int burst : {10, 11, 20, 7}) {
        for (int i = 0; i < burst; ++i)
            ASSERT_TRUE(host->send(update_message("Switch-1", "", "")));
        for (int i = 0; i < burst; ++i)
            ASSERT_EQ(host->reply(), yes) << burst << " " << i;
        // All flips are in: a few frames on, the LED shows where they ended.
        const std::string expected = (burst == 11 || burst == 20) ? "83" : "0";
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(host->frame());
        for (int i = 0; i < 4; ++i) {
            const std::optional<json> f = host->frameWhere([](const json& f) { return f.contains("Led-1"); });
            ASSERT_TRUE(f);
            EXPECT_TRUE(shows(*f, {{"Led-1", expected}})) << burst << ": " << f->dump();
        }
    }
}

TEST_F(Switches, APressWhilePausedShowsAfterTheResume)
{
    start(CircuitText().stage("Push", "Push-1", "1"));
    ASSERT_TRUE(seen({{"Led-1", "0"}}));
    ASSERT_TRUE(host->send(control_message("Pause_Tavrolin")));
    ASSERT_TRUE(host->caughtUp());
    ASSERT_TRUE(host->drainUntilQuiet());
    EXPECT_EQ(update("Push-1", "Down"), yes);
    EXPECT_TRUE(host->quietFor(200ms));
    ASSERT_TRUE(host->send(control_message("Resume_Tavrolin")));
    ASSERT_TRUE(seen({{"Led-1", "83"}}));
}

// A probe takes the id of the part it measures; written before the button,
// it must not take the press.
TEST_F(Switches, AProbeSharingTheButtonsIdLetsThePressThrough)
{
    CircuitText circuit;
    circuit.item("Probe", "Push-1", "voltMes=\"switch0pinN\"").stage("Push", "Push-1", "1");
    start(circuit);
    ASSERT_TRUE(seen({{"Led-1", "0"}}));
    EXPECT_EQ(update("Push-1", "Down"), yes);
    const std::optional<json> f = host->frameWhere([](const json& f) {
        return shows(f, {{"Led-1", "83"}}) && f.contains("Push-1-switch0pinN");
    });
    ASSERT_TRUE(f) << engine->readLog();
    EXPECT_NEAR(f->at("Push-1-switch0pinN").back().at(1).get<double>(), 5.0, 1e-3) << f->dump();
}

// "Poles" beyond 64 is refused and the run goes on; "DT" and "Poles"
// changes stop the run (answering true); a new start runs again.
TEST_F(Switches, StructuralUpdatesStopTheRunAndBadValuesAreRefused)
{
    const CircuitText circuit = CircuitText().stage("Switch", "Toggle-2", "2", "Checked=\"true\"");
    for (const char* property : {"DT", "Poles"}) {
        start(circuit);
        ASSERT_TRUE(seen({{"Led-2", "83"}}));
        EXPECT_EQ(update("Toggle-2", "Poles", "100000"), no);
        EXPECT_TRUE(engine->waitForLog("Error: Toggle-2 Poles: \"100000\" is more than 64\n"));
        ASSERT_TRUE(seen({{"Led-2", "83"}})) << "the run stopped";
        // The present value changes nothing.
        EXPECT_EQ(update("Toggle-2", property, property == std::string("DT") ? "false" : "1"), yes);
        ASSERT_TRUE(seen({{"Led-2", "83"}})) << "the run stopped";

        EXPECT_EQ(update("Toggle-2", property, property == std::string("DT") ? "true" : "2"), yes);
        expectStreamEnds();
    }
    start(circuit);
    ASSERT_TRUE(seen({{"Led-2", "83"}}));
}

// Relays, DIP banks and keypads stand ready, but circuit texts cannot
// create them: each is logged and left out, and the rest of the circuit
// streams its values.
TEST_F(Switches, RelaysDipBanksAndKeypadsAreLeftOutOfCircuits)
{
    CircuitText circuit;
    circuit.item("RelaySPST", "Relay-1", "IOn=\"0.02\"")
        .item("SwitchDip", "SwitchDip-1", "Size=\"4\"")
        .item("KeyPad", "KeyPad-1")
        .stage("Switch", "Switch-1", "1", "Checked=\"true\"")
        .wire("Relay-1-pinP2", "SwitchDip-1-switch0-pinP")
        .item("Probe", "Resistor-1", "voltMes=\"lPin\"");
    start(circuit);
    ASSERT_TRUE(seen({{"Led-1", "83"}}));
    const std::optional<json> f = host->frameWhere([](const json& f) { return f.contains("Resistor-1-lPin"); });
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->at("Resistor-1-lPin").back().at(1).get<double>(), 5.0, 1e-3);
    const std::string log = engine->readLog();
    for (const char* line :
         {"ERROR Creating Component: RelaySPST Relay-1\n", "ERROR Creating Component: SwitchDip SwitchDip-1\n",
          "ERROR Creating Component: KeyPad KeyPad-1\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    EXPECT_EQ(update("Relay-1", "IOn", "0.05"), no);
}

}  // namespace
