/*
 * Turns VarResBase's illuminance value into a resistance whenever a change is pending. The
 * parameter setters store their atomic, then raise valueChanged, and updateStep applies R1 x
 * lux^-gamma.
 */
#include "components/passive/Ldr.h"

#include <cmath>

#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

Ldr::Ldr(std::string type, std::string id) : VarResBase(std::move(type), std::move(id))
{
    setVal(1);
    addPropGroup(mainGroup({"Lux", "Min_Lux", "Minimum Value", "Max_Lux", "Maximum Value", "Lux", true}));
    addPropGroup({"Parameters",
                  {new doubleProp<Ldr>("Gamma", "Gamma", "", this, &Ldr::getGamma, &Ldr::setGamma, 0, "double"),
                   new intProp<Ldr>("R1", "R1", "Ω", this, &Ldr::getR1, &Ldr::setR1, 0, "uint")},
                  0});
    addPropGroup({"Dial", dialProps(), 0});
}

Ldr::~Ldr() = default;

void Ldr::setGamma(double gamma)
{
    m_gamma = gamma;
    valueChanged = true;
}

void Ldr::setR1(int ohms)
{
    m_r1 = ohms;
    valueChanged = true;
}

void Ldr::updateStep()
{
    if (takeValueChanged())
        applyResistance(static_cast<double>(m_r1.load()) * std::pow(getVal(), -m_gamma.load()));
}

ITEM_CLASS(Ldr, "LDR")
