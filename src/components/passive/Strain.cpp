/*
 * Turns the gauge's force value and the two temperatures into a resistance and hands it to the
 * shared variable-resistor code. Every path, whether a window update, a change while stopped or a
 * run's start, goes through updateStep. That method recomputes only when a value change is
 * pending.
 */
#include "components/passive/Strain.h"

#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

Strain::Strain(std::string type, std::string id) : VarResBase(std::move(type), std::move(id))
{
    // At 0 N and equal temperatures, both terms below vanish, leaving the bare 120 ohms.
    setVal(0);
    addPropGroup(mainGroup({"Force_N", "Min_Force_N", "Minimum Value", "Max_Force_N", "Maximum Value", "N", true}));
    addPropGroup(
        {"Parameters",
         {new doubleProp<Strain>("Ref_Temp", "Ref. Temperature", "ºC", this, &Strain::getRefTemp, &Strain::setRefTemp,
                                 0, "double"),
          new doubleProp<Strain>("Temp", "Temperature", "ºC", this, &Strain::getTemp, &Strain::setTemp, 0, "double")},
         0});
    addPropGroup({"Dial", dialProps(), 2});
}

Strain::~Strain() = default;

double Strain::resistanceFor(double force) const
{
    const double twoPoisson = kPoisson + kPoisson;
    // With Poisson 0.3, this is 0.4 x 1.3 + 1.6 = 2.12; after the transverse loss, effective is
    // 2.0988.
    const double gaugeFactor = (1 - twoPoisson) * kResistivityCoef + (twoPoisson + 1);
    const double effective = (1 - kTransverseSens) * gaugeFactor;
    // At 1000 N: 2.0988 x 120 x 1000 / (6.9e10 x 5e-7) is about 7.30 ohms, giving about 127.3
    // ohms.
    const double fromLoad = ((effective * kGaugeRes) * force) / (kYoungModulus * (kWidth * kThickness));
    const double fromTemp = ((kSpecimenExpansion - kGaugeExpansion) * effective + kTempCoef)
                            * (m_temp.load() - m_refTemp.load()) * kGaugeRes;
    return (kGaugeRes + fromLoad) + fromTemp;
}

void Strain::updateStep()
{
    if (takeValueChanged())
        applyResistance(resistanceFor(getVal()));
}

void Strain::markChanged()
{
    updateStep();
}

void Strain::initialize()
{
    updateStep();
}

ITEM_CLASS(Strain, "Strain")
