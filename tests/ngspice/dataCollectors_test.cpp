// The collectors fed with hand-built ngspice point records.

#include "ngspice/dataCollectors.h"
#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"
#include "ngspiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {

// One point record as ngspice hands it over.
class Record
{
public:
    // A builder: each call adds one entry in call order, and null adds a null entry pointer. get
    // fills the record with the count, index 0 and the pointer array. The pointer it returns is
    // valid only while the Record lives; inside one call expression the temporary lasts until the
    // call returns.
    Record& real(const std::string& name, double value) { return add(name, value, 0, false); }
    Record& complex(const std::string& name, double re, double im) { return add(name, re, im, true); }
    Record& null()
    {
        pointers_.push_back(nullptr);
        return *this;
    }
    pvecvaluesall get()
    {
        all_.veccount = static_cast<int>(pointers_.size());
        all_.vecindex = 0;
        all_.vecsa = pointers_.data();
        return &all_;
    }

private:
    Record& add(const std::string& name, double re, double im, bool isComplex)
    {
        names_.push_back(name);
        values_.push_back(vecvalues{names_.back().data(), re, im, false, isComplex});
        pointers_.push_back(&values_.back());
        return *this;
    }

    std::deque<std::string> names_;  // stable addresses
    // Values, like names, sit in deques so the pointers kept in pointers_ stay valid as entries
    // are added.
    std::deque<vecvalues> values_;
    std::vector<pvecvalues> pointers_;
    vecvaluesall all_{};
};

// Each test registers its own probes; the table is program-wide, so points
// are read from the probes this test registered.
class Collectors : public ::testing::Test
{
protected:
    // Each test starts as a transient with no start time, no ammeters, no event nodes and no
    // stored points. Registrations from earlier tests stay in the shared table.
    void SetUp() override
    {
        BridgeRunState& state = run_state();
        state.analysis_kind = ANALYSIS_TRAN;
        state.analysis_start = 0;
        state.ammeter_list.clear();
        state.event_node_names.clear();
        clear_probe_points();
    }
};

TEST_F(Collectors, TransientStoresProbedVoltagesAtTheTime)
{
    register_probe("V(1)", analog_probe);
    register_probe("V(2)", analog_probe);
    // The entries come in an order different from the registration order. The unregistered V(3) is
    // ignored, and the x value comes from the "time" entry at the end.
    collect_tran_point(Record().real("V(2)", 2.0).real("V(1)", 1.0).real("V(3)", 3.0).real("time", 1e-6).get());
    EXPECT_EQ(point_pairs(table_probe("V(1)", analog_probe).voltData), (Points{{1e-6, 1.0}}));
    EXPECT_EQ(point_pairs(table_probe("V(2)", analog_probe).voltData), (Points{{1e-6, 2.0}}));
}

TEST_F(Collectors, TransientDropsPointsBeforeTheStart)
{
    register_probe("V(1)", analog_probe);
    run_state().analysis_start = 2e-6;
    collect_tran_point(Record().real("V(1)", 1.0).real("time", 1e-6).get());
    EXPECT_TRUE(table_probe("V(1)", analog_probe).voltData.empty());
    // A point at exactly the start time is kept.
    collect_tran_point(Record().real("V(1)", 1.5).real("time", 2e-6).get());
    EXPECT_EQ(point_pairs(table_probe("V(1)", analog_probe).voltData), (Points{{2e-6, 1.5}}));
}

TEST_F(Collectors, ValuesAfterTheScaleAndNullEntriesAreSkipped)
{
    register_probe("V(1)", analog_probe);
    // A null entry is skipped. V(1) comes after the "time" scale entry and is not read, so nothing
    // is stored.
    collect_tran_point(Record().null().real("time", 1e-6).real("V(1)", 1.0).get());
    EXPECT_TRUE(table_probe("V(1)", analog_probe).voltData.empty());
}

// Probes V(1) analog and digital, V(2) of type 2, "out" analog.
void register_four_probes()
{
    register_probe("V(1)", analog_probe);
    register_probe("V(1)", digital_probe);
    // Type 2 is neither the analog nor the digital probe type.
    register_probe("V(2)", 2);
    register_probe("out", analog_probe);
}

