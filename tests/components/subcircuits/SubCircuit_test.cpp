// Subcircuits built from component sets, package files and subcircuit
// files the tests write: names, folders and files from ids and set files,
// pin tunnels, the subcircuit file's lines, inner nets apart per instance,
// main components in the item text and back, the other drawing, nesting
// (beside the enclosing file, never inside itself, at most 16 files deep),
// packages nested too deep, files outside the data folder, and what a
// subcircuit leaves behind.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SubcircuitFiles.h"
#include "common/NestedXml.h"
#include "components/electromechanical/Tunnel.h"
#include "components/subcircuits/LogicSubc.h"
#include "components/subcircuits/SubCircuit.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"

namespace {

using namespace subc_test;
using part_test::item;
using part_test::wire;

std::string subcircuit(const std::string& id)
{
    return item("Subcircuit", id);
}

// Registry names that begin with the text.
std::vector<std::string> names_starting(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : Tunnel::tunnels) {
        if (entry.first.rfind(prefix, 0) == 0)
            names.push_back(entry.first);
    }
    return names;
}

// A rail of `volts` on IN and ground on GND of the subcircuit.
std::string fed(const std::string& id, const std::string& volts)
{
    return item("Rail", "Rail-" + id, {{"Voltage", volts}}) + item("Ground", "Ground-" + id)
           + wire("Rail-" + id + "-outnod", id + "-IN") + wire(id + "-GND", "Ground-" + id + "-Gnd");
}

class SubCircuitTest : public ::testing::Test
{
protected:
    fs::path subs() const { return c.data() / "subs"; }
    void divider(const std::string& name = "Divider")
    {
        write_subcircuit(subs(), name, divider_package(), subcircuit_file(divider_items()));
    }
    // The inner component of that uid.
    Component* inner(SubCircuit* s, const std::string& innerId)
    {
        for (Component* component : s->getInnerComponents()) {
            if (component->getId() == innerId)
                return component;
        }
        return nullptr;
    }

    FileCircuit c;
};

TEST_F(SubCircuitTest, PinTunnelsAndTheInnerCircuit)
{
    divider();
    c.addSets(item_set("subs", {"Divider"}));
    EXPECT_EQ(c.load(subcircuit("Divider-7")), "");
    auto* s = c.get<SubCircuit>("Divider-7");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getItemType(), "Subcircuit");
    EXPECT_EQ(s->getSubcKind(), SubcircuitItem::kNone);
    EXPECT_EQ(s->getName(), "divider");
    EXPECT_FALSE(s->getLogicSymbol());
    EXPECT_EQ(s->getProperty("Logic_Symbol"), nullptr);  // one drawing only

    // Pin tunnels, in package order; the unconnected pin is the chip's.
    const std::vector<Tunnel*> pinTunnels = s->getPinTunnels();
    ASSERT_EQ(pinTunnels.size(), 3u);
    const std::vector<std::string> pinIds = {"IN", "OUT", "GND"};
    for (std::size_t i = 0; i < pinIds.size(); ++i) {
        Tunnel* t = pinTunnels[i];
        const std::string key = "Divider-7-" + pinIds[i];
        EXPECT_EQ(t->getId(), key);
        EXPECT_EQ(t->getName(), key);
        EXPECT_EQ(t->getUid(), pinIds[i]);
        EXPECT_TRUE(t->isInternal());
        EXPECT_EQ(s->getPins()[i], t->getPins()[0]);
        EXPECT_EQ(c.circuit()->getPin(key), t->getPins()[0]);
        // The tunnel's pin is registered in the circuit, but the tunnel itself is not a circuit
        // component.
        EXPECT_EQ(c.circuit()->getComponent(key), nullptr);
    }
    ASSERT_EQ(s->getUnconnectedPins().size(), 1u);
    EXPECT_EQ(s->getUnconnectedPins()[0]->getId(), "Divider-7-NC");

    // Inner items: ids from the last part of the subcircuit's id.
    EXPECT_NE(inner(s, "7_R1"), nullptr);
    EXPECT_NE(inner(s, "7_J"), nullptr);
    // Three pin tunnels plus the six items of the divider file.
    EXPECT_EQ(s->getInnerComponents().size(), 3u + 6u);  // pin tunnels, file items
    ASSERT_EQ(s->getInnerTunnels().size(), 3u);
    EXPECT_EQ(s->getInnerTunnels()[1]->getName(), "Divider-7-OUT");
    EXPECT_EQ(s->getInnerTunnels()[1]->getUid(), "OUT");
    // An empty name and "R2" both find the one main component. R1 is not a main component, so
    // asking for it throws out_of_range.
    EXPECT_EQ(s->getMainComp(""), inner(s, "7_R2"));
    EXPECT_EQ(s->getMainComp("R2"), inner(s, "7_R2"));
    EXPECT_THROW(s->getMainComp("R1"), std::out_of_range);
}

