#pragma once

#include "ngspice/sharedSpiceApi.h"

// Turns the points ngspice reports during an analysis into probe points.
// The collector is chosen by the analysis kind of the prepared netlist. In
// every call the scale vector ("time", "v-sweep", "frequency") comes after
// the vectors of its point: the values met before it are stored at its value.
// All run on the thread that ngspice reports data on.

// Transient: probed voltages, ammeter currents, and the marking of event
// nodes that also arrive as analog vectors. Points before the analysis start
// are dropped.
void collect_tran_point(pvecvaluesall values);
// DC sweep: probed voltages at the swept value; every point counts.
void collect_dc_point(pvecvaluesall values);
// AC: gain in dB and phase in degrees of probed complex vectors. Points
// below the start frequency are dropped.
void collect_ac_point(pvecvaluesall values);

// ngspice announces the vectors of each new plot before its first point.
// The collectors then map every vector to the probes, ammeters and event
// nodes it feeds once, and each point is stored through that map: no names
// are compared or built per point. Points of a record whose vectors were not
// announced are matched by name.
void announce_vectors(pvecinfoall info);
// Forgets the announced vectors (their texts belong to ngspice's plot): at
// the end of a run.
void forget_announced_vectors();

// Called after the data functions have stored points (the worker streams
// them out from there). Null: nothing is called.
void set_points_collected_hook(void (*hook)());

namespace ngspice_callbacks {

// Hands the point to the collector of the analysis kind. With ngspice's event
// functions registered, libngspice reports rows that its own run does not
// have: each inner DC sweep's first row twice, and a row at t = 0 before a
// transient that starts from initial conditions ("uic"). Those are dropped.
int SendData(pvecvaluesall values, int count, int id, void* user);
// Records the name of an event (XSPICE) node.
int SendInitEvtData(int index, int maxIndex, char* name, char* type, int id, void* user);
// Records one event of an event node.
int SendEvtData(int index, double time, double value, char* state, void* data, int size, int mode, int id, void* user);

}  // namespace ngspice_callbacks
