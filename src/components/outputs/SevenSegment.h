#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "components/outputs/LedGroup.h"
#include "kernel/eElement.h"

class ItemDescriptor;
class Pin;
class eNode;

// A row of seven-segment digits with decimal points. The eight segment pins
// "<id>-pin_a" to "<id>-pin_g" and "<id>-pin_dot" are shared by every digit;
// digit d has its own common pin "<id>-pin_common" + letter d, which joins
// the cathodes of its eight LEDs ("CommonCathode" true) or their anodes.
// Every segment of every digit is an inner LED "<id>-led_a" to "<id>-led_h"
// (the same eight ids in every digit) with plain element pins of its own;
// the display's element places their terminals at the start of a run (it
// precedes its LEDs in the element list).
//
// The state text holds every segment's brightness, digit by digit, each
// number after one blank: " 0 195 195 0 0 0 0 0" for a single digit. Its
// segment LEDs have lower-case "led" in their ids, so a display reports one
// record under its own id and none per segment (unless its id contains
// "Led").
//
// "NumDisplays" (1 to kMaxDisplays, one common pin per letter) and
// "CommonCathode" stop a run first; nothing restarts it. The electrical
// settings are kept by the display and given to every LED.
class SevenSegment : public LedGroup, public eElement
{
public:
    static constexpr int kMaxDisplays = 26;
    static constexpr int kSegments = 8;
    // Floors of the settings: a value below kMinValue takes the default.
    static constexpr double kMinValue = 1e-6;
    static constexpr double kDefaultThreshold = 2.4;    // V
    static constexpr double kDefaultMaxCurrent = 0.02;  // A
    static constexpr double kDefaultRes = 1.0;          // Ω

    SevenSegment(std::string type, std::string id);
    ~SevenSegment() override;

    // Deletes every digit's LEDs and common pin, then the base hook; the
    // segment pins stay with the display.
    void remove() override;
    // Places every LED's terminals on its segment and common nodes.
    void stamp() override;
    std::string getStateText() override;

    int getNumDisplays() const { return m_count; }
    // Below 1 gives 1; the present count changes nothing; above kMaxDisplays
    // is refused (false, one log line, nothing changes and a run goes on).
    bool setNumDisplays(int count);
    // "Color" (LedGroup) sets the LEDs' forward voltage, not the stored
    // "Threshold".
    bool isCommonCathode() const { return m_commonCathode; }
    void setCommonCathode(bool commonCathode);
    double getThreshold() const { return m_threshold; }
    void setThreshold(double volts);
    double getMaxCurrent() const { return m_maxCurrent; }
    void setMaxCurrent(double amperes);
    double getRes() const { return m_resistance; }
    void setRes(double ohms);

    // LED k (0 to 7: a to g, then the point) of digit d; none outside.
    LedSmd* getLed(int digit, int segment) const;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    void createDisplay(int digit);
    void deleteDisplay(int digit);
    // The stored settings, on every LED.
    void applySettings();

    // Lists and wiring change only with the run stopped; the settings are
    // host-thread values (the LEDs hold what the step reads).
    bool m_commonCathode = true;
    int m_count = 0;
    double m_threshold = kDefaultThreshold;
    double m_maxCurrent = kDefaultMaxCurrent;
    double m_resistance = kDefaultRes;
    // [digit]; the LEDs (in LedGroup) are at [8 digit + segment].
    std::vector<Pin*> m_commonPins;
};