TEST_F(SubCircuitTest, InstancesKeepTheirInnerNetsApart)
{
    divider();
    c.addSets(item_set("subs", {"Divider"}));
    c.load(subcircuit("Divider-1") + subcircuit("Divider-2") + fed("Divider-1", "10") + fed("Divider-2", "4"));
    c.part().start();
    c.part().windows(2);
    // The inner ids are "1_…" for one instance and "2_…" for the other, so the two dividers do not
    // share nets. Each gives half its rail: 10 V gives 5 V and 4 V gives 2 V.
    EXPECT_NEAR(c.part().volt("Divider-1-OUT"), 5.0, 1e-9);
    EXPECT_NEAR(c.part().volt("Divider-2-OUT"), 2.0, 1e-9);
    EXPECT_NEAR(c.part().volt("1_R1-rPin"), 5.0, 1e-9);
}

TEST_F(SubCircuitTest, NamesAndFoldersFromIdsAndSetFiles)
{
    divider();
    write_subcircuit(c.data() / "own", "Other", divider_package(), subcircuit_file(divider_items()));
    write_subcircuit(c.data(), "Plain", divider_package(), subcircuit_file(divider_items()));
    c.addSets(item_set("subs", {"Divider", "B"}) + "  <itemset category=\"x\" folder=\"subs\">\n"
              "    <item name=\"Other\" folder=\"own\" />\n  </itemset>\n  <itemset category=\"y\">\n"
              "    <item name=\"Plain\" />\n    <item name=\"Gone\" />\n    <item name=\"NoPackage\" />\n  </itemset>\n");
    write_subcircuit(subs(), "B", divider_package(), subcircuit_file(divider_items()));
    fs::create_directories(c.data() / "NoPackage");

    const std::string errors = c.load(subcircuit("Other-3") + subcircuit("Plain-4") + subcircuit("A-B-7")
                                      + subcircuit("Divider") + subcircuit("Unlisted-1") + subcircuit("NoPackage-1"));
    EXPECT_NE(c.get<SubCircuit>("Other-3"), nullptr);
    EXPECT_NE(c.get<SubCircuit>("Plain-4"), nullptr);
    // The id "A-B-7" names the subcircuit "B", whose items are built with the prefix "7_".
    EXPECT_NE(c.circuit()->getPin("7_R1-lPin"), nullptr);      // A-B-7 is a "B"
    EXPECT_EQ(c.circuit()->getComponent("Divider"), nullptr);  // the name ""
    // The id "Divider" gives the name "" and "Unlisted" is in no set, so each fails with only the
    // creation line. "NoPackage" also names the package path it looked for.
    EXPECT_EQ(errors,
              "ERROR Creating Component: Subcircuit Divider\n"
              "ERROR Creating Component: Subcircuit Unlisted-1\n"
              "SubCircuit::construct: No package files found for NoPackage\n"
                  + (c.data() / "NoPackage" / "NoPackage.package").u8string()
                  + "\nERROR Creating Component: Subcircuit NoPackage-1\n");

    // A set file that no longer lists a name it listed.
    write_file(c.data() / "sets.xml", set_file(item_set("subs", {"Divider"})));
    // Once the set file stops listing "Gone", no circuit file is found for it.
    EXPECT_EQ(c.load(subcircuit("Gone-1")),
              "SubCircuit::construct: No Circuit files found for Gone\nERROR Creating Component: Subcircuit Gone-1\n");
}

