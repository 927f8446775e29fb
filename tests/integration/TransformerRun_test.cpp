// Transformers in real-time runs as the host sees them: wire meters in the
// primary and secondary loops stream the winding currents, which must follow
// the continuous solution of L di/dt = v from rest; descriptions and values
// that cannot be used are refused at load and during a run.
//
// Every loop is 5 V (primary only) through a wire meter and 1 kOhm; base
// inductance 1 H, coupling 0.99, reactive step 10 us. With equal loop
// resistances r, the solution from rest is a sum over the eigenpairs
// (lambda, u) of the symmetric inductance matrix L:
//     i(t) = sum u (u . b) (1 - e^(-t r / lambda)),   b = (5 V / r, 0, ...).
// The fastest mode (tau = 10 us to 16 us here) has died out from 200 us on,
// where backward Euler follows the solution within 2 % of each current's
// peak. Nothing here measures wall-clock time: frames are awaited and
// judged by the simulated times they carry.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/TestNames.h"
#include "support/RealtimeEngineTest.h"

namespace {

using nlohmann::json;
using tarnek_test::circuit_header;
using tarnek_test::circuit_item;
using tarnek_test::circuit_wire;
using tarnek_test::start_message;
using tarnek_test::update_message;

constexpr std::uint64_t kStep = 10000000;  // 10 us in ps
constexpr double kVolts = 5.0;
constexpr double kOhms = 1000.0;
constexpr double kCoupling = 0.99;
constexpr double kJudgedFrom = 200e-6;  // s
constexpr double kSeenTo = 6e-3;        // s

// The current a wire meter must carry at t seconds.
using Curve = std::function<double(double)>;

// Two windings L1 = a, L2 = d, mutual m: the currents of the primary and of
// the secondary winding (counted from its pin 0 through the winding).
std::array<double, 2> two_windings(double a, double d, double m, double t)
{
    const double mean = (a + d) / 2;
    const double spread = std::sqrt((a - d) * (a - d) / 4 + m * m);
    std::array<double, 2> i{0, 0};
    for (const double lambda : {mean + spread, mean - spread}) {
        const double ux = m;
        const double uy = lambda - a;
        const double norm = ux * ux + uy * uy;
        const double weight = (ux * kVolts / kOhms) / norm * (1 - std::exp(-t * kOhms / lambda));
        i[0] += ux * weight;
        i[1] += uy * weight;
    }
    return i;
}

// The primary, and the secondary current out of its first pin into the
// load (minus the winding current), for a secondary of `turns` turns.
Curve primary_of(double turns)
{
    return [turns](double t) { return two_windings(1, turns * turns, kCoupling * turns, t)[0]; };
}

Curve secondary_of(double turns)
{
    const double m = kCoupling * (turns < 0 ? -1 : 1) * std::fabs(turns);
    return [turns, m](double t) { return -two_windings(1, turns * turns, m, t)[1]; };
}

// Three windings of 1 H: L has the eigenvalue 1 + 2k on (1, 1, 1) and 1 - k
// twice on the rest.
double centre_tap_primary(double t)
{
    const double slow = std::exp(-t * kOhms / (1 + 2 * kCoupling));
    const double fast = std::exp(-t * kOhms / (1 - kCoupling));
    return kVolts / kOhms * (1 - slow / 3 - 2 * fast / 3);
}

double centre_tap_half(double t)
{
    const double slow = std::exp(-t * kOhms / (1 + 2 * kCoupling));
    const double fast = std::exp(-t * kOhms / (1 - kCoupling));
    return kVolts / kOhms / 3 * (slow - fast);
}

struct Meter
{
    std::string id;  // "Wire-<n>"
    Curve expected;
};

// Circuit text of transformers with their loops, numbering every item.
class Bench
{
public:
    // Speed setting 50: about nine step windows per 20 ms frame. The
    // ammeter records every wire meter.
    std::string text() const { return circuit_header(kStep, 50) + circuit_item("Ammeter", "Ammeter-1") + m_items; }

