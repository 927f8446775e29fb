/*
 * Drives an engine from the host's side for end-to-end tests. The constructor starts an engine
 * process, waits for the port its log reports and connects a WebSocket client to it; the methods
 * send "ngspice" messages and read the reply.
 */
#include "support/AnalysisHost.h"

#include <stdexcept>

namespace tarnek_test {

using nlohmann::json;

AnalysisHost::AnalysisHost(EngineOptions options) : m_engine(std::make_unique<EngineProcess>(std::move(options)))
{
    // nullopt when the engine exits or the wait times out before its log names a port.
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
    // Netlist bytes that are not valid UTF-8 are replaced in the dump instead of making it throw.
    if (!m_client->sendText(message.dump(-1, ' ', false, json::error_handler_t::replace)))
        return std::nullopt;
    // nullopt when no reply arrives within wait.
    return m_client->receiveText(wait);
}

json AnalysisHost::run(const std::string& netlist, std::chrono::milliseconds wait)
{
    const std::optional<std::string> text = runText(netlist, wait);
    if (!text)
        return nullptr;
    // A reply that is not JSON throws from parse.
    return json::parse(*text);
}

}  // namespace tarnek_test
