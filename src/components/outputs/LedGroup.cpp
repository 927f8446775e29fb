/*
 * Holds the plumbing shared by LED groups. Queries read the first LED in m_leds and fall back to
 * the Component defaults, or to the first table colour, when the group is empty. Each setter loops
 * over every LED in order. newLed builds one inner LED from the given settings and the group's
 * current colour.
 */
#include "components/outputs/LedGroup.h"

#include "kernel/Simulator.h"

LedGroup::LedGroup(std::string type, std::string id) : Component(std::move(type), std::move(id)) {}

LedGroup::~LedGroup() = default;

std::vector<std::string> LedGroup::getEnumValues(const std::string& name)
{
    LedSmd* first = firstLed();
    return first ? first->getEnumValues("") : Component::getEnumValues(name);
}

std::vector<std::string> LedGroup::getEnumTexts(const std::string& name)
{
    LedSmd* first = firstLed();
    return first ? first->getEnumTexts("") : Component::getEnumTexts(name);
}

std::string LedGroup::getColor()
{
    LedSmd* first = firstLed();
    return first ? first->getColor() : LedSmd::kColors[0].name;
}

void LedGroup::setColor(std::string color)
{
    for (const auto& led : m_leds)
        led->setColor(color);
}

std::unique_ptr<LedSmd> LedGroup::newLed(const std::string& id, double ohms, double amperes, double volts)
{
    // No anode or cathode pins are passed, so the LED makes its own element pins.
    auto led = std::make_unique<LedSmd>("LEDSMD", id);
    led->setRes(ohms);
    led->setMaxCur(amperes);
    led->setThreshold(volts);
    led->setColor(getColor());
    return led;
}

void LedGroup::setEveryThreshold(double volts)
{
    for (const auto& led : m_leds)
        led->setThreshold(volts);
}

void LedGroup::setEveryMaxCurrent(double amperes)
{
    for (const auto& led : m_leds)
        led->setMaxCur(amperes);
}

void LedGroup::setEveryRes(double ohms)
{
    // Each LED's own pause then finds the run paused already.
    SimPause pause;
    for (const auto& led : m_leds)
        led->setRes(ohms);
}
