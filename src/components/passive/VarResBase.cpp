/*
 * Keeps a two-pin resistor's dialed quantity within its range. Every new value, whether from a
 * setter, a dial position or a range change, is first clamped and snapped to thousandths of the
 * range in setVal. It is then snapped to the dial step in store, written to the atomic value and
 * announced through dialChanged. Range setters go through setRange, which re-applies the present
 * value once the range moves.
 */
#include "components/passive/VarResBase.h"

#include <algorithm>
#include <cmath>

#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

namespace {

// a x b / c, in that order (the grid's rounding depends on it), unless the
// product overflows; then a x (b / c).
double scaled(double a, double b, double c)
{
    // For example, 1e300 x 1000 overflows to infinity, so the result becomes 1e300 x (1000 / c)
    // instead.
    const double product = a * b;
    return std::isfinite(product) ? product / c : a * (b / c);
}

}  // namespace

VarResBase::VarResBase(std::string type, std::string id) : Dialed(std::move(type), id), eResistor(id)
{
    // The pin pair must exist before its two pins can be bound as the resistor element's ends 0
    // and 1.
    addPinPair();
    setEpin(0, m_pin[0]);
    setEpin(1, m_pin[1]);
}

VarResBase::~VarResBase() = default;

propGroup VarResBase::mainGroup(const MainIds& ids)
{
    m_minId = ids.min;
    m_maxId = ids.max;
    comProperty* value = new doubleProp<VarResBase>(ids.value, "Current Value", ids.unit, this, &VarResBase::getVal,
                                                    &VarResBase::setVal, 0, "double");
    comProperty* min = new doubleProp<VarResBase>(ids.min, ids.minCaption, ids.unit, this, &VarResBase::getMinVal,
                                                  &VarResBase::setMinVal, 0, "double");
    comProperty* max = new doubleProp<VarResBase>(ids.max, ids.maxCaption, ids.unit, this, &VarResBase::getMaxVal,
                                                  &VarResBase::setMaxVal, 0, "double");
    comProperty* step = new doubleProp<VarResBase>("Dial_Step", "Dial Step", ids.unit, this, &VarResBase::getStep,
                                                   &VarResBase::setStep, 0, "double");
    if (ids.valueFirst)
        return {"Main", {value, min, max, step}, 0};
    return {"Main", {min, max, value, step}, 0};
}

void VarResBase::setVal(double value)
{
    double v = value > m_maxVal ? m_maxVal : value < m_minVal ? m_minVal : value;
    const double span = m_maxVal - m_minVal;
    if (span == 0) {
        v = m_minVal;  // a range of zero width holds only its minimum
    } else {
        // Example: with a range of 0 to 1000, 123.7 gives n = trunc(123.7 x 1000 / 1000) = 123 and
        // then v = 123; the grid truncates toward the minimum instead of rounding.
        const double n = std::trunc(scaled(v - m_minVal, 1000, span));
        v = scaled(n, span, 1000) + m_minVal;
    }
    store(v);
}

void VarResBase::setDialValue(int dial)
{
    // Over a range of 0 to 1000, dial 500 gives 500 and dial 1200 gives 1200, outside the range,
    // because nothing clamps here.
    store(scaled(m_maxVal - m_minVal, dial, 1000) + m_minVal);
}

void VarResBase::store(double value)
{
    if (m_step > 0) {
        // The nearest multiple, halves away from zero, taken in floating
        // point so that no ratio of value to step overflows an integer. It
        // is not clamped again.
        const double snapped = m_step * std::round(value / m_step);
        if (std::isfinite(snapped))
            value = snapped;
    }
    m_value = value;
    dialChanged();
}

void VarResBase::setStep(double step)
{
    m_step = step < 0 ? 0 : step;
}

bool VarResBase::setMaxVal(double value)
{
    // Asking for 5 with a minimum of 10 sets the maximum to 10, a zero-width range that setVal
    // pins to its minimum.
    return setRange(m_minVal, std::max(m_minVal, std::max(value, 1e-12)), m_maxId, value);
}

bool VarResBase::setMinVal(double value)
{
    return setRange(std::min(m_maxVal, std::max(value, 1e-12)), m_maxVal, m_minId, value);
}

bool VarResBase::setRange(double min, double max, const std::string& property, double asked)
{
    // An infinite bound, as from setMaxVal(infinity), makes the width infinite and is refused
    // here.
    if (!std::isfinite(max - min))
        return refuse_value(Dialed::getId(), property, asked, "would make a range wider than a number can hold");
    m_minVal = min;
    m_maxVal = max;
    reapplyVal();
    return true;
}

void VarResBase::markChanged()
{
    valueChanged = true;
}

void VarResBase::setLinkedValue(double value, int index)
{
    if (index == 0)
        Dialed::setLinkedValue(value, index);
    else
        setVal(value);
}

void VarResBase::initialize()
{
    valueChanged = true;
}

void VarResBase::applyResistance(double ohms)
{
    // A NaN goes to zero admittance instead of being handed to setRes.
    if (std::isnan(ohms))
        setAdmit(0);
    else
        setRes(ohms);
}
