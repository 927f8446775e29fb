#pragma once

#include <cmath>

// Junction-voltage limiting for the Newton iteration of exponential
// junctions (diodes, transistor junctions, and the devices built on them).
// Above the critical voltage `vCrit`, a step of more than two thermal
// voltages `vt` from the last applied voltage `vOld` is taken
// logarithmically, so the exponential current cannot run away.
//
// Rewrites `v` and returns true when it limited the step.
inline bool limit_junction_voltage(double& v, double vOld, double vt, double vCrit)
{
    if (!(v > vCrit && std::fabs(v - vOld) > 2 * vt))
        return false;
    if (vOld > 0) {
        const double a = (v - vOld) / vt + 1;
        v = a > 0 ? vOld + vt * std::log(a) : vCrit;
    } else {
        v = vt * std::log(v / vt);
    }
    return true;
}
