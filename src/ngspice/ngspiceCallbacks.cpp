/*
 * Implements the logging and lifecycle callbacks handed to ngspice. Each writes what ngspice
 * reports to standard output or error. Console text also goes to the message store, and a
 * controlled exit is passed on through note_fatal_exit. A plot's vector announcement reaches the
 * data collectors before it is logged.
 */
#include "ngspice/ngspiceCallbacks.h"

#include "ngspice/NgSpiceMessages.h"
#include "ngspice/dataCollectors.h"
#include "ngspice/ngspiceRun.h"

#include <iostream>
#include <string>

namespace {
// Streaming a null char pointer is undefined, so a missing text prints as empty.
const char* text_or_nothing(const char* text)
{
    return text != nullptr ? text : "";
}
}  // namespace

namespace ngspice_callbacks {

int SendChar(char* text, int, void*)
{
    std::cout << "Send Char Message: " << text_or_nothing(text) << std::endl;
    // The message store's result is what ngspice gets back.
    return ngspice_messages().fileConsoleText(text);
}

int SendStat(char* text, int, void*)
{
    std::cout << "Send Stat Message:" << text_or_nothing(text) << std::endl;
    return 0;
}

int ControlledExit(int status, NG_BOOL, NG_BOOL quit, int, void*)
{
    if (quit)
        std::cout << "ngSpice is exiting upon user request." << std::endl;
    else
        std::cerr << "ngSpice is exiting due to an internal error." << std::endl;
    note_fatal_exit();
    return status;
}

int SendInitData(pvecinfoall info, int, void*)
{
    if (info == nullptr)
        return 1;
    // The collectors map the new plot's vectors here, before its first point arrives.
    announce_vectors(info);
    std::cout << "Plot name: " << text_or_nothing(info->name) << std::endl;
    std::cout << "Plot title: " << text_or_nothing(info->title) << std::endl;
    std::cout << "Plot date: " << text_or_nothing(info->date) << std::endl;
    std::cout << "Plot type: " << text_or_nothing(info->type) << std::endl;
    std::cout << "Vector count: " << info->veccount << std::endl;
    for (int i = 0; i < info->veccount; ++i) {
        // A null vector table or entry is skipped rather than read.
        const pvecinfo vector = info->vecs != nullptr ? info->vecs[i] : nullptr;
        if (vector == nullptr)
            continue;
        std::cout << "Vector number: " << vector->number << std::endl;
        std::cout << "Vector name: " << text_or_nothing(vector->vecname) << std::endl;
        std::cout << "Is real data: " << (vector->is_real ? "Yes" : "No") << std::endl;
    }
    return 0;
}

int BGThreadRunning(NG_BOOL ended, int id, void*)
{
    std::cout << "ngSpice background thread (ID: " << id << ") " << (ended ? "has stopped." : "is running.")
              << std::endl;
    return 0;
}

}  // namespace ngspice_callbacks
