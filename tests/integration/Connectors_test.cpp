// Tunnels and sockets in real-time runs as the host sees them: probes on
// 1 kOhm loads show which nets tunnels join by name and which contacts a
// socket carries across; renames and resizes during a run stop it; new
// circuits never join the tunnels of a replaced one.
//
// Nothing here measures wall-clock time: frames are awaited with generous
// time-outs, and assertions are on the values the stream carries.

#include <cmath>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "HostRun.h"

namespace {

using host_run::CircuitText;
using nlohmann::json;

// Probe record to the volts it should read.
using Volts = std::map<std::string, double>;

std::string record(const std::string& n)
{
    return "Resistor-" + n + "-lPin";
}

class Connectors : public host_run::HostRunTest
{
protected:
    // True once a frame holds every listed record at its value (its newest
    // sample) and no record that is not listed.
    bool seen(const Volts& volts)
    {
        const auto matches = [&](const json& f) {
            for (const auto& [id, value] : volts) {
                if (!f.contains(id) || std::abs(f.at(id).back().at(1).get<double>() - value) > 1e-3)
                    return false;
            }
            for (const auto& entry : f.items())
                if (!volts.count(entry.key()))
                    return false;
            return true;
        };
        if (host->frameWhere(matches))
            return true;
        ADD_FAILURE() << "never shown: " << json(volts).dump() << "\n" << engine->readLog();
        return false;
    }
};

// Two tunnels "NET" carry a 5 V rail to a load; "OTHER" and "net" are nets
// of their own; escaped forms of a name join its plain form; a wired tunnel
// without a name is a net of its own and does not stop the start.
CircuitText named_nets()
{
    CircuitText c;
    c.tunnel("1", "NET")
        .rail("1", "5", "Tunnel-1-pin")
        .tunnel("2", "NET")
        .load("2", "Tunnel-2-pin")
        .tunnel("3", "OTHER")
        .load("3", "Tunnel-3-pin")
        .tunnel("4", "net")
        .load("4", "Tunnel-4-pin")
        .tunnel("5", "a&#x3C;b")
        .rail("5", "3", "Tunnel-5-pin")
        .tunnel("6", "a<b")
        .load("6", "Tunnel-6-pin")
        .tunnel("7", "&#x3Cx")
        .rail("7", "2", "Tunnel-7-pin")
        .tunnel("8", "<x")
        .load("8", "Tunnel-8-pin")
        .tunnel("9", "")
        .load("9", "Tunnel-9-pin");
    return c;
}

const Volts kNamedNets = {{record("2"), 5.0}, {record("3"), 0.0}, {record("4"), 0.0},
                          {record("6"), 3.0}, {record("8"), 2.0}, {record("9"), 0.0}};

TEST_F(Connectors, TunnelsJoinNetsByName)
{
    start(named_nets());
    ASSERT_TRUE(seen(kNamedNets));

    // The present name (after the entities are undone) changes nothing.
    EXPECT_EQ(update("Tunnel-5", "Name", "a<b"), yes);
    EXPECT_EQ(update("Tunnel-2", "Name", "NET"), yes);
    ASSERT_TRUE(seen(kNamedNets)) << "the run stopped";

    // Another name stops the run; the next text joins by the new names.
    EXPECT_EQ(update("Tunnel-2", "Name", "OTHER"), yes);
    expectStreamEnds();
    CircuitText renamed;
    renamed.tunnel("1", "NET").rail("1", "5", "Tunnel-1-pin").tunnel("2", "OTHER").load("2", "Tunnel-2-pin");
    renamed.tunnel("3", "OTHER").load("3", "Tunnel-3-pin").tunnel("4", "NET").load("4", "Tunnel-4-pin");
    start(renamed);
    ASSERT_TRUE(seen({{record("2"), 0.0}, {record("3"), 0.0}, {record("4"), 5.0}}));
}

// Each new circuit replaces the last; its tunnels, named like those of the
// circuits before, join only its own nets.
TEST_F(Connectors, ReplacedCircuitsLeaveNoTunnelsBehind)
{
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        CircuitText c;
        c.tunnel("1", "SHARED").rail("1", n, "Tunnel-1-pin").tunnel("2", "SHARED").load(n, "Tunnel-2-pin");
        start(c);
        ASSERT_TRUE(seen({{record(n), static_cast<double>(i)}})) << i;
    }
}

// A socket carries each contact across, at its default size and resized
// in the text; bad sizes are refused with a log line and keep 8 contacts.
TEST_F(Connectors, SocketsCarryTheirContactsAcross)
{
    CircuitText c;
    c.item("Socket", "Socket-1")
        .rail("1", "3.3", "Socket-1-pin3")
        .load("1", "Socket-1-pin11")
        .item("Socket", "Socket-2", "Size=\"4\"")
        .rail("2", "1.5", "Socket-2-pin2")
        .load("2", "Socket-2-pin10")
        .item("Socket", "Socket-3", "Size=\"-1\"")
        .rail("3", "2.5", "Socket-3-pin15")
        .load("3", "Socket-3-pin7")
        .item("Socket", "Socket-4", "Size=\"100000000\"")
        .rail("4", "4", "Socket-4-pin0")
        .load("4", "Socket-4-pin8");
    start(c);
    ASSERT_TRUE(seen({{record("1"), 3.3}, {record("2"), 1.5}, {record("3"), 2.5}, {record("4"), 4.0}}));
    const std::string log = engine->readLog();
    for (const char* line : {"Error: Socket-3 Size: \"-1\" is not within 0 to 256\n",
                             "Error: Socket-4 Size: \"100000000\" is not within 0 to 256\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;

    EXPECT_EQ(update("Socket-1", "Size", "8"), yes);
    ASSERT_TRUE(seen({{record("1"), 3.3}, {record("2"), 1.5}, {record("3"), 2.5}, {record("4"), 4.0}}));
    EXPECT_EQ(update("Socket-1", "Size", "4"), yes);
    expectStreamEnds();
    start(c);
    ASSERT_TRUE(seen({{record("1"), 3.3}, {record("2"), 1.5}, {record("3"), 2.5}, {record("4"), 4.0}}));
}

}  // namespace