    void transformer(const std::string& id, const std::string& attributes)
    {
        m_items += circuit_item("Transformer", id, attributes);
    }
    // 5 V - wire meter - 1 kOhm - `pin`; `returnPin` grounded.
    std::string primaryLoop(const std::string& pin, const std::string& returnPin)
    {
        const std::string rail = "Rail-" + next();
        m_items += circuit_item("Rail", rail, "Voltage=\"5\"");
        const std::string meter = meterInto(pin);
        connect(rail + "-outnod", meter + "-lPin");
        ground(returnPin);
        return meter;
    }
    // `pin` - wire meter - 1 kOhm - ground.
    std::string load(const std::string& pin)
    {
        const std::string meter = meterInto("");
        connect(pin, meter + "-lPin");
        return meter;
    }
    void ground(const std::string& pin)
    {
        const std::string ground = "Ground-" + next();
        m_items += circuit_item("Ground", ground);
        connect(pin, ground + "-Gnd");
    }

private:
    // A wire meter and 1 kOhm after it: into `pin`, or to ground when
    // `pin` is empty.
    std::string meterInto(const std::string& pin)
    {
        const std::string meter = "Wire-" + std::to_string(++m_meters);
        const std::string resistor = "Resistor-" + next();
        m_items += circuit_item("Wire", meter) + circuit_item("Resistor", resistor, "Resistance=\"1 k\"");
        connect(meter + "-rPin", resistor + "-lPin");
        if (pin.empty())
            ground(resistor + "-rPin");
        else
            connect(resistor + "-rPin", pin);
        return meter;
    }
    void connect(const std::string& from, const std::string& to)
    {
        m_items += circuit_wire("Connector-" + next(), from, to);
    }
    std::string next() { return std::to_string(++m_count); }

