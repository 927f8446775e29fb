// The circuit text loader: header attributes, item lines, legacy types and
// property names, wires, junctions, links, subcircuit lines, the messages
// in order, and texts that must not end or hang the load.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitTestSupport.h"
#include "framework/Linkable.h"

namespace {

using Lines = std::vector<std::string>;

// --- Header ---

struct HeaderCase
{
    // The header line loaded on its own line.
    std::string header;
    // The expected simulator speed, compared within 1e-9.
    double speed;
    // The expected nonlinear step limit, the NLsteps attribute.
    std::uint32_t nlLimit;
    // The expected clock period, the reaStep attribute.
    std::uint64_t period;
    // The error lines expected, exactly and in order; an empty list means nothing may be printed.
    Lines errors;
};

TEST(CircuitLoaderTest, HeaderAttributes)
{
    // The expected speeds for stepSpeed 31 and 0. The rows for 10 and 30 expect exactly 1.0 and
    // 3.0.
    const double kSpeed31 = 3 * std::exp(0.1);
    const double kSpeed0 = 3 * std::exp(-3.0);
    // The kHeader row gives the defaults: speed 1.0, NL limit 100000 and period 1000000. A rev
    // that is not a number does not stop the reading, so NLsteps 5 still applies. An out-of-range
    // rev prints its int message but also lets NLsteps through.
    const std::vector<HeaderCase> cases = {
        {kHeader, 1.0, 100000, 1000000, {}},
        {"<circuit stepSpeed=\"10\" >", 1.0, 100000, 1000000, {}},
        {"<circuit stepSpeed=\"30\" >", 3.0, 100000, 1000000, {}},
        {"<circuit stepSpeed=\"31\" >", kSpeed31, 100000, 1000000, {}},
        {"<circuit stepSpeed=\"0\" >", kSpeed0, 100000, 1000000, {}},
        {"<circuit NLsteps=\"250\" reaStep=\"5000\" >", 1.0, 250, 5000, {}},
        // A line end before the closing ">" works as well.
        {"<circuit NLsteps=\"250\">\r", 1.0, 250, 1000000, {}},
        // A closing quote directly followed by ">" costs the last character.
        {"<circuit NLsteps=\"123\">", 1.0, 12, 1000000, {}},
        // An empty "rev" ends the reading of the line.
        {"<circuit rev=\"\" NLsteps=\"5\" >", 1.0, 100000, 1000000, {}},
        {"<circuit rev=\"abc\" NLsteps=\"5\" >", 1.0, 5, 1000000, {}},
        {"<circuit rev=\"99999999999\" NLsteps=\"5\" >",
         1.0,
         5,
         1000000,
         {"Out of range: 99999999999 is out of the range for an int"}},
        // Bad values keep the defaults.
        {"<circuit NLsteps=\"many\" reaStep=\"99999999999999999999\" stepSpeed=\"-3\" >",
         1.0,
         100000,
         1000000,
         {"Circuit header: NLsteps=\"many\" is not a number (0 to 4294967295); the default is kept",
          "Circuit header: reaStep=\"99999999999999999999\" is out of range (0 to 18446744073709551615); the "
          "default is kept",
          "Circuit header: stepSpeed=\"-3\" is not a number (0 to 2147483647); the default is kept"}},
        {"<circuit NLsteps=\"4294967296\" >",
         1.0,
         100000,
         1000000,
         {"Circuit header: NLsteps=\"4294967296\" is out of range (0 to 4294967295); the default is kept"}},
        // Too short to hold anything, and attributes without values.
        {"<circuit", 1.0, 100000, 1000000, {}},
        {"<circuit >", 1.0, 100000, 1000000, {}},
        {"<circuit NLsteps= rev= >",
         1.0,
         100000,
         1000000,
         {"Circuit header: NLsteps=\"\" is not a number (0 to 4294967295); the default is kept"}},
        // Indented: not a header line.
        {" <circuit NLsteps=\"7\" >", 1.0, 100000, 1000000, {}},
    };
    for (const HeaderCase& c : cases) {
        // Each header is loaded alone with a line end added. Because errors() must match exactly,
        // the rows with no messages also prove that nothing was reported.
        Loaded loaded = load(c.header + "\n");
        Simulator* sim = loaded->getSimulator();
        EXPECT_NEAR(sim->getSpeed(), c.speed, 1e-9) << c.header;
        EXPECT_EQ(sim->getNlLimit(), c.nlLimit) << c.header;
        EXPECT_EQ(sim->getClock().getPeriod(), c.period) << c.header;
        EXPECT_EQ(loaded.errors(), c.errors) << c.header;
    }
}

TEST(CircuitLoaderTest, CurrentModelFlagIsTrueOnlyForTheTextTrue)
{
    // Only the exact lower-case text "true" enables the current model; "TRUE" leaves it off.
    EXPECT_FALSE(load("<circuit currentModelEnable=\"false\" >\n")->getSimulator()->isCurrentModelEnabled());
    EXPECT_FALSE(load("<circuit currentModelEnable=\"TRUE\" >\n")->getSimulator()->isCurrentModelEnabled());
    EXPECT_TRUE(load("<circuit currentModelEnable=\"true\" >\n")->getSimulator()->isCurrentModelEnabled());
}

// --- Messages ---

TEST(CircuitLoaderTest, EmptyTextIsReportedAndStillLoaded)
{
    Loaded loaded = load("");
    // Empty text gives a single error line, but the load still finishes and prints its "Circuit
    // Loaded" line.
    EXPECT_EQ(loaded.errors(), Lines{" file is emty !"});
    EXPECT_EQ(loaded.outLines("Circuit Loaded"), Lines{"Circuit Loaded: "});
}

TEST(CircuitLoaderTest, EveryMessageInOrder)
{
    // The text mixes a typeless item, an unknown type, two wires with a missing pin, a Node with a
    // bad count and a late header with an out-of-range rev. Every failure is logged and the load
    // carries on.
    const std::string text = kHeader + item("Resistor", "Resistor-1", "Resistance=\"100\" ")
                             + item("Resistor", "Resistor-2") + "<item version=\"1\" label=\"L1\" CircId=\"X-1\" />\n"
                             + item("Unknown", "U-1") + wire("W-1", "Resistor-1-lPin", "Resistor-2-lPin")
                             + wire("W-2", "Resistor-1-lPin", "Nope-1") + wire("W-3", "Nope-2", "Resistor-1-lPin")
                             + item("Node", "Node-1", "Num=\"many\" ") + item("Resistor", "Resistor-3")
                             + "<circuit rev=\"99999999999\" >\n";
    Loaded loaded = load(text);
    // Each failed wire gives four lines. For W-2, the start pin is already joined by W-1 and the
    // end pin does not exist, so both ends are reported null. For W-3, the start pin is missing
    // and the end pin is the one W-1 holds.
    const Lines expected = {
        "ERROR: Component with no type:L1 X-1",
        "ERROR Creating Component: Unknown U-1",
        "The pinid of Resistor-1-lPin or Nope-1 does not exist !",
        "The endpinid of Nope-1 does not exist !",
        "ERROR: null startpin in Connector W-2 Resistor-1-lPin",
        "ERROR: null endpin in Connector W-2 Nope-1",
        "The pinid of Nope-2 or Resistor-1-lPin does not exist !",
        "The startpinid of Nope-2 does not exist !",
        "ERROR: null startpin in Connector W-3 Nope-2",
        "ERROR: null endpin in Connector W-3 Resistor-1-lPin",
        "Error creating Node: Num \"many\" of Node-1 is not a pin count from 2 to 64",
        "Out of range: 99999999999 is out of the range for an int",
    };
    EXPECT_EQ(loaded.errors(), expected);
    // Only the components that were created print a "Creating Component" line; the typeless and
    // unknown items print none.
    EXPECT_EQ(loaded.outLines("Creating Component"),
              (Lines{"Creating Component: Resistor Resistor-1", "Creating Component: Resistor Resistor-2",
                     "Creating Component: Resistor Resistor-3"}));
    EXPECT_EQ(loaded.outLines("Circuit Loaded"), Lines{"Circuit Loaded: "});
    // The load went on after the junction failure.
    EXPECT_NE(loaded->getComponent("Resistor-3"), nullptr);
    // W-1 is the only wire that was created.
    EXPECT_EQ(loaded->getConnectors().size(), 1u);
}

// --- Item lines ---

TEST(CircuitLoaderTest, ItemLineCreatesTheComponentAndSetsItsProperties)
{
    // The value "2.2 k" is read as 2200. The component is also registered under its id, so getItem
    // returns the same object.
    Loaded loaded = load(kHeader + item("Resistor", "Resistor-7", "Resistance=\"2.2 k\" "));
    auto* resistor = loaded.get<FakeResistor>("Resistor-7");
    ASSERT_NE(resistor, nullptr);
    EXPECT_DOUBLE_EQ(resistor->getResistance(), 2200);
    EXPECT_EQ(loaded->getItem("Resistor-7"), resistor);
    EXPECT_EQ(loaded.outLines("Creating Component"), Lines{"Creating Component: Resistor Resistor-7"});
    EXPECT_TRUE(loaded.errors().empty());
}

// The expected fields of one And Gate after its attributes are applied. Every field a row does not
// set must stay zero or empty.
struct GateCase
{
    std::string attributes;
    // The delay in picoseconds: Tpd_ps 7 gives 7, and Propagation_Delay_ns 10 gives 10 × 1000 =
    // 10000.
    int tpd;
    double voltage;
    bool showVal;
    std::string label;
    // Two gate properties share the name Dup; only the first receives its value.
    double dup1, dup2;
};

TEST(CircuitLoaderTest, PropertiesLegacyNamesAndTokenRules)
{
    // The legacy names map onto today's properties: Volts sets voltage, Show_volt and Show_Amp set
    // showVal, and id sets label.
    const std::vector<GateCase> cases = {
        {"Tpd_ps=\"7\" ", 7, 0, false, "", 0, 0},
        {"Propagation_Delay_ns=\"10\" ", 10000, 0, false, "", 0, 0},
        {"Volts=\"3\" ", 0, 3, false, "", 0, 0},
        {"Show_volt=\"true\" ", 0, 0, true, "", 0, 0},
        {"Show_Amp=\"true\" ", 0, 0, true, "", 0, 0},
        {"id=\"lbl\" ", 0, 0, false, "lbl", 0, 0},
        {"label=\"a b\" ", 0, 0, false, "a b", 0, 0},
        // The later of two values wins.
        {"Voltage=\"1\" Voltage=\"2\" ", 0, 2, false, "", 0, 0},
        // Only the first property of a name receives the value.
        {"Dup=\"4\" ", 0, 0, false, "", 4, 0},
        // A value ending in ">" is dropped; one ending in "=" becomes a key.
        {"Voltage=\"5>\" ", 0, 0, false, "", 0, 0},
        {"label=\"x=\" Voltage=\"6\" ", 0, 6, false, "", 0, 0},
        // Escaped texts come back whole.
        {"label=\"a&#x22;b&#x3E;\" ", 0, 0, false, "a\"b>", 0, 0},
        // An empty value is a value.
        {"label=\"\" ", 0, 0, false, "", 0, 0},
    };
    for (const GateCase& c : cases) {
        // Each row uses a fresh load holding a single gate, so no value can leak from one row into
        // the next.
        Loaded loaded = load(kHeader + item("And Gate", "G-1", c.attributes));
        auto* gate = loaded.get<FakeGate>("G-1");
        ASSERT_NE(gate, nullptr) << c.attributes;
        EXPECT_EQ(gate->tpd, c.tpd) << c.attributes;
        EXPECT_DOUBLE_EQ(gate->voltage, c.voltage) << c.attributes;
        EXPECT_EQ(gate->showVal, c.showVal) << c.attributes;
        EXPECT_EQ(gate->label, c.label) << c.attributes;
        EXPECT_DOUBLE_EQ(gate->dup1, c.dup1) << c.attributes;
        EXPECT_DOUBLE_EQ(gate->dup2, c.dup2) << c.attributes;
    }
}

TEST(CircuitLoaderTest, ItemAndHeaderLinesMustStartInTheFirstColumn)
{
    // A leading space or tab keeps a line from being read as an item, so only R-3, which starts in
    // the first column, is created.
    Loaded loaded = load(" " + item("Resistor", "R-1") + "\t" + item("Resistor", "R-2") + item("Resistor", "R-3"));
    EXPECT_EQ(loaded->getComponent("R-1"), nullptr);
    EXPECT_EQ(loaded->getComponent("R-2"), nullptr);
    EXPECT_NE(loaded->getComponent("R-3"), nullptr);
}

TEST(CircuitLoaderTest, ItemsWithoutAKnownTypeCreateNothing)
{
    struct Case
    {
        std::string line;
        std::string error;
        std::string id;
    };
    // Each row must give exactly one error, leave nothing under its id and let the following R-9
    // load. The legacy rows show their type mapped in the message: FreqMeter for Frequencimeter
    // and MCU for AVR and PIC. For the MCU rows, the id checked is the text left after a leading
    // "at" or "pic".
    const std::vector<Case> cases = {
        {"<item version=\"1\" CircId=\"R-1\" label=\"L\" />", "ERROR: Component with no type:L R-1", "R-1"},
        {item("Unknown", "U-1"), "ERROR Creating Component: Unknown U-1", "U-1"},
        // A row whose class is not in this build.
        {item("Capacitor", "C-1"), "ERROR Creating Component: Capacitor C-1", "C-1"},
        {item("Frequencimeter", "F-1"), "ERROR Creating Component: FreqMeter F-1", "F-1"},
        {item("AVR", "atmega-1"), "ERROR Creating Component: MCU atmega-1", "mega-1"},
        {item("PIC", "pic16f-1"), "ERROR Creating Component: MCU pic16f-1", "16f-1"},
        // A construct function that gives nothing, and one that fails.
        {item("Rail", "None-1"), "ERROR Creating Component: Rail None-1", "None-1"},
        {item("Rail", "Bad-1"), "ERROR Creating Component: Rail Bad-1: no rail here", "Bad-1"},
    };
    for (const Case& c : cases) {
        // R-9 follows the bad line, so the test also shows that a failure does not stop the load.
        Loaded loaded = load(kHeader + c.line + "\n" + item("Resistor", "R-9"));
        EXPECT_EQ(loaded.errors(), Lines{c.error}) << c.line;
        EXPECT_EQ(loaded->getItem(c.id), nullptr) << c.line;
        EXPECT_NE(loaded->getComponent("R-9"), nullptr) << c.line;
        EXPECT_EQ(loaded->getComponents().size(), 1u) << c.line;
        // A failed construction leaves none of its pins behind.
        EXPECT_EQ(loaded->getPin("Bad-1-lPin"), nullptr);
    }
    // With the store flag, an unknown type still names its id, with no item.
    Loaded unknown = load(item("Unknown", "U-1"));
    EXPECT_TRUE(unknown->hasItemId("U-1"));
}

TEST(CircuitLoaderTest, ArduinoBecomesASubcircuitWithoutItsPrefix)
{
    // The Arduino type becomes a Subcircuit, and its id drops everything up to the space, so
    // "Arduino Uno-1" becomes "Uno-1". The log line still shows the full text.
    Loaded loaded = load(item("Arduino", "Arduino Uno-1"));
    ASSERT_EQ(loaded->getComponents().size(), 1u);
    EXPECT_EQ(loaded->getComponents()[0]->getId(), "Uno-1");
    EXPECT_EQ(loaded->getComponents()[0]->getItemType(), "Subcircuit");
    EXPECT_EQ(loaded.outLines("Creating Component"), Lines{"Creating Component: Subcircuit Arduino Uno-1"});
}

TEST(CircuitLoaderTest, AFailureInsideOneItemIsLoggedAndTheLoadGoesOn)
{
    Loaded loaded = load(kHeader + item("Battery", "Battery-1", "Volt=\"boom\" ") + item("Resistor", "R-1"));
    // The setter's message is added after a colon to the creation error.
    EXPECT_EQ(loaded.errors(), Lines{"ERROR Creating Component: Battery Battery-1: cannot take boom"});
    // The component was made: it stays, with its pins, in the circuit.
    EXPECT_NE(loaded->getComponent("Battery-1"), nullptr);
    EXPECT_NE(loaded->getComponent("R-1"), nullptr);
}

TEST(CircuitLoaderTest, DuplicateIdsAreRefusedExceptForProbes)
{
    // Eight lines give five components: the first resistor R-1, both R-1 probes, probe P-1 and
    // resistor P-1. The second resistor and the gate are refused with one message, and the Node
    // with another. The first resistor keeps 10 ohms, and getItem("P-1") returns the resistor that
    // came after the probe.
    Loaded loaded = load(item("Resistor", "R-1", "Resistance=\"10\" ") + item("Resistor", "R-1", "Resistance=\"20\" ")
                         + item("And Gate", "R-1") + item("Probe", "R-1", "voltMes=\"lPin\" ") + item("Probe", "R-1")
                         + item("Node", "R-1") + item("Probe", "P-1") + item("Resistor", "P-1"));
    EXPECT_EQ(loaded.errors(), (Lines{"ERROR Creating Component: Resistor R-1: the id is already in use",
                                      "ERROR Creating Component: And Gate R-1: the id is already in use",
                                      "Error creating Node: the id R-1 is already in use"}));
    ASSERT_EQ(loaded->getComponents().size(), 5u);
    EXPECT_DOUBLE_EQ(loaded.get<FakeResistor>("R-1")->getResistance(), 10);
    EXPECT_NE(loaded->getPin("R-1-lPin"), nullptr);
    EXPECT_EQ(loaded->getItem("P-1")->getItemType(), "Resistor");
}

TEST(CircuitLoaderTest, EachLoadHasACacheOfItsOwn)
{
    // Gathers placeInLoad from every probe, in component order.
    const auto places = [](const Circuit& circuit) {
        std::vector<int> result;
        for (Component* component : circuit.getComponents())
            if (auto* probe = dynamic_cast<FakeProbe*>(component))
                result.push_back(probe->placeInLoad);
        return result;
    };
    Loaded loaded = load(item("Probe", "P-1") + item("Resistor", "R-1") + item("Probe", "P-2"));
    // The places count the probes within one load: P-1 is 1 and P-2 is 2. A second
    // parseCircuitText starts again at 1, and the cache is gone once a load ends.
    EXPECT_EQ(places(*loaded.circuit), (std::vector<int>{1, 2}));
    {
        StdoutCapture out;
        // Output is captured so that this second parse prints nothing during the test.
        loaded->parseCircuitText(item("Probe", "P-3"));
    }
    EXPECT_EQ(places(*loaded.circuit), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(loaded->loadCache<int>(), nullptr);
    // Outside any load there is no cache, so a probe made through createItem gets place 0.
    std::unique_ptr<Component> outside(loaded->createItem("Probe", "P-4", false));
    EXPECT_EQ(dynamic_cast<FakeProbe&>(*outside).placeInLoad, 0);
}

// --- Wires ---

TEST(CircuitLoaderTest, WiresJoinPinsMadeByTheLoad)
{
    // This wire line has no CircId, and its id comes out as "connector-".
    Loaded loaded = load(item("Resistor", "R-1") + item("Resistor", "R-2")
                         + "<item itemtype=\"Connector\" startpinid=\"R-1-rPin\" endpinid=\"R-2-lPin\" />\n");
    ASSERT_EQ(loaded->getConnectors().size(), 1u);
    Connector* connector = loaded->getConnectors()[0];
    EXPECT_EQ(connector->getId(), "connector-");
    Pin* a = loaded->getPin("R-1-rPin");
    Pin* b = loaded->getPin("R-2-lPin");
    // The two pins are joined both ways: each sees the other as its far end, and the end pin
    // refers to the new connector.
    EXPECT_EQ(a->getPinFar(), b);
    EXPECT_EQ(b->getConnector(), connector);
    EXPECT_TRUE(loaded.errors().empty());
}

TEST(CircuitLoaderTest, WireToBusyPinsCreatesNothing)
{
    struct Case
    {
        std::string line;
        Lines errors;
    };
    // The rows try a busy start pin, a busy end pin and both pins busy, all held by W-1. In every
    // row W-1 stays the only wire and R-3-lPin remains unconnected.
    const std::vector<Case> cases = {
        {wire("W-2", "R-1-rPin", "R-3-lPin"), {"ERROR: null startpin in Connector W-2 R-1-rPin"}},
        {wire("W-2", "R-3-lPin", "R-2-lPin"), {"ERROR: null endpin in Connector W-2 R-2-lPin"}},
        {wire("W-2", "R-2-lPin", "R-1-rPin"),
         {"ERROR: null startpin in Connector W-2 R-2-lPin", "ERROR: null endpin in Connector W-2 R-1-rPin"}},
    };
    for (const Case& c : cases) {
        Loaded loaded = load(item("Resistor", "R-1") + item("Resistor", "R-2") + item("Resistor", "R-3")
                             + wire("W-1", "R-1-rPin", "R-2-lPin") + c.line);
        EXPECT_EQ(loaded.errors(), c.errors) << c.line;
        EXPECT_EQ(loaded->getConnectors().size(), 1u) << c.line;
        EXPECT_EQ(loaded->getPin("R-3-lPin")->getConnector(), nullptr) << c.line;
    }
}

TEST(CircuitLoaderTest, WireToAPinOfAnEarlierLoadIsFoundInThePinMap)
{
    Loaded loaded = load(item("Resistor", "R-1"));
    StdoutCapture out;
    StderrCapture err;
    // R-1-rPin comes from the earlier load. The line-by-line lookup misses it and prints the
    // message, yet the pin is still found in the pin map and the wire is made.
    loaded->parseCircuitText(item("Resistor", "R-2") + wire("W-1", "R-2-lPin", "R-1-rPin"));
    EXPECT_EQ(lines_of(err.text()), Lines{"The pinid of R-2-lPin or R-1-rPin does not exist !"});
    EXPECT_EQ(loaded->getPin("R-1-rPin")->getPinFar(), loaded->getPin("R-2-lPin"));
    EXPECT_EQ(loaded->getComponents().size(), 2u);
}

// --- Junctions ---

TEST(CircuitLoaderTest, JunctionPinCounts)
{
    struct Case
    {
        std::string attributes;
        int pins;
    };
    // A missing or empty Num gives 3 pins, and counts from 2 to 64 are accepted. A pins value of
    // -1 marks the counts that must fail.
    const std::vector<Case> cases = {{"", 3},
                                     {"Num=\"4\" ", 4},
                                     {"Num=\"\" ", 3},
                                     {"Num=\"2\" ", 2},
                                     {"Num=\"64\" ", 64},
                                     {"Num=\"65\" ", -1},
                                     {"Num=\"1\" ", -1},
                                     {"Num=\"-1\" ", -1},
                                     {"Num=\"99999999999\" ", -1}};
    for (const Case& c : cases) {
        // Three wires keep the junction in the circuit; two dissolve it.
        const int wires = c.pins < 0 ? 0 : std::min(3, c.pins);
        std::string text = item("Node", "J", c.attributes);
        for (int i = 0; i < 3; ++i)
            text += item("Resistor", "R-" + std::to_string(i));
        for (int i = 0; i < wires; ++i)
            text += wire("W" + std::to_string(i), "R-" + std::to_string(i) + "-lPin", "J-" + std::to_string(i));
        Loaded loaded = load(text);
        if (c.pins < 0) {
            ASSERT_EQ(loaded.errors().size(), 1u) << c.attributes;
            // rfind from position 0 checks only that the error starts with this prefix.
            EXPECT_EQ(loaded.errors()[0].rfind("Error creating Node: Num ", 0), 0u) << c.attributes;
            EXPECT_EQ(loaded->getItem("J"), nullptr);
            EXPECT_EQ(loaded->getComponents().size(), 3u);
            continue;
        }
        EXPECT_TRUE(loaded.errors().empty()) << c.attributes;
        if (wires == 3) {
            ASSERT_EQ(loaded->getNodes().size(), 1u) << c.attributes;
            EXPECT_EQ(loaded->getNodes()[0]->getPins().size(), static_cast<std::size_t>(c.pins));
            EXPECT_EQ(loaded->getItem("J"), loaded->getNodes()[0]);
        } else {
            EXPECT_TRUE(loaded->getNodes().empty()) << c.attributes;
        }
    }
}

TEST(CircuitLoaderTest, JunctionWithTwoWiresIsReplacedByOneAfterTheLoad)
{
    Loaded loaded = load(item("Resistor", "R-1") + item("Resistor", "R-2") + item("Node", "Node-1")
                         + wire("W-1", "R-1-rPin", "Node-1-0") + wire("W-2", "Node-1-2", "R-2-lPin"));
    EXPECT_TRUE(loaded->getNodes().empty());
    ASSERT_EQ(loaded->getConnectors().size(), 1u);
    EXPECT_EQ(loaded->getConnectors()[0]->getId(), "Connector-");
    EXPECT_EQ(loaded->getRemoved().size(), 3u);

    QuietRun run(loaded->getSimulator());
    // Once the simulation runs, both resistor pins must share one electrical node.
    run.start();
    ASSERT_NE(loaded->getPin("R-1-rPin")->getNode(), nullptr);
    EXPECT_EQ(loaded->getPin("R-1-rPin")->getNode(), loaded->getPin("R-2-lPin")->getNode());
    run.stop();
}

// --- Links ---

TEST(CircuitLoaderTest, LinksPreferTheExactIdThenTheFirstContainingIt)
{
    // Diode-1 asks for "Led-1,,Lamp,Missing". Led-1 matches exactly, the empty name is skipped,
    // Lamp finds Lamp-3, which contains it, and Missing finds nothing. Its list keeps only the
    // names that matched, each followed by a comma.
    Loaded loaded = load(item("And Gate", "Led-12") + item("And Gate", "Led-1") + item("And Gate", "Lamp-3")
                         + item("Diode", "Diode-1", "Links=\"Led-1,,Lamp,Missing\" ")
                         + item("Diode", "Diode-2", "Links=\"Led-1,Led-12\" "));
    auto* first = loaded.get<FakeDriver>("Diode-1");
    auto* second = loaded.get<FakeDriver>("Diode-2");
    EXPECT_EQ(first->getLinks(), "Led-1,Lamp-3,");
    // Led-1 already has its driver; Led-12 is free.
    EXPECT_EQ(second->getLinks(), "Led-12,");
    EXPECT_EQ(loaded->getComponent("Led-1")->getLinkedTo(), static_cast<Linkable*>(first));
    // The log has a line for each requested name that found a component, including Led-1 for
    // Diode-2, which could not take it. The empty name and Missing print nothing.
    EXPECT_EQ(loaded.outLines("Linkable::createLinks"),
              (Lines{"Linkable::createLinks Led-1", "Linkable::createLinks Lamp", "Linkable::createLinks Led-1",
                     "Linkable::createLinks Led-12"}));
}

// --- Subcircuits ---

TEST(CircuitLoaderTest, MainComponentLinesSetInnerMainComponents)
{
    struct Case
    {
        std::string line;
        double a, b;
        Lines errors;
    };
    // A row with MainCompId b sets the inner component b. A row without an id sets a, even when
    // the line is indented. An unknown id gives an error and changes nothing.
    const std::vector<Case> cases = {
        {"<mainCompProps MainCompId=\"b\" Voltage=\"3\" Tpd_ps=\"9\" />", 0, 3, {}},
        {" <mainCompProps Voltage=\"2\" />", 2, 0, {}},
        {"<mainCompProps MainCompId=\"zz\" Voltage=\"3\" />", 0, 0, {"ERROR: Could not create Main Component:zz"}},
    };
    for (const Case& c : cases) {
        Loaded loaded = load(item("Subcircuit", "Sub-1") + c.line + "\n");
        auto* sub = loaded.get<FakeSubcircuit>("Sub-1");
        ASSERT_NE(sub, nullptr);
        EXPECT_DOUBLE_EQ(sub->mainComps["a"]->voltage, c.a) << c.line;
        EXPECT_DOUBLE_EQ(sub->mainComps["b"]->voltage, c.b) << c.line;
        EXPECT_EQ(loaded.errors(), c.errors) << c.line;
    }
    // After a component that is no subcircuit, and before any: ignored.
    Loaded other = load("<mainCompProps MainCompId=\"b\" Voltage=\"3\" />\n" + item("Resistor", "R-1")
                        + "<mainCompProps MainCompId=\"b\" Voltage=\"3\" />\n");
    EXPECT_TRUE(other.errors().empty());
}

TEST(CircuitLoaderTest, ShieldsAndModulesAreAttachedToTheirBoardInLineOrder)
{
    // The attachment list lives outside the load, so it is cleared first; only this load's
    // attachments are compared.
    board_attachments().clear();
    Loaded loaded = load(item("Subcircuit", "Module-1") + item("Subcircuit", "Board-1") + item("Subcircuit", "Shield-1")
                         + item("Subcircuit", "Plain-1"));
    // Module-1 and Shield-1 are attached in the order of their lines, and Board-1 and Plain-1 are
    // not.
    EXPECT_EQ(board_attachments(), (Lines{"Module-1", "Shield-1"}));
}

// --- Texts that must not end or hang the load ---

TEST(CircuitLoaderTest, OddTextsLoadWithoutFailing)
{
    // The texts include cut-off lines, empty ids and pin names, a NUL inside an id (the length 40
    // stops the text before "/>"), CRLF line ends, and wires from a pin to itself or between pins
    // of one junction.
    const std::vector<std::string> texts = {
        "\n\n\n",
        "<item",
        "<item itemtype=",
        "<item itemtype=\"",
        "<item itemtype=\"Resistor\" CircId=\"R\"",
        "<item itemtype=\"Node\" Num=\"3\" CircId=\"\" />",
        "<item itemtype=\"Connector\" />",
        "<item itemtype=\"Connector\" startpinid=\"\" endpinid=\"\" />",
        "<mainCompProps",
        "<mainCompProps MainCompId=\"\" = \" \" />",
        "<circuit \"\"\"\"\"\" >",
        "<circuit ========= >",
        std::string("<item itemtype=\"Resistor\" CircId=\"R-1\0\" />", 40),
        "<item itemtype=\"Resistor\" CircId=\"R-1\" />\r\n<item itemtype=\"Connector\" startpinid=\"R-1-lPin\" "
        "endpinid=\"R-1-rPin\" />\r\n",
        item("Resistor", "R-1") + wire("W", "R-1-lPin", "R-1-lPin"),
        item("Node", "J") + wire("W", "J-0", "J-1") + wire("W", "J-2", "J-2"),
    };
    for (const std::string& text : texts) {
        Loaded loaded = load(text);
        // Each text must still reach the "Circuit Loaded" line, and the simulator must then start
        // and stop.
        EXPECT_EQ(loaded.outLines("Circuit Loaded"), Lines{"Circuit Loaded: "}) << text;
        QuietRun run(loaded->getSimulator());
        run.start();
        run.stop();
    }
}

}  // namespace
