/*
 * Groups IoPins into one int word, where bit i belongs to pin i mod 32. createPins builds the pins
 * from a count plus a mask, or from a comma list. Word writes and direction changes touch only the
 * changed bits, through forPins. Delayed words and sequences go through simulator events that land
 * in runEvent: m_nextWord holds the pending word, and m_seqIndex is the next sequence entry, 0
 * when no sequence is running. getPin resolves pin names in two ways.
 */
#include "framework/IoPort.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "framework/Component.h"
#include "framework/IoPin.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "utils/utils.h"

namespace {

// The leading decimal number of a text; false when there is none or it is
// beyond the int range.
bool leading_int(const std::string& text, int& value)
{
    // from_chars accepts neither leading blanks nor '+', so they are skipped here.
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    if (start < text.size() && text[start] == '+')
        ++start;
    const char* begin = text.data() + start;
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    // Out-of-range values set an error, and end == begin means no digit was read. " +8,A" gives 8.
    return error == std::errc() && end != begin;
}

int bit_of(int i)
{
    // The shift is unsigned, so pin 31 takes the sign bit without overflow. Pin 33 shares bit 1.
    return static_cast<int>(1u << (i % 32));
}

}  // namespace

IoPort::IoPort(const std::string& name) : eElement(name), m_portName(name)
{
    if (name.empty())
        std::cerr << "空字符！" << std::endl;
    else
        m_shortName = "P" + name.substr(name.size() - 1);
}

IoPin* IoPort::createPin(int index, const std::string& name, Component* component)
{
    const std::string owner = component ? component->getId() : std::string();
    auto* pin = new IoPin(owner + "-" + name, index, component, IoPin::input);
    pin->setOutHighV(5);
    return pin;
}

void IoPort::createPins(Component* component, const std::string& text, std::uint32_t mask)
{
    int count = 0;
    // Out-of-range or missing counts create nothing.
    if (!leading_int(text, count) || count < 0 || count > 255) {
        std::cerr << "IoPort::createPins: " << m_portName << ": \"" << text
                  << "\" does not start with a pin count from 0 to 255" << std::endl;
        return;
    }
    m_numPins = static_cast<std::uint8_t>(count);
    if (count > 0) {
        // Unmasked indices stay null but still count in m_numPins.
        m_pins.resize(static_cast<std::size_t>(count), nullptr);
        for (int i = 0; i < count; ++i) {
            if (mask & static_cast<std::uint32_t>(bit_of(i)))
                m_pins[static_cast<std::size_t>(i)] = createPin(i, m_portName + std::to_string(i), component);
        }
        return;
    }
    // Count 0: each item split_string returns becomes a pin named port name + item.
    for (const std::string& itemName : split_string(text, ',')) {
        // m_numPins is 8-bit, so 255 pins is the cap.
        if (m_numPins == 255) {
            std::cerr << "IoPort::createPins: " << m_portName << ": more than 255 pins in \"" << text << "\""
                      << std::endl;
            return;
        }
        m_pins.push_back(createPin(m_numPins, m_portName + itemName, component));
        ++m_numPins;
    }
}

void IoPort::reset()
{
    m_seqIndex = 0;
    m_outWord = 0;
    m_nextWord = 0;
    m_dirMask = 0;
    m_portMode = 1;
    for (IoPin* pin : m_pins) {
        if (!pin)
            continue;
        // Pins are set low before becoming inputs, matching the cleared words and port mode 1.
        pin->setOutState(false);
        pin->setPinMode(IoPin::input);
    }
}

template <class Apply>
void IoPort::forPins(int bits, Apply apply) const
{
    // Bounded by both the count and the vector, since they may differ.
    const std::size_t count = std::min(static_cast<std::size_t>(m_numPins), m_pins.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int bit = bit_of(static_cast<int>(i));
        if (m_pins[i] && (bits & bit))
            apply(m_pins[i], bit);
    }
}

void IoPort::setOutState(int word)
{
    if (word == m_outWord)
        return;
    // Example: output 0b0101 and word 0b0110 give changed 0b0011, so only pins 0 and 1 are
    // written.
    const int changed = word ^ m_outWord;
    m_outWord = word;
    forPins(changed, [word](IoPin* pin, int bit) { pin->setOutState((word & bit) != 0); });
}

void IoPort::setOutStateFast(int word)
{
    if (word == m_outWord)
        return;
    const int changed = word ^ m_outWord;
    m_outWord = word;
    forPins(changed, [word](IoPin* pin, int bit) {
        const bool state = (word & bit) != 0;
        // Bypasses mode, Z state, inversion and slope: the level comes from the bit alone.
        pin->m_outState = state;
        pin->m_nextState = state;
        pin->m_outVolt = state ? pin->m_outHighV.load() : pin->m_outLowV.load();
        pin->stampOutput();
    });
}

