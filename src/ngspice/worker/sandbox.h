#pragma once

#include <string>

// Confines the analysis worker before it reads a netlist. Whatever the
// netlist makes ngspice do (a control command that slipped through, an
// included file's control section) can then neither run a program, start a
// process, open a socket, nor create, change, rename or remove a file; the
// worker's memory and processor time are bounded and it leaves no core
// file. Reading files (included netlists, models) still works, and so do
// threads.
//
// False, with the reason in `error`, when the confinement could not be set
// up; the worker then must not run anything.
bool enter_sandbox(std::string& error);
