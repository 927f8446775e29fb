// Tunnels: the program-wide name registry (moves, the empty name, entities
// undone in names, tunnels that go without their hook), nodes shared by
// name when a run starts (unwired tunnels, bus tunnels, tunnels wired to
// each other and in rings), and renames and removals during a run.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContactTestSupport.h"
#include "components/electromechanical/Tunnel.h"
#include "framework/ItemDescriptor.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;
using namespace contact_test;

// The ids of the tunnels listed under the name, in list order; none when
// the name has no entry.
std::vector<std::string> listed(const std::string& name)
{
    std::vector<std::string> ids;
    auto found = Tunnel::tunnels.find(name);
    if (found == Tunnel::tunnels.end())
        return {"<no entry>"};
    for (Tunnel* tunnel : found->second)
        ids.push_back(tunnel->getId());
    return ids;
}

std::string tunnel(const std::string& id, const std::string& name)
{
    return item("Tunnel", id, {{"Name", name}});
}

TEST(Tunnel, NewTunnel)
{
    PartCircuit c(item("Tunnel", "Tunnel-1"));
    auto* t = c.get<Tunnel>("Tunnel-1");
    ASSERT_EQ(t->getPins().size(), 1u);
    EXPECT_EQ(t->getPins()[0]->getId(), "Tunnel-1-pin");
    EXPECT_EQ(t->getPins()[0]->getIndex(), 0);
    EXPECT_EQ(t->getName(), "");
    EXPECT_FALSE(t->isBus());
    EXPECT_FALSE(t->isInternal());
    EXPECT_EQ(c.prop("Tunnel-1", "Uid"), "");
    // Never named: listed nowhere.
    for (const auto& [name, list] : Tunnel::tunnels)
        for (Tunnel* listedTunnel : list)
            EXPECT_NE(listedTunnel, t) << name;
    ASSERT_TRUE(c.set("Tunnel-1", "Uid", "u&#x3D;1"));
    EXPECT_EQ(t->getUid(), "u=1");
    EXPECT_EQ(Tunnel::libraryItem()->name, "Tunnel.");
}

TEST(Tunnel, RenamesMoveTheTunnelBetweenLists)
{
    PartCircuit c(tunnel("Tunnel-1", "regA") + tunnel("Tunnel-2", "regB") + tunnel("Tunnel-3", "regA"));
    EXPECT_EQ(listed("regA"), (std::vector<std::string>{"Tunnel-1", "Tunnel-3"}));

    ASSERT_TRUE(c.set("Tunnel-3", "Name", "regB"));
    EXPECT_EQ(listed("regA"), (std::vector<std::string>{"Tunnel-1"}));
    EXPECT_EQ(listed("regB"), (std::vector<std::string>{"Tunnel-2", "Tunnel-3"}));
    ASSERT_TRUE(c.set("Tunnel-1", "Name", "regB"));
    EXPECT_EQ(listed("regA"), (std::vector<std::string>{"<no entry>"}));  // its last tunnel left
    EXPECT_EQ(listed("regB"), (std::vector<std::string>{"Tunnel-2", "Tunnel-3", "Tunnel-1"}));
    ASSERT_TRUE(c.set("Tunnel-2", "Name", "regB"));  // the present name: no move
    EXPECT_EQ(listed("regB"), (std::vector<std::string>{"Tunnel-2", "Tunnel-3", "Tunnel-1"}));

    // To the empty name: listed under it; and out of it again on the next
    // rename.
    ASSERT_TRUE(c.set("Tunnel-2", "Name", ""));
    EXPECT_EQ(listed(""), (std::vector<std::string>{"Tunnel-2"}));
    ASSERT_TRUE(c.set("Tunnel-2", "Name", "regC"));
    EXPECT_EQ(listed(""), (std::vector<std::string>{"<no entry>"}));
    EXPECT_EQ(listed("regC"), (std::vector<std::string>{"Tunnel-2"}));

    // Names are exact bytes.
    ASSERT_TRUE(c.set("Tunnel-3", "Name", "regc"));
    EXPECT_EQ(listed("regc"), (std::vector<std::string>{"Tunnel-3"}));
    EXPECT_EQ(listed("regC"), (std::vector<std::string>{"Tunnel-2"}));
}

