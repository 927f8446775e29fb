#pragma once

// Reading the analysis reply the host receives ("ngspiceWaveVector",
// "ngspiceErrorMes", "ngspiceWarningMes"), and the RC step that most
// analysis tests run: for tests that call the bridge and for tests that
// drive the engine process alike.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarnek_test {

// The probe object of a reply with this "id" (a null value when none).
inline const nlohmann::json& reply_probe(const nlohmann::json& reply, const std::string& id)
{
    static const nlohmann::json none;
    if (!reply.is_object() || !reply.contains("ngspiceWaveVector"))
        return none;
    for (const auto& probe : reply.at("ngspiceWaveVector"))
        if (probe.at("id") == id)
            return probe;
    return none;
}

// The texts under `key` ("ngspiceErrorMes", "ngspiceWarningMes"), none when absent.
inline std::vector<std::string> reply_texts(const nlohmann::json& reply, const std::string& key)
{
    if (!reply.is_object() || !reply.contains(key))
        return {};
    return reply.at(key).get<std::vector<std::string>>();
}

// The [x, y] points of a point list.
inline std::vector<std::pair<double, double>> reply_points(const nlohmann::json& list)
{
    std::vector<std::pair<double, double>> points;
    for (const auto& point : list)
        points.emplace_back(point.at(0).is_null() ? NAN : point.at(0).get<double>(),
                            point.at(1).is_null() ? NAN : point.at(1).get<double>());
    return points;
}

// An RC step: RC = 1 kOhm x 1 uF = 1 ms, 5 V, from an empty capacitor (uic).
inline const char* const rc_step_netlist =
    "rc step\n"
    "V1 1 0 DC 5\n"
    "R1 1 2 1k\n"
    "C1 2 0 1u IC=0\n"
    ".tran 10u 5m 0 10u uic\n"
    ".end\n";

// Checks a reply to rc_step_netlist: no error, and V(2) against
// 5 (1 - e^(-t / 1 ms)) within 5 mV (0.1 % of the final value; trapezoidal
// integration with 10 us steps stays well within it) up to 5 ms.
inline void expect_rc_step(const nlohmann::json& reply)
{
    ASSERT_TRUE(reply.is_object()) << "no reply";
    EXPECT_FALSE(reply.contains("ngspiceErrorMes")) << reply.dump().substr(0, 2000);
    const nlohmann::json& probe = reply_probe(reply, "V(2)");
    ASSERT_FALSE(probe.is_null()) << reply.dump().substr(0, 2000);
    const auto points = reply_points(probe.at("voltData"));
    ASSERT_GE(points.size(), 500u);  // at most 10 us apart over 5 ms
    for (const auto& [t, v] : points)
        EXPECT_NEAR(v, 5.0 * (1.0 - std::exp(-t / 1e-3)), 5e-3) << "at t = " << t;
    EXPECT_NEAR(points.back().first, 5e-3, 1e-12);
}

}  // namespace tarnek_test
