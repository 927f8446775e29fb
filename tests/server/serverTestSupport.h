#pragma once
// Small helpers for the server's unit tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "server/HostConnection.h"
#include "server/LogSink.h"

// Records what a handler or the front end sends.
class FakeConnection : public HostConnection
{
public:
    bool sendText(const std::string& payload, std::string* error) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (refuse) {
            if (error)
                *error = "connection closed";
            return false;
        }
        sent.push_back(payload);
        return true;
    }
    void stopServer() override { ++stops; }

    std::mutex mutex;
    std::vector<std::string> sent;
    bool refuse = false;
    int stops = 0;
};

// Sends std::cout and std::cerr into a scratch log file for the lifetime
// of the object, the way the engine does, so tests can read the lines.
class CapturedConsole
{
public:
    CapturedConsole()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnek-console-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        path_ = pattern;
        sink_ = std::make_unique<LogSink>(fd);
        redirect_ = std::make_unique<ConsoleRedirect>(*sink_);
    }
    ~CapturedConsole()
    {
        redirect_.reset();
        sink_.reset();
        std::filesystem::remove(path_);
    }
    std::string text() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::filesystem::path path_;
    std::unique_ptr<LogSink> sink_;
    std::unique_ptr<ConsoleRedirect> redirect_;
};
