/*
 * The one run state, made on first use and never destroyed.
 */
#include "ngspice/bridgeRunState.h"

BridgeRunState& run_state()
{
    static BridgeRunState* const state = new BridgeRunState();
    return *state;
}
