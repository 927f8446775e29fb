// Real netlists through the real libngspice, by calling the bridge directly.
// Numbers are checked against analytic values with the stated tolerances.

#include "ngspice/NgSpiceCircuit.h"
#include "ngspice/WaveProbe.h"
#include "ngspice/analysisRequest.h"
#include "ngspice/analysisWorker.h"
#include "ngspiceTestSupport.h"

#include "common/Eventually.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;

class NgSpiceBridge : public ::testing::Test
{
protected:
    // TearDown asks any running analysis to end, then gives it up to 5 s to stop, so that a long
    // or endless netlist from one test cannot hold the worker when the next test starts.
    void TearDown() override
    {
        // Leave no ngspice analysis running behind a test.
        end_worker_run();
        EXPECT_TRUE(eventually([] { return !worker_run_in_progress(); }, 5s));
        EXPECT_FALSE(worker_run_in_progress());
    }

    // Each run gets 60 s. A run that times out fails the test, but its reply is still returned so
    // the test's later checks report what did come back.
    static nlohmann::json run(const std::string& netlist)
    {
        const AnalysisOutcome outcome = run_analysis(netlist, 60s);
        EXPECT_FALSE(outcome.timedOut);
        return outcome.reply;
    }
};

TEST_F(NgSpiceBridge, RcTransientFollowsTheExponential)
{
    add_probe_node("2", analog_probe, 0, 0);
    const nlohmann::json reply = run(rc_step_netlist);

    expect_rc_step(reply);
    const nlohmann::json probe = reply_probe(reply, "V(2)");
    ASSERT_FALSE(probe.is_null());
    // Starting below zero lets a first point at t = 0 pass. After that, each time must be strictly
    // greater than the one before it.
    double previousTime = -1;
    for (const auto& point : probe.at("voltData")) {
        const double t = point.at(0).get<double>();
        EXPECT_GT(t, previousTime);
        previousTime = t;
    }
    // A transient fills only voltData, so the AC and current lists of the same probe must stay
    // empty.
    EXPECT_TRUE(probe.at("gainData").empty());
    EXPECT_TRUE(probe.at("currentData").empty());
}

TEST_F(NgSpiceBridge, TransientStartDropsEarlierPoints)
{
    add_probe_node("2", analog_probe, 0, 0);
    // In ".tran 10u 5m 2m 10u uic" the step is 10 us, the stop is 5 ms, the start is 2 ms and the
    // largest step is 10 us. With uic, C1 starts from IC=0. Points before the 2 ms start must not
    // reach the reply.
    const nlohmann::json reply =
        run("rc step\nV1 1 0 DC 5\nR1 1 2 1k\nC1 2 0 1u IC=0\n.tran 10u 5m 2m 10u uic\n.end\n");
    const auto& points = reply_probe(reply, "V(2)").at("voltData");
    ASSERT_FALSE(points.empty());
    EXPECT_GE(points.front().at(0).get<double>(), 2e-3);
}