TEST_F(SubCircuitTest, PackageDrawings)
{
    // The last argument of write_subcircuit makes "Sym" load with its logic symbol shown. Like
    // "Divider-7", it has no Logic_Symbol property.
    write_subcircuit(subs(), "Sym", divider_package(), subcircuit_file(divider_items()), true);
    write_subcircuit(subs(), "Both", divider_package(), subcircuit_file(divider_items()));
    write_file(subs() / "Both" / "Both_LS.package",
               package("", pin("IN", "INV") + pin("OUT") + pin("GND", "NC") + pin("EN")));
    write_subcircuit(subs(), "Bad", package("") + "", subcircuit_file(divider_items()));
    write_file(subs() / "Bad" / "Bad.package", "<notPackage />");
    c.addSets(item_set("subs", {"Sym", "Both", "Bad"}));

    const std::string errors = c.load(subcircuit("Sym-1") + subcircuit("Both-1") + subcircuit("Bad-1"));
    auto* sym = c.get<SubCircuit>("Sym-1");
    EXPECT_TRUE(sym->getLogicSymbol());
    EXPECT_EQ(sym->getProperty("Logic_Symbol"), nullptr);
    EXPECT_EQ(errors, "Chip::initChip: Error: Not a valid Package file: " + (subs() / "Bad" / "Bad.package").u8string()
                          + "\nERROR Creating Component: Subcircuit Bad-1\n");
    // The refused "Bad-1" leaves no tunnel in the registry and no pin in the circuit.
    EXPECT_EQ(names_starting("Bad-1"), std::vector<std::string>{});
    EXPECT_EQ(c.circuit()->getPin("Bad-1-IN"), nullptr);
    EXPECT_EQ(Chip::loadError, 0);

    // Both drawings: the package first, then the logic symbol on request;
    // known pins stay the same objects, types compared without case.
    auto* both = c.get<SubCircuit>("Both-1");
    ASSERT_NE(both->getProperty("Logic_Symbol"), nullptr);
    EXPECT_FALSE(both->getLogicSymbol());
    const std::vector<Pin*> before = both->getPins();
    ASSERT_EQ(before.size(), 3u);
    // The logic symbol marks IN as "INV" and adds EN. IN and GND stay the same pin objects, now
    // inverted and unused, and EN is a new pin.
    ASSERT_TRUE(c.part().set("Both-1", "Logic_Symbol", "true"));
    EXPECT_TRUE(both->getLogicSymbol());
    const std::vector<Pin*> after = both->getPins();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_TRUE(after[0]->isInverted());
    EXPECT_EQ(after[2], before[2]);
    EXPECT_TRUE(after[2]->isUnused());
    EXPECT_EQ(after[3]->getId(), "Both-1-EN");
    // Going back to the package clears the inversion, but GND stays unused and EN's tunnel is
    // kept, so there are still four tunnels.
    EXPECT_TRUE(c.part().set("Both-1", "Logic_Symbol", "false"));
    EXPECT_FALSE(both->getPins()[0]->isInverted());
    EXPECT_TRUE(both->getPins()[2]->isUnused());  // never cleared
    EXPECT_EQ(both->getPinTunnels().size(), 4u);  // EN's tunnel stays

    // During a run the switch stops it.
    c.load(fed("Both-1", "10"));
    c.part().start();
    EXPECT_TRUE(c.part().set("Both-1", "Logic_Symbol", "true"));
    EXPECT_EQ(c.part().sim()->simState(), Simulator::kStopped);
}

TEST_F(SubCircuitTest, DuplicatePinIdsGiveTwoTunnelsOfOneName)
{
    // Both "A" pins get a tunnel named "Dup-1-A" in the registry, but the subcircuit lists only
    // the first, so there are two pins and one listed tunnel.
    write_subcircuit(subs(), "Dup", package("", pin("A") + pin("A")), subcircuit_file(""));
    c.addSets(item_set("subs", {"Dup"}));
    c.load(subcircuit("Dup-1"));
    auto* s = c.get<SubCircuit>("Dup-1");
    EXPECT_EQ(s->getPins().size(), 2u);
    EXPECT_EQ(s->getPinTunnels().size(), 1u);
    EXPECT_EQ(Tunnel::tunnels.at("Dup-1-A").size(), 2u);
    EXPECT_EQ(s->getPinTunnels()[0], Tunnel::tunnels.at("Dup-1-A")[0]);
}

