// Points of an announced plot, as ngspice reports them: the vector list
// first (SendInitData), then every point with the same name texts. They
// are stored through the map made at the announcement, and the rows that
// libngspice adds while its event functions are registered are dropped.

#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"
#include "ngspice/dataCollectors.h"
#include "ngspice/ngspiceCallbacks.h"
#include "ngspiceTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A plot: its announcement, then rows of values in the announced order,
// reported with the announced name texts.
class Plot
{
public:
    // Names, infos and values are kept in deques because push_back on a deque leaves existing
    // elements in place. The name pointers kept in infos_ and values_ therefore stay valid. Each
    // vecinfo gets its index and name, and each vecvalues starts as a real 0 that is neither a
    // scale nor complex.
    explicit Plot(const std::vector<std::string>& names) : names_(names.begin(), names.end())
    {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            infos_.push_back(vecinfo{static_cast<int>(i), names_[i].data(), true, nullptr, nullptr});
            values_.push_back(vecvalues{names_[i].data(), 0, 0, false, false});
        }
        for (std::size_t i = 0; i < names_.size(); ++i) {
            infoPointers_.push_back(&infos_[i]);
            valuePointers_.push_back(&values_[i]);
        }
        // all_ is built once and reused for every row, so each row is reported with the same name
        // pointers that were announced.
        all_.veccount = static_cast<int>(names_.size());
        all_.vecsa = valuePointers_.data();
    }

    void announce()
    {
        char name[] = "plot";
        // The same "plot" text fills the plot's four name fields. The count and the info pointers
        // describe the vectors in their announced order.
        vecinfoall info{name, name, name, name, static_cast<int>(names_.size()), infoPointers_.data()};
        ngspice_callbacks::SendInitData(&info, 0, nullptr);
    }

    // Overwrites the values in place but keeps each entry's announced name pointer. If fewer
    // values than names are given, the remaining entries keep their last values. The whole record
    // is then reported.
    void row(const std::vector<double>& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            values_[i] = vecvalues{values_[i].name, values[i], 0, false, false};
        ngspice_callbacks::SendData(&all_, all_.veccount, 0, nullptr);
    }

    // Works like row, but marks every entry as complex, with the pair's second number as the
    // imaginary part.
    void complexRow(const std::vector<std::pair<double, double>>& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            values_[i] = vecvalues{values_[i].name, values[i].first, values[i].second, false, true};
        ngspice_callbacks::SendData(&all_, all_.veccount, 0, nullptr);
    }

private:
    std::deque<std::string> names_;
    std::deque<vecinfo> infos_;
    std::deque<vecvalues> values_;
    std::vector<pvecinfo> infoPointers_;
    std::vector<pvecvalues> valuePointers_;
    vecvaluesall all_{};
};

// The run state and probe table are shared by the whole program, so SetUp clears what earlier
// tests left in them. TearDown forgets the announced vectors, so this test's map is not used for
// rows in the next test, and it clears the two flags that some tests set.
class AnnouncedVectors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BridgeRunState& state = run_state();
        state.analysis_start = 0;
        state.ammeter_list.clear();
        state.event_node_names.clear();
        state.event_functions = false;
        state.uic_transient = false;
        clear_probe_points();
    }
    void TearDown() override
    {
        forget_announced_vectors();
        run_state().event_functions = false;
        run_state().uic_transient = false;
    }
};

TEST_F(AnnouncedVectors, TransientPointsAndAmmeterCurrents)
{
    register_probe("V(41)", analog_probe);
    register_probe("V(41)", digital_probe);
    register_probe("xAM41", analog_probe);
    run_state().analysis_kind = ANALYSIS_TRAN;
    // The ammeter's name is spelled differently from the registered "xAM41". Its current comes
    // from the two listed node voltages.
    run_state().ammeter_list.push_back(AmmeterProbe{0, "XAM41", {{"V(41)", 0.0}, {"V(42)", 0.0}}});
    run_state().analysis_start = 1.5;
    // The vectors are announced in an order that differs from the probe order, and the time scale
    // comes last.
    Plot plot({"v1#branch", "V(42)", "V(41)", "time"});
    plot.announce();
    // At time 1, before the start of 1.5, no voltage is stored. At time 2 the 1 mV difference
    // between V(41) and V(42) gives a current of about 1.0, and at time 3 equal voltages give 0.
    plot.row({0, 1.000, 1.002, 1});
    plot.row({0, 4.000, 4.001, 2});
    plot.row({0, 0.000, 0.000, 3});

    // Before the start nothing is stored; the ammeter still counts.
    EXPECT_EQ(point_pairs(table_probe("V(41)", analog_probe).voltData), (Points{{2, 4.001}, {3, 0}}));
    // The digital probe on the same vector stores level 1 for 4.001 V and level 0 for 0 V.
    EXPECT_EQ(point_pairs(table_probe("V(41)", digital_probe).digitalData), (Points{{2, 1}, {3, 0}}));
    const Points currents = point_pairs(table_probe("xAM41", analog_probe).currentData);
    ASSERT_EQ(currents.size(), 2u);
    EXPECT_NEAR(currents[0].second, 1.0, 1e-9);
    EXPECT_EQ(currents[1], (std::pair<double, double>{3, 0}));
}

