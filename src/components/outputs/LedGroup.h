#pragma once

#include <memory>
#include <string>
#include <vector>

#include "components/outputs/LedSmd.h"
#include "framework/Component.h"

// Base of the indicators made of inner LEDs (bar, matrix, seven-segment
// display): it owns the LEDs, offers the first LED's option lists (the
// colour names) as its own, reads the colour from the first LED and gives a
// setting to every LED.
//
// The LEDs are made and deleted by the classes below, only with the run
// stopped; LEDs still there when the group is destroyed go before its pins.
class LedGroup : public Component
{
public:
    LedGroup(std::string type, std::string id);
    ~LedGroup() override;

    std::vector<std::string> getEnumValues(const std::string& name) override;
    std::vector<std::string> getEnumTexts(const std::string& name) override;

    // The first LED's colour name; "Yellow" when there is no LED.
    std::string getColor();
    // Every LED takes the colour, and with it the colour's forward voltage.
    void setColor(std::string color);

protected:
    // None when there is no LED.
    LedSmd* firstLed() const { return m_leds.empty() ? nullptr : m_leds.front().get(); }
    // A new inner LED with these settings, then the group's colour, which
    // sets the colour's forward voltage last.
    std::unique_ptr<LedSmd> newLed(const std::string& id, double ohms, double amperes, double volts);
    // Stored in every LED element with its `changed` raised: the step
    // applies them at its next update.
    void setEveryThreshold(double volts);
    void setEveryMaxCurrent(double amperes);
    // Every LED's series resistance, with one pause of a running run around
    // them all.
    void setEveryRes(double ohms);

    std::vector<std::unique_ptr<LedSmd>> m_leds;
};
