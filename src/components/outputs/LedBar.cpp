/*
 * A bar of LedSmd elements that grows and shrinks at its end: setSize stops any run and calls
 * createLeds or deleteLeds, which keep m_leds and the pin table in step at two pins per LED.
 * Settings are written to all LEDs and read from LED 0, falling back to LedSmd defaults when the
 * bar is empty. remove stops the run, runs the base hook and then deletes every LED.
 */
#include "components/outputs/LedBar.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

LedBar::LedBar(std::string type, std::string id) : LedGroup(std::move(type), std::move(id))
{
    setSize(8);
    setEveryRes(LedSmd::kDefaultSeriesRes);

    addPropGroup(
        {"Main",
         {new stringProp<LedBar>("Color", "Color", "", this, &LedBar::getColor, &LedBar::setColor, 0, "enum"),
          new intProp<LedBar>("Size", "Size", "_Leds", this, &LedBar::getSize, &LedBar::setSize, 2, "int"),
          new boolProp<LedBar>("Grounded", "Grounded", "", this, &LedBar::isGrounded, &LedBar::setGrounded, 2, "bool")},
         0},
        true);
    addPropGroup({"Electric",
                  {new doubleProp<LedBar>("Threshold", "Forward Voltage", "V", this, &LedBar::getThreshold,
                                          &LedBar::setEveryThreshold, 0, "double"),
                   new doubleProp<LedBar>("MaxCurrent", "Max Current", "A", this, &LedBar::getMaxCurrent,
                                          &LedBar::setMaxCurrent, 0, "double"),
                   new doubleProp<LedBar>("Resistance", "Resistance", "Ω", this, &LedBar::getRes, &LedBar::setEveryRes,
                                          0, "double")},
                  0},
                 true);
}

// LEDs left (when the remove hook did not run) go before the pins they use.
LedBar::~LedBar() = default;

bool LedBar::setSize(int size)
{
    if (!accept_at_most(getId(), "Size", size, kMaxSize))
        return false;
    Simulator::stopCurrentRun();
    size = std::max(size, 1);
    // Example: from 8 to 5 deletes 3; from 8 to 10 creates 2; an equal size changes nothing beyond
    // the stop.
    if (getSize() > size)
        deleteLeds(getSize() - size);
    else if (getSize() < size)
        createLeds(size - getSize());
    return true;
}

void LedBar::createLeds(int k)
{
    const std::size_t old = m_leds.size();
    const std::size_t count = old + static_cast<std::size_t>(k);
    m_leds.resize(count);
    m_pin.resize(2 * count, nullptr);
    for (std::size_t i = old; i < count; ++i) {
        const std::string ledId = getId() + "-led" + std::to_string(i);
        Pin* anode = new Pin(ledId + "-pinP", 0, this);
        Pin* cathode = new Pin(ledId + "-pinN", 0, this);
        m_pin[2 * i] = anode;
        m_pin[2 * i + 1] = cathode;
        m_leds[i] = std::make_unique<LedSmd>("LEDSMD", ledId, anode, cathode);
        // The first batch keeps the LedSmd defaults, as there is no LED 0 to copy from yet.
        if (old == 0)
            continue;
        LedSmd* first = m_leds[0].get();
        LedSmd* led = m_leds[i].get();
        led->setGrounded(first->isGrounded());
        led->setRes(first->getRes());
        led->setMaxCur(first->getMaxCur());
        led->setThreshold(first->getThreshold());
        // Last: the colour sets the forward voltage of its own.
        led->setColor(first->getColor());
    }
}

void LedBar::deleteLeds(int k)
{
    const std::size_t count = m_leds.size();
    // Clamps k to 0..count: with 8 LEDs, k = 10 keeps 0 and k = -2 keeps 8.
    const std::size_t keep = count - std::min(static_cast<std::size_t>(std::max(k, 0)), count);
    // Removed LEDs of a grounded bar are ungrounded before their pins are deleted.
    if (count > 0 && m_leds[0]->isGrounded()) {
        for (std::size_t i = keep; i < count; ++i)
            m_leds[i]->setGrounded(false);
    }
    // Deletes the pins from entry 2 x keep on, e.g. keeping 5 of 8 deletes entries 10 to 15.
    for (std::size_t p = 2 * keep; p < 2 * count; ++p)
        deletePin(m_pin[p]);
    // Shrinks both tables to match, destroying the removed LedSmd objects.
    m_leds.resize(keep);
    m_pin.resize(2 * keep);
}

void LedBar::remove()
{
    Simulator::stopCurrentRun();
    // The base hook lets the circuit drop the bar only while it has pins.
    Component::remove();
    // getSize still counts every LED here, so all LEDs and pins go.
    deleteLeds(getSize());
}

bool LedBar::isGrounded() const
{
    LedSmd* first = firstLed();
    // An empty bar reads as not grounded.
    return first && first->isGrounded();
}

void LedBar::setGrounded(bool grounded)
{
    for (const auto& led : m_leds)
        led->setGrounded(grounded);
}

double LedBar::getThreshold() const
{
    LedSmd* first = firstLed();
    // Falls back to the LedSmd default when the bar has no LED.
    return first ? first->getThreshold() : LedSmd::kDefaultThreshold;
}

double LedBar::getMaxCurrent() const
{
    LedSmd* first = firstLed();
    return first ? first->getMaxCur() : LedSmd::kDefaultMaxCur;
}

bool LedBar::setMaxCurrent(double amperes)
{
    if (!accept_above(getId(), "MaxCurrent", amperes, 0))
        return false;
    setEveryMaxCurrent(amperes);
    return true;
}

double LedBar::getRes()
{
    LedSmd* first = firstLed();
    return first ? first->getRes() : LedSmd::kDefaultSeriesRes;
}

ITEM_CLASS(LedBar, "LedBar")
