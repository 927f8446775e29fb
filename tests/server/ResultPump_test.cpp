// The result stream of real-time runs: which ring entries a pass takes, the
// message they make, and the pump thread against a Simulator driven by the
// test (no timer thread) and a recorded host connection.

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/Eventually.h"
#include "common/TestNames.h"
#include "kernel/SimMeter.h"
#include "kernel/Simulator.h"
#include "server/ResultPump.h"
#include "serverTestSupport.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Pushes samples whose times count on from 1 and whose values are time / 2.
struct Feed
{
    void push(MeterData& record, int count)
    {
        for (int i = 0; i < count; ++i) {
            ++time;
            record.ring.push(MeterSample{time, time / 2.0});
        }
    }
    std::uint64_t time = 0;
};

SimSnapshot snapshot_of(std::vector<MeterData*> meters, std::vector<ElementStatus*> statuses = {})
{
    return SimSnapshot{std::make_shared<const std::vector<MeterData*>>(std::move(meters)),
                       std::make_shared<const std::vector<ElementStatus*>>(std::move(statuses))};
}

json pairs(std::initializer_list<std::uint64_t> times)
{
    json result = json::array();
    for (std::uint64_t t : times)
        result.push_back(json::array({t, t / 2.0}));
    return result;
}

TEST(WireIds, OnlyTheExactFourLetterPrefixCounts)
{
    struct Case
    {
        const char* id;
        bool wire;
    } cases[] = {{"Wire-3", true},  {"Wire", true}, {"WireX", true},      {"Wir", false},
                 {"wire-3", false}, {"", false},    {"Probe-Wire", false}};
    for (const Case& c : cases)
        EXPECT_EQ(is_wire_id(c.id), c.wire) << c.id;
}

// One record of a given capacity: `before` samples, a pass, `between`
// samples, a second pass. What the second pass takes for it.
struct RangeCase
{
    const char* name;
    std::uint64_t capacity;
    int before;
    int between;
    json expected;  // null: the record is absent from the second pass
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name << ": capacity " << c.capacity << ", " << c.before << " then " << c.between;
}

class RingRanges : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(RingRanges, SecondPassTakesTheNewEntriesOldestFirst)
{
    const RangeCase& c = GetParam();
    MeterData record("Probe-1-R-lPin", c.capacity);
    ResultCollector collector;
    Feed feed;
    const SimSnapshot snapshot = snapshot_of({&record});

    feed.push(record, c.before);
    collector.collect(snapshot);
    feed.push(record, c.between);
    const json message = ResultCollector::toJson(collector.collect(snapshot));

