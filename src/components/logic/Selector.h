#pragma once

#include <string>

#include "components/logic/LogicComponent.h"

// Base of the multiplexer and the demultiplexer: three select inputs S0 to
// S2 choose one of eight lines (the multiplexer's data inputs, the
// demultiplexer's outputs), and an output-enable pin, active low, is always
// in use. "Address_Bits" (1 to 3) says how many selects and lines are in
// use; lowering it takes the pins out of range off their wires for good.
// The select value counts all three selects whatever "Address_Bits" says.
class Selector : public LogicComponent
{
public:
    Selector(std::string type, std::string id);

    // Clamps to 1..3, stops a running run and takes the selects and lines
    // out of range off their wires.
    void setAddrBits(int bits);
    int getAddrBits() const { return m_addrBits; }

    void stamp() override;

protected:
    // Select input k (0 to 2) and line k (0 to 7) of the device.
    virtual IoPin* selectPin(int k) = 0;
    virtual IoPin* linePin(int k) = 0;
    // The value of S0 + 2 S1 + 4 S2, each as its pin reads.
    unsigned selectValue();
    // "Address_Bits" with the type text of the device; it applies only a
    // value that differs from the present one.
    comProperty* addressBitsProp(const std::string& type);

    int m_addrBits = 0;

private:
    void setAddressBitsProperty(int bits);
};
