// The 555 timer, the DAC and the ADC in real-time runs as the host sees
// them: probe samples of the analog outputs, and a red LED through 220 ohm
// on each ADC output ("163" high, "0" low).

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "LogicRun.h"
#include "integration/ProbeRunTest.h"

namespace {

using namespace logic_run;

class LogicConverters : public LogicRun
{
protected:
    // The newest value of a probe record once it has stayed within `tolerance`
    // of `wanted` for a few frames; the last value seen otherwise.
    double settlesAt(const std::string& record, double wanted, double tolerance)
    {
        double last = NAN;
        int near = 0;
        for (int frames = 0; frames < 500 && near < 3; ++frames) {
            std::optional<nlohmann::json> f = host->frame();
            if (!f)
                break;
            if (!f->contains(record) || f->at(record).empty())
                continue;
            last = f->at(record).back().at(1).get<double>();
            near = std::fabs(last - wanted) <= tolerance ? near + 1 : 0;
        }
        return last;
    }
};

using LogicConverterProbes = tarnek_test::ProbeRunTest;

// Supply 5 V, 1 kOhm from the supply to discharge, 10 kOhm from discharge to
// threshold and trigger, 10 uF to ground, control unwired, a 10 kOhm load on
// the output, 100 us step windows. Output high: 3.7 V through 3.5 ohm into
// 10 kOhm. First high phase ln 3 x 110 ms = 120.8 ms (the capacitor starts
// empty), then ln 2 x 110 ms = 76.2 ms high and about ln 2 x 100 ms low
// (69.5 ms with the discharge switch's offset and the step), 6.86 Hz.
TEST_F(LogicConverterProbes, A555AstableRunsAtItsRcTimes)
{
    constexpr std::uint64_t kStep = 100000000;  // 100 us
    CircuitText c(kStep, 85);                   // about 15,000 windows per second
    c.item("Lm555", "Lm555-1");
    c.railOn("Lm555-1-ePin7", "5");
    c.railOn("Lm555-1-ePin3", "5");
    c.item("Ground", "Ground-1");
    c.wire("Ground-1-Gnd", "Lm555-1-ePin0");
    c.item("Resistor", "Resistor-a", "Resistance=\"1 k\"");
    c.railOn("Resistor-a-lPin", "5");
    c.item("Node", "Node-2");
    c.wire("Resistor-a-rPin", "Node-2-0");
    c.wire("Node-2-1", "Lm555-1-ePin6");
    c.item("Node", "Node-1", "Num=\"4\"");
    c.item("Resistor", "Resistor-b", "Resistance=\"10 k\"");
    c.item("Capacitor", "Capacitor-1", "Capacitance=\"10 uF\"");
    c.item("Ground", "Ground-2");
    c.wire("Node-2-2", "Resistor-b-lPin");
    c.wire("Resistor-b-rPin", "Node-1-0");
    c.wire("Node-1-1", "Lm555-1-ePin5");
    c.wire("Node-1-2", "Lm555-1-ePin1");
    c.wire("Node-1-3", "Capacitor-1-lPin");
    c.wire("Capacitor-1-rPin", "Ground-2-Gnd");
    c.item("Resistor", "Resistor-load", "Resistance=\"10 k\"");
    c.item("Ground", "Ground-3");
    c.item("Probe", "Resistor-load", "voltMes=\"lPin\"");
    c.wire("Lm555-1-ePin2", "Resistor-load-lPin");
    c.wire("Resistor-load-rPin", "Ground-3-Gnd");
    const std::string record = "Resistor-load-lPin";
    samples[record];
    ASSERT_TRUE(host->send(tarnek_test::start_message(c.text())));

    collectUntil(900000000000ULL);  // 900 ms
    const tarnek_test::Samples& out = samples[record];
    ASSERT_FALSE(out.empty());
    std::vector<double> rises, falls;  // in ms
    bool high = out.front().value > 1.85;
    ASSERT_TRUE(high) << "the output starts high: the capacitor starts empty";
    for (const auto& [time, volts] : out) {
        if (volts > 1.85) {
            EXPECT_NEAR(volts, 3.699, 0.001) << "at " << time << " ps";
        } else {
            EXPECT_NEAR(volts, 0.0, 0.01) << "at " << time << " ps";
        }
        const bool now = volts > 1.85;
        if (now != high)
            (now ? rises : falls).push_back(static_cast<double>(time) * 1e-9);
        high = now;
    }
    ASSERT_GE(falls.size(), 6u);
    ASSERT_GE(rises.size(), 5u);
    EXPECT_NEAR(falls[0], 120.8, 120.8 * 0.02);
    for (std::size_t k = 0; k + 1 < falls.size() && k < rises.size(); ++k) {
        EXPECT_NEAR(falls[k + 1] - rises[k], 76.2, 76.2 * 0.02) << "high phase " << k;
        EXPECT_NEAR(rises[k] - falls[k], 69.5, 69.5 * 0.02) << "low phase " << k;
    }
    const double periods = static_cast<double>(rises.size() - 1);
    EXPECT_NEAR(periods / ((rises.back() - rises.front()) * 1e-3), 6.86, 6.86 * 0.02);
}

// A DAC with inputs 0 and 7 at 5 V: 129 x 5 / 255 V through 40 ohm into
// 1 MOhm; a DAC whose inputs never change keeps the family's 5 V. An ADC
// at 2.5 V gives 127, at 7 V full scale, at -1 V 0.
TEST_F(LogicConverters, DacAndAdcConvert)
{
    CircuitText c;
    const auto dac = [&c](const std::string& id, const std::vector<int>& high) {
        c.item("DAC", id);
        std::vector<std::string> rails;
        for (int k = 0; k < 8; ++k) {
            const bool on = std::find(high.begin(), high.end(), k) != high.end();
            rails.push_back(c.railOn(id + "-in" + std::to_string(k), on ? "5" : "0"));
        }
        const std::string load = "Resistor-" + id;
        c.item("Resistor", load, "Resistance=\"1 M\"");
        c.item("Ground", "Ground-" + id);
        c.item("Probe", load, "voltMes=\"lPin\"");
        c.wire(id + "-out0", load + "-lPin");
        c.wire(load + "-rPin", "Ground-" + id + "-Gnd");
        return rails;
    };
    const std::vector<std::string> dacRails = dac("DAC-1", {0, 7});
    dac("DAC-2", {});
    LedStates codes;
    for (const auto& [id, volts, code] : {std::tuple<const char*, const char*, unsigned>{"ADC-mid", "2.5", 127},
                                          {"ADC-top", "7", 255},
                                          {"ADC-neg", "-1", 0}}) {
        c.item("ADC", id);
        c.railOn(std::string(id) + "-in0", volts);
        merge(codes, leds_on(c, id, id + 4, 8, code));
    }
    start(c);

    EXPECT_NEAR(settlesAt("Resistor-DAC-1-lPin", 2.5293, 0.001), 2.5293, 0.001);
    EXPECT_NEAR(settlesAt("Resistor-DAC-2-lPin", 4.9998, 0.001), 4.9998, 0.001);
    ASSERT_TRUE(ledsShow(codes));

    ASSERT_EQ(update(dacRails[7], "Voltage", "0"), true);
    EXPECT_NEAR(settlesAt("Resistor-DAC-1-lPin", 0.0196, 0.0005), 0.0196, 0.0005);

    EXPECT_EQ(update("ADC-mid", "Vref", "0"), false);
    EXPECT_EQ(update("ADC-mid", "Num_Bits", "100000"), false);
    EXPECT_TRUE(running());
    EXPECT_TRUE(ledsShow(codes));
}

}  // namespace