TEST(Tunnel, EntitiesAreUndoneInNames)
{
    PartCircuit c(item("Tunnel", "Tunnel-1"));
    auto* t = c.get<Tunnel>("Tunnel-1");
    struct Case
    {
        const char* given;
        const char* stored;
    };
    const std::vector<Case> cases = {
        {"a&#x3C;b&#x3E;c", "a<b>c"}, {"&#x3Cx", "<x"},      {"&#x3C&#x3E;", "<>"},
        {"a&#x3D;b&#x3Db", "a=b=b"},  {"&#x3C;&#x3C", "<<"}, {"&#x3C;&#x3B;", "<&#x3B;"},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(c.set("Tunnel-1", "Name", k.given));
        EXPECT_EQ(t->getName(), k.stored) << k.given;
        // Straight through rename as well (the property undoes the forms
        // with ";" once already).
        t->rename("x", false);
        t->rename(k.given, false);
        EXPECT_EQ(t->getName(), k.stored) << k.given;
        EXPECT_EQ(listed(k.stored), std::vector<std::string>{"Tunnel-1"}) << k.given;
    }
}

TEST(Tunnel, ATunnelDestroyedWithoutItsHookLeavesTheRegistry)
{
    PartCircuit c("");
    {
        auto t = build<Tunnel>(&Tunnel::construct, "Tunnel", "Tunnel-7");
        t->setName("goneWithoutHook");
        EXPECT_EQ(listed("goneWithoutHook"), std::vector<std::string>{"Tunnel-7"});
    }
    EXPECT_EQ(listed("goneWithoutHook"), std::vector<std::string>{"<no entry>"});
}

// Rail 5 V into the tunnel "Tunnel-1"; tunnels wired to 1 kOhm loads
// ("R-<n>" behind "Tunnel-<n>") to ground.
std::string railInto(const std::string& name)
{
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + tunnel("Tunnel-1", name)
           + wire("Rail-1-outnod", "Tunnel-1-pin");
}

std::string load(int n, const std::string& name)
{
    const std::string t = "Tunnel-" + std::to_string(n);
    const std::string r = "R-" + std::to_string(n);
    const std::string g = "Ground-" + std::to_string(n);
    return tunnel(t, name) + item("Resistor", r, {{"Resistance", "1000"}}) + item("Ground", g)
           + wire(t + "-pin", r + "-lPin") + wire(r + "-rPin", g + "-Gnd");
}

TEST(Tunnel, SameNamedTunnelsShareOneNode)
{
    PartCircuit c(railInto("spreadX") + load(2, "spreadX") + load(3, "spreadY") + tunnel("Tunnel-4", "spreadX")
                  + tunnel("Tunnel-5", "spreadNowhere") + item("Rail", "Rail-9", {{"Voltage", "2"}})
                  + wire("Rail-9-outnod", "Tunnel-5-pin") + item("Tunnel", "Tunnel-6")
                  + item("Rail", "Rail-6", {{"Voltage", "1"}}) + wire("Rail-6-outnod", "Tunnel-6-pin"));
    c.start();
    c.windows();
    eNode* x = c.node("Tunnel-1-pin");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(c.node("R-2-lPin"), x);
    EXPECT_EQ(c.node("Tunnel-4-pin"), x);  // unwired, it still carries the node
    EXPECT_NEAR(c.volt("R-2-lPin"), 5.0, 1e-9);
    EXPECT_NE(c.node("R-3-lPin"), nullptr);
    EXPECT_NE(c.node("R-3-lPin"), x);
    EXPECT_NEAR(c.volt("R-3-lPin"), 0.0, 1e-6);
    // A wired name nobody else bears, and a wired tunnel never named: no
    // partners, nothing added to the registry, and the run goes on.
    EXPECT_NEAR(c.volt("Tunnel-5-pin"), 2.0, 1e-9);
    EXPECT_NEAR(c.volt("Tunnel-6-pin"), 1.0, 1e-9);
    EXPECT_EQ(Tunnel::tunnels.count(""), 0u);
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
}