TEST_F(SubCircuitTest, SubcircuitFileLines)
{
    const std::string lines = subcircuit_file(
        " <item itemtype=\"Resistor\" uid=\"I1\" />\n"
        "<item uid=\"U1\" itemtype=\"Resistor\" Resistance=\"5000\" />\n"
        + file_item("Resistor", "V1", "Resistance=\"2000>\" ") + file_item("Tunnel", "T1", "Name=\"\" ")
        + file_item("Resistor", "W1", "Resistance=\"1000\" Resistance=\"3000\" ")
        + file_item("Nonsense", "N1", "label=\"lab\" ") + file_item("Node", "J", "Num=\"5\" ")
        + file_wire("C9", "5-Pin-2", "W1-lPin") + file_wire("C0", "Z1-lPin", "W1-rPin") + file_item("Resistor", "Z1")
        + file_item("Package", "P") + file_wire("C1", "Z1-rPin", "W1-rPin") + "<mainCompProps MainCompId=\"W1\" />\n"
        + "</item>\n<ite\n<item\r\n");
    write_subcircuit(subs(), "Tok", package("", pin("A")), lines);
    c.addSets(item_set("subs", {"Tok"}));
    const std::string errors = c.load(subcircuit("Tok-7"));
    auto* s = c.get<SubCircuit>("Tok-7");

    // An indented line is skipped. A line whose first key is not itemtype is built without a uid,
    // so its id is just "7_".
    EXPECT_EQ(inner(s, "7_I1"), nullptr);  // indented
    Component* u = inner(s, "7_");         // first key not "itemtype": no uid
    ASSERT_NE(u, nullptr);
    EXPECT_DOUBLE_EQ(u->getProperty("Resistance")->getValue(), 5000);
    // ">" inside "2000>" ends the line, so Resistance stays at 100. An empty Name is still a
    // value, and the tunnel becomes "Tok-7-". When a key appears twice, the later 3000 is used.
    EXPECT_DOUBLE_EQ(inner(s, "7_V1")->getProperty("Resistance")->getValue(), 100);  // "2000>" read as the line's end
    EXPECT_EQ(dynamic_cast<Tunnel*>(inner(s, "7_T1"))->getName(), "Tok-7-");         // "" is a value
    EXPECT_DOUBLE_EQ(inner(s, "7_W1")->getProperty("Resistance")->getValue(), 3000);
    EXPECT_NE(c.circuit()->getPin("7_J-2"), nullptr);
    EXPECT_EQ(c.circuit()->getPin("7_J-3"), nullptr);
    // An item of type "Package" is not built as an inner component.
    EXPECT_EQ(inner(s, "7_P"), nullptr);
    // C1 joins Z1 to W1 because Z1 exists by then. C0 came before Z1 was built, so its start pin
    // is null and it leaves Z1-lPin unconnected.
    EXPECT_EQ(c.circuit()->getPin("7_Z1-rPin")->getPinFar(), c.circuit()->getPin("7_W1-rPin"));
    EXPECT_EQ(c.circuit()->getPin("7_Z1-lPin")->getPinFar(), nullptr);

    // Chip name and id, without separators, as the messages have them; the
    // last line is the bare "<item" (its carriage return read away).
    EXPECT_EQ(errors,
              "SubCircuit:TokTok-7 ERROR Creating Component: NonsenseN1lab\n"
              "\n   ERROR!!  SubCircuit::loadSubCircuit: TokTok-7 null startPin in ConnectorC97_5-Pin_2"
              "\n   ERROR!!  SubCircuit::loadSubCircuit: TokTok-7 null startPin in ConnectorC07_Z1-lPin"
              "SubCircuit:TokTok-7 ERROR Creating Component: \n");
}

