// The "tavrolin" handler and the real-time session behind it: the speed
// rule, parameter texts, the replies without a circuit, and how one run
// replaces another. Circuits here run without their timer thread; the test
// drives step windows itself.

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/Eventually.h"
#include "common/TestNames.h"
#include "framework/Circuit.h"
#include "kernel/SimMeter.h"
#include "kernel/Simulator.h"
#include "server/MessageFrontEnd.h"
#include "server/RealtimeSession.h"
#include "server/ResultPump.h"
#include "server/SimMessageHandler.h"
#include "serverTestSupport.h"

namespace {

using nlohmann::json;

// One row of the speed table: the text sent, the factor speed_factor_from_text must return for it,
// and whether the conversion flag must come back true.
struct SpeedCase
{
    const char* text;
    double factor;
    bool converted;
};

// Lets gtest name a failing row by its text instead of printing raw bytes.
void PrintTo(const SpeedCase& c, std::ostream* os)
{
    *os << "speed text \"" << c.text << "\"";
}

class SpeedTexts : public ::testing::TestWithParam<SpeedCase>
{
};

TEST_P(SpeedTexts, GiveTheFactorOfTheirLeadingInteger)
{
    const SpeedCase& c = GetParam();
    // Starts as the opposite of the expected flag, so a call that never writes the flag fails the
    // second check.
    bool converted = !c.converted;
    EXPECT_DOUBLE_EQ(speed_factor_from_text(c.text, &converted), c.factor) << c.text;
    EXPECT_EQ(converted, c.converted) << c.text;
}

// The rows show 1 through 30 giving a tenth of the integer ("30" gives 3.0), larger integers
// growing much faster ("100" gives about 3290), and "0" giving about 0.149 rather than zero. Only
// the leading integer counts: " 7" and "+5" convert, "12abc" gives 1.2 and "2.7" gives 0.2. Texts
// with no integer, or with one too large for an int such as "12345678901", give 0.8 with the flag
// false.
INSTANTIATE_TEST_SUITE_P(Speed, SpeedTexts,
                         ::testing::Values(SpeedCase{"10", 1.0, true}, SpeedCase{"30", 3.0, true},
                                           SpeedCase{"1", 0.1, true}, SpeedCase{"31", 3.315512754226943, true},
                                           SpeedCase{"40", 8.154845485377136, true},
                                           SpeedCase{"50", 22.16716829679195, true},
                                           SpeedCase{"100", 3289.8994752853755, true},
                                           SpeedCase{"0", 0.14936120510359183, true}, SpeedCase{" 7", 7 * 0.1, true},
                                           SpeedCase{"+5", 0.5, true}, SpeedCase{"12abc", 1.2000000000000002, true},
                                           SpeedCase{"2.7", 0.2, true}, SpeedCase{"abc", 0.8, false},
                                           SpeedCase{"", 0.8, false}, SpeedCase{"-", 0.8, false},
                                           SpeedCase{"12345678901", 0.8, false}, SpeedCase{"-12345678901", 0.8, false}),
                         tarnek_test::named_by([](const SpeedCase& c) { return tarnek_test::spelled(c.text); }));

// A circuit without its timer thread: nothing steps it unless the test does.
std::unique_ptr<Circuit> manual_circuit(const std::string& text)
{
    auto circuit = std::make_unique<Circuit>(text);
    // With manual ticks the simulator only advances when the test calls runCircuit.
    circuit->getSimulator()->setManualTicks(true);
    return circuit;
}

// What the running circuit keeps: whatever the host sends, a finite factor
// within the Simulator's bounds (negative settings included).
class SpeedBounds : public ::testing::TestWithParam<std::string>
{
};

TEST_P(SpeedBounds, StoredFactorIsFinitePositiveAndBounded)
{
    CapturedConsole console;
    // The session builds its circuit through manual_circuit, so no timer thread runs while the
    // speed is read back.
    RealtimeSession session(manual_circuit);
    ASSERT_TRUE(session.start("", std::make_shared<FakeConnection>()));
    // The texts cover the int extremes, zero, negatives, a value far past the table and a text
    // that is no number; each must still end above zero and no higher than kMaxSpeed.
    session.setSpeed(GetParam());
    const double speed = session.circuit()->getSimulator()->getSpeed();
    EXPECT_TRUE(std::isfinite(speed)) << GetParam();
    EXPECT_GT(speed, 0.0) << GetParam();
    EXPECT_LE(speed, Simulator::kMaxSpeed) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Speed, SpeedBounds,
                         ::testing::Values("-5", "-2147483648", "0", "7117", "100000", "2147483647", "abc"),
                         tarnek_test::named_by(&tarnek_test::spelled));

TEST(SpeedSetting, ATextThatIsNoNumberLogsTheConversionFailureAndSets08)
{
    CapturedConsole console;
    RealtimeSession session(manual_circuit);
    ASSERT_TRUE(session.start("", std::make_shared<FakeConnection>()));
    session.setSpeed("abc");
    EXPECT_DOUBLE_EQ(session.circuit()->getSimulator()->getSpeed(), 0.8);
    // The logged line must contain "stoi" followed directly by a newline.
    EXPECT_NE(console.text().find("速度设置错误: stoi\n"), std::string::npos) << console.text();
}

TEST(ParamText, StringsAsTheyAreOthersAsCompactJson)
{
    struct Case
    {
        json value;
        const char* text;
    } cases[] = {{"2 kΩ", "2 kΩ"}, {true, "true"}, {false, "false"},  {2.5, "2.5"},
                 {12, "12"},       {-3, "-3"},     {1e300, "1e+300"}, {"", ""}};
    // Strings come back without quotes, the empty string included, while numbers and booleans are
    // dumped compactly, so 1e300 reads "1e+300".
    for (const Case& c : cases)
        EXPECT_EQ(param_text(c.value), c.text) << c.value.dump();
}

// --- The handler through the front end, with no circuit started ---

std::vector<std::string> sent(FakeConnection& connection)
{
    // The pump writes frames from its own thread, so the list is copied under the connection's
    // mutex rather than read in place.
    std::lock_guard<std::mutex> lock(connection.mutex);
    return connection.sent;
}

TEST(SimMessageHandler, WithoutACircuitOnlyTheUpdateAnswersAndSaysSo)
{
    CapturedConsole console;
    auto connection = std::make_shared<FakeConnection>();
    // Stop, pause, resume and a bad speed must all be silent: no reply and, for the speed, no
    // conversion log.
    for (const char* message : {R"({"module":"tavrolin","operation":"Stop_Tavrolin"})",
                                R"({"module":"tavrolin","operation":"Pause_Tavrolin"})",
                                R"({"module":"tavrolin","operation":"Resume_Tavrolin"})",
                                R"({"module":"tavrolin","operation":"SetSpeed_Tavrolin","params":{"Speed":"abc"}})"})
        handle_host_message(message, connection);
    EXPECT_TRUE(sent(*connection).empty());
    EXPECT_EQ(console.text().find("stoi"), std::string::npos) << "no speed is set without a circuit";

    // The attribute update is the one operation that answers without a circuit, with an error text
    // and updateCmpResult false.
    handle_host_message(R"({"module":"tavrolin","operation":"Update_Tavrolin_Attr","params":)"
                        R"({"updateCirID":"Resistor-1","attrInput":"Resistance","updateValue":"2 kΩ"}})",
                        connection);
    EXPECT_EQ(sent(*connection),
              std::vector<std::string>{R"({"error":"Circuit not initialized","updateCmpResult":false})"});
}

// --- Sessions ---

// A meter with one record that the test fills by running windows.
class StepMeter : public SimMeter
{
public:
    // The record is named "Probe-1-x", the key the pump's frames carry it under.
    StepMeter() : data("Probe-1-x", 1000) {}
    // Every window adds one sample of value 1.0 at the time the simulator passes in, so the ring's
    // length counts the windows run.
    void sample(std::uint64_t time) override { data.ring.push(MeterSample{time, 1.0}); }
    // Hands out a pointer to the member, so the meter must outlive whatever reads the map.
    MeterDataMap getData() override { return {{data.name, &data}}; }
    MeterData data;
};

class SessionTest : public ::testing::Test
{
protected:
    // Circuits without a timer thread, each with a meter of the test's own
    // (its records are what the pump streams).
    RealtimeSession::CircuitBuilder manualCircuits()
    {
        return [this](const std::string& text) {
            ++built;
            // Both singletons being null here means the previous run was torn down before this
            // build began; the second-start test checks this flag.
            previousGoneAtBuild = Circuit::self() == nullptr && Simulator::self() == nullptr;
            auto circuit = manual_circuit(text);
            // The simulator reads a constant wall clock of 1000 instead of the real one.
            circuit->getSimulator()->setWallClock([] { return std::int64_t{1000}; });
            meters.push_back(std::make_unique<StepMeter>());
            // The fixture keeps ownership of the meter; the simulator only gets its address.
            circuit->getSimulator()->addMeter(meters.back().get());
            return circuit;
        };
    }

