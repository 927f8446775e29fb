#pragma once

#include <chrono>
#include <string>

// Local time of `when` as "YYYY-MM-DD hh:mm:ss.mmm".
std::string format_timestamp(std::chrono::system_clock::time_point when);

// The current local time in the same form.
std::string current_timestamp();
