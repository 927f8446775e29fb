#pragma once

#include "server/IMessageHandler.h"

// The "ngspice" module: "Add_ProbeNode" registers a node to observe (no
// reply); "Start_Ngspice" runs the netlist through ngspice, waiting up to 10
// seconds on this thread, and answers with the probes' points and ngspice's
// errors and warnings, or with the time-out text. Other operations do
// nothing.
class NgSpiceMessageHandler : public IMessageHandler
{
public:
    void handleMessage(const SimMessage& message) override;
};
