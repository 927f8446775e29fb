#pragma once

// Rails on the pins of logic devices and the outputs read back, for the
// logic component tests.

#include <string>
#include <vector>

#include "components/common/PartCircuit.h"
#include "framework/IoPin.h"

namespace logic_parts {

// A rail of its own on `pin`, at `volts`; its id is "Rail-" + the pin id.
inline std::string rail_on(const std::string& pin, const std::string& volts = "0")
{
    return part_test::item("Rail", "Rail-" + pin, {{"Voltage", volts}})
           + part_test::wire("Rail-" + pin + "-outnod", pin);
}

// Rails on several pins at once.
inline std::string rails_on(const std::vector<std::string>& pins, const std::string& volts = "0")
{
    std::string text;
    for (const std::string& pin : pins)
        text += rail_on(pin, volts);
    return text;
}

// Sets the rail on `pin` high (5 V) or low (0 V).
inline bool drive(part_test::PartCircuit& c, const std::string& pin, bool high)
{
    return c.set("Rail-" + pin, "Voltage", high ? "5" : "0");
}

inline IoPin* io_pin(part_test::PartCircuit& c, const std::string& pin)
{
    return dynamic_cast<IoPin*>(c.circuit()->getPin(pin));
}

// The logical level last given to an output pin.
inline bool out_high(part_test::PartCircuit& c, const std::string& pin)
{
    IoPin* p = io_pin(c, pin);
    EXPECT_NE(p, nullptr) << "no digital pin " << pin;
    return p && p->getOutState();
}

// The levels of "<device>-out0" ... "-out<count - 1>" as a word.
inline unsigned out_word(part_test::PartCircuit& c, const std::string& device, int count)
{
    unsigned word = 0;
    for (int k = 0; k < count; ++k) {
        if (out_high(c, device + "-out" + std::to_string(k)))
            word |= 1u << k;
    }
    return word;
}

}  // namespace logic_parts
