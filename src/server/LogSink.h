#pragma once
// The engine's log file behind std::cout and std::cerr.
//
// Every thread of the engine writes its progress and errors through the two
// console streams. The sink keeps an unfinished line per thread and writes a
// line to the file only once it is complete, under one lock, in a single
// write: lines from different threads never mix, and a finished line is in
// the file (not in a buffer) before the writer goes on, so ending the process
// abruptly loses nothing that was written with a line end.

#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

class LogSink : public std::streambuf
{
public:
    // Opens (creates or truncates) the log file. Null when it cannot be opened.
    static std::unique_ptr<LogSink> open(const std::string& path);

    // Takes ownership of an open file descriptor.
    explicit LogSink(int fd);
    ~LogSink() override;

    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    // Writes every thread's unfinished line, each completed with a line end.
    // Used just before the process ends.
    void finishPendingLines();

    // The sink the console streams currently write into, or null.
    static LogSink* console();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

private:
    // Appends to the calling thread's pending text and writes what is complete.
    void append(const char* text, std::size_t count);
    void writeAll(const char* text, std::size_t count);

    std::mutex m_mutex;  // guards m_pending and the file writes
    std::map<std::thread::id, std::string> m_pending;
    int m_fd;
};

// Points std::cout and std::cerr at a sink for its lifetime (or until
// restore()) and gives them back their own buffers afterwards.
class ConsoleRedirect
{
public:
    explicit ConsoleRedirect(LogSink& sink);
    ~ConsoleRedirect();
    void restore();

    ConsoleRedirect(const ConsoleRedirect&) = delete;
    ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

private:
    std::streambuf* m_out = nullptr;
    std::streambuf* m_err = nullptr;
    bool m_active = false;
};
