// Sockets: pins and indexes, sizes shrinking and growing (ids kept, ids
// renewed, never two pins of one id), refused sizes, nodes carried across
// each contact, and size changes during a run.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContactTestSupport.h"
#include "components/electromechanical/Socket.h"
#include "framework/ItemDescriptor.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;
using namespace contact_test;
using Texts = std::vector<std::string>;

// The pin ids "<id>-pin<first>" ... "<id>-pin<last>".
Texts pin_range(const std::string& id, int first, int last)
{
    Texts ids;
    for (int k = first; k <= last; ++k)
        ids.push_back(id + "-pin" + std::to_string(k));
    return ids;
}

Texts concat(Texts a, const Texts& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> indexes(Component& component)
{
    std::vector<int> result;
    for (Pin* pin : component.getPins())
        result.push_back(pin->getIndex());
    return result;
}

std::vector<int> count_up(int n)
{
    std::vector<int> result;
    for (int k = 0; k < n; ++k)
        result.push_back(k);
    return result;
}

// Every pin of the socket is found under its id, and no id is held twice.
void expect_pins_found_by_id(const PartCircuit& c, Component& socket)
{
    std::set<std::string> ids;
    for (Pin* pin : socket.getPins()) {
        EXPECT_TRUE(ids.insert(pin->getId()).second) << "twice: " << pin->getId();
        EXPECT_EQ(c.circuit()->getPin(pin->getId()), pin) << pin->getId();
    }
}

TEST(Socket, ANewSocketHasEightContacts)
{
    PartCircuit c(item("Socket", "Socket-1"));
    auto* socket = c.get<Socket>("Socket-1");
    EXPECT_EQ(pin_ids(*socket), pin_range("Socket-1", 0, 15));
    EXPECT_EQ(indexes(*socket), count_up(16));
    EXPECT_DOUBLE_EQ(c.value("Socket-1", "Size"), 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(socket->getSocketPin(k), socket->getPins()[static_cast<std::size_t>(8 + k)]);
    const auto& updates = c.sim()->getUpdateList();
    EXPECT_NE(std::find(updates.begin(), updates.end(), socket), updates.end());
    EXPECT_EQ(Socket::libraryItem()->category, "Connectors");
}

TEST(Socket, SizesShrinkAndGrowWithoutSharedIds)
{
    PartCircuit c(item("Socket", "Socket-1") + item("Resistor", "R-1") + item("Resistor", "R-2")
                  + item("Resistor", "R-3") + wire("Socket-1-pin5", "R-1-lPin") + wire("Socket-1-pin13", "R-2-lPin")
                  + wire("Socket-1-pin9", "R-3-lPin"));
    auto* socket = c.get<Socket>("Socket-1");

    ASSERT_TRUE(c.set("Socket-1", "Size", "4"));
    // The socket pins kept keep their ids and take the indexes 4 to 7.
    EXPECT_EQ(pin_ids(*socket), concat(pin_range("Socket-1", 0, 3), pin_range("Socket-1", 8, 11)));
    EXPECT_EQ(indexes(*socket), count_up(8));
    EXPECT_EQ(c.circuit()->getPin("Socket-1-pin5"), nullptr);
    EXPECT_EQ(c.circuit()->getPin("R-1-lPin")->getConnector(), nullptr);
    EXPECT_EQ(c.circuit()->getPin("R-2-lPin")->getConnector(), nullptr);
    EXPECT_NE(c.circuit()->getPin("R-3-lPin")->getConnector(), nullptr);
    expect_pins_found_by_id(c, *socket);

    // Growing gives the ids of a new socket of that size; the wire on the
    // socket pin of contact 1 stays with it under its new id.
    ASSERT_TRUE(c.set("Socket-1", "Size", "10"));
    EXPECT_EQ(pin_ids(*socket), pin_range("Socket-1", 0, 19));
    EXPECT_EQ(indexes(*socket), count_up(20));
    expect_pins_found_by_id(c, *socket);
    EXPECT_EQ(c.circuit()->getPin("R-3-lPin")->getPinFar(), c.circuit()->getPin("Socket-1-pin11"));
    EXPECT_EQ(socket->getSocketPin(1)->getId(), "Socket-1-pin11");

    struct Case
    {
        const char* size;
        bool applied;
        int contacts;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"0", true, 8, ""},
        {"8", true, 8, ""},
        {"-1", false, 8, "Error: Socket-1 Size: \"-1\" is not within 0 to 256\n"},
        {"257", false, 8, "Error: Socket-1 Size: \"257\" is not within 0 to 256\n"},
        {"100000000", false, 8, "Error: Socket-1 Size: \"100000000\" is not within 0 to 256\n"},
        {"256", true, 256, ""},
    };
    for (const Case& k : cases) {
        StderrCapture err;
        EXPECT_EQ(c.set("Socket-1", "Size", k.size), k.applied) << k.size;
        EXPECT_EQ(socket->getSize(), k.contacts) << k.size;
        EXPECT_EQ(socket->getPins().size(), 2u * static_cast<unsigned>(k.contacts)) << k.size;
        EXPECT_EQ(err.text(), k.log) << k.size;
    }
    expect_pins_found_by_id(c, *socket);
}

// 5 V through 1 kOhm into contact pin k; 1 kOhm from the socket pin of
// contact k (id "-pin<socket>") to ground: half the rail there.
std::string acrossContact(int k, int socket, const Attributes& attributes = {})
{
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "R-1", {{"Resistance", "1000"}})
           + item("Socket", "Socket-1", attributes) + item("Resistor", "R-2", {{"Resistance", "1000"}})
           + item("Ground", "Ground-1") + wire("Rail-1-outnod", "R-1-lPin")
           + wire("R-1-rPin", "Socket-1-pin" + std::to_string(k))
           + wire("Socket-1-pin" + std::to_string(socket), "R-2-lPin") + wire("R-2-rPin", "Ground-1-Gnd");
}

