// The keypad, built through its construct function in a test circuit: its
// pins for rows and columns, counts below one and above the limit, every
// write rebuilding (a run stopped first), and the three unlisted contact
// classes left out of the item registry.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContactTestSupport.h"
#include "components/electromechanical/KeyPad.h"
#include "components/electromechanical/Relay.h"
#include "components/electromechanical/SwitchDip.h"
#include "framework/ItemClasses.h"
#include "framework/ItemDescriptor.h"
#include "framework/ItemRegistry.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;
using namespace contact_test;
using Texts = std::vector<std::string>;

// Expected pin ids for a keypad of `count` pins: "KeyPad-1-Pin0" through "KeyPad-1-Pin<count-1>",
// in order. For example, the default 4 rows and 3 columns give Pin0 to Pin6.
Texts keypad_pins(int count)
{
    Texts ids;
    for (int k = 0; k < count; ++k)
        ids.push_back("KeyPad-1-Pin" + std::to_string(k));
    return ids;
}

TEST(KeyPad, ANewKeypadHasSevenPins)
{
    PartCircuit c("");
    // The test support's build helper creates the keypad from its construct function, with type
    // "KeyPad" and id "KeyPad-1"; every expected pin id below is derived from that id.
    auto pad = build<KeyPad>(&KeyPad::construct, "KeyPad", "KeyPad-1");
    EXPECT_EQ(pin_ids(*pad), keypad_pins(7));
    // Every keypad pin reports index 0. This differs from the contact grid, where throw pins
    // report index 1.
    for (Pin* pin : pad->getPins())
        EXPECT_EQ(pin->getIndex(), 0) << pin->getId();
    EXPECT_DOUBLE_EQ(pad->getProperty("Rows")->getValue(), 4);
    EXPECT_DOUBLE_EQ(pad->getProperty("Cols")->getValue(), 3);
    EXPECT_EQ(pad->getPropStr("Key_Labels"), "123456789*0#");
    // A two-character label text is accepted even though the grid has twelve keys, and the pin
    // count stays at 7. Writing the labels leaves the rows, the columns and the pins as they were.
    ASSERT_TRUE(pad->setPropStr("Key_Labels", "AB"));
    EXPECT_EQ(pad->getPropStr("Key_Labels"), "AB");
    EXPECT_EQ(pad->getPins().size(), 7u);
}

TEST(KeyPad, RowsAndColumns)
{
    PartCircuit c("");
    auto pad = build<KeyPad>(&KeyPad::construct, "KeyPad", "KeyPad-1");
    struct Case
    {
        const char* property;
        const char* value;
        bool applied;
        int rows;
        int cols;
        const char* log;
    };
    // The cases run in order on one pad, so each expected size is what the earlier writes left.
    // "0" and "-2" give 1 row, so 1 + 3 = 4 pins. The refused 65s keep 4 x 5, which is 9 pins. 64
    // is accepted as the limit, giving 4 + 64 = 68 pins.
    const std::vector<Case> cases = {
        {"Rows", "0", true, 1, 3, ""},
        {"Rows", "-2", true, 1, 3, ""},
        {"Rows", "4", true, 4, 3, ""},
        {"Cols", "5", true, 4, 5, ""},
        {"Rows", "65", false, 4, 5, "Error: KeyPad-1 Rows: \"65\" is more than 64\n"},
        {"Cols", "65", false, 4, 5, "Error: KeyPad-1 Cols: \"65\" is more than 64\n"},
        {"Cols", "64", true, 4, 64, ""},
    };
    for (const Case& k : cases) {
        // The capture is opened anew for each case, so the compared text holds only that write's
        // message; accepted writes must log nothing.
        StderrCapture err;
        EXPECT_EQ(pad->getProperty(k.property)->setValStr(k.value), k.applied) << k.property << " " << k.value;
        EXPECT_EQ(pad->getRows(), k.rows) << k.property << " " << k.value;
        EXPECT_EQ(pad->getCols(), k.cols) << k.property << " " << k.value;
        // The pin list is compared against rows plus columns after every write, refused ones
        // included. An accepted write therefore leaves exactly that many pins, with consecutive
        // ids.
        EXPECT_EQ(pin_ids(*pad), keypad_pins(k.rows + k.cols)) << k.property << " " << k.value;
        EXPECT_EQ(err.text(), k.log);
    }
}

