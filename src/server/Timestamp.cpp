/*
 * Formats system-clock instants as local time with milliseconds: whole seconds go through
 * strftime, and the millisecond remainder is appended by snprintf.
 */
#include "server/Timestamp.h"

#include <cstdio>
#include <ctime>

std::string format_timestamp(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto since_epoch = duration_cast<milliseconds>(when.time_since_epoch());
    auto seconds_part = duration_cast<seconds>(since_epoch);
    long long millis = (since_epoch - seconds_part).count();
    // Example: -1500 ms splits into -1 s and -500 ms, which this turns into -2 s and 500 ms.
    if (millis < 0) {  // before 1970: keep the milliseconds within their second
        millis += 1000;
        seconds_part -= seconds(1);
    }
    const std::time_t whole = static_cast<std::time_t>(seconds_part.count());
    std::tm local{};
    localtime_r(&whole, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03lld", millis);
    return text;
}

std::string current_timestamp()
{
    return format_timestamp(std::chrono::system_clock::now());
}
