#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/eElement.h"

class Component;
class IoPin;

// A named group of digital pins handled as one 32-bit word: bit i belongs
// to pin i (i mod 32 beyond 31). The pins belong to the component passed
// to createPins. Events and pin writes run on the step.
//
// Bad pin counts and names give a log line, never an exception; entries
// the creation mask left empty are skipped by every word operation.
class IoPort : public eElement
{
public:
    // One entry of an output sequence: a word and the delay before it.
    struct SeqEntry
    {
        std::uint64_t delay;
        int word;
    };

    explicit IoPort(const std::string& name);

    // Applies the scheduled word, then continues a running sequence.
    void runEvent() override;
    // An input pin "<component id>-<name>" with a 5 V high level.
    virtual IoPin* createPin(int index, const std::string& name, Component* component);

    // "<count>": pins 0..count-1 whose mask bit is set, named port name +
    // number; "0,A,B,...": one pin per item, named port name + item.
    void createPins(Component* component, const std::string& text, std::uint32_t mask);
    void reset();
    void setOutState(int word);
    // Writes the changed output pins directly (output pins only).
    void setOutStateFast(int word);
    // Applies the word after the delay (a pending word is replaced).
    void scheduleOutState(int word, std::uint64_t delay);
    // Plays the sequence once, each word after its own delay.
    void startSequence();
    void stepSequence();
    int getInpState();
    // Bit set: output (mode 3); clear: input (mode 1).
    void setDirection(int mask);
    void setPinMode(int mode);
    // The element is told of voltage changes on any pin's node.
    void changeCallback(eElement* element, bool on);
    IoPin* getPinAt(int n) const;
    // By "PORTB3"/"PB3" (port or short name and number), or by the item a
    // pin was created for ("RX"). None when nothing matches.
    IoPin* getPin(const std::string& name) const;

    std::vector<SeqEntry>& getSequence() { return m_sequence; }
    const std::string& getShortName() const { return m_shortName; }
    int getOutWord() const { return m_outWord; }
    int getNumPins() const { return m_numPins; }
    std::uint32_t getSeqIndex() const { return m_seqIndex; }
    const std::vector<IoPin*>& getPins() const { return m_pins; }

private:
    void applyNextWord();
    // Calls apply(pin, bit) for each created pin among the first numPins
    // whose bit is set in `bits`.
    template <class Apply>
    void forPins(int bits, Apply apply) const;

    std::string m_portName;
    std::string m_shortName;
    int m_outWord = 0;
    int m_nextWord = 0;
    int m_dirMask = 0;
    int m_portMode = 1;
    std::uint8_t m_numPins = 0;
    std::vector<IoPin*> m_pins;
    std::uint32_t m_seqIndex = 0;
    std::vector<SeqEntry> m_sequence;
};