// Same-named tunnels wired to each other, and a ring through two names,
// must not make the spread loop.
TEST(Tunnel, TunnelsWiredToEachOtherAndInRingsTerminate)
{
    PartCircuit c(railInto("ringP") + tunnel("Tunnel-2", "ringP") + tunnel("Tunnel-3", "ringQ")
                  + tunnel("Tunnel-4", "ringQ") + tunnel("Tunnel-5", "ringP") + tunnel("Tunnel-6", "ringP")
                  + wire("Tunnel-2-pin", "Tunnel-3-pin") + wire("Tunnel-4-pin", "Tunnel-5-pin") + load(7, "ringQ"));
    c.start();
    c.windows();
    eNode* node = c.node("Tunnel-1-pin");
    ASSERT_NE(node, nullptr);
    for (int n = 2; n <= 7; ++n)
        EXPECT_EQ(c.node("Tunnel-" + std::to_string(n) + "-pin"), node) << n;
    EXPECT_NEAR(c.volt("R-7-lPin"), 5.0, 1e-9);
}

// A bus tunnel's pin keeps its own node (none here), and so does the bus
// pin across its wire; the spread still goes on through them to the
// tunnels named like that far one.
TEST(Tunnel, ABusTunnelPassesTheSpreadOnWithoutTakingTheNode)
{
    PartCircuit c(railInto("busX") + tunnel("Tunnel-2", "busX") + tunnel("Tunnel-3", "busZ")
                  + wire("Tunnel-2-pin", "Tunnel-3-pin") + load(4, "busZ"));
    ASSERT_TRUE(c.set("Tunnel-2", "IsBus", "true"));
    EXPECT_TRUE(c.get<Tunnel>("Tunnel-2")->isBus());
    EXPECT_TRUE(c.get<Tunnel>("Tunnel-3")->isBus());  // carried across the wire
    c.start();
    c.windows();
    EXPECT_EQ(c.node("Tunnel-2-pin"), nullptr);
    EXPECT_EQ(c.node("Tunnel-3-pin"), nullptr);
    EXPECT_EQ(c.node("R-4-lPin"), c.node("Tunnel-1-pin"));
    EXPECT_NEAR(c.volt("R-4-lPin"), 5.0, 1e-9);
}

TEST(Tunnel, RenamesAndRemovalsDuringARun)
{
    PartCircuit c(railInto("runA") + load(2, "runA") + load(3, "runB"));
    c.start();
    c.windows();
    EXPECT_NEAR(c.volt("R-2-lPin"), 5.0, 1e-9);

    ASSERT_TRUE(c.set("Tunnel-2", "Name", "run&#x41;"));  // no entity of ours: another name
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    c.start();
    ASSERT_TRUE(c.set("Tunnel-2", "Name", "run&#x41;"));  // the present name
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.windows();
    EXPECT_NEAR(c.volt("R-2-lPin"), 0.0, 1e-6);

    ASSERT_TRUE(c.set("Tunnel-3", "Name", "runA"));
    c.start();
    c.windows();
    EXPECT_NEAR(c.volt("R-3-lPin"), 5.0, 1e-9);

    {
        StdoutCapture out;
        c.circuit()->removeComponent(c.get<Tunnel>("Tunnel-3"));
    }
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    EXPECT_EQ(listed("runA"), std::vector<std::string>{"Tunnel-1"});
    EXPECT_EQ(c.circuit()->getComponent("Tunnel-3"), nullptr);
    c.circuit()->removeComponent(c.get<Tunnel>("Tunnel-1"));
    EXPECT_EQ(listed("runA"), std::vector<std::string>{"<no entry>"});
}

TEST(Tunnel, TheUncalledHelpers)
{
    PartCircuit c(railInto("helperN") + tunnel("Tunnel-2", "helperN"));
    EXPECT_EQ(Tunnel::getEnode("helperN"), nullptr);  // before a run
    c.start();
    EXPECT_EQ(Tunnel::getEnode("helperN"), c.node("Tunnel-1-pin"));
    EXPECT_EQ(Tunnel::getEnode("helperNone"), nullptr);

    auto* t = c.get<Tunnel>("Tunnel-2");
    t->setInternal(true);
    EXPECT_TRUE(t->isInternal());
    t->rename("", false);
    EXPECT_EQ(listed(""), std::vector<std::string>{"Tunnel-2"});
    t->removeNamed();  // an empty name is left as it is
    EXPECT_EQ(listed(""), std::vector<std::string>{"Tunnel-2"});
    t->removeTunnel();
    EXPECT_EQ(listed(""), std::vector<std::string>{"<no entry>"});
}

}  // namespace
