/*
 * Failures between two log lines are counted; the next logged one takes that count for
 * unloggedNote.
 */
#include "server/AcceptThrottle.h"

std::optional<std::size_t> AcceptThrottle::failed(Clock::time_point now)
{
    // Failures at 0, 300 and 1200 ms: the second is counted, the third logged with 1.
    if (m_lastLine && now - *m_lastLine < kLogInterval) {
        ++m_unlogged;
        return std::nullopt;
    }
    const std::size_t unlogged = m_unlogged;
    m_lastLine = now;
    m_unlogged = 0;
    return unlogged;
}

std::string AcceptThrottle::unloggedNote(std::size_t unlogged, std::string_view verb)
{
    if (unlogged == 0)
        return {};
    return " (" + std::to_string(unlogged) + " more " + std::string(verb) + " since the last report)";
}
