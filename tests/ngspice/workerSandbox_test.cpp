// The analysis worker's sandbox, tried in a child process: what a netlist
// could make ngspice do is refused, what ngspice needs still works.

#include "ngspice/worker/sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// What the child found, one bit per check that came out as wanted.
enum Check : int {
    // Bit 0 is set once enter_sandbox succeeds; each later bit marks one check.
    sandboxed = 1 << 0,
    no_program = 1 << 1,
    no_writing = 1 << 2,
    no_creating = 1 << 3,
    no_socket = 1 << 4,
    no_removing = 1 << 5,
    no_process = 1 << 6,
    reading = 1 << 7,
    threads = 1 << 8,
};
// All nine bits set, 511, means every check came out as wanted.
constexpr int all_checks = (1 << 9) - 1;

// Enters the sandbox, runs every check and returns the bits of those that came out as wanted. A
// refusal check counts only when every route in its && chain fails, so a single open path leaves
// its bit clear.
int checks_in_sandbox(const fs::path& folder)
{
    std::string error;
    // Without a sandbox no other check means anything, so 0 is returned and the exit status names
    // check 0.
    if (!enter_sandbox(error))
        return 0;
    int found = sandboxed;
    const fs::path existing = folder / "existing";
    const fs::path made = folder / "made";
    const std::string touch = "touch " + made.string();
    if (std::system(touch.c_str()) != 0 && !fs::exists(made))
        found |= no_program;
    if (::open(existing.c_str(), O_WRONLY) < 0 && ::open(existing.c_str(), O_RDWR) < 0
        && ::open(existing.c_str(), O_RDONLY | O_TRUNC) < 0)
        found |= no_writing;
    if (::open(made.c_str(), O_RDONLY | O_CREAT, 0600) < 0 && std::fopen(made.c_str(), "a") == nullptr
        && ::mkdir((folder / "dir").c_str(), 0700) != 0)
        found |= no_creating;
    if (::socket(AF_INET, SOCK_STREAM, 0) < 0 && ::socket(AF_UNIX, SOCK_STREAM, 0) < 0)
        found |= no_socket;
    if (::unlink(existing.c_str()) != 0 && ::rename(existing.c_str(), made.c_str()) != 0)
        found |= no_removing;
    if (::fork() < 0)
        found |= no_process;
    std::ifstream in(existing);
    std::string text;
    if (std::getline(in, text) && text == "kept")
        found |= reading;
    bool ran = false;
    // The join comes before ran is read, so the thread's write is seen.
    std::thread([&ran] { ran = true; }).join();
    if (ran)
        found |= threads;
    return found;
}

TEST(WorkerSandbox, RefusesProgramsFilesSocketsAndProcessesButNotReadingOrThreads)
{
    // The process id in the name keeps concurrent runs from sharing a folder.
    const fs::path folder = fs::temp_directory_path() / ("tarnek-sandbox-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "existing") << "kept\n";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit status: 0, or 1 + the number of the first check that failed.
        const int found = checks_in_sandbox(folder);
        // If only the threads bit is missing, found is 255, the loop stops at 8 and the exit
        // status is 9, reported as check 8. _exit leaves the forked copy without running the test
        // framework's exit handlers.
        int failed = 0;
        while (failed < 9 && (found & (1 << failed)) != 0)
            ++failed;
        ::_exit(found == all_checks ? 0 : 1 + failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) - 1 << " failed";

    // Reading "kept" and finding neither "made" nor "dir" shows that the refused calls left no
    // trace on disk.
    std::string kept;
    std::getline(std::ifstream(folder / "existing"), kept);
    EXPECT_EQ(kept, "kept");
    EXPECT_FALSE(fs::exists(folder / "made"));
    EXPECT_FALSE(fs::exists(folder / "dir"));
    fs::remove_all(folder);
}

}  // namespace
