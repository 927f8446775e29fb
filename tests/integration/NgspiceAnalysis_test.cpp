// Analysis runs end to end: the host registers probes and sends netlists to
// the real engine process, which runs them through the real libngspice.
// Numbers are checked against analytic values with the stated tolerances.

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/AnalysisHost.h"

namespace {

using nlohmann::json;
using tarnek_test::expect_rc_step;
using tarnek_test::rc_step_netlist;
using tarnek_test::reply_probe;
using tarnek_test::reply_texts;

class NgspiceAnalysis : public ::testing::Test
{
protected:
    // SetUp runs before every test body, so each test gets its own host with no probes left over
    // from another test, and host_ is never null inside a test.
    void SetUp() override { host_ = std::make_unique<tarnek_test::AnalysisHost>(); }

    // ASSERT_TRUE inside this void helper ends only the helper, not the calling test. The defaults
    // are used by every test except the digital one, which passes type 1 with 0.1 and 0.9.
    void addProbe(const std::string& node, int type = 0, double low = 0, double high = 0)
    {
        ASSERT_TRUE(host_->addProbe(node, type, low, high));
    }
    // Sends the netlist and returns the reply (null when none came).
    json start(const std::string& netlist) { return host_->run(netlist); }
    // The returned reference belongs to host_ and is valid only while host_ lives.
    tarnek_test::EngineProcess& engine() { return host_->engine(); }

    std::unique_ptr<tarnek_test::AnalysisHost> host_;
};

TEST_F(NgspiceAnalysis, RcTransientReplyAndLog)
{
    addProbe("2");
    const json reply = start(rc_step_netlist);
    expect_rc_step(reply);

    // Every probe object carries all five lists; the reply has only the wave key.
    const json& p = reply_probe(reply, "V(2)");
    for (const char* key : {"currentData", "digitalData", "gainData", "phaseData"}) {
        ASSERT_TRUE(p.contains(key)) << key;
        EXPECT_TRUE(p.at(key).empty()) << key;
    }
    EXPECT_EQ(reply.size(), 1u);
    // Waiting first makes sure "ngspice exit" is in the log. If "Data sent and cleared" were
    // missing, its find would give npos, which is never less than a found position, so the check
    // would fail.
    ASSERT_TRUE(engine().waitForLog("ngspice exit"));
    const std::string log = engine().readLog();
    EXPECT_LT(log.find("Data sent and cleared"), log.find("ngspice exit"));
}

TEST_F(NgspiceAnalysis, DcSweepOfADivider)
{
    addProbe("2");
    // V(2) = V1 * 3k / (1k + 3k) = 0.75 V1, so V1 = 4 gives 3 V. The sweep from 0 to 8 in steps of
    // 1 gives 9 points, each stored as [sweep value, node voltage].
    const json reply = start("divider\nV1 1 0 DC 0\nR1 1 2 1k\nR2 2 0 3k\n.dc V1 0 8 1\n.end\n");
    const json& points = reply_probe(reply, "V(2)").at("voltData");
    ASSERT_GE(points.size(), 9u);
    for (const auto& point : points)
        EXPECT_NEAR(point.at(1).get<double>(), 0.75 * point.at(0).get<double>(), 1e-9);
    EXPECT_EQ(points.back().at(0).get<double>(), 8.0);
}

TEST_F(NgspiceAnalysis, AcSweepOfAnRcLowPass)
{
    addProbe("2");
    // Four decades from 10 Hz to 0.1 MHz at 10 points each, plus the end point, give 41 points. RC
    // = 1k * 1u = 1e-3 s, so at f of about 159.15 Hz, wrc = 1, the gain is -3.0103 dB and the
    // phase is -45 degrees.
    const json reply = start("low pass\nV1 1 0 DC 0 AC 1\nR1 1 2 1k\nC1 2 0 1u\n.ac dec 10 10 0.1M\n.end\n");
    const json& p = reply_probe(reply, "V(2)");
    const json& gains = p.at("gainData");
    const json& phases = p.at("phaseData");
    ASSERT_EQ(gains.size(), 41u);
    ASSERT_EQ(phases.size(), 41u);
    for (std::size_t i = 0; i < gains.size(); ++i) {
        const double f = gains[i].at(0).get<double>();
        const double wrc = 2 * M_PI * f * 1e-3;
        // H = 1 / (1 + j w RC): gain and phase to 1e-6 dB and degrees.
        EXPECT_NEAR(gains[i].at(1).get<double>(), -10 * std::log10(1 + wrc * wrc), 1e-6) << "at f = " << f;
        EXPECT_NEAR(phases[i].at(1).get<double>(), -std::atan(wrc) * 180 / M_PI, 1e-6) << "at f = " << f;
    }
}

TEST_F(NgspiceAnalysis, DigitalProbeOfAnEventNode)
{
    // The chain runs from the pulse through the bridge to node 5, through the inverter to event
    // node 6, then through the dac to node 7. The input starts at 0 V, so node 6 starts at 1. Two
    // 100 us periods in 200 us give at least four changes after the first level.
    addProbe("6", 1, 0.1, 0.9);
    const json reply = start(
        "digital\nV1 1 0 PULSE(0 5 0 1u 1u 50u 100u)\nA1 [1] [5] adc1\n"
        ".model adc1 adc_bridge(in_low=1 in_high=2)\nA2 5 6 inv1\n.model inv1 d_inverter\n"
        "A3 [6] [7] dac1\n.model dac1 dac_bridge\nR7 7 0 1k\n.tran 1u 200u\n.end\n");
    // Checked before indexing, so a missing wave key fails with the reply dumped rather than
    // inside reply_probe.
    ASSERT_TRUE(reply.contains("ngspiceWaveVector")) << reply.dump();
    const json& levels = reply_probe(reply, "V(6)").at("digitalData");
    ASSERT_GE(levels.size(), 5u);
    EXPECT_EQ(levels.front().at(1).get<double>(), 1.0);
    bool sawLow = false;
    for (const auto& point : levels) {
        const double level = point.at(1).get<double>();
        EXPECT_TRUE(level == 0 || level == 0.5 || level == 1);
        sawLow = sawLow || level == 0;
    }
    EXPECT_TRUE(sawLow);
}

TEST_F(NgspiceAnalysis, AmmeterCurrent)
{
    addProbe("XAM1");
    // 5 V across 1k + 0.001 + 1k = 2000.001 Ohm gives about 2.4999988 mA through the subcircuit.
    // The reply names this probe "xAM1", so that key is looked up.
    const json reply = start(
        "ammeter\n.subckt AMMETER 1 2\nR1 1 2 0.001\n.ends\nV1 1 0 DC 5\nR1 1 2 1k\n"
        "XAM1 2 3 AMMETER\nR2 3 0 1k\n.tran 10u 1m\n.end\n");
    const json& currents = reply_probe(reply, "xAM1").at("currentData");
    ASSERT_FALSE(currents.empty()) << reply.dump().substr(0, 2000);
    for (const auto& point : currents)
        EXPECT_NEAR(point.at(1).get<double>(), 5.0 / 2000.001, 1e-7);
}

TEST_F(NgspiceAnalysis, UpperCaseNamedNode)
{
    addProbe("OUT");
    // The two equal resistors halve 4 V, so every point should be 2 V.
    const json reply = start("named\nV1 IN 0 DC 4\nR1 IN OUT 1k\nR2 OUT 0 1k\n.tran 10u 100u\n.end\n");
    const json& points = reply_probe(reply, "oUT").at("voltData");
    ASSERT_FALSE(points.empty()) << reply.dump().substr(0, 2000);
    for (const auto& point : points)
        EXPECT_NEAR(point.at(1).get<double>(), 2.0, 1e-9);
}

TEST_F(NgspiceAnalysis, NetlistWithAnError)
{
    addProbe("2");
    // A good run first fills V(2) with points, so the empty list after the bad netlist is
    // meaningful.
    expect_rc_step(start(rc_step_netlist));
    const json reply = start("bad\nV1 1 0 DC 5\nR1 1 2 1k\nX1 2 0 nosuch\n.tran 10u 1m\n.end\n");
    EXPECT_EQ(reply_texts(reply, "ngspiceErrorMes").at(0), "unknown subckt: x1 2 0 nosuch");
    // Not the previous netlist's points.
    EXPECT_TRUE(reply_probe(reply, "V(2)").at("voltData").empty());
}

TEST_F(NgspiceAnalysis, FatalNetlistThenAGoodOne)
{
    addProbe("2");
    // The parameter x is never defined. A reply must still come and carry an error, and the engine
    // must then run a good netlist.
    const json fatal = start("fatal\nV1 1 0 DC {x}\nR1 1 2 1k\nC1 2 0 1u\n.tran 10u 1m\n.end\n");
    ASSERT_FALSE(fatal.is_null());
    EXPECT_FALSE(reply_texts(fatal, "ngspiceErrorMes").empty());
    expect_rc_step(start(rc_step_netlist));
    EXPECT_TRUE(engine().running());
}

TEST_F(NgspiceAnalysis, PointLimit)
{
    addProbe("wave");
    // 110 us at a 1 ns maximum step is 110,000 points, above the 100,000 limit. The points still
    // arrive, and the error list ends with the limit message.
    const json reply = start("many\nV1 wave 0 SIN(0 1 10k)\nR1 wave 0 1k\n.tran 1n 110u 0 1n\n.end\n");
    ASSERT_FALSE(reply.is_null());
    const std::vector<std::string> errors = reply_texts(reply, "ngspiceErrorMes");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(),
              "The drawing failed. The data volume is too large (>100,000 points). Please adjust the simulation step "
              "size or reduce the number of detection points");
    EXPECT_GT(reply_probe(reply, "wave").at("voltData").size(), 100000u);
}

