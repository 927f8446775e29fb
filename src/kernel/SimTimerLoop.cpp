/*
 * Wraps an Asio io_context, one steady timer and a work guard, with the loop run on a thread that
 * keepRunning starts. Each wait hands its outcome to a Handler as Expired, Cancelled or Failed,
 * and the handler runs on the timer thread.
 */
#include "kernel/SimTimerLoop.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

struct SimTimerLoop::Impl
{
    asio::io_context loop;
    // Optional so that the timer can be replaced or dropped while the loop stays.
    std::optional<asio::steady_timer> timer;
    // Without the guard, run() returns as soon as no wait is pending, which ends the thread.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> workGuard;
    std::thread thread;

    // The timer thread: runs the loop (every tick and wait completion) until
    // the loop is stopped. An error in the loop ends the thread, and with it
    // the ticks.
    void runTimerThread()
    {
        try {
            loop.run();
        } catch (const std::exception& e) {
            std::cerr << "Timer error: " << e.what() << std::endl;
        }
    }

    void wait(Handler handler)
    {
        timer->async_wait([handler = std::move(handler)](const asio::error_code& error) {
            if (!error)
                handler(WaitResult::Expired, {});
            else if (error == asio::error::operation_aborted)
                handler(WaitResult::Cancelled, error.message());
            else
                handler(WaitResult::Failed, error.message());
        });
    }
};

SimTimerLoop::SimTimerLoop() : m_impl(std::make_unique<Impl>()) {}

SimTimerLoop::~SimTimerLoop()
{
    // Stopping first makes run() return even while waits are pending.
    m_impl->loop.stop();
    m_impl->workGuard.reset();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    // The timer is dropped only after the join, so no handler can run against it.
    m_impl->timer.reset();
}

void SimTimerLoop::startExpired(Handler handler)
{
    if (m_impl->timer)
        m_impl->timer->cancel();
    m_impl->timer.emplace(m_impl->loop);
    // The minimum time point lies in the past, so the handler runs with Expired as soon as the
    // loop reaches it.
    m_impl->timer->expires_at(asio::steady_timer::clock_type::time_point::min());
    m_impl->wait(std::move(handler));
}

bool SimTimerLoop::waitFor(long ms, Handler handler)
{
    if (!m_impl->timer)
        return false;
    m_impl->timer->expires_after(std::chrono::milliseconds(ms));
    m_impl->wait(std::move(handler));
    return true;
}

void SimTimerLoop::cancel()
{
    if (m_impl->timer)
        m_impl->timer->cancel();
}

void SimTimerLoop::destroyTimer()
{
    if (m_impl->timer) {
        m_impl->timer->cancel();
        m_impl->timer.reset();
    }
}

void SimTimerLoop::keepRunning()
{
    if (!m_impl->workGuard)
        m_impl->workGuard.emplace(asio::make_work_guard(m_impl->loop));
    if (m_impl->thread.joinable())
        return;
    m_impl->thread = std::thread(&Impl::runTimerThread, m_impl.get());
}