    if (c.expected.is_null()) {
        EXPECT_TRUE(message.is_null()) << message.dump();
    } else {
        EXPECT_EQ(message, json({{"Probe-1-R-lPin", c.expected}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Pump, RingRanges,
                         ::testing::Values(RangeCase{"ThreeNewSamples", 5, 0, 3, pairs({1, 2, 3})},
                                           RangeCase{"OneNewSampleStillAnArray", 5, 0, 1, pairs({1})},
                                           RangeCase{"NothingNew", 5, 2, 0, json()},
                                           RangeCase{"EmptyRing", 5, 0, 0, json()},
                                           RangeCase{"WriterWrappedTailThenHead", 5, 3, 4, pairs({4, 5, 6, 7})},
                                           RangeCase{"FullRingOneMore", 5, 5, 1, pairs({6})},
                                           // A writer that went round by more than the capacity: the entries up
                                           // to the write index are the newest ones.
                                           RangeCase{"MoreThanCapacity", 5, 2, 12, pairs({13, 14})},
                                           // Exactly the capacity, or a multiple of it: the write index is back
                                           // where it was, yet the newest samples still go out (all but the one
                                           // the next write takes).
                                           RangeCase{"ExactlyCapacity", 5, 2, 5, pairs({4, 5, 6, 7})},
                                           RangeCase{"TwiceTheCapacity", 5, 2, 10, pairs({9, 10, 11, 12})},
                                           RangeCase{"ExactlyCapacityOnFirstPass", 4, 0, 4, pairs({2, 3, 4})},
                                           RangeCase{"CapacityOneEachPass", 1, 1, 1, pairs({2})},
                                           RangeCase{"CapacityOneSeveral", 1, 0, 3, pairs({3})}),
                         tarnek_test::named_by(&RangeCase::name));

// Wire meters and indicators take, of the same entries, only the newest; a
// pass after it with nothing new takes nothing.
TEST_P(RingRanges, NewestOnlyRecordsTakeTheNewestOfTheNewEntries)
{
    const RangeCase& c = GetParam();
    MeterData wire("Wire-1", c.capacity);
    ElementStatus led("Led-1", c.capacity);
    ResultCollector collector;
    const SimSnapshot snapshot = snapshot_of({&wire}, {&led});
    std::uint64_t time = 0;
    const auto push = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ++time;
            wire.ring.push(MeterSample{time, time / 2.0});
            led.ring.push(StatusSample{time, std::to_string(time)});
        }
    };

    push(c.before);
    collector.collect(snapshot);
    push(c.between);
    const json message = ResultCollector::toJson(collector.collect(snapshot));

    if (c.expected.is_null()) {
        EXPECT_TRUE(message.is_null()) << message.dump();
    } else {
        const std::uint64_t newest = c.expected.back().at(0).get<std::uint64_t>();
        EXPECT_EQ(message, json({{"Wire-1", json::array({newest, newest / 2.0})},
                                 {"Led-1", json::array({newest, std::to_string(newest)})}}));
    }
    EXPECT_TRUE(ResultCollector::toJson(collector.collect(snapshot)).is_null());
}

TEST(ResultMessage, WireRecordsSendOnlyTheirNewestSampleOthersEverySample)
{
    MeterData wire("Wire-3", 100);
    MeterData notWire("Wir", 100);
    MeterData lowerCase("wire-3", 100);
    Feed feed;
    for (int i = 0; i < 3; ++i) {
        for (MeterData* record : {&wire, &notWire, &lowerCase})
            feed.push(*record, 1);
    }
    ResultCollector collector;
    const json message = ResultCollector::toJson(collector.collect(snapshot_of({&wire, &notWire, &lowerCase})));
    EXPECT_EQ(message,
              json({{"Wire-3", json::array({7, 3.5})}, {"Wir", pairs({2, 5, 8})}, {"wire-3", pairs({3, 6, 9})}}));
}

TEST(ResultMessage, TextIsCompactSortedWithWholeNumbersAsDecimalsAndNaNAsNull)
{
    MeterData wire("Wire-1", 10);
    MeterData probe("Probe-2-Resistor-1-lPin", 10);
    wire.ring.push({5000000, 0.005});
    probe.ring.push({1000000, 5.0});
    probe.ring.push({2000000, std::nan("")});
    ResultCollector collector;
    EXPECT_EQ(ResultCollector::toJson(collector.collect(snapshot_of({&wire, &probe}))).dump(),
              R"({"Probe-2-Resistor-1-lPin":[[1000000,5.0],[2000000,null]],"Wire-1":[5000000,0.005]})");
}

TEST(ResultMessage, IndicatorsSendTheirNewestStateAsTextAndReplaceAMeterOfTheSameId)
{
    ElementStatus led("Led-1");
    led.ring.push({10, "0.25"});
    led.ring.push({20, "0.5"});
    MeterData sameId("Led-1", 10);
    sameId.ring.push({30, 1.0});
    ResultCollector collector;
    const SimSnapshot snapshot = snapshot_of({&sameId}, {&led});
    EXPECT_EQ(ResultCollector::toJson(collector.collect(snapshot)).dump(), R"({"Led-1":[20,"0.5"]})");

    // Nothing gained: no key, and no message at all.
    EXPECT_TRUE(ResultCollector::toJson(collector.collect(snapshot)).is_null());
    // One ring gained one entry: exactly one key.
    led.ring.push({40, "0.75"});
    EXPECT_EQ(ResultCollector::toJson(collector.collect(snapshot)).dump(), R"({"Led-1":[40,"0.75"]})");
}

// An indicator's record keeps only a few states; whatever number it took
// between two passes, an exact multiple of what it keeps included, the
// later pass sends the newest.
TEST(ResultMessage, EveryPassSendsTheNewestStateHoweverManyCameBetween)
{
    ElementStatus led("Led-1");
    ResultCollector collector;
    const SimSnapshot snapshot = snapshot_of({}, {&led});
    std::uint64_t time = 0;
    for (std::uint64_t between = 1; between <= 3 * ElementStatus::kCapacity + 1; ++between) {
        for (std::uint64_t i = 0; i < between; ++i) {
            ++time;
            led.ring.push({time, std::to_string(time)});
        }
        EXPECT_EQ(ResultCollector::toJson(collector.collect(snapshot)), json({{"Led-1", {time, std::to_string(time)}}}))
            << between << " states between the passes";
    }
    EXPECT_TRUE(ResultCollector::toJson(collector.collect(snapshot)).is_null());
}

TEST(ResultMessage, TwoRecordsOfOneNameKeepTheirOwnPositions)
{
    // Two ammeters in one circuit each keep a ring named after the same wire.
    MeterData first("Wire-1", 100);
    MeterData second("Wire-1", 100);
    ResultCollector collector;
    const SimSnapshot snapshot = snapshot_of({&first, &second});
    first.ring.push({1, 0.5});
    second.ring.push({1, 0.5});
    collector.collect(snapshot);
    first.ring.push({2, 1.0});
    second.ring.push({2, 1.0});
    const ResultCollector::Pass pass = collector.collect(snapshot);
    ASSERT_EQ(pass.meters.size(), 2u);
    EXPECT_EQ(pass.meters[0].samples.back().time, 2u);
    EXPECT_EQ(pass.meters[1].samples.back().time, 2u);
}

// A record freed with its element may be followed by a new one at the same
// address: the new one's newest state is sent even when its ring stands
// where the freed one's did.
TEST(ResultMessage, ANewRecordAtAFreedOnesAddressStartsAfresh)
{
    alignas(ElementStatus) unsigned char storage[sizeof(ElementStatus)];
    ResultCollector collector;
    ElementStatus* first = new (storage) ElementStatus("Led-1");
    first->ring.push({10, "5"});
    EXPECT_EQ(collector.collect(snapshot_of({}, {first})).statuses.size(), 1u);
    first->~ElementStatus();

    ElementStatus* second = new (storage) ElementStatus("Led-2");
    second->ring.push({20, "7"});  // its write index is where the freed ring's was
    EXPECT_EQ(ResultCollector::toJson(collector.collect(snapshot_of({}, {second}))).dump(), R"({"Led-2":[20,"7"]})");
    second->~ElementStatus();
}

// --- The pump thread ---

// A meter with one record; every output point pushes (time, count).
class CountingMeter : public SimMeter
{
public:
    explicit CountingMeter(const std::string& name) : data(name, 100000) {}
    void sample(std::uint64_t time) override { data.ring.push(MeterSample{time, static_cast<double>(++count)}); }
    MeterDataMap getData() override { return {{data.name, &data}}; }
    MeterData data;
    int count = 0;  // step thread only
};

// A host connection whose sends can be held up, like a slow host.
class GatedConnection : public FakeConnection
{
public:
    bool sendText(const std::string& payload, std::string* error) override
    {
        {
            std::unique_lock<std::mutex> lock(gateMutex);
            ++waiting;
            gateChanged.notify_all();
            gateChanged.wait(lock, [this] { return open; });
            --waiting;
        }
        return FakeConnection::sendText(payload, error);
    }
    void setOpen(bool value)
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        open = value;
        gateChanged.notify_all();
    }
    bool waitForBlockedSend()
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        return gateChanged.wait_for(lock, 10s, [this] { return waiting > 0; });
    }

    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool open = true;
    int waiting = 0;
};

