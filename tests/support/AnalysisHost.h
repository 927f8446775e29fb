#pragma once
// The host's side of analysis runs for end-to-end tests: an engine of its
// own, "ngspice" messages as the host writes them, and the replies.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/AnalysisReply.h"
#include "support/Deadline.h"
#include "support/EngineProcess.h"
#include "support/WebSocketClient.h"

namespace tarnek_test {

class AnalysisHost
{
public:
    // Starts an engine and connects to it. Throws std::runtime_error when
    // either fails.
    explicit AnalysisHost(EngineOptions options = {});

    EngineProcess& engine() { return *m_engine; }

    // "Add_ProbeNode"; false when the message could not be sent.
    bool addProbe(const std::string& node, int type = 0, double low = 0, double high = 0);
    // "Start_Ngspice" and its reply (null when none came within `wait`).
    nlohmann::json run(const std::string& netlist, std::chrono::milliseconds wait = kDeadline);
    // The same, the reply as the engine sent it.
    std::optional<std::string> runText(const std::string& netlist, std::chrono::milliseconds wait = kDeadline);

private:
    std::unique_ptr<EngineProcess> m_engine;
    std::unique_ptr<WebSocketClient> m_client;
};

}  // namespace tarnek_test