TEST_F(SubCircuitTest, MainComponentsInTheItemTextAndBack)
{
    divider();
    std::string twoMains = divider_items();
    const std::string upper = "uid=\"R1\" Resistance=\"1000\" ";
    // The marker goes right after R1's Resistance, so "Two" has two main components, R1 and R2.
    twoMains.insert(twoMains.find(upper) + upper.size(), "mainComp=\"true\" ");
    write_subcircuit(subs(), "Two", divider_package(), subcircuit_file(twoMains));
    write_subcircuit(subs(), "None", divider_package(), subcircuit_file(file_item("Resistor", "R1")));
    write_subcircuit(subs(), "Bare", divider_package(),
                     subcircuit_file(file_item("Tunnel", "T9", "Name=\"X\" mainComp=\"true\" ")));
    c.addSets(item_set("subs", {"Divider", "Two", "None", "Bare"}));
    c.load(subcircuit("Divider-1") + "<mainCompProps MainCompId=\"R2\" Resistance=\"3000\" />\n</item>\n"
           + subcircuit("Two-2") + subcircuit("None-3") + subcircuit("Bare-4"));

    // A subcircuit without main components writes a self-closing item. One with main components
    // writes a mainCompProps line for each, with its values and unit. The tunnel main component
    // has no values to write.
    EXPECT_EQ(c.get("None-3")->toString(), "\n<item itemtype=\"Subcircuit\" CircId=\"None-3\" mainComp=\"false\" />\n");
    EXPECT_EQ(c.get("Divider-1")->toString(),
              "\n<item itemtype=\"Subcircuit\" CircId=\"Divider-1\" mainComp=\"false\">"
              "\n<mainCompProps MainCompId=\"R2\" Resistance=\"3000 Ω\" />\n</item>\n");
    EXPECT_EQ(c.get("Two-2")->toString(),
              "\n<item itemtype=\"Subcircuit\" CircId=\"Two-2\" mainComp=\"false\">"
              "\n<mainCompProps MainCompId=\"R1\" Resistance=\"1000 Ω\" />\n"
              "\n<mainCompProps MainCompId=\"R2\" Resistance=\"1000 Ω\" />\n</item>\n");
    EXPECT_EQ(c.get("Bare-4")->toString(),
              "\n<item itemtype=\"Subcircuit\" CircId=\"Bare-4\" mainComp=\"false\">"
              "\n<mainCompProps MainCompId=\"T9\" />\n</item>\n");

    // The item text loads back into a circuit of its own.
    const std::string text = c.get("Two-2")->toString();
    FileCircuit other;
    write_subcircuit(other.data() / "subs", "Two", divider_package(), subcircuit_file(twoMains));
    other.addSets(item_set("subs", {"Two"}));
    // rfind finds R2's value, the last one in the text, so only R2 becomes "2 k" (2000) and R1
    // keeps 1000.
    const std::string changed = text.substr(0, text.rfind("1000 Ω")) + "2 k\" />\n</item>\n";
    EXPECT_EQ(other.load(changed), "");
    auto* two = other.get<SubCircuit>("Two-2");
    EXPECT_DOUBLE_EQ(two->getMainComp("R1")->getProperty("Resistance")->getValue(), 1000);
    EXPECT_DOUBLE_EQ(two->getMainComp("R2")->getProperty("Resistance")->getValue(), 2000);
}

TEST_F(SubCircuitTest, NestedSubcircuitsAreFoundBesideTheirFile)
{
    const fs::path outer = subs() / "Outer";
    write_subcircuit(outer / "data" / "subs", "Inner", divider_package(), subcircuit_file(divider_items()));
    const std::string items = file_item("Tunnel", "1", "Name=\"IN\" ") + file_item("Tunnel", "2", "Name=\"OUT\" ")
                              + file_item("Tunnel", "3", "Name=\"GND\" ") + file_item("Subcircuit", "x-Inner-4")
                              + file_item("Subcircuit", "Inner-5") + file_wire("C1", "1-pin", "x-Inner-4-IN")
                              + file_wire("C2", "x-Inner-4-OUT", "2-pin") + file_wire("C3", "x-Inner-4-GND", "3-pin");
    write_subcircuit(subs(), "Outer", divider_package(), subcircuit_file(items));
    c.addSets(item_set("subs", {"Outer", "Inner"}));

    // The id "x-Inner-4" names "Inner", which is found in Outer's own data folder, and the inner
    // divider passes half of the 10 V to OUT.
    const std::string errors = c.load(subcircuit("Outer-1") + fed("Outer-1", "10"));
    // The uid Inner-5 gives the name 1_Inner, which no set lists.
    EXPECT_EQ(errors, "SubCircuit:dividerOuter-1 ERROR Creating Component: SubcircuitInner-5\n");
    auto* s = c.get<SubCircuit>("Outer-1");
    ASSERT_NE(dynamic_cast<SubCircuit*>(inner(s, "1_x-Inner-4")), nullptr);
    // The circuit's file path is set back to the top file once the nested files have been read.
    EXPECT_EQ(c.circuit()->getFilePath(), (c.folder() / "circuit.simu").u8string());  // given back
    c.part().start();
    c.part().windows(2);
    EXPECT_NEAR(c.part().volt("Outer-1-OUT"), 5.0, 1e-9);
}

