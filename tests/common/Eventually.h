#pragma once

#include <chrono>
#include <thread>

// Waits until `done` holds, polling every millisecond. The guard only keeps a
// broken test from hanging; it is never a measurement.
template <class Predicate>
bool eventually(Predicate done, std::chrono::seconds guard = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
