// Boards, shields and modules: shields attach after the load and share the
// board's nets by name, stay unattached without a board (or with a
// component that is none), go with their board, refuse to go alone while
// attached, and leave no destroyed shield behind in any order of clearing.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SubcircuitFiles.h"
#include "components/electromechanical/Tunnel.h"
#include "components/subcircuits/ModuleSubc.h"

namespace {

using namespace subc_test;
using part_test::item;
using part_test::wire;

// Checks how boards, shields and modules attach, through three helpers that read shared state:
// listed reads the static Tunnel::tunnels registry by net name, file_tunnel_names reads a
// subcircuit's inner tunnels, and shield_ids reads a board's shield list. The Boards fixture
// writes the board kinds into its FileCircuit's data folder and adds their item set before each
// test, so every load can create Brd, Shd, Mod and Lgc subcircuits. Each test loads item text,
// then compares attachment, tunnel names and solved voltages. In these tests the fed board pin
// reads 5 V where a shield is attached and 10 V where none is.
std::vector<std::string> listed(const std::string& name)
{
    std::vector<std::string> ids;
    // A name with no entry yields an empty list without inserting one, since find adds no key the
    // way operator[] would.
    auto found = Tunnel::tunnels.find(name);
    if (found != Tunnel::tunnels.end()) {
        for (Tunnel* tunnel : found->second)
            ids.push_back(tunnel->getId());
    }
    return ids;
}

std::vector<std::string> file_tunnel_names(const SubCircuit* s)
{
    std::vector<std::string> names;
    // The names come back as the tunnels hold them now, so renames made by attaching or detaching
    // show up here.
    for (const Tunnel* tunnel : s->getInnerTunnels())
        names.push_back(tunnel->getName());
    return names;
}

std::vector<std::string> shield_ids(const BoardSubc* board)
{
    std::vector<std::string> ids;
    for (const ShieldSubc* shield : board->getShields())
        ids.push_back(shield->Component::getId());
    return ids;
}

std::string subc(const std::string& id, const part_test::Attributes& attributes = {})
{
    return item("Subcircuit", id, attributes);
}

part_test::Attributes on(const std::string& board)
{
    return {{"BoardId", board}};
}

class Boards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before addSets and before any load, since the kinds written under subs are
        // what the Brd, Shd, Mod and Lgc prefixes create.
        write_board_kinds(c.data() / "subs");
        c.addSets(item_set("subs", {"Brd", "Shd", "Mod", "Lgc"}));
    }
    // 10 V through 1 kOhm into the board's pin.
    static std::string fed(const std::string& board)
    {
        // With a 1 kOhm load on the pin's net, the divider gives 10 * 1000 / 2000 = 5 V; with no
        // load, no current flows and the pin reads the full 10 V.
        return item("Rail", "Rail-" + board, {{"Voltage", "10"}})
               + item("Resistor", "Feed-" + board, {{"Resistance", "1000"}})
               + wire("Rail-" + board + "-outnod", "Feed-" + board + "-lPin")
               + wire("Feed-" + board + "-rPin", board + "-P");
    }

    FileCircuit c;
};

TEST_F(Boards, AShieldSharesTheBoardsNets)
{
    // The shield's line comes before its board's: attaching waits for the
    // end of the load.
    EXPECT_EQ(c.load(subc("Shd-2", on("Brd-1")) + subc("Brd-1") + fed("Brd-1")), "");
    auto* board = c.get<BoardSubc>("Brd-1");
    auto* shield = c.get<ShieldSubc>("Shd-2");
    EXPECT_EQ(board->getSubcKind(), SubcircuitItem::kBoard);
    EXPECT_EQ(shield->getSubcKind(), SubcircuitItem::kShield);
    EXPECT_EQ(shield->getBoard(), board);
    EXPECT_EQ(shield->getBoardId(), "Brd-1");
    EXPECT_EQ(shield_ids(board), std::vector<std::string>{"Shd-2"});
    EXPECT_EQ(file_tunnel_names(shield), (std::vector<std::string>{"Brd-1-SDA", "Brd-1-SCL"}));
    // Board tunnel 1_2 and shield tunnel 2_1 share the net name Brd-1-SDA, which is how the shield
    // joins the board's net, checked by the node comparison below.
    EXPECT_EQ(listed("Brd-1-SDA"), (std::vector<std::string>{"1_2", "2_1"}));
    EXPECT_EQ(listed("Brd-1-SCL"), std::vector<std::string>{"2_2"});  // no partner on the board

    c.part().start();
    c.part().windows(2);
    EXPECT_NEAR(c.part().volt("Brd-1-P"), 5, 1e-9);
    EXPECT_EQ(c.part().node("1_2-pin"), c.part().node("2_R-lPin"));
}

