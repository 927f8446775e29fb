#pragma once

#include <memory>
#include <string>

#include "components/logic/LogicComponent.h"

class ItemDescriptor;

// An eight-bit serial-in, parallel-out shift register: data "<id>-in0",
// clock "-in1", reset "-in2", output enable "-in3" (low enables), outputs
// Q0 to Q7 "<id>-out0" to "-out7". Every rising clock edge shifts Q0 -> Q1
// ... Q6 -> Q7 and loads the data level into Q0; the data input is sampled
// at the edges only. The reset (active low unless "Reset_Inverted" is
// false, so an open reset pin clears the register by default) clears all
// outputs at any time and wins over an edge. A high output enable puts the
// outputs into high impedance while the register goes on shifting.
//
// Threads: "Reset_Inverted" re-stamps the reset pin and "Clock_Inverted" the
// clock pin: both pause a running run around the change.
class ShiftReg : public LogicComponent
{
public:
    ShiftReg(std::string type, std::string id);

    void setResetInverted(bool inverted);
    bool getResetInverted() const { return m_resetInverted; }

    void stamp() override;
    void voltChanged() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    bool m_resetInverted = true;
};
