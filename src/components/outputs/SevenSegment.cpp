/*
 * Builds a row of seven-segment digits from inner LEDs and keeps their count, wiring and settings
 * in step. The constructor makes the eight shared segment pins and one digit. setNumDisplays grows
 * or trims each digit's common pin and LEDs through createDisplay and deleteDisplay, always with
 * the run stopped. stamp connects each LED between its segment node and its digit's common node.
 */
#include "components/outputs/SevenSegment.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

namespace {

// "a" for 0, "b" for 1, ...
std::string letter(int n)
{
    // Valid for n from 0 to 25, which covers the segments a to h and the common pins of up to 26
    // digits.
    return std::string(1, static_cast<char>('a' + n));
}

// A setting below the floor takes the default.
double floored(double value, double fallback)
{
    // For example, a threshold of 0 or -1 V becomes 2.4 V, while 1e-6 itself is kept.
    return value < SevenSegment::kMinValue ? fallback : value;
}

}  // namespace

SevenSegment::SevenSegment(std::string type, std::string id) : LedGroup(std::move(type), id), eElement(id)
{
    // Both lists start with the eight segment pins; m_pin later gains each digit's common pin at
    // index kSegments + digit.
    m_pin.resize(kSegments, nullptr);
    m_pins.assign(kSegments, nullptr);
    for (int k = 0; k < kSegments; ++k) {
        const std::string name = k < kSegments - 1 ? letter(k) : "dot";
        m_pin[static_cast<std::size_t>(k)] = new Pin(id + "-pin_" + name, 0, this);
        m_pins[static_cast<std::size_t>(k)] = m_pin[static_cast<std::size_t>(k)];
    }
    // m_count is still 0 here, so this call takes the grow path and creates digit 0.
    setNumDisplays(1);

    addPropGroup({"Main",
                  {new stringProp<SevenSegment>("Color", "Color", "", this, &SevenSegment::getColor,
                                                &SevenSegment::setColor, 0, "enum"),
                   new intProp<SevenSegment>("NumDisplays", "Size", "_7seg", this, &SevenSegment::getNumDisplays,
                                             &SevenSegment::setNumDisplays, 2, "int")},
                  0},
                 true);
    addPropGroup(
        {"Electric",
         {new boolProp<SevenSegment>("CommonCathode", "Common Cathode", "", this, &SevenSegment::isCommonCathode,
                                     &SevenSegment::setCommonCathode, 2, "bool"),
          new doubleProp<SevenSegment>("Threshold", "Forward Voltage", "V", this, &SevenSegment::getThreshold,
                                       &SevenSegment::setThreshold, 0, "double"),
          new doubleProp<SevenSegment>("MaxCurrent", "Max Current", "A", this, &SevenSegment::getMaxCurrent,
                                       &SevenSegment::setMaxCurrent, 0, "double"),
          new doubleProp<SevenSegment>("Resistance", "Resistance", "Ω", this, &SevenSegment::getRes,
                                       &SevenSegment::setRes, 0, "double")},
         0},
        true);
}

// LEDs left (when the remove hook did not run) go before the pins.
SevenSegment::~SevenSegment() = default;

bool SevenSegment::setNumDisplays(int count)
{
    if (!accept_at_most(Component::getId(), "NumDisplays", count, kMaxDisplays))
        return false;
    count = std::max(count, 1);
    if (count == m_count)
        return true;
    // Pins and LEDs are deleted or created below, which must not happen under a running step.
    Simulator::stopCurrentRun();
    if (m_count > count) {
        for (int d = count; d < m_count; ++d)
            deleteDisplay(d);
        m_commonPins.resize(static_cast<std::size_t>(count));
        m_leds.resize(static_cast<std::size_t>(kSegments * count));
        m_pin.resize(static_cast<std::size_t>(kSegments + count));
    } else {
        m_commonPins.resize(static_cast<std::size_t>(count), nullptr);
        m_leds.resize(static_cast<std::size_t>(kSegments * count));
        m_pin.resize(static_cast<std::size_t>(kSegments + count), nullptr);
        for (int d = m_count; d < count; ++d)
            createDisplay(d);
    }
    m_count = count;
    // After any change of the count every LED, old and new, has the
    // display's forward voltage, even where a colour had set another.
    applySettings();
    return true;
}