TEST_F(AnnouncedVectors, ExtraDcRowsAreDroppedOnlyWithTheEventFunctions)
{
    register_probe("V(43)", analog_probe);
    run_state().analysis_kind = ANALYSIS_DC;
    Plot plot({"V(43)", "v-sweep"});
    // The same rows are sent once with the event functions off and once with them on. Only the
    // second pass drops the repeated first row of each inner sweep.
    for (bool events : {false, true}) {
        clear_probe_points();
        run_state().event_functions = events;
        plot.announce();
        // Two inner sweeps; each begins with its first row twice.
        for (const auto& row :
             std::vector<std::vector<double>>{{0, 0}, {0, 0}, {0.5, 1}, {1, 2}, {3, 0}, {3, 0}, {3.5, 1}, {4, 2}})
            plot.row(row);
        const Points stored = point_pairs(table_probe("V(43)", analog_probe).voltData);
        if (events)
            EXPECT_EQ(stored, (Points{{0, 0}, {1, 0.5}, {2, 1}, {0, 3}, {1, 3.5}, {2, 4}}));
        else
            EXPECT_EQ(stored.size(), 8u);
    }
}

TEST_F(AnnouncedVectors, UicTransientLosesItsAddedFirstRow)
{
    register_probe("V(44)", analog_probe);
    run_state().analysis_kind = ANALYSIS_TRAN;
    run_state().event_functions = true;
    Plot plot({"V(44)", "time"});
    struct Case
    {
        bool uic;
        Points stored;
    } cases[] = {{true, {{1e-9, 1}, {2e-9, 2}}}, {false, {{0, 0}, {1e-9, 1}, {2e-9, 2}}}};
    for (const Case& c : cases) {
        clear_probe_points();
        run_state().uic_transient = c.uic;
        plot.announce();
        plot.row({0, 0});
        plot.row({1, 1e-9});
        plot.row({2, 2e-9});
        EXPECT_EQ(point_pairs(table_probe("V(44)", analog_probe).voltData), c.stored) << "uic " << c.uic;
    }
}

TEST_F(AnnouncedVectors, EventNodeAnnouncedAfterThePlotIsStillMarked)
{
    register_probe("V(d45)", analog_probe);
    run_state().analysis_kind = ANALYSIS_TRAN;
    Plot plot({"V(d45)", "time"});
    plot.announce();
    char name[] = "d45";
    char type[] = "d";
    // Index 45 is mapped to node "d45" only after the plot was announced. The next row still marks
    // V(d45) as an analog event node.
    ngspice_callbacks::SendInitEvtData(45, 46, name, type, 0, nullptr);
    plot.row({0.7, 1e-6});
    EXPECT_TRUE(probe_table().isAnalogEventNode("V(d45)"));
    // The analog vector gives the points; the event none.
    record_event_point("d45", 2e-6, 1.0);
    EXPECT_EQ(point_pairs(table_probe("V(d45)", analog_probe).voltData), (Points{{1e-6, 0.7}}));
}

TEST_F(AnnouncedVectors, AcGainAndPhase)
{
    register_probe("V(46)", analog_probe);
    run_state().analysis_kind = ANALYSIS_AC;
    Plot plot({"V(46)", "frequency"});
    plot.announce();
    // The start is set after the announcement and still applies to the rows that follow.
    run_state().analysis_start = 100;
    plot.complexRow({{1, 1}, {10, 0}});  // below the start frequency
    // The gain of 1 + 1i is 20 log10(sqrt 2), about 3.0103 dB, and its phase is 45 degrees. Only
    // this row, at 1000 Hz, is stored.
    plot.complexRow({{1, 1}, {1000, 0}});
    plot.row({1, 2000});  // a real value gives nothing
    const WaveProbe p = table_probe("V(46)", analog_probe);
    ASSERT_EQ(p.gainData.size(), 1u);
    EXPECT_EQ(p.gainData[0].x, 1000);
    EXPECT_NEAR(p.gainData[0].y, 3.0103, 1e-4);
    EXPECT_NEAR(p.phaseData.at(0).y, 45, 1e-12);
}

}  // namespace
