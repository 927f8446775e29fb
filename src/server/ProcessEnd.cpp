/*
 * Writes out pending log lines and every C stream buffer, then leaves through _Exit.
 */
#include "server/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

#include "server/LogSink.h"

void end_process(int status)
{
    if (LogSink* sink = LogSink::console())
        sink->finishPendingLines();
    std::fflush(nullptr);
    std::_Exit(status);
}