// A host connection that drops stream frames while its host is not reading.
class SkippingConnection : public FakeConnection
{
public:
    StreamSend sendStreamText(std::string payload, std::string* error) override
    {
        if (reading)
            return FakeConnection::sendStreamText(std::move(payload), error);
        std::lock_guard<std::mutex> lock(mutex);
        lastSkipped = std::move(payload);
        ++skipped;
        return StreamSend::Skipped;
    }
    std::atomic<bool> reading{false};
    std::atomic<int> skipped{0};
    std::string lastSkipped;  // guarded by mutex
};

class PumpTest : public ::testing::Test
{
protected:
    PumpTest()
    {
        sim = std::make_unique<Simulator>();
        sim->setManualTicks(true);
        sim->setWallClock([] { return std::int64_t{1000}; });  // one window per batch
        meter = std::make_unique<CountingMeter>("Probe-1-x");
        sim->addMeter(meter.get());
        sim->startSim(false);
    }
    ~PumpTest() override
    {
        meter.reset();
        sim.reset();
    }

    // Every sample the host has received so far, in arrival order.
    std::vector<std::uint64_t> receivedTimes(FakeConnection& connection)
    {
        std::lock_guard<std::mutex> lock(connection.mutex);
        std::vector<std::uint64_t> times;
        for (const std::string& frame : connection.sent) {
            const json message = json::parse(frame);
            for (const json& pair : message.at("Probe-1-x"))
                times.push_back(pair.at(0).get<std::uint64_t>());
        }
        return times;
    }

    std::size_t frames(FakeConnection& connection)
    {
        std::lock_guard<std::mutex> lock(connection.mutex);
        return connection.sent.size();
    }

    CapturedConsole console;  // the Simulator's progress lines and the pump's errors
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<CountingMeter> meter;
};