TEST_F(Collectors, EveryProbeCarryingTheNameGetsThePoint)
{
    register_four_probes();
    collect_tran_point(Record().real("V(1)", 4.0).real("V(2)", 1.0).real("time", 1e-6).get());
    EXPECT_EQ(point_pairs(table_probe("V(1)", analog_probe).voltData), (Points{{1e-6, 4.0}}));
    // The digital probe stores the 4.0 V value as level 1 in its digital list, not as a voltage.
    EXPECT_EQ(point_pairs(table_probe("V(1)", digital_probe).digitalData), (Points{{1e-6, 1.0}}));
    EXPECT_TRUE(table_probe("V(1)", digital_probe).voltData.empty());
    // A probe of type 2 never receives points.
    const WaveProbe other = table_probe("V(2)", 2);
    EXPECT_TRUE(other.voltData.empty() && other.digitalData.empty() && other.currentData.empty());
    // The "out" probe gets nothing from V(...) entries.
    EXPECT_TRUE(table_probe("out", analog_probe).voltData.empty());
}

TEST_F(Collectors, TwoEntriesWithOneNameGiveTwoPoints)
{
    register_four_probes();
    // Two entries with the same name at one time give two points at that time, in entry order.
    collect_tran_point(Record().real("V(1)", 1.0).real("V(1)", 2.0).real("time", 2.0).get());
    EXPECT_EQ(point_pairs(table_probe("V(1)", analog_probe).voltData), (Points{{2.0, 1.0}, {2.0, 2.0}}));
}

TEST_F(Collectors, NamesMatchWithoutRegardToCase)
{
    register_four_probes();
    collect_tran_point(Record().real("v(1)", 3.0).real("OUT", 7.0).real("time", 1.0).get());
    EXPECT_EQ(point_pairs(table_probe("V(1)", analog_probe).voltData), (Points{{1.0, 3.0}}));
    EXPECT_EQ(point_pairs(table_probe("out", analog_probe).voltData), (Points{{1.0, 7.0}}));
}

TEST_F(Collectors, UnmatchedNamesStoreNothing)
{
    register_four_probes();
    collect_tran_point(Record().real("V(9)", 3.0).real("V(11)", 3.0).real("time", 1.0).get());
    for (const auto& [name, type] : std::vector<std::pair<std::string, int32_t>>{
             {"V(1)", analog_probe}, {"V(1)", digital_probe}, {"V(2)", 2}, {"out", analog_probe}}) {
        const WaveProbe p = table_probe(name, type);
        EXPECT_TRUE(p.voltData.empty() && p.digitalData.empty()) << name;
    }
}

TEST_F(Collectors, NamedNodeMatchesWithoutRegardToCase)
{
    register_probe("oUT", analog_probe);  // the host's naming of node "OUT"
    collect_tran_point(Record().real("out", 2.0).real("time", 1e-3).get());
    EXPECT_EQ(point_pairs(table_probe("oUT", analog_probe).voltData), (Points{{1e-3, 2.0}}));
}

TEST_F(Collectors, ProbesSharingAVectorGetOnePointEach)
{
    register_probe("V(7)", analog_probe);
    register_probe("V(7)", digital_probe);
    // V(7) and v(7) are separate registrations. The single V(7) entry gives each of them one
    // point, not two.
    register_probe("v(7)", analog_probe);
    collect_tran_point(Record().real("V(7)", 4.0).real("time", 1.0).get());
    EXPECT_EQ(point_pairs(table_probe("V(7)", analog_probe).voltData), (Points{{1.0, 4.0}}));
    EXPECT_EQ(point_pairs(table_probe("V(7)", digital_probe).digitalData), (Points{{1.0, 1.0}}));
    EXPECT_EQ(point_pairs(table_probe("v(7)", analog_probe).voltData), (Points{{1.0, 4.0}}));
}

TEST_F(Collectors, AmmeterCurrentFromTwoNodeVoltages)
{
    register_probe("xAM1", analog_probe);
    // The current is the first node's voltage minus the second's, times 1000. Here 1.002 - 1.000
    // gives 2.0.
    run_state().ammeter_list.push_back(AmmeterProbe{0, "XAM1", {{"V(3)", 0.0}, {"V(5)", 0.0}}});
    collect_tran_point(Record().real("V(3)", 1.002).real("V(5)", 1.000).real("time", 1e-6).get());
    const Points currents = point_pairs(table_probe("xAM1", analog_probe).currentData);
    ASSERT_EQ(currents.size(), 1u);
    EXPECT_EQ(currents[0].first, 1e-6);
    EXPECT_NEAR(currents[0].second, 2.0, 1e-9);
    // After the point, the ammeter entry carries the registered spelling of the name, and its
    // count is back at 0.
    EXPECT_EQ(run_state().ammeter_list[0].name, "xAM1");
    EXPECT_EQ(run_state().ammeter_list[0].count, 0);
}

