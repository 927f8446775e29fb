/*
 * Wraps the run-time loaded libngspice in one process-wide object. ensureLoaded opens the library
 * and resolves its six entry points by name. Each wrapper then takes callMutex_, and while no
 * handle is held or after noteFatalExit it refuses with -1 or false; otherwise it forwards to the
 * resolved pointer. init records whether ngSpice_Init succeeded, and prepare_ngspice reads that
 * record so it calls init only once per load.
 */
#include "ngspice/NgSpiceLibrary.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

constexpr const char* library_file = "libngspice.so.0";

template <typename Function>
bool resolve(void* handle, const char* name, Function& target, std::string& error)
{
    // dlsym answers null for a missing symbol, and that becomes the error text naming it.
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
    // After a fatal exit, loading is refused too, not only calls.
    if (fatal_.load()) {
        error = "ngspice cannot go on after a fatal error";
        return false;
    }
    if (handle_ != nullptr)
        return true;

    ::dlerror();
    // The dlerror() call above clears any old message, so the text read after a failure is this
    // dlopen's. RTLD_NOW resolves the library's symbols here, not on first use.
    void* handle = ::dlopen(library_file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = std::string("ngspice library could not be loaded: ") + (reason != nullptr ? reason : library_file);
        return false;
    }
    // When an entry point is missing, the handle is closed and handle_ stays null, so the wrappers
    // keep refusing and the next ensureLoaded tries again.
    if (!resolve(handle, "ngSpice_Init", init_, error) || !resolve(handle, "ngSpice_Init_Evt", initEvt_, error)
        || !resolve(handle, "ngSpice_Circ", circ_, error) || !resolve(handle, "ngSpice_Command", command_, error)
        || !resolve(handle, "ngSpice_running", running_, error)
        || !resolve(handle, "ngSpice_AllEvtNodes", allEvtNodes_, error)) {
        ::dlclose(handle);
        return false;
    }
    handle_ = handle;
    return true;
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
    // Runs inside a call into ngspice, which holds callMutex_: atomics only.
    fatal_.store(true);
}

int NgSpiceLibrary::init(SendChar* sendChar, SendStat* sendStat, ControlledExit* controlledExit, SendData* sendData,
                         SendInitData* sendInitData, BGThreadRunning* bgThreadRunning)
{
    std::lock_guard<std::mutex> guard(callMutex_);
    if (handle_ == nullptr || fatal_.load())
        return -1;
    const int result = init_(sendChar, sendStat, controlledExit, sendData, sendInitData, bgThreadRunning, nullptr);
    // Only a 0 answer marks the library initialised.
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
    // ngSpice_Command takes a writable char*, so the command is first copied into a null-ended
    // buffer.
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

bool NgSpiceLibrary::hasEventNodes()
{
    std::lock_guard<std::mutex> guard(callMutex_);
    if (handle_ == nullptr || fatal_.load())
        return false;
    char** nodes = allEvtNodes_();
    // A non-null list with a first entry means at least one event node.
    return nodes != nullptr && nodes[0] != nullptr;
}
