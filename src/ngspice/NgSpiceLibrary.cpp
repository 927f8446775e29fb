#include "ngspice/NgSpiceLibrary.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* library_file = "libngspice.so.0";

long current_thread_id()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

bool thread_alive(long threadId)
{
    const std::string path = "/proc/self/task/" + std::to_string(threadId);
    return ::access(path.c_str(), F_OK) == 0;
}

// Waits (bounded) until the given thread of this process has ended.
void wait_for_thread_end(long threadId)
{
    if (threadId == 0 || threadId == current_thread_id())
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (thread_alive(threadId) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

template <typename Function>
bool resolve(void* handle, const char* name, Function& target, std::string& error)
{
    target = reinterpret_cast<Function>(::dlsym(handle, name));
    if (target == nullptr) {
        error = std::string("ngspice library lacks ") + name;
        return false;
    }
    return true;
}

}  // namespace

NgSpiceLibrary& NgSpiceLibrary::instance()
{
    static NgSpiceLibrary* const library = new NgSpiceLibrary();
    return *library;
}

bool NgSpiceLibrary::ensureLoaded(std::string& error)
{
    std::lock_guard<std::mutex> guard(callMutex_);
    if (handle_ != nullptr && !fatal_.load())
        return true;
    if (handle_ != nullptr) {
        std::cout << "Reloading the ngspice library after a fatal ngspice error." << std::endl;
        wait_for_thread_end(fatalThread_.load());
        unload();
    }
    return load(error);
}

bool NgSpiceLibrary::load(std::string& error)
{
    ::dlerror();
    handle_ = ::dlopen(library_file, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = ::dlerror();
        error = std::string("ngspice library could not be loaded: ") + (reason != nullptr ? reason : library_file);
        return false;
    }
    if (!resolve(handle_, "ngSpice_Init", init_, error) || !resolve(handle_, "ngSpice_Init_Evt", initEvt_, error)
        || !resolve(handle_, "ngSpice_Circ", circ_, error) || !resolve(handle_, "ngSpice_Command", command_, error)
        || !resolve(handle_, "ngSpice_running", running_, error)) {
        unload();
        return false;
    }
    initialised_ = false;
    fatal_.store(false);
    fatalThread_.store(0);
    return true;
}

void NgSpiceLibrary::unload()
{
    if (handle_ != nullptr)
        ::dlclose(handle_);
    handle_ = nullptr;
    init_ = nullptr;
    initEvt_ = nullptr;
    circ_ = nullptr;
    command_ = nullptr;
    running_ = nullptr;
}

bool NgSpiceLibrary::usable() const
{
    std::lock_guard<std::mutex> guard(callMutex_);
    return handle_ != nullptr && !fatal_.load();
}

bool NgSpiceLibrary::initialised() const
{
    std::lock_guard<std::mutex> guard(callMutex_);
    return handle_ != nullptr && initialised_;
}

void NgSpiceLibrary::noteFatalExit()
{
    // Runs inside a call into ngspice (which holds callMutex_) or on
    // ngspice's background thread: atomics only.
    fatalThread_.store(current_thread_id());
    fatal_.store(true);
}

int NgSpiceLibrary::init(SendChar* sendChar, SendStat* sendStat, ControlledExit* controlledExit, SendData* sendData,
                         SendInitData* sendInitData, BGThreadRunning* bgThreadRunning)
{
    std::lock_guard<std::mutex> guard(callMutex_);
    if (handle_ == nullptr || fatal_.load())
        return -1;
    const int result = init_(sendChar, sendStat, controlledExit, sendData, sendInitData, bgThreadRunning, nullptr);
    initialised_ = result == 0;
    return result;
}

int NgSpiceLibrary::initEvt(SendEvtData* sendEvtData, SendInitEvtData* sendInitEvtData)
{
    std::lock_guard<std::mutex> guard(callMutex_);
    if (handle_ == nullptr || fatal_.load())
        return -1;
    return initEvt_(sendEvtData, sendInitEvtData, nullptr);
}

int NgSpiceLibrary::circ(char** lines)
{
    std::lock_guard<std::mutex> guard(callMutex_);
    if (handle_ == nullptr || fatal_.load())
        return -1;
    return circ_(lines);
}

int NgSpiceLibrary::command(const std::string& command)
{
    std::lock_guard<std::mutex> guard(callMutex_);
    if (handle_ == nullptr || fatal_.load())
        return -1;
    std::vector<char> text(command.begin(), command.end());
    text.push_back('\0');
    return command_(text.data());
}

bool NgSpiceLibrary::running()
{
    std::lock_guard<std::mutex> guard(callMutex_);
    if (handle_ == nullptr || fatal_.load())
        return false;
    return running_();
}
