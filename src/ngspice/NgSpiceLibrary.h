#pragma once

#include "ngspice/sharedSpiceApi.h"

#include <atomic>
#include <mutex>
#include <string>

// libngspice, loaded at run time (dlopen), once per process. Analysis runs
// happen in worker processes that serve one run each, so a fatal ngspice
// error (which ends in its ControlledExit callback and leaves the library's
// state broken) only has to keep this process from calling in again.
//
// Every call into ngspice goes through this class and is serialised by one
// mutex, whichever thread makes it. Callbacks run inside those calls and
// must not call back in.
class NgSpiceLibrary
{
public:
    static NgSpiceLibrary& instance();

    // Loads the library if it is not loaded. Returns false, with the reason
    // in `error`, when it cannot or when ngspice has had a fatal error.
    bool ensureLoaded(std::string& error);

    // Loaded, and no fatal exit since.
    bool usable() const;

    // Whether ngSpice_Init has been called (once per load).
    bool initialised() const;

    // Called from the ControlledExit callback: no further call goes into the
    // library.
    void noteFatalExit();

    // The shared-library interface. Each returns -1 (false for running() and
    // hasEventNodes()) without calling ngspice when the library is not usable.
    int init(SendChar* sendChar, SendStat* sendStat, ControlledExit* controlledExit, SendData* sendData,
             SendInitData* sendInitData, BGThreadRunning* bgThreadRunning);
    int initEvt(SendEvtData* sendEvtData, SendInitEvtData* sendInitEvtData);
    int circ(char** lines);
    int command(const std::string& command);
    bool running();
    // Whether the loaded circuit has event (XSPICE) nodes.
    bool hasEventNodes();

private:
    NgSpiceLibrary() = default;

    mutable std::mutex callMutex_;  // held for every call into ngspice
    void* handle_ = nullptr;
    decltype(&::ngSpice_Init) init_ = nullptr;
    decltype(&::ngSpice_Init_Evt) initEvt_ = nullptr;
    decltype(&::ngSpice_Circ) circ_ = nullptr;
    decltype(&::ngSpice_Command) command_ = nullptr;
    decltype(&::ngSpice_running) running_ = nullptr;
    decltype(&::ngSpice_AllEvtNodes) allEvtNodes_ = nullptr;

    bool initialised_ = false;
    std::atomic<bool> fatal_{false};
};