void IoPort::scheduleOutState(int word, std::uint64_t delay)
{
    if (word == m_outWord)
        return;
    m_nextWord = word;
    if (Simulator* sim = Simulator::self()) {
        // Cancelling first makes the new word replace a pending one.
        sim->cancelEvent(this);
        sim->addEvent(delay, this);
    }
}

void IoPort::applyNextWord()
{
    if (m_nextWord != m_outWord)
        setOutState(m_nextWord);
}

void IoPort::runEvent()
{
    applyNextWord();
    // A non-zero index means a sequence is running.
    if (m_seqIndex != 0)
        stepSequence();
}

void IoPort::startSequence()
{
    if (m_seqIndex != 0)
        return;
    if (m_sequence.empty()) {
        std::cerr << "IoPort::startSequence: " << m_portName << ": the sequence is empty" << std::endl;
        return;
    }
    stepSequence();
}

void IoPort::stepSequence()
{
    while (true) {
        // The sequence is reachable by reference through getSequence, so it may have shrunk since
        // the index was stored; the sequence then ends with a log line.
        if (m_seqIndex >= m_sequence.size()) {
            std::cerr << "IoPort::stepSequence: " << m_portName << ": no entry " << m_seqIndex << " in a sequence of "
                      << m_sequence.size() << std::endl;
            m_seqIndex = 0;
            return;
        }
        const SeqEntry entry = m_sequence[m_seqIndex];
        m_nextWord = entry.word;
        ++m_seqIndex;
        // After the last entry the index wraps to 0, so the event that applies that entry does not
        // continue. With 3 entries, taking entry 2 sets it to 0.
        if (m_seqIndex >= m_sequence.size())
            m_seqIndex = 0;
        // A delayed entry's word is applied by runEvent, which then steps on.
        if (entry.delay > 0) {
            if (Simulator* sim = Simulator::self()) {
                sim->cancelEvent(this);
                sim->addEvent(entry.delay, this);
            }
            return;
        }
        applyNextWord();
        // Zero-delay entries apply at once and the loop goes on, stopping after the last one.
        if (m_seqIndex == 0)
            return;
    }
}

int IoPort::getInpState()
{
    int word = 0;
    // ~0 visits every created pin.
    forPins(~0, [&word](IoPin* pin, int bit) {
        if (pin->getInpState())
            word |= bit;
    });
    return word;
}

void IoPort::setDirection(int mask)
{
    if (mask == m_dirMask)
        return;
    const int changed = mask ^ m_dirMask;
    m_dirMask = mask;
    forPins(changed, [mask](IoPin* pin, int bit) { pin->setPinMode((mask & bit) ? IoPin::output : IoPin::input); });
}

void IoPort::setPinMode(int mode)
{
    if (mode == m_portMode)
        return;
    m_portMode = mode;
    for (IoPin* pin : m_pins) {
        if (pin)
            pin->setPinMode(mode);
    }
}

void IoPort::changeCallback(eElement* element, bool on)
{
    for (IoPin* pin : m_pins) {
        if (pin)
            pin->watchNode(element, on);
    }
}

IoPin* IoPort::getPinAt(int n) const
{
    // The index is taken modulo 256: −1 becomes 255.
    const std::size_t index = static_cast<std::uint8_t>(n);
    return index < m_pins.size() ? m_pins[index] : nullptr;
}

IoPin* IoPort::getPin(const std::string& name) const
{
    std::string rest;
    bool numbered = false;
    // The port name is tried before the short name. "PORTB3" or "PB3" leaves "3". A bad number
    // returns null, without a search by item name.
    if (!m_portName.empty() && starts_with(name, m_portName)) {
        rest = name.substr(m_portName.size());
        numbered = true;
    } else if (!m_shortName.empty() && starts_with(name, m_shortName)) {
        rest = name.substr(m_shortName.size());
        numbered = true;
    }
    if (numbered) {
        int number = 0;
        if (!leading_int(rest, number)) {
            std::cerr << "IoPort::getPin: " << m_portName << ": no pin number in \"" << name << "\"" << std::endl;
            return nullptr;
        }
        return getPinAt(number);
    }
    for (IoPin* pin : m_pins) {
        if (!pin)
            continue;
        const std::string& id = pin->getId();
        // The text after the last '-' of the pin id, passed through remove_substring with the port
        // name, is compared with the name.
        std::string field = id.substr(id.rfind('-') == std::string::npos ? 0 : id.rfind('-') + 1);
        field = remove_substring(field, m_portName);
        if (field == name)
            return pin;
    }
    return nullptr;
}