TEST_F(NgSpiceBridge, DcSweepOfADivider)
{
    add_probe_node("2", analog_probe, 0, 0);
    // R1 and R2 divide V1 by 3k / (1k + 3k) = 0.75, so V1 = 8 V gives V(2) = 6 V. ".dc V1 0 8 1"
    // sweeps nine values, 0 to 8.
    const nlohmann::json reply = run("divider\nV1 1 0 DC 0\nR1 1 2 1k\nR2 2 0 3k\n.dc V1 0 8 1\n.end\n");

    const auto& points = reply_probe(reply, "V(2)").at("voltData");
    ASSERT_GE(points.size(), 9u);
    std::set<double> swept;
    for (const auto& point : points) {
        const double vin = point.at(0).get<double>();
        swept.insert(vin);
        EXPECT_NEAR(point.at(1).get<double>(), vin * 0.75, 1e-9) << "at V1 = " << vin;
    }
    // The set drops any repeated sweep values, so this checks that each of the nine input voltages
    // appears, whatever the number of points.
    EXPECT_EQ(swept, (std::set<double>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(NgSpiceBridge, AcSweepOfAnRcLowPass)
{
    add_probe_node("2", analog_probe, 0, 0);
    // ".ac dec 10 10 100k" written with the host's mega suffix on the stop
    // frequency: 0.1M must read as 100 kHz, not 0.1 mHz.
    const nlohmann::json reply = run("low pass\nV1 1 0 DC 0 AC 1\nR1 1 2 1k\nC1 2 0 1u\n.ac dec 10 10 0.1M\n.end\n");

    EXPECT_FALSE(reply.contains("ngspiceErrorMes")) << reply.dump();
    const nlohmann::json probe = reply_probe(reply, "V(2)");
    const auto& gains = probe.at("gainData");
    const auto& phases = probe.at("phaseData");
    ASSERT_EQ(gains.size(), 41u);  // 4 decades, 10 points each, both ends
    ASSERT_EQ(phases.size(), gains.size());
    // The last frequency must be exactly 1e5 Hz. This is what shows that "0.1M" was read as a mega
    // suffix.
    EXPECT_NEAR(gains.back().at(0).get<double>(), 1e5, 1e-6);
    for (std::size_t i = 0; i < gains.size(); ++i) {
        const double f = gains[i].at(0).get<double>();
        // RC = 1k * 1u = 1e-3 s. Gain in dB is 20 log10|H| = -10 log10(1 + wrc^2). At f of about
        // 159 Hz, wrc = 1, which gives about -3.01 dB and -45 degrees.
        const double wrc = 2 * M_PI * f * 1e-3;
        // H = 1 / (1 + j w RC)
        EXPECT_NEAR(gains[i].at(1).get<double>(), -10 * std::log10(1 + wrc * wrc), 1e-6) << "at f = " << f;
        EXPECT_NEAR(phases[i].at(1).get<double>(), -std::atan(wrc) * 180 / M_PI, 1e-6) << "at f = " << f;
        // Phase points must carry exactly the same frequencies as the gain points, in the same
        // order.
        EXPECT_EQ(phases[i].at(0).get<double>(), f);
    }
    // An AC analysis fills only gain and phase. The probe's transient list stays empty.
    EXPECT_TRUE(probe.at("voltData").empty());
}

TEST_F(NgSpiceBridge, AcStartFrequencyComesFromTheFourthToken)
{
    add_probe_node("2", analog_probe, 0, 0);
    // ".ac dec 10 100 1k" spans one decade, from 100 Hz to 1 kHz. Ten points per decade plus the
    // end point gives 11 points, and the first must sit at 100 Hz.
    const nlohmann::json reply = run("low pass\nV1 1 0 DC 0 AC 1\nR1 1 2 1k\nC1 2 0 1u\n.ac dec 10 100 1k\n.end\n");
    const auto& gains = reply_probe(reply, "V(2)").at("gainData");
    ASSERT_EQ(gains.size(), 11u);
    EXPECT_NEAR(gains.front().at(0).get<double>(), 100, 1e-9);
}

TEST_F(NgSpiceBridge, DigitalProbeOfAnAnalogNodeReadsLevels)
{
    add_probe_node("31", digital_probe, 1.5, 3.5);
    // 0 V until 1 ms, then a 1 ms ramp to 5 V, held.
    const nlohmann::json reply = run("ramp\nV1 31 0 PWL(0 0 1m 0 2m 5)\nR1 31 0 1k\n.tran 10u 3m 0 10u\n.end\n");

    const auto& levels = reply_probe(reply, "V(31)").at("digitalData");
    ASSERT_FALSE(levels.empty());
    for (const auto& point : levels) {
        const double t = point.at(0).get<double>();
        // This is the PWL source evaluated at t. For example, t = 1.5 ms gives v = 2.5 V, which
        // lies between the 1.5 V and 3.5 V levels, so the expected level is 0.5.
        const double v = t <= 1e-3 ? 0 : t >= 2e-3 ? 5 : 5 * (t - 1e-3) / 1e-3;
        const double expected = v >= 3.5 ? 1 : v <= 1.5 ? 0 : 0.5;
        // Only points well away from the two thresholds (0.3 ms and 0.5 ms
        // into the ramp) are checked exactly.
        if (std::abs(v - 3.5) > 0.01 && std::abs(v - 1.5) > 0.01) {
            EXPECT_EQ(point.at(1).get<double>(), expected) << "at t = " << t;
        }
    }
    // The run starts at 0 V, which must read 0, and ends held at 5 V, which must read 1.
    EXPECT_EQ(levels.front().at(1).get<double>(), 0);
    EXPECT_EQ(levels.back().at(1).get<double>(), 1);
}

TEST_F(NgSpiceBridge, DigitalProbeOfAnEventNodeGetsItsEvents)
{
    // Node 6 is a digital (event) node: the inverted input, which switches
    // at every edge of the 100 us square wave on node 1.
    add_probe_node("6", digital_probe, 0.1, 0.9);
    // The chain runs as follows: the pulse on node 1 goes through adc_bridge (1 V and 2 V input
    // thresholds) to node 5, then through d_inverter to node 6, then through dac_bridge to node 7,
    // which R7 loads. The probe is on node 6, the inverter's output.
    const nlohmann::json reply =
        run("digital\n"
            "V1 1 0 PULSE(0 5 0 1u 1u 50u 100u)\n"
            "A1 [1] [5] adc1\n"
            ".model adc1 adc_bridge(in_low=1 in_high=2)\n"
            "A2 5 6 inv1\n"
            ".model inv1 d_inverter\n"
            "A3 [6] [7] dac1\n"
            ".model dac1 dac_bridge\n"
            "R7 7 0 1k\n"
            ".tran 1u 200u\n"
            ".end\n");

    EXPECT_FALSE(reply.contains("ngspiceErrorMes")) << reply.dump();
    const auto& levels = reply_probe(reply, "V(6)").at("digitalData");
    ASSERT_GE(levels.size(), 5u);
    EXPECT_EQ(levels.front().at(1).get<double>(), 1);  // input low at t = 0
    int highs = 0;
    int lows = 0;
    for (const auto& point : levels) {
        const double level = point.at(1).get<double>();
        // An event node's levels come through only as 0, 0.5 or 1.
        EXPECT_TRUE(level == 0 || level == 0.5 || level == 1);
        highs += level == 1;
        lows += level == 0;
        // The input is high from about 1 us to 51 us and 101 us to 151 us.
        const double t = point.at(0).get<double>();
        if (level == 0) {
            // PULSE(0 5 0 1u 1u 50u 100u) rises over 1 us, stays high for 50 us and falls over 1
            // us, in each 100 us period. A low output is allowed only while the input is high, up
            // to the end of its fall at 52 us and 152 us.
            EXPECT_TRUE((t > 0 && t < 52e-6) || (t > 100e-6 && t < 152e-6)) << "at t = " << t;
        }
    }
    // The 200 us run covers two periods, so both high and low levels must be seen several times.
    EXPECT_GE(highs, 3);
    EXPECT_GE(lows, 2);
}

TEST_F(NgSpiceBridge, AmmeterCurrentOfASeriesLoop)
{
    // The probe is named by the subcircuit instance XAM1, whose 0.001 ohm resistor sits in series
    // between R1 and R2.
    add_probe_node("XAM1", analog_probe, 0, 0);
    const nlohmann::json reply =
        run("ammeter\n"
            ".subckt AMMETER 1 2\n"
            "R1 1 2 0.001\n"
            ".ends\n"
            "V1 1 0 DC 5\n"
            "R1 1 2 1k\n"
            "XAM1 2 3 AMMETER\n"
            "R2 3 0 1k\n"
            ".tran 10u 1m\n"
            ".end\n");

    EXPECT_FALSE(reply.contains("ngspiceErrorMes")) << reply.dump();
    // The reply's probe name has its first letter lowered, "XAM1" becoming "xAM1". The same rule
    // gives "oUT" at the named-node test.
    const auto& currents = reply_probe(reply, "xAM1").at("currentData");
    ASSERT_FALSE(currents.empty());
    // The loop is 1k + 0.001 + 1k = 2000.001 ohm across 5 V. Every point of the current list must
    // carry that loop current.
    for (const auto& point : currents)
        EXPECT_NEAR(point.at(1).get<double>(), 5.0 / 2000.001, 1e-7);  // 2.5 mA
}

TEST_F(NgSpiceBridge, UpperCaseNamedNodeReceivesItsPoints)
{
    add_probe_node("OUT", analog_probe, 0, 0);
    const nlohmann::json reply = run("named\nV1 IN 0 DC 4\nR1 IN OUT 1k\nR2 OUT 0 1k\n.tran 10u 100u\n.end\n");

    const nlohmann::json probe = reply_probe(reply, "oUT");  // named as the host's rule names it
    ASSERT_FALSE(probe.is_null()) << reply.dump();
    const auto& points = probe.at("voltData");
    ASSERT_FALSE(points.empty());
    // Two equal 1k resistors halve the 4 V source, so OUT stays at 2 V at every point.
    for (const auto& point : points)
        EXPECT_NEAR(point.at(1).get<double>(), 2.0, 1e-9);
}

TEST_F(NgSpiceBridge, NetlistWithAnErrorReportsItAndNoPoints)
{
    add_probe_node("2", analog_probe, 0, 0);
    const nlohmann::json good = run(rc_step_netlist);
    ASSERT_FALSE(reply_probe(good, "V(2)").at("voltData").empty());

    // ngspice keeps an earlier circuit current when a netlist fails to load;
    // the earlier run's points must not come back as this one's.
    const nlohmann::json bad = run("bad\nV1 1 0 DC 5\nR1 1 2 1k\nX1 2 0 nosuch\n.tran 10u 1m\n.end\n");
    const auto errors = reply_texts(bad, "ngspiceErrorMes");
    ASSERT_FALSE(errors.empty()) << bad.dump();
    // The reported error repeats the failing instance line in lower case.
    EXPECT_EQ(errors.front(), "unknown subckt: x1 2 0 nosuch");
    EXPECT_TRUE(reply_probe(bad, "V(2)").at("voltData").empty());
}

TEST_F(NgSpiceBridge, FatalNetlistDoesNotBreakTheNextRun)
{
    add_probe_node("2", analog_probe, 0, 0);
    // The netlist refers to a parameter {x} that it never defines, so the load fails and no points
    // may come back.
    const nlohmann::json fatal = run("fatal\nV1 1 0 DC {x}\nR1 1 2 1k\nC1 2 0 1u\n.tran 10u 1m\n.end\n");
    const auto errors = reply_texts(fatal, "ngspiceErrorMes");
    ASSERT_FALSE(errors.empty()) << fatal.dump();
    EXPECT_TRUE(reply_probe(fatal, "V(2)").at("voltData").empty());

    // The next good run must still load, run and return its points, with no error text.
    const nlohmann::json good = run(rc_step_netlist);
    EXPECT_FALSE(good.contains("ngspiceErrorMes")) << good.dump();
    EXPECT_FALSE(reply_probe(good, "V(2)").at("voltData").empty());
}

TEST_F(NgSpiceBridge, SecondRunDoesNotRepeatTheFirstRunsMessages)
{
    // No probe is registered here. The test only looks at whether the first run's messages carry
    // over to the second.
    const nlohmann::json bad = run("bad\nV1 1 0 DC 5\nX1 1 0 nosuch\n.tran 10u 1m\n.end\n");
    EXPECT_TRUE(bad.contains("ngspiceErrorMes"));
    const nlohmann::json good = run(rc_step_netlist);
    EXPECT_FALSE(good.contains("ngspiceErrorMes")) << good.dump();
    // Neither the errors nor the warnings of the failed run may reach the good run's reply.
    EXPECT_FALSE(good.contains("ngspiceWarningMes")) << good.dump();
}

TEST_F(NgSpiceBridge, PointLimitAddsTheTextAndKeepsThePoints)
{
    add_probe_node("wave", analog_probe, 0, 0);
    // 1 ns steps over 110 us: 110,001 points.
    const nlohmann::json reply = run("many\nV1 wave 0 SIN(0 1 10k)\nR1 wave 0 1k\n.tran 1n 110u 0 1n\n.end\n");

    const auto errors = reply_texts(reply, "ngspiceErrorMes");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), point_limit_text);
    // When the point limit is passed, the limit text is appended as the last error. Even so, more
    // than probe_point_limit points are still returned for the probe.
    EXPECT_GT(reply_probe(reply, "wave").at("voltData").size(), probe_point_limit);
}

TEST_F(NgSpiceBridge, ControlSectionsAreNotRun)
{
    // mkstemp creates a file with a unique name. The file is closed and removed at once so that
    // only its name remains; the .control section's "shell touch" would create it again if it ran.
    char marker[] = "/tmp/tarnek-control-XXXXXX";
    const int fd = ::mkstemp(marker);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::remove(marker);

    add_probe_node("2", analog_probe, 0, 0);
    const nlohmann::json reply = run(std::string(rc_step_netlist) + ".control\nshell touch " + marker + "\n.endc\n");

    EXPECT_NE(::access(marker, F_OK), 0) << "the .control section ran";
    std::remove(marker);
    // Exactly one warning is expected: the one saying the .control section was skipped. The
    // analysis itself must still produce points.
    EXPECT_EQ(reply_texts(reply, "ngspiceWarningMes"), std::vector<std::string>{control_section_warning});
    EXPECT_FALSE(reply_probe(reply, "V(2)").at("voltData").empty());
}

// A transient of 10^12 steps: it runs far longer than any wait.
const char* const endless_netlist = "endless\nV1 1 0 SIN(0 1 1k)\nR1 1 2 1k\nR2 2 0 1k\n.tran 1n 1000 0 1n\n.end\n";

TEST_F(NgSpiceBridge, TimeOutThenAGoodRunWithOnlyItsOwnPoints)
{
    add_probe_node("2", analog_probe, 0, 0);
    // With a 200 ms budget the endless run times out. Its reply is then only the time-out error,
    // with no points and no probe entries.
    const AnalysisOutcome endless = run_analysis(endless_netlist, 200ms);
    EXPECT_TRUE(endless.timedOut);
    EXPECT_EQ(endless.reply, (nlohmann::json{{"ngspiceErrorMes", {time_out_text}}}));

    // The run after the time-out must give a normal RC step, with none of the endless run's points
    // mixed in.
    expect_rc_step(run(rc_step_netlist));
}

TEST_F(NgSpiceBridge, TimedOutRunIsStoppedWithoutWaitingForTheNextRequest)
{
    add_probe_node("2", analog_probe, 0, 0);
    const AnalysisOutcome endless = run_analysis(endless_netlist, 200ms);
    ASSERT_TRUE(endless.timedOut);
    // Left alone, the run would go on for days; stopped, it ends at once.
    EXPECT_TRUE(eventually([] { return !worker_run_in_progress(); }));
}

}  // namespace
