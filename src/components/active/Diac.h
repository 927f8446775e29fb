#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/active/SwitchedElement.h"

class ItemDescriptor;
class eResistor;

// The diac: two junction diodes in anti-parallel from "<id>-lPin" to the
// mid node, and a resistor "<id>-resistor" from the mid node to "<id>-rPin"
// switched between "ResOff" and "ResOn". It turns on when the voltage
// across it exceeds "BrkVolt" in either direction, and off when its current
// falls below "HoldCurr" while the voltage is not above the breakdown.
class Diac : public SwitchedElement
{
public:
    Diac(std::string type, std::string id);
    ~Diac() override;

    void stamp() override;
    void voltChanged() override;

    double getResOn() const { return m_resOn.load(); }
    void setResOn(double ohms) { store(m_resOn, ohms); }
    double getResOff() const { return m_resOff.load(); }
    void setResOff(double ohms) { store(m_resOff, ohms); }
    double getBrkVolt() const { return m_brkVolt.load(); }
    void setBrkVolt(double volts) { store(m_brkVolt, volts); }
    double getHoldCurr() const { return m_holdCurr.load(); }
    void setHoldCurr(double amperes) { store(m_holdCurr, amperes); }

    eResistor* getResistor() const { return m_resistor; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // The switched resistor at the resistance of the present state.
    void reapply() override;

    eResistor* m_resistor;
    std::atomic<double> m_resOn{500};
    std::atomic<double> m_resOff{1e8};
    std::atomic<double> m_brkVolt{30};
    std::atomic<double> m_holdCurr{0.01};
};
