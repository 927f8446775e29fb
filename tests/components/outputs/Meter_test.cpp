// The sampling meters: the common properties and cadence, the ammeter's
// rings of the wire meters, and the probe's rings of named pins.

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/outputs/Ammeter.h"
#include "components/outputs/Probe.h"
#include "components/outputs/Wire.h"
#include "properties/comProperty.h"

namespace {

using namespace part_test;

std::vector<MeterSample> all_samples(MeterData* record)
{
    if (!record) {
        ADD_FAILURE() << "the meter has no such ring";
        return {};
    }
    std::uint64_t cursor = 0;
    return record->ring.readSince(cursor);
}

MeterData* ring_of(Meter* meter, const std::string& name)
{
    const MeterDataMap data = meter->getData();
    auto found = data.find(name);
    return found == data.end() ? nullptr : found->second;
}

// Rail 5 V - Wire-1 - 1 kOhm - Wire-2 - 4 kOhm - ground, with an ammeter:
// both wire meters carry 1 mA; the node between the resistors stands at 4 V.
std::string metered(const std::string& headerless = "", const Attributes& ammeter = {})
{
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Wire", "Wire-1")
           + item("Resistor", "Resistor-1", {{"Resistance", "1000"}}) + item("Wire", "Wire-2")
           + item("Resistor", "Resistor-2", {{"Resistance", "4000"}}) + item("Ground", "Ground-1")
           + item("Ammeter", "Ammeter-1", ammeter) + wire("Rail-1-outnod", "Wire-1-lPin")
           + wire("Wire-1-rPin", "Resistor-1-lPin") + wire("Resistor-1-rPin", "Wire-2-lPin")
           + wire("Wire-2-rPin", "Resistor-2-lPin") + wire("Resistor-2-rPin", "Ground-1-Gnd") + headerless;
}

TEST(Meter, NewMeterHasItsDefaultsInGroupMain)
{
    PartCircuit c(item("Probe", "Probe-1"));
    Probe* probe = c.get<Probe>("Probe-1");
    EXPECT_EQ(probe->getSpeed(), 1);
    EXPECT_EQ(probe->getCtr(), 0);
    EXPECT_EQ(probe->getVcrit(), 100000);
    const std::vector<propGroup>& groups = probe->getPropGroups();
    ASSERT_EQ(groups.size(), 3u);  // "CompBase", the meter's "Main", the probe's "Main"
    ASSERT_EQ(groups[1].name, "Main");
    ASSERT_EQ(groups[1].properties.size(), 3u);
    EXPECT_EQ(groups[1].properties[0]->getName(), "Speed");
    EXPECT_EQ(groups[1].properties[1]->getName(), "Ctr");
    EXPECT_EQ(groups[1].properties[2]->getName(), "Vcrit");
    EXPECT_EQ(groups[2].name, "Main");
    EXPECT_EQ(groups[2].properties[0]->getName(), "voltMes");
    EXPECT_TRUE(probe->getData().empty());
}

struct CadenceCase
{
    int divisor;
    std::vector<int> sampledCalls;  // of calls 1..10
};

void PrintTo(const CadenceCase& c, std::ostream* os)
{
    *os << "divisor " << c.divisor;
}

class Cadence : public ::testing::TestWithParam<CadenceCase>
{
};

TEST_P(Cadence, SamplesAtTheDivisorThenEveryDivisorMinusOne)
{
    const CadenceCase& k = GetParam();
    PartCircuit c(metered());
    c.start();  // wire meters' elements exist; the ammeter is called by hand
    Ammeter* ammeter = c.get<Ammeter>("Ammeter-1");
    ammeter->setSpeed(k.divisor);
    std::vector<int> sampled;
    for (int call = 1; call <= 10; ++call) {
        ammeter->sample(static_cast<std::uint64_t>(call));
        if (MeterData* ring = ring_of(ammeter, "Wire-1")) {
            const std::vector<MeterSample> samples = all_samples(ring);
            if (!samples.empty() && samples.back().time == static_cast<std::uint64_t>(call))
                sampled.push_back(call);
        }
    }
    EXPECT_EQ(sampled, k.sampledCalls);
}

INSTANTIATE_TEST_SUITE_P(Meter, Cadence,
                         ::testing::Values(CadenceCase{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                           CadenceCase{0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                           CadenceCase{2, {2, 3, 4, 5, 6, 7, 8, 9, 10}}, CadenceCase{3, {3, 5, 7, 9}},
                                           CadenceCase{4, {4, 7, 10}}),
                         tarnek_test::named_by(&CadenceCase::divisor));

TEST(Ammeter, KeepsOneRingPerWireMeterWithItsCurrent)
{
    PartCircuit c(metered());
    c.start();
    c.windows(1);  // one output point
    Ammeter* ammeter = c.get<Ammeter>("Ammeter-1");
    const MeterDataMap data = ammeter->getData();
    ASSERT_EQ(data.size(), 2u);
    for (const char* name : {"Wire-1", "Wire-2"}) {
        ASSERT_EQ(data.count(name), 1u) << name;
        const std::vector<MeterSample> samples = all_samples(data.at(name));
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_LE(samples[0].time, c.sim()->getSimTime());
    }
    c.windows(2);
    // 5 V over 5 kOhm.
    for (const char* name : {"Wire-1", "Wire-2"}) {
        const std::vector<MeterSample> samples = all_samples(data.at(name));
        ASSERT_EQ(samples.size(), 3u);
        EXPECT_NEAR(samples.back().value, 0.001, 1e-9) << name;  // 1e-6 relative
    }
    EXPECT_EQ(ammeter->getCtr(), 1);
}

// The probe of that id in the circuit (probes share the ids of the parts
// they measure).
Probe* probe_of(const PartCircuit& c, const std::string& id)
{
    for (Component* component : c.circuit()->getComponents()) {
        auto* probe = dynamic_cast<Probe*>(component);
        if (probe && probe->getId() == id)
            return probe;
    }
    return nullptr;
}

// The meters find what they sample once and keep it while the circuit's
// structure stands still. After Wire-2 is taken away between two runs it
// is sampled no more, nor is Resistor-2's upper pin, which no wire reaches
// now; the next run's nodes carry the probe's values: no current, and the
// rail's new 10 V on Resistor-1's upper pin.
TEST(Meter, ARunAfterAStructuralChangeSamplesTheNewCircuit)
{
    PartCircuit c(metered(item("Probe", "Resistor-1", {{"voltMes", "lPin"}})
                          + item("Probe", "Resistor-2", {{"voltMes", "lPin"}})));
    Ammeter* ammeter = c.get<Ammeter>("Ammeter-1");
    Probe* probe = probe_of(c, "Resistor-1");
    Probe* unwired = probe_of(c, "Resistor-2");
    ASSERT_TRUE(probe && unwired) << c.loadErrors();
    c.start();
    c.windows(2);
    c.stop();
    {
        StdoutCapture out;
        c.circuit()->removeComponent(c.get<Wire>("Wire-2"));
        c.circuit()->deleteRemoved();
    }
    ASSERT_TRUE(c.set("Rail-1", "Voltage", "10"));
    c.start();
    c.windows(2);

    EXPECT_EQ(all_samples(ring_of(ammeter, "Wire-2")).size(), 2u);
    const std::vector<MeterSample> current = all_samples(ring_of(ammeter, "Wire-1"));
    ASSERT_EQ(current.size(), 4u);
    EXPECT_NEAR(current.back().value, 0.0, 1e-9);
    const std::vector<MeterSample> volts = all_samples(ring_of(probe, "Resistor-1-lPin"));
    ASSERT_EQ(volts.size(), 4u);
    EXPECT_NEAR(volts.back().value, 10.0, 1e-6);
    EXPECT_EQ(all_samples(ring_of(unwired, "Resistor-2-lPin")).size(), 2u);
}

// A pin named during a run is recorded from the next sample on.
TEST(Probe, APinNamedDuringARunIsRecordedFromTheNextSample)
{
    PartCircuit c(metered(item("Probe", "Resistor-2", {{"voltMes", "lPin"}})));
    Probe* probe = probe_of(c, "Resistor-2");
    ASSERT_NE(probe, nullptr) << c.loadErrors();
    c.start();
    c.windows(2);
    ASSERT_TRUE(c.set("Resistor-2", "voltMes", "rPin"));
    c.windows(2);
    EXPECT_EQ(all_samples(ring_of(probe, "Resistor-2-lPin")).size(), 4u);
    const std::vector<MeterSample> right = all_samples(ring_of(probe, "Resistor-2-rPin"));
    ASSERT_EQ(right.size(), 2u);
    EXPECT_NEAR(right.back().value, 0.0, 1e-6);
}

// A meter's cadence over the output points of a run, whose windows hold
// several points each (a 2 MHz clock, 1 us windows), with "Speed" and "Ctr"
// set between windows: the samples come exactly at the points the cadence
// gives (every call counts, the one reaching the divisor samples and sets
// the count back to 1), points the Simulator passed the meter by included.
struct CadenceChange
{
    int afterWindow;
    const char* property;  // "Speed" or "Ctr"
    int value;
};

struct RunCadenceCase
{
    const char* name;
    int divisor;
    std::vector<CadenceChange> changes;
};

void PrintTo(const RunCadenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunCadence : public ::testing::TestWithParam<RunCadenceCase>
{
};

TEST_P(RunCadence, SamplesComeAtThePointsTheCadenceGives)
{
    constexpr int kWindows = 12;
    // Resistor-1's upper pin is sampled at every output point: the times of
    // all points. Resistor-2's at the case's cadence.
    PartCircuit c(item("Clock", "Clock-1", {{"Running", "true"}, {"Freq", "2 MHz"}}) + item("Resistor", "Resistor-1")
                  + item("Resistor", "Resistor-2") + item("Ground", "Ground-1")
                  + wire("Clock-1-outnod", "Resistor-1-lPin") + wire("Resistor-1-rPin", "Resistor-2-lPin")
                  + wire("Resistor-2-rPin", "Ground-1-Gnd") + item("Probe", "Resistor-1", {{"voltMes", "lPin"}})
                  + item("Probe", "Resistor-2", {{"voltMes", "lPin"}}));
    Probe* every = probe_of(c, "Resistor-1");
    Probe* probe = probe_of(c, "Resistor-2");
    ASSERT_TRUE(every && probe) << c.loadErrors();
    const RunCadenceCase& k = GetParam();
    probe->setSpeed(k.divisor);

    // Output points so far, after each window.
    std::vector<std::size_t> pointsAfter{0};
    c.start();
    for (int window = 1; window <= kWindows; ++window) {
        c.windows(1);
        pointsAfter.push_back(all_samples(ring_of(every, "Resistor-1-lPin")).size());
        for (const CadenceChange& change : k.changes) {
            if (change.afterWindow != window)
                continue;
            if (std::string(change.property) == "Speed")
                probe->setSpeed(change.value);
            else
                probe->setCtr(change.value);
        }
    }
    const std::vector<MeterSample> points = all_samples(ring_of(every, "Resistor-1-lPin"));
    ASSERT_GT(points.size(), static_cast<std::size_t>(2 * kWindows)) << "the clock makes several points a window";

    // The cadence, call by call, with the changes between the windows.
    std::vector<std::uint64_t> expected;
    int divisor = k.divisor;
    int count = 0;
    for (int window = 1; window <= kWindows; ++window) {
        for (std::size_t i = pointsAfter[static_cast<std::size_t>(window) - 1];
             i < pointsAfter[static_cast<std::size_t>(window)]; ++i) {
            if (++count >= divisor) {
                expected.push_back(points[i].time);
                count = 1;
            }
        }
        for (const CadenceChange& change : k.changes) {
            if (change.afterWindow == window)
                (std::string(change.property) == "Speed" ? divisor : count) = change.value;
        }
    }
    std::vector<std::uint64_t> sampled;
    for (const MeterSample& sample : all_samples(ring_of(probe, "Resistor-2-lPin")))
        sampled.push_back(sample.time);
    EXPECT_EQ(sampled, expected);
    EXPECT_EQ(probe->getCtr(), count);
}

INSTANTIATE_TEST_SUITE_P(Meter, RunCadence,
                         ::testing::Values(RunCadenceCase{"EveryPoint", 1, {}}, RunCadenceCase{"DivisorZero", 0, {}},
                                           RunCadenceCase{"DivisorTwo", 2, {}}, RunCadenceCase{"DivisorThree", 3, {}},
                                           RunCadenceCase{"DivisorSeven", 7, {}},
                                           // Counts set long after the meter's last call: the points
                                           // before the change do not add to the new count.
                                           RunCadenceCase{"CountSetCloseToTheDivisor", 30, {{4, "Ctr", 20}}},
                                           RunCadenceCase{"CountSetBelowZero", 12, {{2, "Ctr", -3}}},
                                           RunCadenceCase{"CountSetPastTheDivisor", 30, {{1, "Ctr", 40}}},
                                           RunCadenceCase{"DivisorLowered", 40, {{4, "Speed", 2}}},
                                           RunCadenceCase{"DivisorRaised", 2, {{3, "Speed", 11}}},
                                           RunCadenceCase{
                                               "SeveralChanges", 6, {{2, "Speed", 3}, {2, "Ctr", 0}, {6, "Speed", 1}}}),
                         tarnek_test::named_by(&RunCadenceCase::name));

// A ring made during a run, by the ammeter at its first sample or by a
// pin named to the probe, is in the snapshot published at that output.
TEST(Meter, RingsMadeDuringARunAreListedInTheNextSnapshot)
{
    PartCircuit c(metered(item("Probe", "Resistor-2", {{"voltMes", "lPin"}})));
    Probe* probe = probe_of(c, "Resistor-2");
    ASSERT_NE(probe, nullptr) << c.loadErrors();
    const auto listed = [&](const std::string& name) {
        const SimSnapshot snapshot = c.sim()->getSnapshot();
        return std::count_if(snapshot.meters->begin(), snapshot.meters->end(),
                             [&](const MeterData* record) { return record->name == name; });
    };
    c.start();
    c.windows(1);
    EXPECT_EQ(listed("Wire-1"), 1);
    EXPECT_EQ(listed("Wire-2"), 1);
    EXPECT_EQ(listed("Resistor-2-rPin"), 0);
    probe->setVoltMes("rPin");
    c.windows(1);
    EXPECT_EQ(listed("Resistor-2-rPin"), 1);
    EXPECT_EQ(listed("Resistor-2-lPin"), 1);
}

TEST(Ammeter, AWireMeterWhoseIdLacksWireIsNotMeasured)
{
    PartCircuit c(item("Wire", "Sense-1") + item("Ammeter", "Ammeter-1"));
    c.start();
    c.windows(2);
    EXPECT_TRUE(c.get<Ammeter>("Ammeter-1")->getData().empty());
}

TEST(Ammeter, WithTheCurrentModelOffNothingIsSampled)
{
    PartCircuit c(metered(), "currentModelEnable=\"false\"");
    c.start();
    c.windows(3);
    Ammeter* ammeter = c.get<Ammeter>("Ammeter-1");
    EXPECT_TRUE(ammeter->getData().empty());
    EXPECT_EQ(ammeter->getCtr(), 0);
}

TEST(Ammeter, ARingCapacityBelowOneIsRefused)
{
    PartCircuit c(metered("", {{"Vcrit", "0"}}));
    c.start();
    Ammeter* ammeter = c.get<Ammeter>("Ammeter-1");
    try {
        ammeter->sample(5);
        FAIL() << "a ring without capacity was made";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "data capacity must be > 0");
    }
    EXPECT_TRUE(ammeter->getData().empty());
}

TEST(Meter, VcritChangesOnlyRingsMadeAfterwards)
{
    PartCircuit c(item("Probe", "P"));
    Probe* probe = c.get<Probe>("P");
    ASSERT_TRUE(c.set("P", "voltMes", "x"));
    ASSERT_TRUE(c.set("P", "Vcrit", "7"));
    ASSERT_TRUE(c.set("P", "voltMes", "y"));
    EXPECT_EQ(ring_of(probe, "P-x")->ring.capacity(), 100000u);
    EXPECT_EQ(ring_of(probe, "P-y")->ring.capacity(), 7u);
}

TEST(Meter, DestroyingAMeterTakesItOutOfTheMeterList)
{
    PartCircuit c("");
    auto* probe = new Probe("Probe", "Probe-9");
    SimMeter* asMeter = probe;
    const std::vector<SimMeter*> with = c.sim()->getMeters();
    EXPECT_NE(std::find(with.begin(), with.end(), asMeter), with.end());
    delete probe;
    const std::vector<SimMeter*> without = c.sim()->getMeters();
    EXPECT_EQ(std::find(without.begin(), without.end(), asMeter), without.end());
}

TEST(Probe, EachDistinctValueAddsARingAndRepeatsChangeNothing)
{
    PartCircuit c(item("Probe", "P"));
    Probe* probe = c.get<Probe>("P");
    ASSERT_TRUE(c.set("P", "voltMes", "x"));
    EXPECT_EQ(probe->getData().size(), 1u);
    ASSERT_NE(ring_of(probe, "P-x"), nullptr);
    EXPECT_TRUE(all_samples(ring_of(probe, "P-x")).empty());

    ASSERT_TRUE(c.set("P", "voltMes", "x"));
    EXPECT_EQ(probe->getData().size(), 1u);
    ASSERT_TRUE(c.set("P", "voltMes", "y"));
    EXPECT_EQ(probe->getData().size(), 2u);
    EXPECT_EQ(probe->getVoltMes(), "y");
    ASSERT_TRUE(c.set("P", "voltMes", "x"));
    EXPECT_EQ(probe->getVoltMes(), "y");
}

TEST(Probe, WithoutCapacityTheTextIsKeptButNoRingAdded)
{
    PartCircuit c(item("Probe", "P", {{"Vcrit", "0"}}));
    Probe* probe = c.get<Probe>("P");
    try {
        probe->setVoltMes("z");
        FAIL() << "a ring without capacity was made";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "data capacity must be > 0");
    }
    EXPECT_EQ(probe->getVoltMes(), "z");
    EXPECT_TRUE(probe->getData().empty());
    // Through the host's update the failure is an update not applied.
    EXPECT_FALSE(c.set("P", "voltMes", "w"));
}

TEST(Probe, RecordsTheVoltageOfTheNodeHoldingTheNamedPins)
{
    // The probe shares the id of the part it measures, so its ring names
    // read as that part's pin ids.
    PartCircuit c(metered(item("Probe", "Resistor-2", {{"voltMes", "lPin"}})));
    Probe* probe = probe_of(c, "Resistor-2");
    ASSERT_NE(probe, nullptr) << c.loadErrors();
    ASSERT_TRUE(c.set("Resistor-2", "voltMes", "rPin"));
    probe->setVoltMes("Wire-2-rPin");  // a different pin id on the same node: never matches
    c.start();
    c.windows(3);

    const std::vector<MeterSample> left = all_samples(ring_of(probe, "Resistor-2-lPin"));
    const std::vector<MeterSample> right = all_samples(ring_of(probe, "Resistor-2-rPin"));
    ASSERT_EQ(left.size(), 3u);
    ASSERT_EQ(right.size(), 3u);
    // 5 V x 4k / 5k; the wire meters' 1e6 S next to kilo-ohms cost the
    // solve some digits.
    EXPECT_NEAR(left.back().value, 4.0, 1e-6);
    EXPECT_NEAR(right.back().value, 0.0, 1e-6);
    EXPECT_TRUE(all_samples(ring_of(probe, "Resistor-2-Wire-2-rPin")).empty());
}

}  // namespace