TEST_F(PumpTest, EverySampleReachesTheHostOnceAndInOrderWhileTheRunGoesOn)
{
    auto connection = std::make_shared<FakeConnection>();
    ResultPump pump(*sim, connection);
    for (int i = 0; i < 300; ++i) {
        sim->runCircuit();
        if (i % 50 == 0)
            std::this_thread::sleep_for(5ms);  // let passes fall between windows
    }
    std::uint64_t cursor = 0;
    std::vector<std::uint64_t> written;
    for (const MeterSample& sample : meter->data.ring.readSince(cursor))
        written.push_back(sample.time);
    ASSERT_GE(written.size(), 300u);

    ASSERT_TRUE(eventually([&] { return receivedTimes(*connection).size() >= written.size(); }));
    pump.stop();
    EXPECT_EQ(receivedTimes(*connection), written);
}

TEST_F(PumpTest, NothingIsSentWhileNoRingGainsEntriesNorAfterStop)
{
    auto connection = std::make_shared<FakeConnection>();
    ResultPump pump(*sim, connection);
    sim->runCircuit();
    ASSERT_TRUE(eventually([&] { return frames(*connection) >= 1; }));
    const std::size_t settled = frames(*connection);
    std::this_thread::sleep_for(100ms);  // several passes with nothing new
    EXPECT_EQ(frames(*connection), settled);

    pump.stop();
    EXPECT_FALSE(pump.running());
    sim->runCircuit();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(frames(*connection), settled);
}

TEST_F(PumpTest, AClosedConnectionEndsThePumpWithOneErrorLineAndTheRunGoesOn)
{
    auto connection = std::make_shared<FakeConnection>();
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        connection->refuse = true;
    }
    ResultPump pump(*sim, connection);
    for (int i = 0; i < 3; ++i)
        sim->runCircuit();
    ASSERT_TRUE(eventually([&] { return !pump.running(); }));
    const std::uint64_t before = meter->data.ring.writeIndex();
    for (int i = 0; i < 3; ++i)
        sim->runCircuit();
    std::this_thread::sleep_for(60ms);  // passes would have come by now
    pump.stop();

    EXPECT_EQ(sim->simState(), Simulator::kRunning);
    EXPECT_GT(meter->data.ring.writeIndex(), before);
    const std::string log = console.text();
    const std::size_t first = log.find("Error: connection closed");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Error: ", first + 1), std::string::npos) << log;
}

TEST_F(PumpTest, SkippedFramesAreLoggedOnceAndTheStreamGoesOnWithFreshSamples)
{
    auto connection = std::make_shared<SkippingConnection>();
    ResultPump pump(*sim, connection);
    const auto skipsWhileRunning = [&](int wanted) {
        return eventually([&] {
            sim->runCircuit();
            std::this_thread::sleep_for(5ms);
            return connection->skipped >= wanted;
        });
    };
    ASSERT_TRUE(skipsWhileRunning(3));
    EXPECT_TRUE(pump.running());
    EXPECT_EQ(frames(*connection), 0u);

    // The host reads again: the samples after the skipped ones reach it, the
    // skipped ones never.
    connection->reading = true;
    sim->runCircuit();
    ASSERT_TRUE(eventually([&] { return frames(*connection) >= 1; }));
    std::uint64_t lastSkippedTime;
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        lastSkippedTime = json::parse(connection->lastSkipped).at("Probe-1-x").back().at(0).get<std::uint64_t>();
    }
    const std::vector<std::uint64_t> times = receivedTimes(*connection);
    ASSERT_FALSE(times.empty());
    EXPECT_GT(times.front(), lastSkippedTime);

    // A second spell of skipping in the same run logs nothing more.
    connection->reading = false;
    const int before = connection->skipped;
    ASSERT_TRUE(skipsWhileRunning(before + 2));
    pump.stop();
    const std::string log = console.text();
    const std::string line = "Result stream: the host is not reading; frames are skipped until it reads again\n";
    const std::size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("Error: "), std::string::npos) << log;
}

TEST_F(PumpTest, ASlowHostDoesNotHoldUpTheSimulation)
{
    auto connection = std::make_shared<GatedConnection>();
    connection->setOpen(false);
    ResultPump pump(*sim, connection);
    sim->runCircuit();
    ASSERT_TRUE(connection->waitForBlockedSend());

    // While the pump waits on the host, the step still takes the output lock
    // and samples: run windows on another thread, guarded against a hang.
    const std::uint64_t before = meter->data.ring.writeIndex();
    std::atomic<bool> stepped{false};
    std::thread step([&] {
        for (int i = 0; i < 5; ++i)
            sim->runCircuit();
        stepped = true;
    });
    const bool done = eventually([&] { return stepped.load(); });
    connection->setOpen(true);
    step.join();
    EXPECT_TRUE(done) << "the step waited for the host";
    EXPECT_GT(meter->data.ring.writeIndex(), before);
    pump.stop();
}

}  // namespace
