#pragma once
// The WebSocket library's error log, paced where a client could flood it.
//
// Every line is written as the library's own logger writes it
// ("[<time>] [<level>] <text>"), but for the lines that a client brings
// about as often as it likes by failing its opening handshake: a refused one
// (a foreign origin, a plain HTTP request, a bad or oversized request, one
// connection too many) or one it drops half way. A web page can send those
// without pause, so each of their texts gets at most a line a second, the
// first of a burst as it is and the next with " (<n> more failed since the
// last report)", as the engine's own refusal lines (AcceptThrottle).
//
// The endpoint takes it as its error log type (elog_type): it offers what
// the library calls on that. Lines may come from any thread.

#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>

#include <websocketpp/concurrency/basic.hpp>
#include <websocketpp/logger/basic.hpp>
#include <websocketpp/logger/levels.hpp>

#include "server/AcceptThrottle.h"

class WebSocketErrorLog
{
public:
    using Clock = AcceptThrottle::Clock;
    using Level = websocketpp::log::level;

    // `channels`: those that can ever be enabled; all start disabled.
    WebSocketErrorLog(Level channels, websocketpp::log::channel_type_hint::value hint);

    void set_ostream(std::ostream* out);
    void set_channels(Level channels);
    void clear_channels(Level channels);

    void write(Level channel, const std::string& text) { write(channel, text, Clock::now()); }
    void write(Level channel, const char* text) { write(channel, std::string(text), Clock::now()); }

    // Writes `text` on `channel` (when enabled) as at `now`.
    void write(Level channel, const std::string& text, Clock::time_point now);

private:
    std::mutex m_mutex;  // guards the members below
    websocketpp::log::basic<websocketpp::concurrency::basic, websocketpp::log::elevel> m_out;
    std::map<std::string, AcceptThrottle, std::less<>> m_throttles;  // one per paced text
};