TEST(Socket, EachContactCarriesItsNodeAcross)
{
    struct Case
    {
        int pin;
        int socketPin;
        const char* size;
    };
    // Socket pins after a shrink keep their ids with new indexes.
    for (const Case& k : {Case{3, 11, "8"}, Case{2, 10, "4"}, Case{11, 3, "8"}, Case{6, 16, "10"}}) {
        PartCircuit c(acrossContact(k.pin, k.socketPin, {{"Size", k.size}}));
        c.start();
        c.windows();
        EXPECT_NE(c.node("R-2-lPin"), nullptr) << k.pin;
        EXPECT_EQ(c.node("R-2-lPin"), c.node("R-1-rPin")) << k.pin;
        EXPECT_NEAR(c.volt("R-2-lPin"), 2.5, 1e-9) << k.pin;
        EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    }

    // Nothing on the other side: that pin stays without a node.
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Socket", "Socket-1")
                  + wire("Rail-1-outnod", "Socket-1-pin3"));
    c.start();
    c.windows(3);
    EXPECT_NE(c.node("Socket-1-pin3"), nullptr);
    EXPECT_EQ(c.node("Socket-1-pin11"), nullptr);
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
}

TEST(Socket, ASizeChangeDuringARunStopsItFirst)
{
    PartCircuit c(acrossContact(3, 11));
    c.start();
    c.windows();
    ASSERT_TRUE(c.set("Socket-1", "Size", "8"));  // the present size
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    {
        StdoutCapture out;
        ASSERT_TRUE(c.set("Socket-1", "Size", "2"));
    }
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    EXPECT_EQ(c.circuit()->getPin("R-1-rPin")->getConnector(), nullptr);
    c.start();
    c.windows();
    EXPECT_EQ(c.node("R-2-lPin"), nullptr);
}

}  // namespace
