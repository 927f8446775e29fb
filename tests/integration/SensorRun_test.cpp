// The digital sensors in real-time runs as the host sees them: rails that
// the host switches drive the sensors' lines, probes record the lines at
// every event time, so each edge of an echo, an answer frame or a presence
// pulse shows at its exact picosecond.
//
// Runs use 10 us step windows at a high speed setting; frames are awaited
// with generous time-outs and never timed.

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "components/electromechanical/DhtAnswer.h"
#include "integration/ProbeRunTest.h"

namespace {

using namespace tarnek_test;
using dht_answer::Edges;

constexpr std::uint64_t kUs = 1000000;
constexpr std::uint64_t kMs = 1000 * kUs;
constexpr std::uint64_t kWindow = 10 * kUs;
// About 90 ms of simulated time a second; 12 ms at the slow setting.
constexpr int kSpeed = 80;
constexpr int kSlowSpeed = 60;
constexpr double kThreshold = 2.5;

std::string header()
{
    return circuit_header(kWindow, kSpeed);
}

class SensorRun : public ProbeRunTest
{
protected:
    // The level changes of a record after `time`.
    Edges edgesAfter(const std::string& record, std::uint64_t time)
    {
        Edges result;
        const Samples& list = samples[record];
        for (std::size_t i = 1; i < list.size(); ++i) {
            const bool high = list[i].value > kThreshold;
            if (list[i].time > time && high != (list[i - 1].value > kThreshold))
                result.emplace_back(list[i].time, high);
        }
        return result;
    }

    // The first edge of the record to the level after `time`, reading
    // frames until it comes (0 when it never came within 10 s of frames).
    std::uint64_t waitEdge(const std::string& record, bool high, std::uint64_t time)
    {
        for (int frames = 0; frames < 500; ++frames) {
            for (const auto& [at, level] : edgesAfter(record, time)) {
                if (level == high)
                    return at;
            }
            collectUntil(now(record) + 1);
            if (HasFatalFailure())
                return 0;
        }
        ADD_FAILURE() << record << " never went " << (high ? "high" : "low");
        return 0;
    }

    // The instant the sensor saw a host-made edge that the probe recorded at
    // `recorded`, from the sensor's first reply `delay` after it. The host's
    // rail change lands at the start of a window, and the probe's sample of
    // that instant may already have been taken at the end of the window
    // before: the line then shows the edge one window late. The sensor's own
    // timing is exact from the instant it saw.
    std::uint64_t sensorSaw(std::uint64_t recorded, const Edges& replies, std::uint64_t delay)
    {
        if (replies.empty()) {
            ADD_FAILURE() << "no reply after the edge at " << recorded;
            return recorded;
        }
        const std::uint64_t saw = replies.front().first - delay;
        EXPECT_TRUE(saw == recorded || saw + kWindow == recorded)
            << "the sensor saw the edge at " << saw << ", the probe shows it at " << recorded;
        return saw;
    }

