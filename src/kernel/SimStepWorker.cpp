/*
 * Runs batches on one worker thread, coordinated by a mutex and condition variable over the
 * pending, busy and exit flags.
 */
#include "kernel/SimStepWorker.h"

SimStepWorker::~SimStepWorker()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waiting until both flags are clear lets a queued batch finish before exit is set.
        m_changed.wait(lock, [this] { return !m_pending && !m_busy; });
        m_exit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SimStepWorker::launch(std::function<void()> batch)
{
    // The thread starts with the first launch and serves every later one.
    if (!m_thread.joinable())
        m_thread = std::thread(&SimStepWorker::runBatches, this);
    m_launched = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_batch = std::move(batch);
        m_pending = true;
    }
    m_changed.notify_all();
}

void SimStepWorker::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending && !m_busy; });
}

void SimStepWorker::runBatches()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_exit; });
        if (m_pending) {
            std::function<void()> batch = std::move(m_batch);
            m_batch = nullptr;
            m_pending = false;
            m_busy = true;
            // The lock is released while the batch runs so that launch and wait can take it; busy
            // keeps wait blocked meanwhile.
            lock.unlock();
            batch();
            lock.lock();
            m_busy = false;
            m_changed.notify_all();
        } else {
            return;
        }
    }
}
