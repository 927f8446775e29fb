#pragma once

#include <functional>
#include <memory>
#include <string>

// The Simulator's own event loop with its tick timer, run on a thread of its
// own. Kept apart so that the Asio headers stay in one source file.
//
// Every operation except the destructor is called with the Simulator's state
// mutex held, so timer operations never overlap.
class SimTimerLoop
{
public:
    enum class WaitResult { Expired, Cancelled, Failed };
    using Handler = std::function<void(WaitResult, const std::string& message)>;

    SimTimerLoop();
    // Stops the loop and joins its thread.
    ~SimTimerLoop();

    SimTimerLoop(const SimTimerLoop&) = delete;
    SimTimerLoop& operator=(const SimTimerLoop&) = delete;

    // Replaces the timer (cancelling the old one) by one already expired and
    // starts a wait on it.
    void startExpired(Handler handler);
    // Starts a wait `ms` from now on the present timer (cancelling a pending
    // wait). False when there is no timer.
    bool waitFor(long ms, Handler handler);
    // Cancels the pending wait; its handler runs with Cancelled.
    void cancel();
    // Cancels and drops the timer.
    void destroyTimer();
    // Keeps the loop running between waits and runs it on its thread, unless
    // both are in place already.
    void keepRunning();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
