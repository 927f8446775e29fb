/*
 * A line-buffered log streambuf: overflow and xsputn both feed append, which keeps each thread's
 * unfinished text in a map keyed by thread id and writes complete lines straight to the file
 * descriptor under the mutex. ConsoleRedirect swaps the sink into cout and cerr and publishes it
 * through an atomic pointer, so end_process can write out pending lines from any thread; restore
 * undoes both only once.
 */
#include "server/LogSink.h"

#include <atomic>
#include <cerrno>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Set by the ConsoleRedirect constructor, cleared by restore, read by console() from any thread.
std::atomic<LogSink*> g_console_sink{nullptr};
}

std::unique_ptr<LogSink> LogSink::open(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    return std::make_unique<LogSink>(fd);
}

LogSink::LogSink(int fd) : m_fd(fd) {}

LogSink::~LogSink()
{
    finishPendingLines();
    if (m_fd >= 0)
        ::close(m_fd);
}

LogSink* LogSink::console()
{
    return g_console_sink.load();
}

LogSink::int_type LogSink::overflow(int_type ch)
{
    // EOF carries no character; returning not_eof tells the stream the call did not fail.
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    append(&c, 1);
    return ch;
}

std::streamsize LogSink::xsputn(const char* text, std::streamsize count)
{
    if (count > 0)
        append(text, static_cast<std::size_t>(count));
    return count;
}

void LogSink::append(const char* text, std::size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string& pending = m_pending[std::this_thread::get_id()];
    pending.append(text, count);
    // Everything up to the last line end goes out in one write: "a\nb\nc" writes "a\nb\n" and
    // keeps "c" pending.
    const std::size_t end = pending.rfind('\n');
    if (end != std::string::npos) {
        writeAll(pending.data(), end + 1);
        pending.erase(0, end + 1);
    }
    // Dropping emptied entries keeps the map from growing with every thread that ever logged.
    if (pending.empty())
        m_pending.erase(std::this_thread::get_id());
}

void LogSink::finishPendingLines()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_pending) {
        entry.second.push_back('\n');
        writeAll(entry.second.data(), entry.second.size());
    }
    m_pending.clear();
}

void LogSink::writeAll(const char* text, std::size_t count)
{
    while (count > 0 && m_fd >= 0) {
        const ssize_t written = ::write(m_fd, text, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;  // nowhere left to report it
        }
        text += written;
        count -= static_cast<std::size_t>(written);
    }
}

ConsoleRedirect::ConsoleRedirect(LogSink& sink)
{
    m_out = std::cout.rdbuf(&sink);
    m_err = std::cerr.rdbuf(&sink);
    g_console_sink.store(&sink);
    m_active = true;
}

ConsoleRedirect::~ConsoleRedirect()
{
    restore();
}

void ConsoleRedirect::restore()
{
    if (!m_active)
        return;
    m_active = false;
    g_console_sink.store(nullptr);
    std::cout.rdbuf(m_out);
    std::cerr.rdbuf(m_err);
}
