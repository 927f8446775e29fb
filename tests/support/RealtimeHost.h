#pragma once
// The host's side of real-time runs for end-to-end tests: circuit texts and
// "tavrolin" messages as the host writes them, and a connection that keeps
// the 20 ms stream frames apart from the replies that come between them.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Deadline.h"
#include "support/WebSocketClient.h"

namespace tarnek_test {

// The "<circuit" header line. `reactiveStepPs` is the reactive step; a
// `speed` (the host's speed setting: 10 is the normal pace) is written only
// when given.
std::string circuit_header(std::uint64_t reactiveStepPs = 1000000, std::optional<int> speed = std::nullopt);
// One "<item" line; `attributes` are written as they stand.
std::string circuit_item(const std::string& type, const std::string& id, const std::string& attributes = "");
// A connector line from pin `from` to pin `to`.
std::string circuit_wire(const std::string& id, const std::string& from, const std::string& to);

std::string start_message(const std::string& circuit);
// A message without parameters ("Pause_Tavrolin", "Resume_Tavrolin", ...).
std::string control_message(const char* operation);
std::string speed_message(const nlohmann::json& value);
std::string update_message(const std::string& id, const std::string& property, const nlohmann::json& value);

// The [time, value] samples a probe record carries in one stream frame,
// oldest first; none when the frame has no such record.
std::vector<std::pair<std::uint64_t, double>> frame_samples(const nlohmann::json& frame, const std::string& record);

class RealtimeHost
{
public:
    explicit RealtimeHost(unsigned short port) : m_ws(port) {}

    bool send(const std::string& message) { return m_ws.sendText(message); }

    // The next reply (an update result or an error) or stream frame; none when
    // nothing came in time.
    std::optional<nlohmann::json> reply(std::chrono::milliseconds timeout = kDeadline);
    std::optional<nlohmann::json> frame(std::chrono::milliseconds timeout = kDeadline);

    // The first frame for which `wanted` holds; frames before it are dropped.
    std::optional<nlohmann::json> frameWhere(const std::function<bool(const nlohmann::json&)>& wanted,
                                             std::chrono::milliseconds timeout = kDeadline);

    // Reads frames until none has come for `quiet`; false when the stream
    // never fell quiet within `limit`.
    bool drainUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
                         std::chrono::milliseconds limit = kDeadline);

    // True when no frame arrives within `window`.
    bool quietFor(std::chrono::milliseconds window);

    // Waits until the engine has handled every message sent before: it
    // answers in order, so the answer to an update of no part (which changes
    // nothing) comes after them. A pause or stop has then taken hold, and
    // only frames made before it may still arrive. Call with no reply
    // outstanding. False when no answer came within `timeout`.
    bool caughtUp(std::chrono::milliseconds timeout = kDeadline);

private:
    std::optional<nlohmann::json> next(std::deque<nlohmann::json>& queue, std::chrono::milliseconds timeout);
    bool receiveOne(std::chrono::milliseconds timeout);

    WebSocketClient m_ws;
    std::deque<nlohmann::json> m_frames;
    std::deque<nlohmann::json> m_replies;
};

}  // namespace tarnek_test
