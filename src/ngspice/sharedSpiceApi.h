#pragma once

// ngspice's shared-library interface. The event (XSPICE) part of the header
// is only declared with XSPICE defined.
#ifndef XSPICE
#define XSPICE
#endif
#include <ngspice/sharedspice.h>
