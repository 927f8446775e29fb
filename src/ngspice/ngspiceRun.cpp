#include "ngspice/ngspiceRun.h"

#include "ngspice/NgSpiceLibrary.h"
#include "ngspice/WaveProbe.h"
#include "ngspice/analysisWorker.h"
#include "ngspice/bridgeRunState.h"
#include "ngspice/dataCollectors.h"

#include <thread>

int ngspice_run()
{
    run_state().probe_names = get_probe_names();
    const int result = NgSpiceLibrary::instance().command("run");
    forget_announced_vectors();
    return result;
}

bool ngspice_run_in_progress()
{
    return worker_run_in_progress();
}

void request_run_stop()
{
    end_worker_run();
}

bool stop_previous_run(std::chrono::milliseconds wait)
{
    end_worker_run();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (worker_run_in_progress()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void note_fatal_exit()
{
    NgSpiceLibrary::instance().noteFatalExit();
}
