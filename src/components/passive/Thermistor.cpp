/*
 * Evaluates the B-parameter law from the atomic B and R25 and passes the result to the shared
 * variable-resistor code. The parameter setters only store a value and mark it pending, so
 * updateStep is the one place the resistance is recomputed.
 */
#include "components/passive/Thermistor.h"

#include <cmath>
#include <limits>

#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

Thermistor::Thermistor(std::string type, std::string id) : ThermistorBase(std::move(type), std::move(id))
{
    addPropGroup(
        {"Parameters",
         {new intProp<Thermistor>("B", "B", "", this, &Thermistor::getB, &Thermistor::setB, 0, "uint"),
          new intProp<Thermistor>("R25", "R25", "Ω", this, &Thermistor::getR25, &Thermistor::setR25, 0, "uint")},
         0});
    addPropGroup({"Dial", dialProps(), 2});
}

Thermistor::~Thermistor() = default;

void Thermistor::setB(int kelvin)
{
    m_bValue = kelvin;
    // The temperature did not change, so this flag is what makes the next updateStep recompute.
    valueChanged = true;
}

void Thermistor::setR25(int ohms)
{
    m_r25 = ohms;
    valueChanged = true;
}

double Thermistor::resistanceFor(double celsius) const
{
    const double kelvin = 273.15 + celsius;
    // The law divides by the absolute temperature: nothing conducts at or
    // below absolute zero.
    if (kelvin <= 0)
        return std::numeric_limits<double>::infinity();
    // At 25 ºC the numerator is 0, so x is 0 and the result is R25. At 0 ºC, x is 25 / (273.15 x
    // 298.15) x 3455, about 1.061, giving about 28.9 kilohms.
    const double x = ((298.15 - kelvin) / (kelvin * 298.15)) * static_cast<double>(m_bValue.load());
    // The base is 2.7182 (not e): the law's published numbers use it.
    return static_cast<double>(m_r25.load()) * std::pow(2.7182, x);
}

void Thermistor::updateStep()
{
    if (takeValueChanged())
        applyResistance(resistanceFor(getVal()));
}

ITEM_CLASS(Thermistor, "Thermistor")
