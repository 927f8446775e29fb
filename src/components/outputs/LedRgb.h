#pragma once

#include <array>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eElement.h"
#include "kernel/eLed.h"

class ItemDescriptor;

// A three-colour LED: a red, a green and a blue LED element ("<id>_Led0" to
// "<id>_Led2") with one pin each ("<id>-Pin0" to "<id>-Pin2") and a common
// pin "<id>-Pin3" that joins their cathodes ("CommonCathode" true) or their
// anodes. Each colour element is an output element (its id contains "Led")
// that reports its own brightness; the RGB LED's own element places their
// terminals on its pins' nodes at the start of a run and reports an empty
// text when its id qualifies.
//
// Threads: forward voltages and maximum currents only store a value and
// raise the colour element's `changed`, applied in the next updateStep;
// the resistances pause a running run around their change; "CommonCathode"
// stops the run first (the wiring changes).
class LedRgb : public Component, public eElement
{
public:
    enum Colour { kRed = 0, kGreen = 1, kBlue = 2 };
    // Forward voltages and maximum currents below this are raised to it.
    static constexpr double kMinValue = 1e-6;
    // A series resistance of 0 is taken as this.
    static constexpr double kZeroRes = 1e-14;

    LedRgb(std::string type, std::string id);
    ~LedRgb() override;

    // Refreshes every colour's brightness and the overload flags (any colour
    // overloaded), and re-evaluates a colour whose setting changed.
    void updateStep() override;
    // Deletes the colour elements, then the base hook.
    void remove() override;
    // Moves each colour's terminals to its colour pin and the common pin.
    void stamp() override;

    bool isCommonCathode() const { return m_commonCathode; }
    void setCommonCathode(bool commonCathode);

    // The colour's settings (the colour elements keep them).
    template <int C>
    double getThreshold() const;
    template <int C>
    void setThreshold(double volts);
    template <int C>
    double getMaxCurrent() const;
    template <int C>
    void setMaxCurrent(double amperes);
    template <int C>
    double getRes() const;
    template <int C>
    void setRes(double ohms);

    // The colour element, none once removed.
    eLed* colour(int c) const { return m_colours[static_cast<std::size_t>(c)].get(); }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    bool m_commonCathode = true;  // changed only with the run stopped
    std::array<std::unique_ptr<eLed>, 3> m_colours;
};
