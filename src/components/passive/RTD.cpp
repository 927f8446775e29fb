/*
 * Maps ThermistorBase's temperature value to a resistance whenever a change is pending, through
 * resistanceFor and the stored R0.
 */
#include "components/passive/RTD.h"

#include <cmath>

#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

RTD::RTD(std::string type, std::string id) : ThermistorBase(std::move(type), std::move(id))
{
    addPropGroup(
        {"Parameters", {new doubleProp<RTD>("R0", "R0", "Ω", this, &RTD::getR0, &RTD::setR0, 0, "double")}, 0});
    addPropGroup({"Dial", dialProps(), 2});
}

RTD::~RTD() = default;

double RTD::resistanceFor(double celsius) const
{
    const double r0 = m_r0.load();
    // E.g. 100 ºC with R0 = 100 Ω: (0.39083 + 1 - 0.005775) x 100 is about 138.5 Ω; the cubic term
    // is added only below 0 ºC.
    double ohms = (kCoefA * celsius + 1 + kCoefB * celsius * celsius) * r0;
    if (celsius < 0)
        ohms = ohms + r0 * kCoefC * (celsius - 100) * std::pow(celsius, 3);
    return ohms;
}

void RTD::updateStep()
{
    if (takeValueChanged())
        applyResistance(resistanceFor(getVal()));
}

ITEM_CLASS(RTD, "RTD")
