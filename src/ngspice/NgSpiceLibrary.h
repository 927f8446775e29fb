#pragma once

#include "ngspice/sharedSpiceApi.h"

#include <atomic>
#include <mutex>
#include <string>

// libngspice, loaded at run time. ngspice's fatal errors (an undefined
// parameter, for instance) end in its ControlledExit callback and leave the
// library's state broken for good; loading it afresh is the only way back.
// Loading it with dlopen lets the bridge do that.
//
// Every call into ngspice goes through this class and is serialised by one
// mutex, whichever thread makes it. Callbacks run inside those calls (or on
// ngspice's background thread) and must not call back in.
class NgSpiceLibrary
{
public:
    static NgSpiceLibrary& instance();

    // Loads the library if it is not loaded, or loads it afresh after a fatal
    // exit. Returns false, with the reason in `error`, when it cannot.
    // Must not be called while an ngspice run is in progress.
    bool ensureLoaded(std::string& error);

    // Loaded, and no fatal exit since it was.
    bool usable() const;

    // Whether ngSpice_Init has been called on this copy of the library.
    // ngspice is initialised once per load: ngspice 39 crashes when
    // ngSpice_Init runs again after "remcirc", which every run ends with.
    bool initialised() const;

    // Called from the ControlledExit callback, on whichever thread ngspice
    // reports it: no further call goes into this copy of the library.
    void noteFatalExit();

    // The shared-library interface. Each returns -1 (false for running())
    // without calling ngspice when the library is not usable.
    int init(SendChar* sendChar, SendStat* sendStat, ControlledExit* controlledExit, SendData* sendData,
             SendInitData* sendInitData, BGThreadRunning* bgThreadRunning);
    int initEvt(SendEvtData* sendEvtData, SendInitEvtData* sendInitEvtData);
    int circ(char** lines);
    int command(const std::string& command);
    bool running();

private:
    NgSpiceLibrary() = default;
    bool load(std::string& error);
    void unload();

    mutable std::mutex callMutex_;  // held for every call into ngspice
    void* handle_ = nullptr;
    decltype(&::ngSpice_Init) init_ = nullptr;
    decltype(&::ngSpice_Init_Evt) initEvt_ = nullptr;
    decltype(&::ngSpice_Circ) circ_ = nullptr;
    decltype(&::ngSpice_Command) command_ = nullptr;
    decltype(&::ngSpice_running) running_ = nullptr;

    bool initialised_ = false;
    std::atomic<bool> fatal_{false};
    // Kernel id of the thread that reported the fatal exit. When that is
    // ngspice's own background thread, it leaves through library code after
    // the callback returns; the library is unloaded only once it has gone.
    std::atomic<long> fatalThread_{0};
};
