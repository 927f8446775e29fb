// Output sampling and snapshots: the sample ring, status records of output
// elements, the two-slot publication, and a reader on another thread.

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "common/Eventually.h"
#include "common/TestNames.h"

namespace {

using namespace std::chrono_literals;

// Reduces samples to their times, so read results compare as plain vectors.
std::vector<std::uint64_t> times(const std::vector<MeterSample>& samples)
{
    std::vector<std::uint64_t> result;
    for (const MeterSample& s : samples)
        result.push_back(s.time);
    return result;
}

// A capacity of 0 throws `std::invalid_argument` with this exact message.
TEST(SampleRing, RefusesAZeroCapacity)
{
    try {
        MeterData data("x", 0);
        FAIL() << "a ring without capacity was built";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "data capacity must be > 0");
    }
}

// After exactly kCapacity pushes the ring is full and the write index has wrapped to 0. One more
// push overwrites slot 0 and moves both indices to 1.
TEST(SampleRing, FullRingDropsTheOldestSample)
{
    SampleRing<MeterSample> ring(ElementStatus::kCapacity);
    for (std::uint64_t t = 1; t <= ElementStatus::kCapacity; ++t)
        ring.push({t, 0.0});
    EXPECT_TRUE(ring.isFull());
    EXPECT_EQ(ring.readIndex(), 0u);
    EXPECT_EQ(ring.writeIndex(), 0u);

    ring.push({ElementStatus::kCapacity + 1, 0.0});
    EXPECT_TRUE(ring.isFull());
    EXPECT_EQ(ring.readIndex(), 1u);
    EXPECT_EQ(ring.writeIndex(), 1u);
    // The first sample's slot now holds the newest one; the oldest kept is
    // the second.
    std::uint64_t cursor = 0;
    const auto newest = ring.readSince(cursor);
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0].time, ElementStatus::kCapacity + 1);
    // The cursor is a slot index. Reading from slot 2 runs up to the last slot and then slot 0,
    // giving times 3 to kCapacity+1: kCapacity−1 samples.
    cursor = 2;
    const auto rest = ring.readSince(cursor);
    ASSERT_EQ(rest.size(), ElementStatus::kCapacity - 1);
    EXPECT_EQ(rest.front().time, 3u);
    EXPECT_EQ(rest.back().time, ElementStatus::kCapacity + 1);
}

// With one slot, each push replaces the only sample, so `latest` returns the second.
TEST(SampleRing, CapacityOneKeepsOnlyTheNewest)
{
    SampleRing<MeterSample> ring(1);
    ring.push({1, 1.0});
    EXPECT_TRUE(ring.isFull());
    ring.push({2, 2.0});
    MeterSample newest;
    ASSERT_TRUE(ring.latest(newest));
    EXPECT_EQ(newest.time, 2u);
}

// `cursor` is the slot index to read from. `cursorAfter` is where `readSince` leaves it, which is
// the ring's write index.
struct ReadCase
{
    const char* name;
    std::uint64_t pushes;
    std::uint64_t cursor;
    std::vector<std::uint64_t> expected;
    std::uint64_t cursorAfter;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.pushes << " pushes, cursor " << c.cursor;
}

class ReadSinceTest : public ::testing::TestWithParam<ReadCase>
{
};

// A ring of 4 after `pushes` samples with times 1, 2, 3, ...
TEST_P(ReadSinceTest, ReadsWhatWasWrittenSinceTheCursor)
{
    SampleRing<MeterSample> ring(4);
    for (std::uint64_t t = 1; t <= GetParam().pushes; ++t)
        ring.push({t, 0.0});
    std::uint64_t cursor = GetParam().cursor;
    EXPECT_EQ(times(ring.readSince(cursor)), GetParam().expected);
    EXPECT_EQ(cursor, GetParam().cursorAfter);
}

// In "wrapped", six pushes into four slots leave times [5,6,3,4] and write index 2. Cursor 3 reads
// slots 3, 0 and 1, giving 4, 5, 6, and ends at 2. A cursor equal to the write index reads
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ReadSinceTest,
                         ::testing::Values(ReadCase{"empty", 0, 0, {}, 0}, ReadCase{"emptyOtherCursor", 0, 2, {}, 2},
                                           ReadCase{"fromStart", 3, 0, {1, 2, 3}, 3},
                                           ReadCase{"nothingNew", 3, 3, {}, 3}, ReadCase{"someNew", 3, 1, {2, 3}, 3},
                                           ReadCase{"wrapped", 6, 3, {4, 5, 6}, 2},
                                           ReadCase{"exactlyCapacityBehind", 6, 2, {}, 2},
                                           // Slots never written read as zero samples.
                                           ReadCase{"cursorPastWrite", 2, 3, {0, 1, 2}, 2}),
                         tarnek_test::named_by(&ReadCase::name));

