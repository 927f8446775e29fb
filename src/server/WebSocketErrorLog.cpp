#include "server/WebSocketErrorLog.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "utils/utils.h"

namespace {

// The starts of the lines a failed handshake writes (websocketpp 0.8.2), on
// the error and info channels. What follows is a status or an error code of
// the library's own, never bytes from the client, so there are few distinct
// texts.
constexpr std::string_view kPacedStarts[] = {
    // Any answer but 101: 400, 403, 426, 431, 503...
    "Handshake ended with HTTP error: ",
    // The client hung up (or reset) before its request was complete...
    "handle_read_handshake error: ",
    // ...or before the answer was written.
    "handle_write_http_response error: ",
    // The reset under either of the two above. An open connection that is
    // reset writes them too, but its end ends the engine.
    "asio async_read_at_least error: ",
    "asio async_write error: ",
    // The library's note on a failed connection whose peer has reset.
    "Error getting remote endpoint: ",
};

bool paced(std::string_view text)
{
    return std::any_of(std::begin(kPacedStarts), std::end(kPacedStarts),
                       [text](std::string_view start) { return starts_with(text, start); });
}

}  // namespace

WebSocketErrorLog::WebSocketErrorLog(Level channels, websocketpp::log::channel_type_hint::value hint)
    : m_out(channels, hint)
{
}

void WebSocketErrorLog::set_ostream(std::ostream* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_out.set_ostream(out);
}

void WebSocketErrorLog::set_channels(Level channels)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_out.set_channels(channels);
}

void WebSocketErrorLog::clear_channels(Level channels)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_out.clear_channels(channels);
}

void WebSocketErrorLog::write(Level channel, const std::string& text, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_out.dynamic_test(channel))
        return;  // a line nobody sees counts for nothing
    if (!paced(text)) {
        m_out.write(channel, text);
        return;
    }
    if (const std::optional<std::size_t> unlogged = m_throttles[text].failed(now))
        m_out.write(channel, text + AcceptThrottle::unloggedNote(*unlogged));
}
