#pragma once

#include <memory>
#include <string>

#include "components/active/SwitchedElement.h"

class ItemDescriptor;
class eResistor;

// The triac: two junction diodes in anti-parallel from "<id>-lPin" to the
// mid node, a main resistor "<id>-resistor" from the mid node to
// "<id>-rPin" (0.01 Ohm on, 1 MOhm off), and a gate resistor "<id>-gateRes"
// of "GateRes" from the gate "<id>-gPin" to "<id>-rPin".
//
// A gate current above "TrigCurr" in either direction fires it; it holds
// while the main current, in either direction, is not below "HoldCurr".
// Switching only re-stamps the main resistor: the triac never asks the
// settle loop for another pass. A new "GateRes" reaches the gate resistor
// at the next step window.
class Triac : public GatedSwitch
{
public:
    Triac(std::string type, std::string id);
    ~Triac() override;

    void stamp() override;
    void voltChanged() override;

    eResistor* getMainResistor() const { return m_mainRes; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // The gate resistor at "GateRes".
    void reapply() override;

    eResistor* m_mainRes;
};