TEST_F(SubCircuitTest, ASubcircuitIsNeverBuiltInsideItself)
{
    // Its own folder again beside its file, through a link.
    write_subcircuit(subs(), "Self", divider_package(),
                     subcircuit_file(file_item("Subcircuit", "x-Self-2") + file_item("Resistor", "R1")));
    // The link makes Self's own "data" folder the circuit's data folder again. Its inner
    // "x-Self-2" therefore resolves to the very Self.sim1 being read, is refused, and the rest of
    // the file is still loaded.
    fs::create_directory_symlink(c.data(), subs() / "Self" / "data");
    c.addSets(item_set("subs", {"Self"}));
    const std::string errors = c.load(subcircuit("Self-1"));
    EXPECT_EQ(errors, "SubCircuit::construct: Self: " + (subs() / "Self" / "data" / "subs" / "Self" / "Self.sim1").u8string()
                          + " is being read already: a subcircuit is not built inside itself\n"
                            "SubCircuit:dividerSelf-1 ERROR Creating Component: Subcircuitx-Self-2\n");
    auto* s = c.get<SubCircuit>("Self-1");
    EXPECT_NE(inner(s, "1_R1"), nullptr);  // loading went on
}

TEST_F(SubCircuitTest, NestingStopsAtSixteenFiles)
{
    // N1 holds N2 ... N16 holds N17, each found beside the file of the one
    // before.
    fs::path folder = subs();
    std::string sets = "  <itemset category=\"n\" folder=\"subs\">\n";
    // N17 holds no subcircuit, so the chain ends there, and every other file holds the next
    // subcircuit beside it.
    for (int k = 1; k <= 17; ++k) {
        const std::string name = "N" + std::to_string(k);
        sets += "    <item name=\"" + name + "\" />\n";
        const std::string next = k < 17 ? file_item("Subcircuit", "x-N" + std::to_string(k + 1) + "-1") : "";
        write_subcircuit(folder, name, package("", pin("A")),
                         subcircuit_file(file_item("Resistor", "R" + std::to_string(k)) + next));
        folder = folder / name / "data" / "subs";
    }
    c.addSets(sets + "  </itemset>\n");

    const std::string errors = c.load(subcircuit("N1-1"));
    EXPECT_EQ(errors,
              "SubCircuit::construct: N17: subcircuit files nest deeper than 16 levels\n"
              "SubCircuit:N161_x-N16-1 ERROR Creating Component: Subcircuitx-N17-1\n");
    int depth = 0;
    // The walk follows the last subcircuit among each level's inner components and counts the
    // levels built: N1 to N16 make 16, since N17 was refused.
    for (SubCircuit* s = c.get<SubCircuit>("N1-1"); s; ++depth) {
        SubCircuit* next = nullptr;
        for (Component* component : s->getInnerComponents())
            if (auto* nested = dynamic_cast<SubCircuit*>(component))
                next = nested;
        s = next;
    }
    EXPECT_EQ(depth, 16);
}

// F1 holds three F2, each three F3, each three F4, each a resistor: an F1
// builds 3 * (1 + 3 * (1 + 3 * (1 + 1))) = 66 components. The files find
// the next beside them; the divider builds 10.
void write_fan_and_divider(FileCircuit& c)
{
    c.addSets(write_fan_out_tree(c.data(), 4, 3));
    // Each level's "data" folder links back to the data folder, so every F level finds the next
    // one beside its file.
    for (int level = 1; level <= 4; ++level)
        fs::create_directory_symlink(c.data(), c.data() / "fan" / ("F" + std::to_string(level)) / "data");
    write_subcircuit(c.data() / "subs", "Divider", divider_package(), subcircuit_file(divider_items()));
    c.addSets(item_set("subs", {"Divider"}), "more.xml");
}

