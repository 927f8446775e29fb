#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/logic/LogicComponent.h"

class ItemDescriptor;

// Analog to digital converter: the voltage of "<id>-in0" against "Vref"
// gives a code of N bits on "<id>-out0" ... (output i weighs 2^i), in the
// same step: trunc(v x (2^N - 1) / Vref + 0.1), from 0 to full scale.
class ADC : public LogicComponent
{
public:
    ADC(std::string type, std::string id);

    // "Num_Bits", 1 to 31: every write rebuilds the pins (they lose their
    // wires) and stops a running run.
    bool setNumBits(int bits);
    // Refuses 0 and below: the conversion divides by it.
    bool setVref(double volts);
    double getVref() const { return m_vRef; }

    void stamp() override;
    void voltChanged() override;

    static constexpr int kMaxBits = 31;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    std::atomic<double> m_vRef{5.0};
    double m_maxValue = 255;
};