    std::string m_items;
    int m_count = 0;
    int m_meters = 0;
};

// A transformer with a one-winding primary and the secondary's first
// winding loaded; returns its primary and secondary meters.
std::array<std::string, 2> one_to_one(Bench& bench, const std::string& id, const std::string& attributes)
{
    bench.transformer(id, attributes);
    const std::string primary = bench.primaryLoop(id + "-P00Pin", id + "-P01Pin");
    const std::string secondary = bench.load(id + "-S00Pin");
    bench.ground(id + "-S01Pin");
    return {primary, secondary};
}

double peak_of(const Curve& curve)
{
    double peak = 0;
    for (double t = 0; t <= kSeenTo; t += 1e-6)
        peak = std::max(peak, std::fabs(curve(t)));
    return peak;
}

class TransformerRun : public tarnek_test::RealtimeEngineTest
{
protected:
    // Reads frames until one is at or after `until` seconds and checks every
    // meter's samples from 200 us on against its curve, within 2 % of the
    // curve's peak (1 uA for a curve that stays at 0: rounding of the solve
    // shows in a wire meter). Returns the simulated time reached (s).
    double follow(const std::vector<Meter>& meters, double until)
    {
        std::vector<double> tolerances;
        for (const Meter& meter : meters) {
            const double peak = peak_of(meter.expected);
            tolerances.push_back(peak > 0 ? 0.02 * peak : 1e-6);
        }
        double reached = 0;
        int judged = 0;
        while (reached < until) {
            std::optional<json> frame = host->frame();
            if (!frame) {
                ADD_FAILURE() << "the stream stopped at " << reached << " s\n" << engine->readLog();
                return reached;
            }
            for (std::size_t m = 0; m < meters.size(); ++m) {
                if (!frame->contains(meters[m].id))
                    continue;
                const json& sample = frame->at(meters[m].id);
                if (!sample.at(1).is_number()) {
                    ADD_FAILURE() << meters[m].id << " is not a number: " << frame->dump();
                    return reached;
                }
                const double t = static_cast<double>(sample.at(0).get<std::uint64_t>()) * 1e-12;
                reached = std::max(reached, t);
                if (t < kJudgedFrom)
                    continue;
                ++judged;
                EXPECT_NEAR(sample.at(1).get<double>(), meters[m].expected(t), tolerances[m])
                    << meters[m].id << " at " << t * 1e3 << " ms";
            }
        }
        EXPECT_GT(judged, 0);
        return reached;
    }
};

struct SecondaryCase
{
    const char* name;
    double turns;  // of the one secondary winding
};

void PrintTo(const SecondaryCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.turns << " turns";
}

class TransformerSecondaries : public TransformerRun, public ::testing::WithParamInterface<SecondaryCase>
{
};

TEST_P(TransformerSecondaries, CurrentsFollowTheCoupledSolution)
{
    const SecondaryCase& c = GetParam();
    Bench bench;
    char secondary[32];
    std::snprintf(secondary, sizeof secondary, "%g", c.turns);
    const auto meters = one_to_one(bench, "Transformer-1", std::string("Secondary=\"") + secondary + "\"");
    ASSERT_TRUE(host->send(start_message(bench.text())));
    EXPECT_GE(follow({{meters[0], primary_of(c.turns)}, {meters[1], secondary_of(c.turns)}}, kSeenTo), kSeenTo);
}

INSTANTIATE_TEST_SUITE_P(Transformer, TransformerSecondaries,
                         ::testing::Values(SecondaryCase{"OneToOne", 1}, SecondaryCase{"Reversed", -1},
                                           SecondaryCase{"TwoTurns", 2}),
                         tarnek_test::named_by(&SecondaryCase::name));

// The closed form of the 1:1 case, against the eigen sum used above.
TEST(TransformerSolution, OneToOneIsTheKnownClosedForm)
{
    for (double t = 0; t <= kSeenTo; t += 1e-4) {
        const double slow = std::exp(-t / 1.99e-3);
        const double fast = std::exp(-t / 1e-5);
        EXPECT_NEAR(primary_of(1)(t), 5e-3 - 2.5e-3 * (slow + fast), 1e-12);
        EXPECT_NEAR(secondary_of(1)(t), 2.5e-3 * (slow - fast), 1e-12);
        EXPECT_NEAR(secondary_of(-1)(t), -2.5e-3 * (slow - fast), 1e-12);
    }
}

// A centre-tapped secondary "1,1" with its tap grounded: both halves carry
// equal currents of opposite sign through their loads.
TEST_F(TransformerRun, CentreTappedSecondaryHalvesAreEqualAndOpposite)
{
    Bench bench;
    bench.transformer("Transformer-1", "Secondary=\"1,1\"");
    const std::string primary = bench.primaryLoop("Transformer-1-P00Pin", "Transformer-1-P01Pin");
    const std::string upper = bench.load("Transformer-1-S00Pin");
    bench.ground("Transformer-1-S01Pin");
    const std::string lower = bench.load("Transformer-1-S02Pin");
    ASSERT_TRUE(host->send(start_message(bench.text())));
    EXPECT_GE(follow({{primary, centre_tap_primary},
                      {upper, centre_tap_half},
                      {lower, [](double t) { return -centre_tap_half(t); }}},
                     kSeenTo),
              kSeenTo);
}

// At load: a primary that does not read, a secondary whose pin ids would
// collide and one of 65 windings are refused (each named in the log) and
// the default windings work; a secondary of 0.0 turns is logged at the
// start and carries no current (0, never null), nor does its primary.
TEST_F(TransformerRun, UnusableDescriptionsAreRefusedAtLoadAndTheDefaultsWork)
{
    std::string colliding = "1:1";
    for (int i = 0; i < 9; ++i)
        colliding += ",1";
    for (int i = 0; i < 10; ++i)
        colliding += ":1";
    std::string tooMany = "1";
    for (int i = 0; i < 64; ++i)
        tooMany += ",1";

    Bench bench;
    const auto first = one_to_one(bench, "Transformer-1", "Primary=\"1,x\"");
    const auto second = one_to_one(bench, "Transformer-2", "Secondary=\"" + colliding + "\"");
    const auto third = one_to_one(bench, "Transformer-3", "Secondary=\"" + tooMany + "\"");
    const auto open = one_to_one(bench, "Transformer-4", "Secondary=\"0.0\"");
    ASSERT_TRUE(host->send(start_message(bench.text())));

    std::vector<Meter> meters;
    for (const auto& pair : {first, second, third})
        meters.insert(meters.end(), {{pair[0], primary_of(1)}, {pair[1], secondary_of(1)}});
    const Curve none = [](double) { return 0.0; };
    meters.insert(meters.end(), {{open[0], none}, {open[1], none}});
    EXPECT_GE(follow(meters, 2e-3), 2e-3);

    const std::string log = engine->readLog();
    EXPECT_NE(log.find("Error: Transformer-1 Primary: \"1,x\" holds \"x\", which does not begin with a number\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Error: Transformer-2 Secondary: \"" + colliding
                       + "\" would give two pins the id \"Transformer-2-S110Pin\"\n"),
              std::string::npos);
    EXPECT_NE(log.find("Error: Transformer-3 Secondary: \"" + tooMany + "\" has more than 64 windings\n"),
              std::string::npos);
    EXPECT_NE(log.find("Error: Transformer-4: the inductance matrix of its windings is singular"), std::string::npos);
}

// During a run, "Primary" "x" and "BaseInd" "-1" answer false and the run
// goes on along the same curve; "CoupCoeff" "0.5" answers true and stops it.
TEST_F(TransformerRun, RefusedUpdatesLeaveTheRunAndACouplingChangeStopsIt)
{
    Bench bench;
    const auto meters = one_to_one(bench, "Transformer-1", "");
    ASSERT_TRUE(host->send(start_message(bench.text())));
    const std::vector<Meter> curves = {{meters[0], primary_of(1)}, {meters[1], secondary_of(1)}};
    const double before = follow(curves, 1e-3);

    ASSERT_TRUE(host->send(update_message("Transformer-1", "Primary", "x")));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", false}}));
    ASSERT_TRUE(host->send(update_message("Transformer-1", "BaseInd", "-1")));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", false}}));
    EXPECT_GE(follow(curves, before + 1e-3), before + 1e-3);

    ASSERT_TRUE(host->send(update_message("Transformer-1", "CoupCoeff", "0.5")));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", true}}));
    EXPECT_TRUE(host->drainUntilQuiet());  // the stream has ended
}

}  // namespace