// Every write rebuilds, the present value too: a run stops first and the
// wires of the old pins go; a refused value changes nothing.
TEST(KeyPad, ARebuildDuringARunStopsItAndDropsTheWires)
{
    PartCircuit c(item("Resistor", "R-1") + item("Resistor", "R-2"));
    auto pad = build<KeyPad>(&KeyPad::construct, "KeyPad", "KeyPad-1");
    // Two keypad pins are wired to the two resistors so that a rebuild can be seen by the loss of
    // the wires on both ends.
    join(c.circuit(), c.circuit()->getPin("KeyPad-1-Pin0"), c.circuit()->getPin("R-1-lPin"));
    join(c.circuit(), c.circuit()->getPin("KeyPad-1-Pin4"), c.circuit()->getPin("R-2-lPin"));
    c.start();
    c.windows();

    {
        StderrCapture err;
        // 100 is over the limit of 64. The write is refused, and the run and the wire on R-1 are
        // untouched.
        EXPECT_FALSE(pad->getProperty("Cols")->setValStr("100"));
    }
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    EXPECT_NE(c.circuit()->getPin("R-1-lPin")->getConnector(), nullptr);

    {
        StdoutCapture out;
        // "4" equals the present row count, yet the write still rebuilds. The stdout capture keeps
        // whatever the stop prints out of the test output.
        ASSERT_TRUE(pad->setPropStr("Rows", "4"));
    }
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    EXPECT_EQ(pin_ids(*pad), keypad_pins(7));
    EXPECT_EQ(c.circuit()->getPin("R-1-lPin")->getConnector(), nullptr);
    EXPECT_EQ(c.circuit()->getPin("R-2-lPin")->getConnector(), nullptr);
    EXPECT_EQ(c.circuit()->getPin("KeyPad-1-Pin0")->getConnector(), nullptr);
    // After the rebuild the circuit starts again with the new, unwired pins.
    c.start();
    c.windows();
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
}

// The three classes are described and registered, but no registry row
// lists them: a circuit text cannot create them, and the rest of it loads.
TEST(UnlistedContacts, CircuitTextsCannotCreateThem)
{
    // Each case pairs the type text used in the circuit with the functions and the descriptor
    // fields expected for that class.
    struct Case
    {
        const char* type;
        const char* id;
        ConstructFn construct;
        LibraryItemFn libraryItem;
        const char* name;
        const char* icon;
    };
    const std::vector<Case> cases = {
        {"RelaySPST", "Relay-1", &Relay::construct, &Relay::libraryItem, "Relay (all)", "relay-spst.png"},
        {"SwitchDip", "SwitchDip-1", &SwitchDip::construct, &SwitchDip::libraryItem, "Switch Dip", "switchdip.png"},
        {"KeyPad", "KeyPad-1", &KeyPad::construct, &KeyPad::libraryItem, "KeyPad", "keypad.png"}};
    // All three items go into one circuit text, with a resistor after them. This shows that
    // loading goes on past the items it cannot create.
    std::string text;
    for (const Case& k : cases)
        text += item(k.type, k.id);
    PartCircuit c(text + item("Resistor", "R-1"));
    for (const Case& k : cases) {
        EXPECT_EQ(c.circuit()->getComponent(k.id), nullptr) << k.type;
        // Each failed item leaves its own line in the load errors, naming its type and id.
        EXPECT_NE(c.loadErrors().find(std::string("ERROR Creating Component: ") + k.type + " " + k.id + "\n"),
                  std::string::npos)
            << c.loadErrors();
        // No descriptor in the circuit's registry carries this type, which is why the circuit text
        // cannot create it.
        for (const auto& descriptor : c.circuit()->getRegistry()->getItems())
            EXPECT_NE(descriptor->type, k.type);
        // The library function is still found by type, so the class is registered although
        // unlisted.
        EXPECT_EQ(registered_library_item(k.type), k.libraryItem) << k.type;
        // The descriptor is owned by the unique_ptr and freed at the end of each iteration.
        const std::unique_ptr<ItemDescriptor> described = k.libraryItem();
        ASSERT_NE(described, nullptr) << k.type;
        EXPECT_EQ(described->name, k.name);
        EXPECT_EQ(described->category, "Switches");
        EXPECT_EQ(described->icon, k.icon);
        EXPECT_EQ(described->type, k.type);
        EXPECT_EQ(described->construct, k.construct) << k.type;
    }
    // The resistor listed after the three failures was still created.
    EXPECT_NE(c.circuit()->getComponent("R-1"), nullptr);
}

}  // namespace
