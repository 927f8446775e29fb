// Status records of output elements: registration and removal of many
// elements, records shared by one id, and the release of a removed
// element's records once no snapshot lists them.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KernelDoubles.h"

namespace {

using OutputRecordsTest = KernelTest;

std::vector<std::string> names(const std::vector<std::shared_ptr<ElementStatus>>& records)
{
    std::vector<std::string> result;
    for (const auto& record : records)
        result.push_back(record->name);
    return result;
}

std::size_t sample_count(const ElementStatus& record)
{
    std::uint64_t cursor = 0;
    return record.ring.readSince(cursor).size();
}

// 3,000 elements, 200 twins sharing the ids of the first 200, and one
// element registered twice; then every odd original goes.
TEST_F(OutputRecordsTest, ThousandsOfElementsRegisterAndLeave)
{
    constexpr int kCount = 3000;
    constexpr int kTwins = 200;
    std::vector<std::unique_ptr<TestLed>> leds;
    std::vector<std::unique_ptr<TestLed>> twins;
    std::vector<std::string> expected;
    for (int i = 0; i < kCount; ++i) {
        leds.push_back(std::make_unique<TestLed>("Led-" + std::to_string(i)));
        expected.push_back(leds.back()->getId());
    }
    for (int i = 0; i < kTwins; ++i) {
        twins.push_back(std::make_unique<TestLed>("Led-" + std::to_string(i)));
        expected.push_back(twins.back()->getId());
    }
    sim->addOutputElement(leds[7].get());  // a second record for Led-7
    expected.push_back("Led-7");
    ASSERT_EQ(names(sim->getStatusList()), expected);

    for (int i = 1; i < kCount; i += 2)
        leds[static_cast<std::size_t>(i)].reset();
    expected.clear();
    for (int i = 0; i < kCount; i += 2)
        expected.push_back("Led-" + std::to_string(i));
    for (int i = 0; i < kTwins; ++i)
        expected.push_back("Led-" + std::to_string(i));
    ASSERT_EQ(names(sim->getStatusList()), expected);

    start();
    sim->runCircuit();  // one output
    const SimSnapshot snapshot = sim->getSnapshot();
    const std::vector<std::shared_ptr<ElementStatus>> records = sim->getStatusList();
    ASSERT_EQ(snapshot.statuses->size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ((*snapshot.statuses)[i], records[i].get());
        const int number = std::stoi(records[i]->name.substr(4));
        // An id with an original and a twin: both write into both records;
        // an odd one's original left with its record.
        const bool twin = number < kTwins;
        const bool original = number % 2 == 0;
        const std::size_t writers = (twin ? 1u : 0u) + (original ? 1u : 0u);
        EXPECT_EQ(sample_count(*records[i]), writers) << records[i]->name;
    }
    // Two elements, two records for "Led-0": one sample per record each.
    EXPECT_EQ(leds[0]->samples, 2);
    EXPECT_EQ(twins[1]->samples, 1);

    leds.clear();
    twins.clear();
    EXPECT_TRUE(sim->getStatusList().empty());
    // A new element under an id used before gets one record, its own.
    TestLed again("Led-0");
    ASSERT_EQ(sim->getStatusList().size(), 1u);
    sim->runCircuit();
    EXPECT_EQ(again.samples, 1);
}

// A removed element's record stays readable while a snapshot that lists it
// is held (by the result pump, or in the Simulator's kept pairs), and is
// freed once none is.
TEST_F(OutputRecordsTest, RemovedRecordIsFreedOnceNoSnapshotListsIt)
{
    auto led = std::make_unique<TestLed>("Led1");
    TestLed other("Led2");
    std::weak_ptr<ElementStatus> record = sim->getStatusList().front();
    start();
    sim->runCircuit();
    SimSnapshot held = sim->getSnapshot();
    ASSERT_EQ(held.statuses->front(), record.lock().get());

    led.reset();
    for (int i = 0; i < 10; ++i)
        sim->runCircuit();
    ASSERT_FALSE(record.expired());
    StatusSample newest;
    EXPECT_TRUE(held.statuses->front()->ring.latest(newest));
    EXPECT_EQ(sim->getSnapshot().statuses->size(), 1u);

    // Later outputs publish nothing new (the lists stay as they are): the
    // kept pairs still list the record until later publications drop them.
    held = SimSnapshot{};
    for (int i = 0; i < 7; ++i)
        sim->publishSnapshot();
    EXPECT_TRUE(record.expired());
}

// Outputs publish a new snapshot only when a list changed; the samples of
// every output still reach the rings.
TEST_F(OutputRecordsTest, OutputsPublishOnlyWhenAListChanged)
{
    TestLed led("Led1");
    TestMeter meter("Probe-1");
    sim->addMeter(&meter);
    start();
    sim->runCircuit();
    const SimSnapshot first = sim->getSnapshot();
    for (int i = 0; i < 5; ++i)
        sim->runCircuit();
    EXPECT_EQ(sim->getSnapshot().statuses, first.statuses);
    EXPECT_EQ(sim->getSnapshot().meters, first.meters);
    EXPECT_EQ(sample_count(*first.statuses->front()), 6u);
    EXPECT_EQ(meter.samples, 6);

    TestMeter later("Probe-2");
    sim->addMeter(&later);
    sim->runCircuit();
    EXPECT_EQ(sim->getSnapshot().meters->size(), 2u);
    sim->removeMeter(&meter);
    sim->removeMeter(&later);
}

}  // namespace
