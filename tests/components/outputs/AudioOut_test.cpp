// The audio output: an electrical load of "Impedance" between its two pins,
// a "Buzzer" setting that changes nothing, and the one event it queues
// 1 ps into a run.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/outputs/AudioOut.h"
#include "components/outputs/IndicatorChecks.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;

// 5 V straight across the audio output.
std::string railAudio(const Attributes& audio = {})
{
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("AudioOut", "AudioOut-1", audio)
           + item("Ground", "Ground-1") + wire("Rail-1-outnod", "AudioOut-1-lPin")
           + wire("AudioOut-1-rPin", "Ground-1-Gnd");
}

// The current from the node voltages: what a wire meter in series reads.
double current(const PartCircuit& c)
{
    return (c.volt("AudioOut-1-lPin") - c.volt("AudioOut-1-rPin")) / c.value("AudioOut-1", "Impedance");
}

TEST(AudioOut, NewAudioOutputIsAnEightOhmLoadWithoutBuzzer)
{
    PartCircuit c(item("AudioOut", "AudioOut-1"));
    AudioOut* audio = c.get<AudioOut>("AudioOut-1");
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->getPins().size(), 2u);
    EXPECT_EQ(audio->getPins()[0]->getId(), "AudioOut-1-lPin");
    EXPECT_EQ(audio->getPins()[0]->getIndex(), 0);
    EXPECT_EQ(audio->getPins()[1]->getId(), "AudioOut-1-rPin");
    EXPECT_EQ(audio->getPins()[1]->getIndex(), 1);
    EXPECT_EQ(audio->getEpin(0), audio->getPins()[0]);
    EXPECT_EQ(audio->getEpin(1), audio->getPins()[1]);
    EXPECT_EQ(c.prop("AudioOut-1", "Impedance"), "8 Ω");
    EXPECT_EQ(c.prop("AudioOut-1", "Buzzer"), "false");
}

struct LoadCase
{
    const char* property;
    const char* value;
    double amperes;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.value << "\"";
}

class AudioOutLoad : public ::testing::TestWithParam<LoadCase>
{
};

// Changed during the run: the impedance is re-stamped at once, the buzzer
// changes nothing.
TEST_P(AudioOutLoad, CarriesFiveVoltsOverItsImpedance)
{
    const LoadCase& k = GetParam();
    PartCircuit c(railAudio());
    AudioOut* audio = c.get<AudioOut>("AudioOut-1");
    c.start();
    c.windows(2);
    EXPECT_NEAR(audio->computeCurrent(), 0.625, 1e-5);
    ASSERT_TRUE(c.set("AudioOut-1", k.property, k.value));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.windows(2);
    EXPECT_NEAR(current(c), k.amperes, 1e-5 * k.amperes);
    EXPECT_NEAR(audio->computeCurrent(), k.amperes, 1e-5 * k.amperes);
}

INSTANTIATE_TEST_SUITE_P(AudioOut, AudioOutLoad,
                         ::testing::Values(LoadCase{"Buzzer", "true", 0.625}, LoadCase{"Impedance", "16", 0.3125},
                                           LoadCase{"Impedance", "4", 1.25}),
                         tarnek_test::named_by([](const LoadCase& c) {
                             return tarnek_test::test_name(c.property, c.value);
                         }));

TEST(AudioOut, ImpedanceOfZeroOrLessIsTheResistorsFloor)
{
    for (const char* text : {"0", "-8"}) {
        PartCircuit c(item("AudioOut", "AudioOut-1", {{"Impedance", text}}));
        EXPECT_DOUBLE_EQ(c.get<AudioOut>("AudioOut-1")->getAdmit(), 1e12) << text;
    }
}

TEST(AudioOut, ImpedanceThatIsNoFiniteNumberIsRefusedAndTheCurrentStays)
{
    PartCircuit c(railAudio());
    c.start();
    c.windows(2);
    for (const char* text : {"nan", "inf"}) {
        StderrCapture err;
        EXPECT_FALSE(c.set("AudioOut-1", "Impedance", text)) << text;
        EXPECT_NE(err.text().find("AudioOut-1 Impedance"), std::string::npos) << err.text();
        c.windows(2);
        EXPECT_NEAR(current(c), 0.625, 1e-5) << text;
    }
}

// Wired, it queues one event 1 ps after the start; the event runs in the
// first window and queues nothing more. A stop drops a queued event.
TEST(AudioOut, OneEventOnePicosecondIntoTheRun)
{
    PartCircuit c(railAudio());
    AudioOut* audio = c.get<AudioOut>("AudioOut-1");
    c.start();
    EXPECT_EQ(audio->getEventTime(), c.sim()->getSimTime() + 1);
    c.windows(1);
    EXPECT_EQ(audio->getEventTime(), 0u);
    c.windows(2);
    EXPECT_EQ(audio->getEventTime(), 0u);

    c.stop();
    c.start();
    EXPECT_NE(audio->getEventTime(), 0u);
    c.stop();
    EXPECT_EQ(audio->getEventTime(), 0u);
}

TEST(AudioOut, UnwiredItQueuesNoEvent)
{
    PartCircuit c(item("Rail", "Rail-1") + item("AudioOut", "AudioOut-1") + wire("Rail-1-outnod", "AudioOut-1-lPin"));
    c.start();
    EXPECT_EQ(c.get<AudioOut>("AudioOut-1")->getEventTime(), 0u);
}

// Its id holds no word of the output rule: no record. One that does holds
// the element's empty text.
TEST(AudioOut, RecordOnlyUnderAnOutputId)
{
    PartCircuit c(railAudio() + item("AudioOut", "Lamp AudioOut-2"));
    c.start();
    c.windows(2);
    EXPECT_EQ(record_names(c.sim()), (std::set<std::string>{"Lamp AudioOut-2"}));
    EXPECT_EQ(latest_text(c.sim(), "Lamp AudioOut-2"), "");
}

}  // namespace
