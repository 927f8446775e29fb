/*
 * Builds circuit text and JSON messages in the forms the host sends for real-time runs, and reads
 * the engine's messages off one WebSocket. receiveOne takes one text message, parses it and puts
 * it on either the reply queue or the frame queue; reply and frame pop from their own queue
 * through next, reading more only while that queue is empty. A frame that arrives while a reply is
 * awaited is therefore kept for a later frame call, and the other way round. drainUntilQuiet,
 * quietFor and caughtUp are built on the same receive step.
 */
#include "support/RealtimeHost.h"

#include <utility>

namespace tarnek_test {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {
milliseconds left_until(steady_clock::time_point deadline)
{
    // Negative once the deadline has passed; next treats that as timed out.
    return std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
}
}  // namespace

std::string circuit_header(std::uint64_t reactiveStepPs, std::optional<int> speed)
{
    // Only reaStep and the optional stepSpeed vary: circuit_header(500000, 10) writes
    // reaStep="500000" stepSpeed="10".
    std::string line =
        "<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" stepsPS=\"10000\" "
        "NLsteps=\"100000\" reaStep=\""
        + std::to_string(reactiveStepPs) + "\" ";
    if (speed)
        line += "stepSpeed=\"" + std::to_string(*speed) + "\" ";
    return line + "animate=\"0\" >\n";
}

std::string circuit_item(const std::string& type, const std::string& id, const std::string& attributes)
{
    return "<item itemtype=\"" + type + "\" CircId=\"" + id + "\" " + attributes + " />\n";
}

std::string circuit_wire(const std::string& id, const std::string& from, const std::string& to)
{
    return "<item itemtype=\"Connector\" uid=\"" + id + "\" startpinid=\"" + from + "\" endpinid=\"" + to + "\" />\n";
}

std::string start_message(const std::string& circuit)
{
    // dump escapes quotes and newlines of the circuit text inside the Netlist string.
    return json({{"module", "tavrolin"}, {"operation", "Start_Tavrolin"}, {"params", {{"Netlist", circuit}}}}).dump();
}

std::string control_message(const char* operation)
{
    return json({{"module", "tavrolin"}, {"operation", operation}}).dump();
}

std::string speed_message(const json& value)
{
    return json({{"module", "tavrolin"}, {"operation", "SetSpeed_Tavrolin"}, {"params", {{"Speed", value}}}}).dump();
}

std::string update_message(const std::string& id, const std::string& property, const json& value)
{
    return json({{"module", "tavrolin"},
                 {"operation", "Update_Tavrolin_Attr"},
                 {"params", {{"updateCirID", id}, {"attrInput", property}, {"updateValue", value}}}})
        .dump();
}

std::vector<std::pair<std::uint64_t, double>> frame_samples(const json& frame, const std::string& record)
{
    std::vector<std::pair<std::uint64_t, double>> samples;
    // Each entry is a two-element array [time, value]; get throws when time is not an unsigned
    // integer or value not a number.
    if (frame.contains(record))
        for (const json& pair : frame.at(record))
            samples.emplace_back(pair.at(0).get<std::uint64_t>(), pair.at(1).get<double>());
    return samples;
}

std::optional<json> RealtimeHost::reply(milliseconds timeout)
{
    return next(m_replies, timeout);
}

std::optional<json> RealtimeHost::frame(milliseconds timeout)
{
    return next(m_frames, timeout);
}

std::optional<json> RealtimeHost::frameWhere(const std::function<bool(const json&)>& wanted, milliseconds timeout)
{
    const auto deadline = steady_clock::now() + timeout;
    while (steady_clock::now() < deadline) {
        // Frames that fail the test are consumed and dropped, not kept for later calls.
        std::optional<json> f = frame(left_until(deadline));
        if (!f)
            return std::nullopt;
        if (wanted(*f))
            return f;
    }
    return std::nullopt;
}

bool RealtimeHost::drainUntilQuiet(milliseconds quiet, milliseconds limit)
{
    const auto deadline = steady_clock::now() + limit;
    // Only frames are discarded; replies stay queued for reply().
    m_frames.clear();
    while (steady_clock::now() < deadline) {
        // receiveOne is false both on a quiet window and on a closed socket, so quiet counts only
        // while still open; a reply also restarts the window.
        if (!receiveOne(quiet))
            return !m_ws.closed();
        m_frames.clear();
    }
    return false;
}

bool RealtimeHost::quietFor(milliseconds window)
{
    // A frame already queued means the stream was not quiet.
    if (!m_frames.empty())
        return false;
    return !receiveOne(window) && !m_ws.closed();
}

bool RealtimeHost::caughtUp(milliseconds timeout)
{
    // An update with empty id, property and value; its answer is awaited and then discarded.
    return send(update_message("", "", "")) && reply(timeout).has_value();
}

std::optional<json> RealtimeHost::next(std::deque<json>& queue, milliseconds timeout)
{
    const auto deadline = steady_clock::now() + timeout;
    while (queue.empty()) {
        const milliseconds left = left_until(deadline);
        if (left.count() <= 0 || !receiveOne(left))
            return std::nullopt;
    }
    json front = std::move(queue.front());
    queue.pop_front();
    return front;
}

// Replies carry "updateCmpResult" (or "status" for an error); everything
// else is a stream frame.
bool RealtimeHost::receiveOne(milliseconds timeout)
{
    std::optional<std::string> text = m_ws.receiveText(timeout);
    if (!text)
        return false;
    // json::parse throws on text that is not JSON, ending the test.
    json message = json::parse(*text);
    if (message.contains("updateCmpResult") || message.contains("status"))
        m_replies.push_back(std::move(message));
    else
        m_frames.push_back(std::move(message));
    return true;
}

}  // namespace tarnek_test
