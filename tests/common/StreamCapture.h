#pragma once

#include <iostream>
#include <sstream>
#include <string>

// Captures what the code under test writes to a standard stream for as long
// as it lives, so tests can check log and diagnostic lines.
class StreamCapture
{
public:
    explicit StreamCapture(std::ostream& stream) : m_stream(stream), m_old(stream.rdbuf(m_buffer.rdbuf())) {}
    ~StreamCapture() { m_stream.rdbuf(m_old); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    std::string text() const { return m_buffer.str(); }
    void clear() { m_buffer.str({}); }

private:
    std::ostream& m_stream;
    std::ostringstream m_buffer;
    std::streambuf* m_old;
};

class StdoutCapture : public StreamCapture
{
public:
    StdoutCapture() : StreamCapture(std::cout) {}
};

class StderrCapture : public StreamCapture
{
public:
    StderrCapture() : StreamCapture(std::cerr) {}
};