    // Drives the rail low until the record shows the line low for `low`,
    // then lets it go back to 5 V; returns the times the line fell and rose.
    std::pair<std::uint64_t, std::uint64_t> pullLow(const std::string& rail, const std::string& record,
                                                    std::uint64_t low)
    {
        const std::uint64_t from = now(record);
        update(rail, "Voltage", "0");
        const std::uint64_t fall = waitEdge(record, false, from);
        collectUntil(fall + low);
        update(rail, "Voltage", "5");
        return {fall, waitEdge(record, true, fall)};
    }
};

// Rail-1 on the trigger, Rail-2 (the distance) on the input, 1 kOhm on the
// echo, probes on the trigger and the echo: the echo rises 200 us after the
// trigger falls and lasts the distance's length.
TEST_F(SensorRun, EchoesOfTheUltrasonicSensor)
{
    const std::string trigger = "SR04-1-trigpin";
    const std::string echo = "SR04-1-outpin";
    const std::string circuit =
        header() + circuit_item("SR04", "SR04-1") + circuit_item("Rail", "Rail-1", "Voltage=\"0\"")
        + circuit_item("Rail", "Rail-2", "Voltage=\"1\"") + circuit_wire("Connector-1", "Rail-1-outnod", trigger)
        + circuit_wire("Connector-2", "Rail-2-outnod", "SR04-1-inpin")
        + circuit_item("Resistor", "Resistor-1", "Resistance=\"1 k\"") + circuit_item("Ground", "Ground-1")
        + circuit_wire("Connector-3", echo, "Resistor-1-lPin")
        + circuit_wire("Connector-4", "Resistor-1-rPin", "Ground-1-Gnd")
        + circuit_item("Probe", "SR04-1", "voltMes=\"trigpin\"")
        + circuit_item("Probe", "SR04-1", "voltMes=\"outpin\"");
    samples[trigger];
    samples[echo];
    ASSERT_TRUE(host->send(start_message(circuit)));
    collectUntil(1);

    const std::vector<std::pair<const char*, std::uint64_t>> cases = {{"1", 5814}, {"0.01", 116}, {"1e12", 38000}};
    for (const auto& [volts, us] : cases) {
        SCOPED_TRACE(volts);
        update("Rail-2", "Voltage", volts);
        const std::uint64_t from = now(trigger);
        update("Rail-1", "Voltage", "5");
        const std::uint64_t rose = waitEdge(trigger, true, from);
        ASSERT_NE(rose, 0u);
        update("Rail-1", "Voltage", "0");
        const std::uint64_t fall = waitEdge(trigger, false, rose);
        ASSERT_NE(fall, 0u);
        collectUntil(fall + 200 * kUs + us * kUs + kMs);
        const Edges edges = edgesAfter(echo, fall - kWindow);
        const std::uint64_t rise = sensorSaw(fall, edges, 200 * kUs) + 200 * kUs;
        EXPECT_EQ(edges, (Edges{{rise, true}, {rise + us * kUs, false}}));
        for (const Sample& s : samples[echo]) {
            if (s.time > rise && s.time < rise + us * kUs) {
                ASSERT_NEAR(s.value, 5.0 * 1000 / 1040, 1e-6) << s.time;
            }
        }
    }
}

// Rail-1 behind 10 kOhm on the data line: a 3 ms low gets the DHT22 frame;
// as a DHT11 the sensor ignores a 3 ms low and answers a 25 ms one with its
// own frame.
TEST_F(SensorRun, AnswersOfTheHumiditySensor)
{
    const std::string line = "Dht22-1-inPin";
    const std::string circuit =
        header() + circuit_item("Dht22", "Dht22-1") + circuit_item("Rail", "Rail-1", "Voltage=\"5\"")
        + circuit_item("Resistor", "Resistor-1", "Resistance=\"10 k\"")
        + circuit_wire("Connector-1", "Rail-1-outnod", "Resistor-1-lPin")
        + circuit_wire("Connector-2", "Resistor-1-rPin", line) + circuit_item("Probe", "Dht22-1", "voltMes=\"inPin\"");
    samples[line];
    ASSERT_TRUE(host->send(start_message(circuit)));
    collectUntil(1);
    ASSERT_GT(samples[line].front().value, kThreshold);

    std::uint64_t release = pullLow("Rail-1", line, 3 * kMs).second;
    ASSERT_NE(release, 0u);
    collectUntil(release + 6 * kMs);
    Edges answer = edgesAfter(line, release);
    EXPECT_EQ(answer, dht_answer::answer_edges(sensorSaw(release, answer, 30 * kUs), dht_answer::kDht22Frame));
    EXPECT_EQ(dht_answer::decode(answer), dht_answer::kDht22Frame);

    update("Dht22-1", "DHT22", "DHT11");
    // Slowly, so that the host ends the low well before the DHT11's 18 ms.
    ASSERT_TRUE(host->send(speed_message(kSlowSpeed)));
    std::uint64_t fall;
    std::tie(fall, release) = pullLow("Rail-1", line, 3 * kMs);
    ASSERT_NE(release, 0u);
    ASSERT_LT(release - fall, 18 * kMs);
    ASSERT_TRUE(host->send(speed_message(kSpeed)));
    collectUntil(release + 10 * kMs);
    EXPECT_TRUE(edgesAfter(line, release).empty());

    release = pullLow("Rail-1", line, 25 * kMs).second;
    ASSERT_NE(release, 0u);
    collectUntil(release + 6 * kMs);
    answer = edgesAfter(line, release);
    EXPECT_EQ(answer, dht_answer::answer_edges(sensorSaw(release, answer, 30 * kUs), dht_answer::kDht11Frame));
    EXPECT_EQ(dht_answer::decode(answer), dht_answer::kDht11Frame);
}

// Line 1: Rail-1 behind 4.7 kOhm to one thermometer; line 2: Rail-2 behind
// 4.7 kOhm to two of them through a junction. Each reset (a low of more
// than 205 us) is answered by one presence pulse, low from 20 us to 100 us
// after the rise; the two thermometers pull together. A bad "ROM" word is
// logged.
TEST_F(SensorRun, PresencePulsesOfTheThermometers)
{
    const std::string one = "DS18B20-1-inPin";
    const std::string two = "DS18B20-2-inPin";
    std::string circuit = header() + circuit_item("DS18B20", "DS18B20-1") + circuit_item("DS18B20", "DS18B20-2")
                          + circuit_item("DS18B20", "DS18B20-3", "ROM=\"28 zz 3\"") + circuit_item("Node", "Node-1");
    for (const char* n : {"1", "2"}) {
        const std::string rail = std::string("Rail-") + n;
        const std::string resistor = std::string("Resistor-") + n;
        circuit += circuit_item("Rail", rail, "Voltage=\"5\"")
                   + circuit_item("Resistor", resistor, "Resistance=\"4.7 k\"")
                   + circuit_wire(rail + "-a", rail + "-outnod", resistor + "-lPin");
    }
    circuit +=
        circuit_wire("Connector-1", "Resistor-1-rPin", one) + circuit_wire("Connector-2", "Resistor-2-rPin", "Node-1-0")
        + circuit_wire("Connector-3", "Node-1-1", two) + circuit_wire("Connector-4", "Node-1-2", "DS18B20-3-inPin")
        + circuit_item("Probe", "DS18B20-1", "voltMes=\"inPin\"")
        + circuit_item("Probe", "DS18B20-2", "voltMes=\"inPin\"");
    samples[one];
    samples[two];
    ASSERT_TRUE(host->send(start_message(circuit)));
    collectUntil(1);
    EXPECT_GT(samples[one].front().value, kThreshold);
    EXPECT_TRUE(logHas("Conversion error at index 1 for value: zz"));

    const auto presence = [](std::uint64_t rise) { return Edges{{rise + 20 * kUs, false}, {rise + 100 * kUs, true}}; };
    for (const auto& [rail, record] :
         {std::make_pair("Rail-1", one), std::make_pair("Rail-1", one), std::make_pair("Rail-2", two)}) {
        SCOPED_TRACE(rail);
        const std::uint64_t rise = pullLow(rail, record, 300 * kUs).second;
        ASSERT_NE(rise, 0u);
        collectUntil(rise + 1 * kMs);
        const Edges edges = edgesAfter(record, rise);
        EXPECT_EQ(edges, presence(sensorSaw(rise, edges, 20 * kUs)));
    }
}

}  // namespace
