#pragma once
// Pacing of a listener whose accepts fail.
//
// An accept fails for reasons that last a while (no file descriptor left, no
// memory): accepting again at once only spins and fills the log. The
// listener waits kRetryDelay before its next accept, and only some failures
// get a log line: at most one a second, telling how many went unlogged since
// the one before. Other events that a client can repeat at will (refused
// connections) are logged at the same pace.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class AcceptThrottle
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRetryDelay{100};
    static constexpr std::chrono::milliseconds kLogInterval{1000};

    // Records a failure (an accept that failed, a connection refused) at
    // `now`. When this failure is to be logged, returns how many failed
    // unlogged since the last logged one; nothing while that one is less
    // than kLogInterval old.
    std::optional<std::size_t> failed(Clock::time_point now);

    // The end of a failure's log line: " (<n> more <verb> since the last
    // report)", or nothing when none went unlogged.
    static std::string unloggedNote(std::size_t unlogged, std::string_view verb = "failed");

private:
    std::optional<Clock::time_point> m_lastLine;
    std::size_t m_unlogged = 0;
};
