#pragma once

#include <string>

#include "components/passive/VarResBase.h"

// Base of the temperature sensors: the value is the temperature in ºC, 25
// after construction in a range of 0 to 200 that, unlike the other dial
// parts', may reach below zero (no 1e-12 floor on either end).
//
// Construction leaves the first resistance pending: until the sensor's
// first update the element keeps the 0.01 S of a new resistor.
class ThermistorBase : public VarResBase
{
public:
    ThermistorBase(std::string type, std::string id);
    ~ThermistorBase() override;

    bool setMaxVal(double celsius) override;
    bool setMinVal(double celsius) override;
};
