#include "support/AnalysisHost.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tarnek_test {

using nlohmann::json;

const char* const rc_step_netlist =
    "rc step\n"
    "V1 1 0 DC 5\n"
    "R1 1 2 1k\n"
    "C1 2 0 1u IC=0\n"
    ".tran 10u 5m 0 10u uic\n"
    ".end\n";

AnalysisHost::AnalysisHost(EngineOptions options) : m_engine(std::make_unique<EngineProcess>(std::move(options)))
{
    const std::optional<int> port = m_engine->waitReady();
    if (!port)
        throw std::runtime_error("the engine did not get ready: " + m_engine->readStderr());
    m_client = std::make_unique<WebSocketClient>(static_cast<unsigned short>(*port));
}

bool AnalysisHost::addProbe(const std::string& node, int type, double low, double high)
{
    const json message{{"module", "ngspice"},
                       {"operation", "Add_ProbeNode"},
                       {"params", {{"ProbeNode", node}, {"ProbeType", type}, {"LowLevel", low}, {"HighLevel", high}}}};
    return m_client->sendText(message.dump());
}

std::optional<std::string> AnalysisHost::runText(const std::string& netlist, std::chrono::milliseconds wait)
{
    const json message{{"module", "ngspice"}, {"operation", "Start_Ngspice"}, {"params", {{"Netlist", netlist}}}};
    if (!m_client->sendText(message.dump(-1, ' ', false, json::error_handler_t::replace)))
        return std::nullopt;
    return m_client->receiveText(wait);
}

json AnalysisHost::run(const std::string& netlist, std::chrono::milliseconds wait)
{
    const std::optional<std::string> text = runText(netlist, wait);
    if (!text)
        return nullptr;
    return json::parse(*text);
}

long AnalysisHost::residentKiB()
{
    std::ifstream status("/proc/" + std::to_string(m_engine->pid()) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return 0;
}

const json& reply_probe(const json& reply, const std::string& id)
{
    static const json none;
    if (!reply.is_object() || !reply.contains("ngspiceWaveVector"))
        return none;
    for (const auto& probe : reply.at("ngspiceWaveVector"))
        if (probe.at("id") == id)
            return probe;
    return none;
}

std::vector<std::string> reply_texts(const json& reply, const std::string& key)
{
    if (!reply.is_object() || !reply.contains(key))
        return {};
    return reply.at(key).get<std::vector<std::string>>();
}

std::vector<std::pair<double, double>> reply_points(const json& list)
{
    std::vector<std::pair<double, double>> points;
    for (const auto& point : list)
        points.emplace_back(point.at(0).is_null() ? NAN : point.at(0).get<double>(),
                            point.at(1).is_null() ? NAN : point.at(1).get<double>());
    return points;
}

void expect_rc_step(const json& reply)
{
    ASSERT_TRUE(reply.is_object()) << "no reply";
    EXPECT_FALSE(reply.contains("ngspiceErrorMes")) << reply.dump().substr(0, 2000);
    const json& probe = reply_probe(reply, "V(2)");
    ASSERT_FALSE(probe.is_null()) << reply.dump().substr(0, 2000);
    const auto points = reply_points(probe.at("voltData"));
    ASSERT_GE(points.size(), 500u);
    for (const auto& [t, v] : points)
        EXPECT_NEAR(v, 5.0 * (1.0 - std::exp(-t / 1e-3)), 5e-3) << "at t = " << t;
    EXPECT_NEAR(points.back().first, 5e-3, 1e-12);
}

}  // namespace tarnek_test
