#pragma once

#include <iostream>
#include <sstream>
#include <string>

// Captures what the code under test writes to std::cerr for as long as it
// lives, so tests can check diagnostic lines.
class StderrCapture
{
public:
    StderrCapture() : m_old(std::cerr.rdbuf(m_buffer.rdbuf())) {}
    ~StderrCapture() { std::cerr.rdbuf(m_old); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const { return m_buffer.str(); }

private:
    std::ostringstream m_buffer;
    std::streambuf* m_old;
};
