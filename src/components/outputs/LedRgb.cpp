/*
 * Implements the RGB LED as one component with four pins and three eLed elements that it owns, one
 * per colour. The constructor makes the pins, then the red, green and blue elements with two
 * element pins each, with green and blue at 3.5 V. It then registers a property set for each
 * colour through the templated accessors. At the start of a run, stamp places each element between
 * its colour pin and the common pin, in the direction set by m_commonCathode. Each step,
 * updateStep gathers brightness and the overload flags over the three colours. remove frees the
 * elements before the base hook, and each accessor returns a fallback once an element is freed.
 */
#include "components/outputs/LedRgb.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

namespace {

// Red keeps the eLed default forward voltage; green and blue take this one.
constexpr double kGreenBlueThreshold = 3.5;  // V

}  // namespace

LedRgb::LedRgb(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    // Runs before the elements exist; it stops any current run, then stores true.
    setCommonCathode(true);

    // Pins 0 to 2 are the red, green and blue lines and pin 3 is the common one, and stamp indexes
    // them the same way.
    m_pin.resize(4);
    for (int i = 0; i < 4; ++i)
        m_pin[static_cast<std::size_t>(i)] = new Pin(id + "-Pin" + std::to_string(i), 0, this);

    // Built after the RGB LED's own element, so the stamp that places their
    // terminals runs before they stamp themselves.
    for (int i = 0; i < 3; ++i) {
        auto led = std::make_unique<eLed>(id + "_Led" + std::to_string(i));
        // Element pin 0 is the anode and pin 1 the cathode; stamp later moves both onto the
        // component pins' nodes.
        led->setNumEpins(2);
        // kRed is 0, so only element 0 keeps the default threshold.
        if (i != kRed)
            led->setThreshold(kGreenBlueThreshold);
        m_colours[static_cast<std::size_t>(i)] = std::move(led);
    }

    joinUpdateList();

    addPropGroup({"Electric",
                  {new boolProp<LedRgb>("CommonCathode", "Common Cathode", "", this, &LedRgb::isCommonCathode,
                                        &LedRgb::setCommonCathode, 2, "bool"),
                   new comProperty("", "Red:", "", "", 0),
                   new doubleProp<LedRgb>("Threshold_R", "Forward Voltage", "V", this, &LedRgb::getThreshold<kRed>,
                                          &LedRgb::setThreshold<kRed>, 0, "double"),
                   new doubleProp<LedRgb>("MaxCurrent_R", "Max Current", "A", this, &LedRgb::getMaxCurrent<kRed>,
                                          &LedRgb::setMaxCurrent<kRed>, 0, "double"),
                   new doubleProp<LedRgb>("Resistance_R", "Resistance", "Ω", this, &LedRgb::getRes<kRed>,
                                          &LedRgb::setRes<kRed>, 0, "double"),
                   new comProperty("", "Green:", "", "", 0),
                   new doubleProp<LedRgb>("Threshold_G", "Forward Voltage", "V", this, &LedRgb::getThreshold<kGreen>,
                                          &LedRgb::setThreshold<kGreen>, 0, "double"),
                   new doubleProp<LedRgb>("MaxCurrent_G", "Max Current", "A", this, &LedRgb::getMaxCurrent<kGreen>,
                                          &LedRgb::setMaxCurrent<kGreen>, 0, "double"),
                   new doubleProp<LedRgb>("Resistance_G", "Resistance", "Ω", this, &LedRgb::getRes<kGreen>,
                                          &LedRgb::setRes<kGreen>, 0, "double"),
                   new comProperty("", "Blue:", "", "", 0),
                   new doubleProp<LedRgb>("Threshold_B", "Forward Voltage", "V", this, &LedRgb::getThreshold<kBlue>,
                                          &LedRgb::setThreshold<kBlue>, 0, "double"),
                   new doubleProp<LedRgb>("MaxCurrent_B", "Max Current", "A", this, &LedRgb::getMaxCurrent<kBlue>,
                                          &LedRgb::setMaxCurrent<kBlue>, 0, "double"),
                   new doubleProp<LedRgb>("Resistance_B", "Resistance", "Ω", this, &LedRgb::getRes<kBlue>,
                                          &LedRgb::setRes<kBlue>, 0, "double")},
                  0},
                 true);
}

LedRgb::~LedRgb() = default;

void LedRgb::setCommonCathode(bool commonCathode)
{
    // The run stops even when the value is unchanged.
    Simulator::stopCurrentRun();
    m_commonCathode = commonCathode;
}

template <int C>
double LedRgb::getThreshold() const
{
    const eLed* led = colour(C);
    // Once remove has freed the colour, this reads 0.0 instead of dereferencing it.
    return led ? led->getThreshold() : 0.0;
}

template <int C>
void LedRgb::setThreshold(double volts)
{
    if (eLed* led = colour(C))
        led->setThreshold(std::max(volts, kMinValue));
}

template <int C>
double LedRgb::getMaxCurrent() const
{
    const eLed* led = colour(C);
    return led ? led->getMaxCur() : 0.0;
}

template <int C>
void LedRgb::setMaxCurrent(double amperes)
{
    if (eLed* led = colour(C))
        led->setMaxCur(std::max(amperes, kMinValue));
}

template <int C>
double LedRgb::getRes() const
{
    eLed* led = colour(C);
    return led ? led->getRes() : 0.0;
}

template <int C>
void LedRgb::setRes(double ohms)
{
    if (eLed* led = colour(C))
        led->setRes(ohms == 0 ? kZeroRes : ohms);
}

void LedRgb::updateStep()
{
    bool overloaded = false;
    bool burnt = false;
    for (const auto& led : m_colours) {
        // A freed colour is skipped, so after remove both flags end false.
        if (!led)
            continue;
        led->updateBrightness();
        // For example, red at 0.025 A on 0.02 A gives 1.25 and no flag, while green at 0.05 A on
        // 0.02 A gives 2.5 and raises both flags for the whole component.
        const double ratio = led->getAvgCurrent() / led->getMaxCur();
        overloaded = overloaded || ratio > 1.5;
        burnt = burnt || ratio > 2;
        // A new forward voltage or maximum current takes effect now, not at
        // the next change of a node (a steady circuit has none).
        if (led->takeChanged())
            led->voltChanged();
    }
    // The flags are assigned after the loop, so they reflect all three colours of this step and
    // clear once every colour is back at or below 1.5.
    warning = overloaded;
    crashed = burnt;
}

void LedRgb::stamp()
{
    eNode* common = m_pin[3]->getNode();
    for (std::size_t i = 0; i < m_colours.size(); ++i) {
        eLed* led = m_colours[i].get();
        if (!led)
            continue;
        eNode* own = m_pin[i]->getNode();
        // With CommonCathode false, red's anode goes on Pin3's node and its cathode on Pin0's
        // node.
        led->getEpin(0)->setNode(m_commonCathode ? own : common);
        led->getEpin(1)->setNode(m_commonCathode ? common : own);
    }
}

void LedRgb::remove()
{
    Simulator::stopCurrentRun();
    // The elements are freed with the run stopped and before the base hook; accessors then see
    // null.
    for (auto& led : m_colours)
        led.reset();
    Component::remove();
}

ITEM_CLASS(LedRgb, "LedRgb")