TEST_F(Boards, ShieldsWithoutABoardKeepTheirOwnNames)
{
    EXPECT_EQ(
        c.load(subc("Brd-1") + subc("Lgc-3") + item("Resistor", "Res-4") + subc("Shd-5") + subc("Shd-6", on("Nobody-9"))
               + subc("Shd-7", on("Lgc-3")) + subc("Shd-8", on("Res-4")) + subc("Shd-9", on("Shd-9")) + fed("Brd-1")),
        "");
    // None of these has a usable board: none given, an unknown id, a logic subcircuit, a resistor,
    // or itself. So each keeps its own id as its tunnel prefix.
    for (const char* id : {"Shd-5", "Shd-6", "Shd-7", "Shd-8", "Shd-9"}) {
        auto* shield = c.get<ShieldSubc>(id);
        EXPECT_EQ(shield->getBoard(), nullptr) << id;
        EXPECT_EQ(file_tunnel_names(shield),
                  (std::vector<std::string>{std::string(id) + "-SDA", std::string(id) + "-SCL"}));
    }
    // The unresolved id text is kept even though no board was found.
    EXPECT_EQ(c.get<ShieldSubc>("Shd-6")->getBoardId(), "Nobody-9");
    EXPECT_TRUE(c.get<BoardSubc>("Brd-1")->getShields().empty());
    c.part().start();
    c.part().windows(2);
    EXPECT_NEAR(c.part().volt("Brd-1-P"), 10, 1e-9);
}

TEST_F(Boards, JoiningAndLeaving)
{
    c.load(subc("Brd-1") + subc("Brd-2") + subc("Shd-3", on("Brd-1")));
    auto* first = c.get<BoardSubc>("Brd-1");
    auto* second = c.get<BoardSubc>("Brd-2");
    auto* shield = c.get<ShieldSubc>("Shd-3");
    // Setting the board the shield already has must not list it twice.
    shield->setBoard(first);
    EXPECT_EQ(shield_ids(first), std::vector<std::string>{"Shd-3"});
    shield->setBoard(second);
    EXPECT_TRUE(first->getShields().empty());
    EXPECT_EQ(shield_ids(second), std::vector<std::string>{"Shd-3"});
    EXPECT_EQ(shield->getBoardId(), "Brd-2");
    // Writing the id changes the text only; leaving renames nothing.
    ASSERT_TRUE(c.part().set("Shd-3", "BoardId", "Brd-1"));
    EXPECT_EQ(shield->getBoard(), second);
    shield->setBoard(nullptr);
    EXPECT_EQ(shield->getBoardId(), "");
    EXPECT_TRUE(second->getShields().empty());
    // The names still carry the Brd-1 prefix from the load's attachment; moving to Brd-2 with
    // setBoard renamed nothing either.
    EXPECT_EQ(file_tunnel_names(shield), (std::vector<std::string>{"Brd-1-SDA", "Brd-1-SCL"}));
    shield->detachFromBoard();
    EXPECT_EQ(file_tunnel_names(shield), (std::vector<std::string>{"Shd-3-SDA", "Shd-3-SCL"}));
}

TEST_F(Boards, AModuleIsAShieldWithAZValueOfNothing)
{
    c.load(subc("Brd-1") + subc("Mod-2", {{"BoardId", "Brd-1"}, {"Z_Value", "7"}}) + fed("Brd-1"));
    auto* module = c.get<ModuleSubc>("Mod-2");
    EXPECT_EQ(module->getSubcKind(), SubcircuitItem::kModule);
    // The item line's Z_Value of 7 reads back as 0 and is saved as 0.
    EXPECT_DOUBLE_EQ(c.part().value("Mod-2", "Z_Value"), 0);
    EXPECT_NE(module->toString().find("Z_Value=\"0\""), std::string::npos);
    EXPECT_EQ(module->getBoard(), c.get<BoardSubc>("Brd-1"));
    c.part().start();
    c.part().windows(2);
    EXPECT_NEAR(c.part().volt("Brd-1-P"), 5, 1e-9);
    c.part().stop();

    // Its own detachment renames its pin tunnels back too.
    module->getPinTunnels()[0]->setName("elsewhere");
    // Detaching resets a pin tunnel renamed by hand to its own Mod-2-M name, and lists it after
    // the SDA and SCL tunnels.
    module->detachFromBoard();
    EXPECT_EQ(module->getPinTunnels()[0]->getName(), "Mod-2-M");
    EXPECT_EQ(file_tunnel_names(module), (std::vector<std::string>{"Mod-2-SDA", "Mod-2-SCL", "Mod-2-M"}));
}

