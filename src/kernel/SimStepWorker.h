#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The thread that runs a Simulator's step batches: one thread for the whole
// life of the Simulator (made at the first batch), handed one batch at a
// time by the tick, which may then wait for it.
//
// Threads: launch and wait from the tick (timer thread) and from the run
// controls (host thread), never from the batch itself.
class SimStepWorker
{
public:
    SimStepWorker() = default;
    // Waits for the batch in progress, then ends the thread.
    ~SimStepWorker();

    SimStepWorker(const SimStepWorker&) = delete;
    SimStepWorker& operator=(const SimStepWorker&) = delete;

    // Hands the next batch to the thread. The previous one must be over
    // (wait() first).
    void launch(std::function<void()> batch);
    // Returns once no batch is pending or running.
    void wait();
    // Whether a batch was ever launched.
    bool launched() const { return m_launched; }

private:
    // The worker thread: runs each batch handed to it until told to end.
    void runBatches();

    std::mutex m_mutex;  // guards everything below but m_thread and m_launched
    std::condition_variable m_changed;
    std::function<void()> m_batch;
    bool m_pending = false;
    bool m_busy = false;
    bool m_exit = false;
    bool m_launched = false;  // the launching threads' own (under their state lock)
    std::thread m_thread;
};
