#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/logic/LogicComponent.h"

class ItemDescriptor;

// Digital to analog converter: the N inputs "<id>-in0" ... (input i weighs
// 2^i) set the output "<id>-out0" to value x "Vref" / (2^N - 1), a delay of
// "Tpd_ps" x "pd_n" after an input changes. A run starts with the output at
// the pin's high level (the family's on a new DAC, the last converted
// voltage afterwards) until an input changes.
class DAC : public LogicComponent
{
public:
    DAC(std::string type, std::string id);

    // "Num_Bits", 1 to 31: every write rebuilds the pins (they lose their
    // wires) and stops a running run.
    bool setNumBits(int bits);
    void setVref(double volts) { m_vRef = volts; }
    double getVref() const { return m_vRef; }

    void stamp() override;
    void voltChanged() override;
    // Drives the output at the converted voltage.
    void runEvent() override;

    static constexpr int kMaxBits = 31;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    std::atomic<double> m_vRef{5.0};
    double m_maxValue = 255;
    int m_dacValue = 0;
};