TEST_F(NgspiceAnalysis, ControlSectionIsIgnored)
{
    addProbe("2");
    // If the .control section ran, its shell command would create this file in the run folder. One
    // warning and no file are expected.
    const std::string marker = (engine().runFolder() / "control-ran").string();
    const json reply = start(std::string(rc_step_netlist) + ".control\nshell touch " + marker + "\n.endc\n");
    expect_rc_step(reply);
    EXPECT_EQ(reply_texts(reply, "ngspiceWarningMes").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(NgspiceAnalysis, TimeOutThenAGoodRun)
{
    addProbe("2");
    // 10^12 time steps: far beyond the engine's 10-second wait on any machine.
    // The reply comes at that limit, well within the wait for it.
    const json timedOut = start("endless\nV1 1 0 SIN(0 1 1k)\nR1 1 2 1k\nR2 2 0 1k\n.tran 1n 1000 0 1n\n.end\n");
    // The whole reply is compared, so it must hold the timeout message under the error key and
    // nothing else.
    EXPECT_EQ(timedOut, (json{{"ngspiceErrorMes", {"The drawing failed. Simulation timed out."}}}));
    ASSERT_TRUE(engine().waitForLog("ngspice exit"));
    const std::string log = engine().readLog();
    EXPECT_LT(log.find("Simulation timed out after 10 seconds"), log.find("ngspice exit"));

    // The endless run is stopped; the next reply holds only the new run's points.
    expect_rc_step(start(rc_step_netlist));
    EXPECT_TRUE(engine().running());
}

}  // namespace