TEST_F(SubCircuitTest, ALoadKeepsToItsBudgetOfComponents)
{
    write_fan_and_divider(c);
    const std::string fed = subcircuit("Divider-3") + ::fed("Divider-3", "10");

    // The second F1 would pass the budget: it is left out and freed whole,
    // the divider after it is built.
    c.circuit()->setSubcircuitBudget(100);
    // F1-1 builds 66, and F1-2 would bring the total to 132, above 100, so it is refused. The
    // divider after it still adds 10.
    EXPECT_EQ(c.load(subcircuit("F1-1") + subcircuit("F1-2") + fed),
              "SubCircuit::construct: F1: F1-2 would build more than 100 components through subcircuits in one "
              "circuit load\nERROR Creating Component: Subcircuit F1-2\n");
    EXPECT_NE(c.get<SubCircuit>("F1-1"), nullptr);
    EXPECT_EQ(c.circuit()->getComponent("F1-2"), nullptr);
    // 66 from F1-1 plus 10 from the divider is 76.
    EXPECT_EQ(c.circuit()->getSubcircuitBuilt(), 76u);
    const std::size_t elements = c.part().sim()->getElementList().size();
    c.part().start();
    c.part().windows(2);
    EXPECT_NEAR(c.part().volt("Divider-3-OUT"), 5.0, 1e-9);
    c.part().stop();

    // Every load has the whole budget: what it builds counts, what earlier
    // loads built does not.
    c.circuit()->setSubcircuitBudget(70);
    // F1-4 alone builds 66, which is within 70 even though earlier loads built 76. F1-5 and F1-6
    // together would need 132, so F1-6 is refused.
    EXPECT_EQ(c.load(subcircuit("F1-4")), "");
    EXPECT_EQ(c.load(subcircuit("F1-5") + subcircuit("F1-6")),
              "SubCircuit::construct: F1: F1-6 would build more than 70 components through subcircuits in one "
              "circuit load\nERROR Creating Component: Subcircuit F1-6\n");

    // Nothing of the F1 left out stays behind: the circuit without it has
    // as many elements.
    FileCircuit without;
    write_fan_and_divider(without);
    EXPECT_EQ(without.load(subcircuit("F1-1") + fed), "");
    // A circuit holding only F1-1 and the divider has as many simulator elements as the one where
    // F1-2 was refused, so nothing of F1-2 remained.
    EXPECT_EQ(without.part().sim()->getElementList().size(), elements);
}

class NestedPackageTest : public SubCircuitTest, public ::testing::WithParamInterface<nested_xml::Depth>
{
};