    void windows(RealtimeSession& session, int count)
    {
        // Each runCircuit call is one step window, the work a timer tick would otherwise trigger.
        for (int i = 0; i < count; ++i)
            session.circuit()->getSimulator()->runCircuit();
    }

    CapturedConsole console;
    // Circuits the builder has made across all starts in one test.
    int built = 0;
    bool previousGoneAtBuild = false;
    // Outlive the sessions declared in the tests (destroyed after them).
    std::vector<std::unique_ptr<StepMeter>> meters;
};

TEST_F(SessionTest, AStartedRunStreamsToItsConnectionAndLogsStartSimOk)
{
    RealtimeSession session(manualCircuits());
    auto host = std::make_shared<FakeConnection>();
    ASSERT_TRUE(session.start("", host));
    ASSERT_NE(session.pump(), nullptr);
    EXPECT_TRUE(session.pump()->running());
    EXPECT_NE(console.text().find("StartSim_Ok\n"), std::string::npos);

    windows(session, 3);
    // The pump sends on its own thread, so the test polls until the first frame arrives instead of
    // checking at once.
    ASSERT_TRUE(eventually([&] { return !sent(*host).empty(); }));
    // A frame is a JSON object keyed by the meter's record name.
    EXPECT_TRUE(json::parse(sent(*host).front()).contains("Probe-1-x"));
}

TEST_F(SessionTest, ASecondStartEndsTheFirstRunAndPumpBeforeBuildingAndStreamsOnlyTheNewRun)
{
    RealtimeSession session(manualCircuits());
    auto first = std::make_shared<FakeConnection>();
    auto second = std::make_shared<FakeConnection>();
    ASSERT_TRUE(session.start("", first));
    windows(session, 2);
    ASSERT_TRUE(eventually([&] { return !sent(*first).empty(); }));

    // The run is replaced in place: the first circuit and pump must be gone before the builder
    // runs again.
    ASSERT_TRUE(session.start("", second));
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(previousGoneAtBuild) << "the first circuit still existed when the second was built";
    // Frames the first connection holds at the switch; the count must not grow after it.
    const std::size_t firstFrames = sent(*first).size();

    windows(session, 2);
    // The new run's samples from its first one on: everything in the new
    // meter's ring reaches the second connection, nothing the first.
    std::uint64_t cursor = 0;
    // Reading from cursor 0 returns every sample the new meter holds, which is what the second
    // connection must receive in total.
    const std::size_t written = meters.back()->data.ring.readSince(cursor).size();
    ASSERT_GT(written, 0u);
    const auto received = [&] {
        std::size_t count = 0;
        for (const std::string& frame : sent(*second))
            count += json::parse(frame).at("Probe-1-x").size();
        return count;
    };
    EXPECT_TRUE(eventually([&] { return received() >= written; }));
    // Ending the session stops the pump, so the count is final from here and must equal the
    // samples written: none lost, none sent twice.
    session.end();
    EXPECT_EQ(received(), written);
    // Samples of the new run never reach the old connection.
    EXPECT_EQ(sent(*first).size(), firstFrames);
}

TEST_F(SessionTest, ACircuitThatCannotBeBuiltStartsNeitherRunNorPump)
{
    RealtimeSession session([](const std::string&) -> std::unique_ptr<Circuit> { throw std::runtime_error("boom"); });
    EXPECT_FALSE(session.start("<circuit", std::make_shared<FakeConnection>()));
    EXPECT_EQ(session.circuit(), nullptr);
    EXPECT_EQ(session.pump(), nullptr);
    const std::string log = console.text();
    // The exception's message follows a fixed prefix in the error line.
    EXPECT_NE(log.find("Error: Start_Tavrolin: the circuit could not be built: boom\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("StartSim_Ok"), std::string::npos) << log;

    // Nothing to act on: no update applies, run controls do nothing.
    EXPECT_EQ(session.update("Resistor-1", "Resistance", "1"), std::nullopt);
    // Both calls must simply do nothing without a circuit.
    session.stop();
    session.setSpeed("10");
}

TEST_F(SessionTest, AFailedStartEndsTheRunThatWentBefore)
{
    // The first start succeeds; setting this makes the next build throw.
    bool fail = false;
    RealtimeSession::CircuitBuilder manual = manualCircuits();
    RealtimeSession session([&](const std::string& text) -> std::unique_ptr<Circuit> {
        if (fail)
            throw std::runtime_error("bad text");
        return manual(text);
    });
    ASSERT_TRUE(session.start("", std::make_shared<FakeConnection>()));
    fail = true;
    // A start that fails still tears down the run before it, so no circuit or simulator is left
    // behind.
    EXPECT_FALSE(session.start("", std::make_shared<FakeConnection>()));
    EXPECT_EQ(session.circuit(), nullptr);
    // The simulator's singleton is cleared too, not only the session's pointer.
    EXPECT_EQ(Simulator::self(), nullptr);
}

TEST_F(SessionTest, RunControlsReachTheCurrentRun)
{
    RealtimeSession session(manualCircuits());
    ASSERT_TRUE(session.start("", std::make_shared<FakeConnection>()));
    Simulator* sim = session.circuit()->getSimulator();
    session.pause();
    // Each control is checked on the current circuit's simulator right after the call.
    EXPECT_EQ(sim->simState(), Simulator::kPaused);
    session.resume();
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
    session.setSpeed("20");
    // "20" gives 2.0, a tenth of the integer as in the speed table.
    EXPECT_DOUBLE_EQ(sim->getSpeed(), 2.0);
    // A component name the circuit does not have yields false, not nullopt.
    EXPECT_EQ(session.update("Nothing-1", "Resistance", "1"), std::optional<bool>(false));
    session.stop();
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
    // A stopped circuit stays current, and so does its pump.
    EXPECT_EQ(session.circuit()->getSimulator(), sim);
    // stop does not end the pump.
    EXPECT_TRUE(session.pump()->running());
}

}  // namespace