TEST_F(Collectors, AmmeterOnGroundGivesACurrentEverySecondPoint)
{
    register_probe("xAM2", analog_probe);
    // An empty second node name stands for ground.
    run_state().ammeter_list.push_back(AmmeterProbe{0, "XAM2", {{"V(4)", 0.0}, {"", 0.0}}});
    for (int i = 1; i <= 4; ++i)
        collect_tran_point(Record().real("V(4)", 0.001 * i).real("time", i).get());
    // A current is stored only on every second row, from that row's node voltage times 1000: 0.002
    // at time 2 gives 2.0, and 0.004 at time 4 gives 4.0.
    EXPECT_EQ(point_pairs(table_probe("xAM2", analog_probe).currentData), (Points{{2, 2.0}, {4, 4.0}}));
}

TEST_F(Collectors, DcSweepStoresEveryPoint)
{
    register_probe("V(1)", analog_probe);
    run_state().analysis_kind = ANALYSIS_DC;
    run_state().analysis_start = 5;  // not used by DC sweeps
    // SendData picks the collector by analysis kind. For DC the x value is the "v-sweep" entry,
    // and analysis_start is not applied.
    ngspice_callbacks::SendData(Record().real("V(1)", 2.5).real("v-sweep", 1.0).get(), 2, 0, nullptr);
    EXPECT_EQ(point_pairs(table_probe("V(1)", analog_probe).voltData), (Points{{1.0, 2.5}}));
}

TEST_F(Collectors, AcGainAndPhaseOfComplexValues)
{
    register_probe("V(2)", analog_probe);
    run_state().analysis_kind = ANALYSIS_AC;
    // The gain of 1 + 1i is 20 log10(sqrt 2), about 3.0103 dB, and its phase is 45 degrees. The x
    // value is the real part of "frequency".
    ngspice_callbacks::SendData(Record().complex("V(2)", 1, 1).complex("frequency", 1000, 0).get(), 2, 0, nullptr);
    const WaveProbe p = table_probe("V(2)", analog_probe);
    ASSERT_EQ(p.gainData.size(), 1u);
    EXPECT_EQ(p.gainData[0].x, 1000);
    EXPECT_NEAR(p.gainData[0].y, 3.0103, 1e-4);
    EXPECT_NEAR(p.phaseData.at(0).y, 45, 1e-12);

    // A real value of a probed vector gives nothing.
    clear_probe_points();
    // In an AC record, a real value of a probed vector stores no gain or phase point.
    collect_ac_point(Record().real("V(2)", 1).complex("frequency", 1000, 0).get());
    EXPECT_TRUE(table_probe("V(2)", analog_probe).gainData.empty());
}

TEST_F(Collectors, AcZeroMagnitudeAndHugeValues)
{
    register_probe("V(2)", analog_probe);
    // A magnitude of 0 gives a gain of minus infinity.
    collect_ac_point(Record().complex("V(2)", 0, 0).complex("frequency", 10, 0).get());
    // Squaring 1e300 would overflow a double. The expected gain 20 (300 + log10 sqrt 2) shows the
    // magnitude is found without that overflow, and the phase of -1 + 1i is 135 degrees.
    collect_ac_point(Record().complex("V(2)", -1e300, 1e300).complex("frequency", 20, 0).get());
    const WaveProbe p = table_probe("V(2)", analog_probe);
    ASSERT_EQ(p.gainData.size(), 2u);
    EXPECT_TRUE(std::isinf(p.gainData[0].y) && p.gainData[0].y < 0);
    EXPECT_NEAR(p.gainData[1].y, 20 * (300 + std::log10(std::sqrt(2.0))), 1e-9);  // no overflow
    EXPECT_NEAR(p.phaseData[1].y, 135, 1e-9);
}

TEST_F(Collectors, AcDigitalProbeGetsTheLevelOfGainThenOfPhase)
{
    register_probe("V(3)", digital_probe, 0, -50);
    // 0 - 2i has a magnitude of 2, about 6 dB, and a phase of -90 degrees. The digital probe gets
    // two points at the same frequency, the gain's level first and then the phase's.
    collect_ac_point(Record().complex("V(3)", 0, -2).complex("frequency", 50, 0).get());
    // Gain 6 dB reads 1, phase -90 degrees reads 0.
    EXPECT_EQ(point_pairs(table_probe("V(3)", digital_probe).digitalData), (Points{{50, 1.0}, {50, 0.0}}));
}

TEST_F(Collectors, AcDropsFrequenciesBelowTheStart)
{
    register_probe("V(2)", analog_probe);
    run_state().analysis_start = 100;
    // 10 Hz is below the start of 100 Hz, so nothing is stored.
    collect_ac_point(Record().complex("V(2)", 1, 0).complex("frequency", 10, 0).get());
    EXPECT_TRUE(table_probe("V(2)", analog_probe).gainData.empty());
}

