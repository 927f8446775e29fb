#pragma once

#include <memory>
#include <string>

#include "components/active/SwitchedElement.h"

class ItemDescriptor;
class eResistor;

// The thyristor: a junction diode from the anode "<id>-lPin" to the mid
// node, an anode resistor "<id>-resistorA" from the mid node to the cathode
// "<id>-rPin" (0.0105 Ohm on, 1 MOhm off), and a gate resistor
// "<id>-resistorC" of "GateRes" from the gate "<id>-gPin" to the cathode.
//
// One figure decides the state, F = IA / HoldCurr + IG / TrigCurr (anode
// and gate currents, signed): on while F > 1. While both the anode and the
// gate stand within 10 mV of the cathode nothing is evaluated, so a
// de-energised thyristor keeps its state. A new "GateRes" reaches the gate
// resistor at the next start.
class SCR : public GatedSwitch
{
public:
    SCR(std::string type, std::string id);
    ~SCR() override;

    void stamp() override;
    void voltChanged() override;

    eResistor* getAnodeResistor() const { return m_anodeRes; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    eResistor* m_anodeRes;
};