// Stored slots follow the samples pushed, not the 100000 capacity.
TEST(SampleRing, TakesMemoryOnlyAsSamplesArrive)
{
    MeterData data("Probe-1-R-lPin", 100000);
    EXPECT_EQ(data.ring.storedSlots(), 0u);
    for (int i = 0; i < 3; ++i)
        data.ring.push({static_cast<std::uint64_t>(i), 1.0});
    EXPECT_EQ(data.ring.storedSlots(), 3u);
}

// An output element takes a state at every output point, but the host is
// sent only the newest: its record keeps a few, however many it takes.
TEST(ElementStatus, KeepsAFewStatesHoweverManyItTakes)
{
    // 100000 states pushed, yet no more than 8 slots are kept, and the newest time and text are
    // still readable.
    ElementStatus status("Led1");
    for (std::uint64_t t = 1; t <= 100000; ++t)
        status.ring.push({t, std::to_string(t)});
    EXPECT_LE(status.ring.storedSlots(), 8u);
    StatusSample newest;
    ASSERT_TRUE(status.ring.latest(newest));
    EXPECT_EQ(newest.time, 100000u);
    EXPECT_EQ(newest.text, "100000");
}

using SnapshotTest = KernelTest;

// Before any publication, each call hands out new empty lists, so two calls never share pointers.
TEST_F(SnapshotTest, BeforeAnyOutputASnapshotHoldsTwoNewEmptyLists)
{
    const SimSnapshot first = sim->getSnapshot();
    const SimSnapshot second = sim->getSnapshot();
    ASSERT_TRUE(first.meters && first.statuses);
    EXPECT_TRUE(first.meters->empty());
    EXPECT_TRUE(first.statuses->empty());
    EXPECT_NE(first.meters, second.meters);
    EXPECT_NE(first.statuses, second.statuses);
}

// The two "Led1" elements share the name and still get one record each, giving three records in
// element order.
TEST_F(SnapshotTest, OutputSamplesEveryRecordOfEachOutputElement)
{
    TestLed led("Led1");
    TestLed twin("Led1");
    TestLed lamp("Lamp2");
    TestMeter meter("Probe-1");
    sim->addMeter(&meter);
    start();
    sim->runCircuit();
    sim->runCircuit();

    const SimSnapshot snapshot = sim->getSnapshot();
    ASSERT_EQ(snapshot.statuses->size(), 3u);
    ASSERT_EQ(snapshot.meters->size(), 1u);
    EXPECT_EQ((*snapshot.meters)[0], &meter.data);
    const ElementStatus* first = (*snapshot.statuses)[0];
    const ElementStatus* lampRecord = (*snapshot.statuses)[2];
    EXPECT_EQ(first->name, "Led1");
    EXPECT_EQ(lampRecord->name, "Lamp2");

    // Both "Led1" elements write into both "Led1" records at each of the two
    // outputs; the lamp into its own.
    std::uint64_t cursor = 0;
    const auto entries = first->ring.readSince(cursor);
    // Two elements writing at each of two outputs give four entries. The second output comes
    // 1000000 time units after the first, at time 1 + 1000000.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].time, 1u);
    EXPECT_EQ(entries[3].time, 1 + 1000000u);
    cursor = 0;
    const auto lampEntries = lampRecord->ring.readSince(cursor);
    ASSERT_EQ(lampEntries.size(), 2u);
    EXPECT_EQ(lampEntries[0].text, "on1");
    EXPECT_EQ(lampEntries[1].text, "on2");
    // The element writes into both "Led1" records at each of two outputs: 2 × 2 = 4.
    EXPECT_EQ(led.samples, 4);  // once per record per output
    sim->removeMeter(&meter);
}

// The kept count reaches 5 at the fifth publication and drops to 0 at the sixth, which releases
// them. The seventh leaves one kept.
TEST_F(SnapshotTest, EarlierPairsAreKeptUpToFiveThenReleased)
{
    for (int i = 1; i <= 7; ++i) {
        sim->publishSnapshot();
        if (i == 5) {
            EXPECT_EQ(sim->getKeptSnapshotCount(), 5u);
        }
        if (i == 6) {
            EXPECT_EQ(sim->getKeptSnapshotCount(), 0u);
        }
    }
    EXPECT_EQ(sim->getKeptSnapshotCount(), 1u);
}

