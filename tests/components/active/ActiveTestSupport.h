#pragma once

// Shared by the tests of the analog semiconductor devices: a root finder for
// the analytic operating points, the exact solution of a junction in series
// with resistances, and the table test of property updates (a
// new item of the type gets the update; its answer, the value read back and
// the log line are checked).

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"

namespace active_test {

// The root of f between lo and hi (f(lo) and f(hi) of opposite signs), to
// within 1e-15 of the interval.
inline double bisect(const std::function<double(double)>& f, double lo, double hi)
{
    const bool rising = f(hi) > f(lo);
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        if ((f(mid) > 0) == rising)
            hi = mid;
        else
            lo = mid;
    }
    return (lo + hi) / 2;
}

// The thermal voltage the junctions use, and the saturation current of the
// "Diode Default" model.
constexpr double kVt = 0.025865;
constexpr double kDefaultIs = 171.4352819281e-9;

// A junction diode of "Diode Default" (unless given other values) in
// series with the resistance rs, solved exactly.
struct Junction
{
    double is = kDefaultIs;
    double n = 2;
    double bv = 0;
    double rs = 0.05;

    // The junction current at junction voltage vd, breakdown included.
    double current(double vd) const
    {
        const double forward = is * (std::exp(vd / (n * kVt)) - 1);
        if (bv == 0 || vd >= 0)
            return forward;
        const double knee = bv - kVt * std::log(0.005 / is - 1);
        return forward - is * std::exp((-vd - knee) / kVt);
    }

    // The voltage across the device (junction and series resistance) of a
    // rail of `volts` through `ohms`, forward (anode on the resistor) or
    // reversed.
    double across(double volts, double ohms, bool reversed) const
    {
        const double sign = reversed ? -1 : 1;
        const double vd = bisect(
            [&](double v) {
                const double i = current(v);
                return (volts - sign * (v + i * rs)) / ohms - sign * i;
            },
            -volts - 1, volts + 1);
        return sign * (vd + current(vd) * rs);
    }
};

// One host update of a property and what it must leave.
struct UpdateCase
{
    const char* name;      // test name
    const char* property;  // property id
    const char* text;      // value text sent
    bool answer;           // the update's answer
    double readBack;       // the property's value afterwards, in base units
    const char* logLine;   // a text the error stream must hold ("" for none)
};

inline void PrintTo(const UpdateCase& u, std::ostream* os)
{
    *os << u.property << " \"" << u.text << "\"";
}

// An item type and one of its updates: each component's test file
// instantiates the shared PropertyUpdates test with its own table.
using TypedUpdate = std::tuple<const char*, UpdateCase>;

class PropertyUpdates : public ::testing::TestWithParam<TypedUpdate>
{
};

inline void PrintTo(const TypedUpdate& t, std::ostream* os)
{
    *os << std::get<0>(t) << " ";
    PrintTo(std::get<1>(t), os);
}

// Names a case by its item type and the update's name.
inline const auto update_name = tarnek_test::named_by(
    [](const TypedUpdate& t) { return tarnek_test::test_name(std::get<0>(t), std::get<1>(t).name); });

}  // namespace active_test
