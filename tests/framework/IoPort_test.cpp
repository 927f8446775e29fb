// Pin ports: pin creation by count and mask or by item list, names,
// words, directions and timed sequences.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "framework/Connector.h"
#include "framework/IoPin.h"
#include "framework/IoPort.h"
#include "kernel/eNode.h"

namespace {

// Every port in these tests creates its pins on the recording component "U1".
class IoPortTest : public CircuitTest
{
protected:
    IoPortTest() : comp("MCU", "U1") {}

    // The text is either a pin count or a comma-separated item list. For a count, the mask selects
    // which bits receive a pin.
    std::unique_ptr<IoPort> port(const std::string& text, std::uint32_t mask, const std::string& name = "PORTB")
    {
        auto made = std::make_unique<IoPort>(name);
        made->createPins(&comp, text, mask);
        return made;
    }

    std::vector<std::string> ids(const IoPort& p)
    {
        std::vector<std::string> result;
        for (IoPin* pin : p.getPins())
            result.push_back(pin ? pin->getId() : "-");
        return result;
    }

    RecordingComponent comp;
};

TEST_F(IoPortTest, PinsByCountAndMask)
{
    auto four = port("4", 15);
    // The short name joins the first letter of the port name to its last, so "PORTB" becomes "PB".
    EXPECT_EQ(four->getShortName(), "PB");
    // Pin ids are the component id, "-", the port name and the item.
    EXPECT_EQ(ids(*four), (std::vector<std::string>{"U1-PORTB0", "U1-PORTB1", "U1-PORTB2", "U1-PORTB3"}));
    for (int i = 0; i < 4; ++i) {
        IoPin* pin = four->getPinAt(i);
        EXPECT_EQ(pin->getIndex(), i);
        EXPECT_EQ(pin->getPinMode(), IoPin::input);
        EXPECT_DOUBLE_EQ(pin->getOutHighV(), 5);
        EXPECT_EQ(pin->getComponent(), &comp);
    }
    auto masked = port("4", 5, "PORTC");
    // Mask 5 is binary 0101, so only bits 0 and 2 receive pins, and slots 1 and 3 stay null.
    EXPECT_EQ(ids(*masked), (std::vector<std::string>{"U1-PORTC0", "-", "U1-PORTC2", "-"}));
}

TEST_F(IoPortTest, PinsByItemList)
{
    // With an item list, mask 0 still gives every item a pin. Each item's position becomes its
    // index.
    auto list = port("0,RX,TX", 0);
    EXPECT_EQ(ids(*list), (std::vector<std::string>{"U1-PORTB0", "U1-PORTBRX", "U1-PORTBTX"}));
    EXPECT_EQ(list->getNumPins(), 3);
    EXPECT_EQ(list->getPin("TX"), list->getPins()[2]);
    EXPECT_EQ(list->getPin("RX")->getIndex(), 1);
}

TEST_F(IoPortTest, BadCountsGiveALogLine)
{
    // An empty count, a non-number, a negative count, 256 and an overflowing number each leave the
    // port without pins and log a line naming it.
    for (const char* text : {"", "x4", "-1", "256", "99999999999"}) {
        StderrCapture err;
        auto bad = port(text, 0xFF);
        EXPECT_TRUE(bad->getPins().empty()) << text;
        EXPECT_NE(err.text().find("IoPort::createPins: PORTB"), std::string::npos) << text;
    }
    StderrCapture err;
    IoPort unnamed("");
    // A port with an empty name logs exactly this line and has an empty short name.
    EXPECT_EQ(err.text(), "空字符！\n");
    EXPECT_EQ(unnamed.getShortName(), "");
}

TEST_F(IoPortTest, PinNames)
{
    auto four = port("4", 15);
    // A bare number is the item a pin was made for ("PORTB" + "3").
    struct Case
    {
        std::string name;
        int pin;
    };
    // Both the short and the long prefix work, and trailing text after a valid item is ignored. An
    // out-of-range item, a bare prefix, an unknown item and the empty string all give nullptr.
    const std::vector<Case> cases = {{"PB2", 2}, {"PORTB2", 2},  {"PB9", -1}, {"PORTB3x", 3},
                                     {"PB", -1}, {"PORTBX", -1}, {"", -1},    {"3", 3}};
    for (const Case& c : cases) {
        // Any stderr output from a failed lookup is kept out of the test log.
        StderrCapture err;
        IoPin* found = four->getPin(c.name);
        EXPECT_EQ(found, c.pin < 0 ? nullptr : four->getPinAt(c.pin)) << c.name;
    }
}

TEST_F(IoPortTest, WordsTouchOnlyTheChangedPins)
{
    auto masked = port("4", 5);  // pins 1 and 3 left empty: skipped
    // Direction bits for the empty slots are skipped, and pins 0 and 2 become outputs.
    masked->setDirection(0xF);
    EXPECT_EQ(masked->getPinAt(0)->getPinMode(), IoPin::output);
    // Word 5 sets pins 0 and 2 high.
    masked->setOutState(5);
    EXPECT_TRUE(masked->getPinAt(0)->getOutState());
    EXPECT_TRUE(masked->getPinAt(2)->getOutState());
    masked->getPinAt(0)->setOutState(false);
    masked->setOutState(5);  // same word: nothing
    EXPECT_FALSE(masked->getPinAt(0)->getOutState());
    // From 5 to 4 only bit 0 changes. Pin 0 is already low, so nothing visible moves, and pin 2
    // keeps its high state.
    masked->setOutStateFast(4);
    EXPECT_FALSE(masked->getPinAt(0)->getOutState());
    EXPECT_TRUE(masked->getPinAt(2)->getOutState());
    // Written directly: state, next state and the level of each changed pin.
    masked->setOutStateFast(1);
    EXPECT_EQ(masked->getOutWord(), 1);
    EXPECT_TRUE(masked->getPinAt(0)->getOutState());
    EXPECT_TRUE(masked->getPinAt(0)->getNextState());
    EXPECT_DOUBLE_EQ(masked->getPinAt(0)->getOutVolt(), 5);
    EXPECT_FALSE(masked->getPinAt(2)->getOutState());
    EXPECT_DOUBLE_EQ(masked->getPinAt(2)->getOutVolt(), masked->getPinAt(2)->getOutLowV());
    // reset zeroes the word and returns the pins to input mode.
    masked->reset();
    EXPECT_EQ(masked->getOutWord(), 0);
    EXPECT_EQ(masked->getPinAt(2)->getPinMode(), IoPin::input);
}

TEST_F(IoPortTest, DirectionChangesOnlyTheChangedPins)
{
    auto four = port("4", 15);
    four->getPinAt(3)->setPinMode(IoPin::openCo);
    // Only pin 0's bit changes. Pin 3 keeps openCo because its direction bit stays 0.
    four->setDirection(1);
    EXPECT_EQ(four->getPinAt(0)->getPinMode(), IoPin::output);
    EXPECT_EQ(four->getPinAt(1)->getPinMode(), IoPin::input);
    EXPECT_EQ(four->getPinAt(3)->getPinMode(), IoPin::openCo);
    // setPinMode on the port applies one mode to every pin.
    four->setPinMode(IoPin::openCo);
    for (IoPin* pin : four->getPins())
        EXPECT_EQ(pin->getPinMode(), IoPin::openCo);
}

TEST_F(IoPortTest, InputWordFromThePinLevels)
{
    auto four = port("4", 15);
    eNode high("");
    high.setVolt(5);
    four->getPinAt(1)->setNode(&high);
    four->getPinAt(3)->setNode(&high);
    // Pins 1 and 3 read high at 5 V, and the two unconnected pins read low, giving 0b1010.
    EXPECT_EQ(four->getInpState(), 0b1010);
    four->getPinAt(1)->setNode(nullptr);
    four->getPinAt(3)->setNode(nullptr);
}

TEST_F(IoPortTest, SequencePlaysOnceEachWordAfterItsDelay)
{
    auto four = port("4", 15);
    four->setDirection(0xF);
    // Each entry pairs a delay with a word. The first entry, with delay 0, is written at once.
    four->getSequence() = {{0, 1}, {100, 2}, {0, 3}};
    startRun();
    const std::uint64_t start = sim()->getSimTime();

    four->startSequence();
    EXPECT_EQ(four->getOutWord(), 1);
    EXPECT_EQ(four->getEventTime(), start + 100);
    // Entry 1 is pending, due 100 later, so the index already points past it to 2.
    EXPECT_EQ(four->getSeqIndex(), 2u);
    sim()->runCircuit();  // one window of 1 us covers the delay
    // At +100 word 2 is written, then entry 2 follows with no delay. The index wraps to 0 and
    // nothing remains pending.
    EXPECT_EQ(four->getOutWord(), 3);
    EXPECT_EQ(four->getSeqIndex(), 0u);
    EXPECT_EQ(four->getEventTime(), 0u);

    // The word is cleared, so the replay writing 1 is an observable change.
    four->setOutState(0);
    four->startSequence();  // plays again
    EXPECT_EQ(four->getOutWord(), 1);
    sim()->runCircuit();
    EXPECT_EQ(four->getOutWord(), 3);

    four->scheduleOutState(8, 50);
    // A second scheduled word replaces the pending one, along with its due time.
    four->scheduleOutState(4, 70);  // replaces the pending word
    EXPECT_EQ(four->getEventTime(), sim()->getSimTime() + 70);
    sim()->runCircuit();
    EXPECT_EQ(four->getOutWord(), 4);
    stopRun();

    StderrCapture err;
    IoPort empty("PORTD");
    empty.startSequence();
    // Starting an empty sequence only logs this line.
    EXPECT_EQ(err.text(), "IoPort::startSequence: PORTD: the sequence is empty\n");
}

}  // namespace