TEST_F(SnapshotTest, ATakenPairStaysTheSameAfterLaterPublications)
{
    TestLed led("Led1");
    TestMeter meter("Probe-1");
    sim->addMeter(&meter);
    start();
    sim->runCircuit();
    const SimSnapshot taken = sim->getSnapshot();
    // Copies of the lists as taken, for comparison after later publications and the added meter.
    const std::vector<MeterData*> meters = *taken.meters;
    const std::vector<ElementStatus*> statuses = *taken.statuses;

    TestMeter later("Probe-2");
    sim->addMeter(&later);
    for (int i = 0; i < 10; ++i)
        sim->runCircuit();
    EXPECT_EQ(*taken.meters, meters);
    EXPECT_EQ(*taken.statuses, statuses);
    EXPECT_EQ(sim->getSnapshot().meters->size(), 2u);
    sim->removeMeter(&meter);
    sim->removeMeter(&later);
}

// Outputs whose meters' records did not change publish the same list, so an
// output normally allocates nothing; a change gives a new list.
TEST_F(SnapshotTest, UnchangedMeterRecordsShareOnePublishedList)
{
    TestMeter meter("Probe-1");
    sim->addMeter(&meter);
    sim->publishSnapshot();
    const SimSnapshot first = sim->getSnapshot();
    sim->publishSnapshot();
    // With no meter change the publication reuses the same list pointer.
    EXPECT_EQ(sim->getSnapshot().meters, first.meters);

    TestMeter later("Probe-2");
    sim->addMeter(&later);
    sim->publishSnapshot();
    const SimSnapshot second = sim->getSnapshot();
    EXPECT_NE(second.meters, first.meters);
    EXPECT_EQ(*second.meters, (std::vector<MeterData*>{&meter.data, &later.data}));
    // The earlier list keeps its one entry, so a publication never edits a list already handed
    // out.
    EXPECT_EQ(*first.meters, std::vector<MeterData*>{&meter.data});
    sim->removeMeter(&meter);
    sim->removeMeter(&later);
}

// The host's result pump reads the rings on its own thread while the run
// goes on: it takes the output mutex, the latest snapshot, and each ring's
// new samples. Times within a ring never go back.
TEST_F(SnapshotTest, RingsCanBeReadFromAnotherThreadDuringARun)
{
    TestLed led("Led1");
    TestMeter meter("Probe-1");
    sim->addMeter(&meter);
    sim->setManualTicks(false);
    sim->setWallClock({});
    sim->setSpeed(50);

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::atomic<std::uint64_t> statusSeen{0};
    std::atomic<std::uint64_t> meterSeen{0};
    std::thread pump([&] {
        // Cursors and last times are keyed by record address and start at 0 on first use via
        // `operator[]`.
        std::unordered_map<const void*, std::uint64_t> cursors;
        std::unordered_map<const void*, std::uint64_t> lastTime;
        while (!done) {
            {
                // Rings and snapshot are read only under the output mutex, as the host's pump
                // does.
                std::lock_guard<std::mutex> lock(sim->getOutputMutex());
                const SimSnapshot snapshot = sim->getSnapshot();
                for (MeterData* data : *snapshot.meters) {
                    for (const MeterSample& s : data->ring.readSince(cursors[data])) {
                        if (s.time < lastTime[data])
                            ++failures;
                        lastTime[data] = s.time;
                        ++meterSeen;
                    }
                }
                for (ElementStatus* status : *snapshot.statuses) {
                    for (const StatusSample& s : status->ring.readSince(cursors[status])) {
                        // Every status text must start with "on", and times may not go back within
                        // a ring.
                        if (s.time < lastTime[status] || s.text.rfind("on", 0) != 0)
                            ++failures;
                        lastTime[status] = s.time;
                        ++statusSeen;
                    }
                }
            }
            std::this_thread::sleep_for(2ms);
        }
    });

    sim->startSim(false);
    // The result is not asserted here; the counts are checked after the thread is joined.
    eventually([&] { return statusSeen >= 50 && meterSeen >= 50; });
    // The run stops before the pump is told to finish, so the pump reads right up to the stop.
    sim->stopSim();
    done = true;
    pump.join();

    EXPECT_GE(statusSeen.load(), 50u);
    EXPECT_GE(meterSeen.load(), 50u);
    EXPECT_EQ(failures.load(), 0);
    sim->removeMeter(&meter);
}

}  // namespace