TEST_F(Collectors, OtherAnalysisKindsStoreNothing)
{
    register_probe("V(1)", analog_probe);
    run_state().analysis_kind = ANALYSIS_NONE;
    // With no analysis kind set, SendData stores nothing, even for a record with a "time" entry.
    ngspice_callbacks::SendData(Record().real("V(1)", 1).real("time", 1).get(), 2, 0, nullptr);
    EXPECT_TRUE(table_probe("V(1)", analog_probe).voltData.empty());
}

TEST_F(Collectors, EventNodeEventsAtOrAfterTheStart)
{
    register_probe("V(d1)", digital_probe, 0.9, 0.1);
    register_probe("V(d1)", analog_probe);
    char name[] = "d1";
    char type[] = "d";
    // Maps event index 4 to node "d1", which the later events refer to by index.
    ngspice_callbacks::SendInitEvtData(4, 5, name, type, 0, nullptr);
    run_state().analysis_start = 1e-6;
    char one[] = "1s";
    // This event at 0.5 us is before the 1 us start and is dropped. The event exactly at the start
    // is kept.
    ngspice_callbacks::SendEvtData(4, 0.5e-6, 1.0, one, nullptr, 0, 0, 0, nullptr);
    ngspice_callbacks::SendEvtData(4, 1e-6, 1.0, one, nullptr, 0, 0, 0, nullptr);
    // An event with no value text still stores its value of 0.5.
    ngspice_callbacks::SendEvtData(4, 2e-6, 0.5, nullptr, nullptr, 0, 0, 0, nullptr);
    // Index 9 was never announced: its event stores nothing.
    ngspice_callbacks::SendEvtData(9, 3e-6, 1.0, one, nullptr, 0, 0, 0, nullptr);

    EXPECT_EQ(point_pairs(table_probe("V(d1)", digital_probe).digitalData), (Points{{1e-6, 1.0}, {2e-6, 0.5}}));
    // The node was never delivered as an analog vector, so the analog probe also receives the
    // event values.
    EXPECT_EQ(point_pairs(table_probe("V(d1)", analog_probe).voltData), (Points{{1e-6, 1.0}, {2e-6, 0.5}}));
}

TEST_F(Collectors, EventNodeDeliveredAsAnalogVectorIsMarked)
{
    register_probe("V(d2)", analog_probe);
    register_probe("V(d2)", digital_probe, 0.9, 0.1);
    // The event node is named directly, without SendInitEvtData. The V(d2) row then marks it, and
    // that changes what each probe receives afterwards.
    run_state().event_node_names[1] = "d2";
    collect_tran_point(Record().real("V(d2)", 0.7).real("time", 1e-6).get());
    record_event_point("d2", 2e-6, 1.0);

    // The analog probe takes the analog vector's points only; the digital
    // probe takes the event's levels only.
    EXPECT_EQ(point_pairs(table_probe("V(d2)", analog_probe).voltData), (Points{{1e-6, 0.7}}));
    EXPECT_EQ(point_pairs(table_probe("V(d2)", digital_probe).digitalData), (Points{{2e-6, 1.0}}));
}

TEST_F(Collectors, AnEventNodesVectorIsMarkedWhateverTheCaseOfItsLetters)
{
    struct Case
    {
        const char* node;
        const char* vector;
        bool marked;
    } cases[] = {{"m1", "V(m1)", true},   {"m2", "v(M2)", true},   {"M3", "V(m3)", true},
                 {"m4", "V(m44)", false}, {"m5", "V(m5", false},   {"m6", "m6", false},
                 {"m7", "I(m7)", false},  {"m8", "V(m8))", false}, {"", "V()", true}};
    int index = 100;
    for (const Case& c : cases)
        run_state().event_node_names[index++] = c.node;
    for (const Case& c : cases) {
        collect_tran_point(Record().real(c.vector, 1.0).real("time", 1e-6).get());
        EXPECT_EQ(probe_table().isAnalogEventNode(std::string("V(") + c.node + ")"), c.marked) << c.vector;
    }
}

TEST_F(Collectors, SecondRunHoldsOnlyItsOwnPoints)
{
    register_probe("V(1)", analog_probe);
    register_probe("V(8)", analog_probe);
    collect_tran_point(Record().real("V(1)", 1).real("V(8)", 8).real("time", 1).get());
    // Stored points are removed while the registrations stay, so V(8) is still registered but
    // empty.
    clear_probe_points();  // as the next run begins
    collect_tran_point(Record().real("V(1)", 2).real("time", 2).get());
    EXPECT_EQ(point_pairs(table_probe("V(1)", analog_probe).voltData), (Points{{2, 2.0}}));
    EXPECT_TRUE(table_probe("V(8)", analog_probe).voltData.empty());
}

}  // namespace