void SevenSegment::createDisplay(int digit)
{
    const std::string id = Component::getId();
    const auto d = static_cast<std::size_t>(digit);
    Pin* common = new Pin(id + "-pin_common" + letter(digit), 0, this);
    // Digit d's common pin sits after the eight segment pins; for example, digit 2 is at
    // m_pin[10].
    m_pin[kSegments + d] = common;
    m_commonPins[d] = common;
    for (int k = 0; k < kSegments; ++k) {
        // The colour of the display's first LED; "Yellow" for that LED itself.
        m_leds[kSegments * d + static_cast<std::size_t>(k)] =
            newLed(id + "-led_" + letter(k), m_resistance, m_maxCurrent, m_threshold);
    }
}

void SevenSegment::deleteDisplay(int digit)
{
    const auto d = static_cast<std::size_t>(digit);
    deletePin(m_commonPins[d]);
    m_commonPins[d] = nullptr;
    m_pin[kSegments + d] = nullptr;
    for (std::size_t k = 0; k < kSegments; ++k)
        m_leds[kSegments * d + k].reset();
}

void SevenSegment::applySettings()
{
    setEveryRes(floored(m_resistance, kDefaultRes));
    setEveryThreshold(floored(m_threshold, kDefaultThreshold));
    setEveryMaxCurrent(floored(m_maxCurrent, kDefaultMaxCurrent));
}

void SevenSegment::remove()
{
    Simulator::stopCurrentRun();
    for (int d = 0; d < m_count; ++d)
        deleteDisplay(d);
    m_commonPins.clear();
    m_leds.clear();
    // Only the eight segment pins stay; deleteDisplay has already deleted the common pins.
    m_pin.resize(kSegments);
    m_count = 0;
    Component::remove();
}

void SevenSegment::stamp()
{
    // The segment nodes are read once and shared by every digit.
    std::array<eNode*, kSegments> segments{};
    for (std::size_t k = 0; k < kSegments; ++k)
        segments[k] = m_pins[k]->getNode();
    for (std::size_t d = 0; d < m_commonPins.size(); ++d) {
        eNode* common = m_commonPins[d]->getNode();
        for (std::size_t k = 0; k < kSegments; ++k) {
            LedSmd* led = m_leds[kSegments * d + k].get();
            // With common cathode, each LED's pin 0 goes on its segment and pin 1 on the common
            // node; otherwise the two swap.
            led->getEpin(0)->setNode(m_commonCathode ? segments[k] : common);
            led->getEpin(1)->setNode(m_commonCathode ? common : segments[k]);
        }
    }
}

std::string SevenSegment::getStateText()
{
    std::string text;
    // A capacity hint of four characters per LED, as in " 195"; longer numbers only make the
    // string grow.
    text.reserve(m_leds.size() * 4);
    for (const auto& led : m_leds) {
        text += ' ';
        text += std::to_string(led->getBrightness());
    }
    return text;
}

LedSmd* SevenSegment::getLed(int digit, int segment) const
{
    // Checking against m_count keeps the index 8 digit + segment inside m_leds, whose size is 8
    // m_count.
    if (digit < 0 || digit >= m_count || segment < 0 || segment >= kSegments)
        return nullptr;
    return m_leds[static_cast<std::size_t>(kSegments * digit + segment)].get();
}

void SevenSegment::setCommonCathode(bool commonCathode)
{
    // The new polarity reaches the LEDs only at the next stamp, when the run starts again.
    Simulator::stopCurrentRun();
    m_commonCathode = commonCathode;
}

void SevenSegment::setThreshold(double volts)
{
    // Unlike the count, these setters leave a run going and update every LED at once.
    m_threshold = floored(volts, kDefaultThreshold);
    setEveryThreshold(m_threshold);
}

void SevenSegment::setMaxCurrent(double amperes)
{
    m_maxCurrent = floored(amperes, kDefaultMaxCurrent);
    setEveryMaxCurrent(m_maxCurrent);
}

void SevenSegment::setRes(double ohms)
{
    m_resistance = floored(ohms, kDefaultRes);
    setEveryRes(m_resistance);
}

ITEM_CLASS(SevenSegment, "Seven Segment")