TEST_F(Boards, ShieldsGoWithTheirBoardAndNeverAlone)
{
    c.load(subc("Brd-1") + subc("Shd-2", on("Brd-1")) + subc("Shd-3", on("Brd-1")) + subc("Mod-4", on("Brd-1"))
           + subc("Brd-5") + subc("Shd-6", on("Brd-5")));
    auto* board = c.get<BoardSubc>("Brd-1");
    auto* alone = c.get<ShieldSubc>("Shd-6");
    // A shield still attached to its board is not removed: it stays in the circuit and on Brd-5's
    // list.
    c.circuit()->removeComponent(alone);
    EXPECT_EQ(c.circuit()->getComponent("Shd-6"), alone);
    EXPECT_EQ(shield_ids(c.get<BoardSubc>("Brd-5")), std::vector<std::string>{"Shd-6"});

    // Copied before removal, because removing the board empties its list, as checked below.
    const std::vector<ShieldSubc*> shields = board->getShields();
    ASSERT_EQ(shields.size(), 3u);
    c.circuit()->removeComponent(board);
    for (const char* id : {"Brd-1", "Shd-2", "Shd-3", "Mod-4"})
        EXPECT_EQ(c.circuit()->getComponent(id), nullptr) << id;
    for (ShieldSubc* shield : shields) {
        EXPECT_EQ(shield->getBoard(), nullptr);
        EXPECT_EQ(shield->getBoardId(), "");
    }
    EXPECT_TRUE(board->getShields().empty());
    EXPECT_EQ(listed("Brd-1-SDA"), std::vector<std::string>{});
    const std::vector<CompBase*>& removed = c.circuit()->getRemoved();
    // The board and its three shields; Shd-6 was never removed.
    EXPECT_EQ(removed.size(), 4u);
    // Deleted only after the loop above has read the shield pointers.
    c.circuit()->deleteRemoved();
}

// Circuits whose items go in every order: cleared and then destroyed, or
// destroyed at once; a board that goes first lets its shields forget it,
// and a shield that goes first leaves its board's list.
TEST(BoardsCleared, InEveryOrder)
{
    // The board first, last, and between its shields; in each order both shields end up attached.
    const std::vector<std::string> orders = {
        subc("Brd-1") + subc("Shd-2", on("Brd-1")) + subc("Mod-3", on("Brd-1")),
        subc("Shd-2", on("Brd-1")) + subc("Mod-3", on("Brd-1")) + subc("Brd-1"),
        subc("Shd-2", on("Brd-1")) + subc("Brd-1") + subc("Mod-3", on("Brd-1")),
    };
    for (const std::string& text : orders) {
        for (bool clearFirst : {true, false}) {
            {
                FileCircuit c;
                write_board_kinds(c.data() / "subs");
                c.addSets(item_set("subs", {"Brd", "Shd", "Mod"}));
                c.load(text + item("Rail", "Rail-1") + wire("Rail-1-outnod", "Brd-1-P"));
                ASSERT_EQ(c.get<BoardSubc>("Brd-1")->getShields().size(), 2u);
                c.part().start();
                // With clearFirst false, the running circuit goes only when the FileCircuit is
                // destroyed at the end of the scope.
                if (clearFirst) {
                    StdoutCapture out;
                    c.circuit()->clearCircuit();
                    EXPECT_TRUE(c.circuit()->getComponents().empty());
                }
            }
            // Tunnel::tunnels is static and outlives each FileCircuit, so an entry still under
            // Brd-1-SDA here would be a tunnel kept listed after its circuit was destroyed.
            EXPECT_EQ(listed("Brd-1-SDA"), std::vector<std::string>{}) << text;
        }
    }
}

}  // namespace
