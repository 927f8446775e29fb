// The engine process: opens its log, offers the claim endpoint, announces its
// WebSocket port and serves the host until the host is done with it.

#include <filesystem>
#include <future>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "kernel/eDiode.h"
#include "ngspice/analysisWorker.h"
#include "platform/platform.h"
#include "server/ClaimServer.h"
#include "server/LogSink.h"
#include "server/ProcessEnd.h"
#include "server/ServicePort.h"
#include "server/WebSocketServer.h"

namespace fs = std::filesystem;

namespace {

// The log folder under Documents, created when missing; empty when there is
// no Documents folder or the folder cannot be made (the log then falls back
// to the executable's folder). The log is not open yet, so problems go to
// the real standard error.
fs::path log_folder()
{
    const std::optional<fs::path> documents = platform::documents_folder();
    if (!documents)
        return {};
    const fs::path folder = *documents / "vorel-tarnek";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        std::cerr << "Cannot create the log folder " << std::quoted(folder.string()) << std::endl;
        return {};
    }
    return folder;
}

// Relative paths (the fallback log, the data folder) resolve against the
// executable's folder from here on.
void enter_executable_folder()
{
    const fs::path executable = platform::executable_path();
    std::error_code ec;
    if (!executable.empty())
        fs::current_path(executable.parent_path(), ec);
    if (executable.empty() || ec) {
        std::cerr << "Cannot change to the executable's folder; staying in "
                  << std::quoted(fs::current_path(ec).string()) << std::endl;
    }
}

}  // namespace

int main(int, char**)
{
    platform::hide_console_window();
    const fs::path folder = log_folder();
    enter_executable_folder();

    const fs::path logPath = folder.empty() ? fs::path("localLog_fallback.txt") : folder / "localLog.txt";
    std::unique_ptr<LogSink> log = LogSink::open(logPath.string());
    if (!log) {
        std::cerr << "Failed to open log file: " << std::quoted(logPath.string()) << std::endl;
        return 1;
    }
    ConsoleRedirect redirect(*log);

    // Every host connection, claim connection and file takes a descriptor:
    // allow as many as the system does.
    std::string limitError;
    if (!platform::raise_open_file_limit(&limitError))
        std::cerr << "Cannot raise the open-file limit: " << limitError << std::endl;

    // Device models are read once, before any circuit can select one.
    const fs::path executable = platform::executable_path();
    eDiode::loadModels((executable.parent_path() / "data" / "models").u8string());

    // The host claims the engine as soon as it reads the ready marker: the
    // marker waits until the claim endpoint listens (or has failed to). The
    // claim decides which web pages the WebSocket serves.
    const auto claim = std::make_shared<EngineClaim>();
    std::promise<void> claimOpened;
    std::future<void> claimEndpointReady = claimOpened.get_future();
    std::thread([claim, opened = std::move(claimOpened)]() mutable {
        run_claim_server(*claim, [&opened] { opened.set_value(); });
    }).detach();

    const std::optional<int> port = find_service_port();
    if (!port) {
        std::cerr << "ERROR:PORT_UNAVAILABLE" << std::endl;
        redirect.restore();
        end_process(1);
    }

    // The port is announced only once something listens on it.
    WebSocketServer server(*claim);
    std::string error;
    if (!server.listen(*port, &error)) {
        std::cerr << "Cannot listen for WebSocket connections on " << error << std::endl;
        redirect.restore();
        end_process(1);
    }
    claimEndpointReady.wait();
    std::cout << ready_marker(*port) << std::flush;

    // The first analysis request finds its worker ready.
    prepare_analysis_worker();

    server.run();
    redirect.restore();
    end_process(0);
}
