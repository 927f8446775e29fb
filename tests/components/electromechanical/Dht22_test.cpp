// The humidity sensor in a test circuit: its data line pulled up by 10 kOhm
// to a 5 V rail, and a scripted master that pulls the line low at given
// simulated times and records every edge, so the start-signal boundaries
// and every pulse of the answer are checked to the picosecond.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DhtAnswer.h"
#include "ScriptedLine.h"
#include "components/electromechanical/Dht22.h"

namespace {

using namespace part_test;
using line_test::line_on;
using line_test::line_text;
using line_test::run_until;
using line_test::ScriptedLine;
using namespace dht_answer;
using line_test::kMs;

// Dht22-1 on a 10 kOhm pull-up from a 5 V rail, the master on the line,
// 10 us step windows.
class DhtRig
{
public:
    explicit DhtRig(const std::string& model = "DHT22")
        : c(item("Dht22", "Dht22-1", {{"DHT22", model}}) + item("Rail", "Rail-1", {{"Voltage", "5"}})
                + item("Resistor", "R-1", {{"Resistance", "10 k"}}) + wire("Rail-1-outnod", "R-1-lPin")
                + line_text("dht", {"R-1-rPin", "Dht22-1-inPin"}),
            "reaStep=\"10000000\""),
          master(line_on(c, "dht", "Master-1", IoPin::openCo))
    {
        dht = c.get<Dht22>("Dht22-1");
    }

    PartCircuit c;
    std::unique_ptr<ScriptedLine> master;  // goes before the circuit
    Dht22* dht = nullptr;
};

TEST(Dht22, PinsPropertiesAndFrames)
{
    DhtRig rig;
    EXPECT_EQ(contact_test::pin_ids(*rig.dht),
              (std::vector<std::string>{"Dht22-1-inPin", "Dht22-1-vccPin", "Dht22-1-gdnPin", "Dht22-1-ncPin"}));
    const std::vector<Pin*> pins = rig.dht->getPins();
    EXPECT_EQ(pins[0], rig.dht->dataPin());
    EXPECT_FALSE(pins[0]->isUnused());
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(pins[static_cast<std::size_t>(i)]->isUnused()) << i;
    EXPECT_DOUBLE_EQ(rig.dht->dataPin()->getOutHighV(), 5);
    EXPECT_EQ(rig.dht->getEnumValues("DHT22"), (std::vector<std::string>{"DHT11", "DHT22"}));

    EXPECT_EQ(rig.c.prop("Dht22-1", "DHT22"), "DHT22");
    EXPECT_EQ(rig.dht->getData(), kDht22Frame);
    EXPECT_EQ(Dht22::frame(false), kDht11Frame);
    // Only the exact text selects the DHT22.
    for (const char* text : {"dht22", "DHT11", "", "DHT22 "}) {
        ASSERT_TRUE(rig.c.set("Dht22-1", "DHT22", "DHT22"));
        ASSERT_TRUE(rig.c.set("Dht22-1", "DHT22", text)) << text;
        EXPECT_EQ(rig.c.prop("Dht22-1", "DHT22"), "DHT11") << text;
        EXPECT_EQ(rig.dht->getData(), kDht11Frame) << text;
    }
}

TEST(Dht22, IncrementsAreCutToOneDecimalTowardZero)
{
    DhtRig rig;
    EXPECT_DOUBLE_EQ(rig.dht->getTempInc(), 0.5);
    EXPECT_DOUBLE_EQ(rig.dht->getHumiInc(), 5);
    const std::vector<std::pair<std::string, double>> cases = {
        {"0.57", 0.5}, {"-0.57", -0.5}, {"2", 2}, {"0.09", 0}, {"12.34", 12.3}};
    for (const auto& [text, cut] : cases) {
        ASSERT_TRUE(rig.c.set("Dht22-1", "TempInc", text));
        ASSERT_TRUE(rig.c.set("Dht22-1", "HumiInc", text));
        EXPECT_DOUBLE_EQ(rig.dht->getTempInc(), cut) << text;
        EXPECT_DOUBLE_EQ(rig.dht->getHumiInc(), cut) << text;
    }
}

// A start signal is a low strictly longer than the model's minimum; the
// answer starts 30 us after the release and carries the model's frame with
// every pulse length; afterwards the sensor listens again and answers the
// next start signal too.
TEST(Dht22, StartSignalBoundariesAndTheAnswer)
{
    struct Case
    {
        const char* model;
        std::uint64_t low;
        bool answered;
    };
    const Case cases[] = {
        {"DHT22", 1 * kMs, false},     {"DHT22", 1 * kMs + 1, true}, {"DHT22", 999 * kUs, false},
        {"DHT11", 5 * kMs, false},     {"DHT11", 20 * kMs, true},    {"DHT11", 18 * kMs, false},
        {"DHT11", 18 * kMs + 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.model) + " low " + std::to_string(k.low) + " ps");
        DhtRig rig(k.model);
        const std::uint64_t frame = Dht22::frame(std::string(k.model) == "DHT22");
        const std::uint64_t fall = 100 * kUs + 3;
        const std::uint64_t release = fall + k.low;
        rig.master->pulse(fall, k.low);
        // A second start signal well after the first answer.
        const std::uint64_t secondRelease = release + 10 * kMs + 25 * kMs;
        rig.master->pulse(release + 10 * kMs, 25 * kMs);
        rig.c.start();
        run_until(rig.c, secondRelease + 10 * kMs);

        Edges first = rig.master->edgesAfter(release);
        Edges second = rig.master->edgesAfter(secondRelease);
        first.resize(first.size() - second.size() - 2);  // up to the second start signal
        if (k.answered) {
            EXPECT_EQ(first, answer_edges(release, frame));
            EXPECT_EQ(decode(first), frame);
        } else {
            EXPECT_TRUE(first.empty());
        }
        EXPECT_EQ(second, answer_edges(secondRelease, frame));
    }
}

// The model set during an answer: the start minimum and the frame change at
// once, and the bits not sent yet come from the new frame.
TEST(Dht22, AModelChangeReachesTheBitsOfAnAnswerUnderWay)
{
    DhtRig rig;
    const std::uint64_t release = 100 * kUs + 2 * kMs;
    rig.master->pulse(100 * kUs, 2 * kMs);
    rig.c.start();
    // The sensor pulls the line to 5 V x 40 / 10040 and lets it go back
    // to 5 V.
    run_until(rig.c, release + 20 * kUs);
    EXPECT_NEAR(rig.c.volt("Dht22-1-inPin"), 5.0, 1e-3);
    run_until(rig.c, release + 40 * kUs);
    EXPECT_NEAR(rig.c.volt("Dht22-1-inPin"), 5.0 * 40 / 10040, 1e-3);
    // Halfway through the frame, between events.
    const std::uint64_t change = release + 2500 * kUs;
    run_until(rig.c, change);
    const std::uint64_t at = rig.c.sim()->getSimTime();
    ASSERT_TRUE(rig.c.set("Dht22-1", "DHT22", "DHT11"));
    run_until(rig.c, release + 8 * kMs);

    const Edges expected = answer_edges(release, [at](std::uint64_t t) { return t <= at ? kDht22Frame : kDht11Frame; });
    EXPECT_EQ(rig.master->edgesAfter(release), expected);
    const std::uint64_t mixed = decode(expected);
    EXPECT_NE(mixed, kDht22Frame);
    EXPECT_NE(mixed, kDht11Frame);
}

}  // namespace
