#pragma once

#include "ngspice/sharedSpiceApi.h"

// The functions the bridge hands ngspice. They run on the thread that called
// into ngspice, or on ngspice's analysis thread during a run. Each logs what
// ngspice reports; the data functions (dataCollectors.h) record points.
//
// Kept in a namespace: ngspice's header uses these names for the function
// types themselves.
namespace ngspice_callbacks {

// Logs the console text and files its error and warning lines.
int SendChar(char* text, int id, void* user);
int SendStat(char* text, int id, void* user);
// ngspice cannot go on: nothing more is sent into the library.
int ControlledExit(int status, NG_BOOL immediate, NG_BOOL quit, int id, void* user);
// Logs the plot's vectors and announces them to the collectors.
int SendInitData(pvecinfoall info, int id, void* user);
// `ended` is false when ngspice's analysis thread starts and true when it
// has ended.
int BGThreadRunning(NG_BOOL ended, int id, void* user);

}  // namespace ngspice_callbacks