// Elements inside a pin nest the package to the depth of the case: its
// type and its pins are read, or it is refused by both readers and the
// subcircuit left out.
TEST_P(NestedPackageTest, IsBuiltToTheLimitAndLeftOutBeyondIt)
{
    const nested_xml::Depth& depth = GetParam();
    write_subcircuit(
        subs(), "Deep",
        package("type=\"Logic\"", "<pin id=\"IN\" type=\"\" label=\"\">" + nested_xml::nested("x", depth.levels - 2)
                                      + "</pin>" + pin("OUT") + pin("GND")),
        subcircuit_file(divider_items()));
    c.addSets(item_set("subs", {"Deep"}));
    const std::string errors = c.load(subcircuit("Deep-1"));
    if (depth.read) {
        EXPECT_EQ(errors, "");
        // The root type "Logic" makes the built subcircuit a LogicSubc, and IN's pin is still
        // found even with the elements nested inside it.
        EXPECT_NE(c.get<LogicSubc>("Deep-1"), nullptr);
        EXPECT_NE(c.circuit()->getPin("Deep-1-IN"), nullptr);
    } else {
        const std::string file = (subs() / "Deep" / "Deep.package").u8string();
        const std::string unreadable = ": Cannot read file:\n" + file + "\nError: Error parsing Element.\n";
        // Beyond the limit the package is read and refused twice, first by SubCircuit::construct
        // and then by Chip::initChip, before the package error and the creation error.
        EXPECT_EQ(errors, "SubCircuit::construct" + unreadable + "Chip::initChip" + unreadable
                              + "Chip::initChip: Error: Not a valid Package file: " + file
                              + "\nERROR Creating Component: Subcircuit Deep-1\n");
        EXPECT_EQ(c.circuit()->getComponent("Deep-1"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedPackageTest, ::testing::ValuesIn(nested_xml::kDepths), nested_xml::depth_name);

TEST_F(SubCircuitTest, FilesOutsideTheDataFolderAreNotRead)
{
    TempFolder outside;
    write_subcircuit(outside.path(), "Esc", divider_package(), subcircuit_file(divider_items()));
    write_subcircuit(c.folder() / "up", "Esc", divider_package(), subcircuit_file(divider_items()));
    // A folder that is a link out, a circuit file that is one, a package
    // file that is one, a circuit file that is a pipe.
    fs::create_directories(subs());
    fs::create_directory_symlink(outside.path() / "Esc", subs() / "Dl");
    // The write goes through the "Dl" link, so the package file ends up in the outside folder.
    write_file(subs() / "Dl" / "Dl.package", "");
    write_subcircuit(subs(), "Lnk", divider_package(), "");
    fs::remove(subs() / "Lnk" / "Lnk.sim1");
    fs::create_symlink(outside.path() / "Esc" / "Esc.sim1", subs() / "Lnk" / "Lnk.sim1");
    write_subcircuit(subs(), "Pkg", "", subcircuit_file(""));
    fs::remove(subs() / "Pkg" / "Pkg.package");
    fs::create_symlink(outside.path() / "Esc" / "Esc.package", subs() / "Pkg" / "Pkg.package");
    write_subcircuit(subs(), "Fifo", divider_package(), "");
    fs::remove(subs() / "Fifo" / "Fifo.sim1");
    ASSERT_EQ(::mkfifo((subs() / "Fifo" / "Fifo.sim1").c_str(), 0600), 0);
    c.addSets(
        "  <itemset category=\"e\" folder=\"subs\">\n    <item name=\"Esc\" folder=\"../up\" />\n"
        "    <item name=\"Dl\" />\n    <item name=\"Lnk\" />\n    <item name=\"Pkg\" />\n    <item name=\"Fifo\" />\n"
        "  </itemset>\n  <itemset category=\"a\" folder=\""
        + outside.path().u8string() + "\">\n    <item name=\"Abs\" />\n  </itemset>\n");
    write_subcircuit(outside.path(), "Abs", divider_package(), subcircuit_file(divider_items()));

    // Each way out of the data folder, and the pipe too, ends as "No Circuit files found" with no
    // tunnel left in the registry.
    for (const char* name : {"Esc", "Dl", "Lnk", "Pkg", "Fifo", "Abs"}) {
        const std::string id = std::string(name) + "-1";
        EXPECT_EQ(c.load(subcircuit(id)), "SubCircuit::construct: No Circuit files found for " + std::string(name)
                                              + "\nERROR Creating Component: Subcircuit " + id + "\n");
        EXPECT_EQ(names_starting(id), std::vector<std::string>{}) << name;
    }
}

// Circuits of their own, one after the other, as the engine builds them.
TEST(SubCircuit, InnerObjectsGoWithTheSubcircuit)
{
    const auto build = [](FileCircuit& c, const std::string& id) {
        write_subcircuit(c.data() / "subs", "Divider", divider_package(), subcircuit_file(divider_items()));
        c.addSets(item_set("subs", {"Divider"}));
        c.load(subcircuit(id) + fed(id, "1"));
    };
    {
        FileCircuit c;
        build(c, "Divider-5");
        c.part().start();
        // While the circuit runs, the three pin tunnels of "Divider-5" are registered.
        EXPECT_EQ(names_starting("Divider-5").size(), 3u);
    }
    // Once that circuit is destroyed, no tunnel of "Divider-5" is left in the registry.
    EXPECT_EQ(names_starting("Divider-5"), std::vector<std::string>{});

    // Removed from its circuit: the inner tunnels leave the registry.
    FileCircuit c;
    build(c, "Divider-6");
    c.circuit()->removeComponent(c.get("Divider-6"));
    EXPECT_EQ(c.circuit()->getComponent("Divider-6"), nullptr);
    EXPECT_EQ(names_starting("Divider-6"), std::vector<std::string>{});
}

}  // namespace
