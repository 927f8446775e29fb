/*
 * Runs one analysis through the shared library instance and forwards fatal exits to it.
 */
#include "ngspice/ngspiceRun.h"

#include "ngspice/NgSpiceLibrary.h"
#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"
#include "ngspice/dataCollectors.h"

int ngspice_run()
{
    // Copied before "run" because the data callbacks read it during the run.
    run_state().probe_names = get_probe_names();
    const int result = NgSpiceLibrary::instance().command("run");
    forget_announced_vectors();
    return result;
}

void note_fatal_exit()
{
    NgSpiceLibrary::instance().noteFatalExit();
}
