#pragma once

// A 16-bit ripple counter of T flip-flops "F-0" to "F-15" (T high, set and
// reset unused), each !Q ("out1") clocking the next; the first flip-flop's
// clock input is wired to `clockPin`, whose source the caller adds. Every
// rising edge there counts the Q outputs up by one.

#include <cstdint>
#include <string>

#include "BenchCircuit.h"
#include "components/logic/FlipFlopBase.h"
#include "framework/IoPin.h"

namespace bench {

constexpr int kRippleBits = 16;

inline std::string ripple_flip_flop(int k)
{
    return "F-" + std::to_string(k);
}

inline std::string ripple_counter(const std::string& clockPin)
{
    std::string text;
    for (int k = 0; k < kRippleBits; ++k) {
        // A pin takes one wire: every T input gets a rail of its own.
        const std::string t = "Rail-T" + std::to_string(k);
        text += item("FlipFlopT", ripple_flip_flop(k), "UseRS=\"false\"") + item("Rail", t, "Voltage=\"5\"");
        text += wire("Connector-T" + std::to_string(k), t + "-outnod", ripple_flip_flop(k) + "-in0");
        const std::string clock = k == 0 ? clockPin : ripple_flip_flop(k - 1) + "-out1";
        text += wire("Connector-C" + std::to_string(k), clock, ripple_flip_flop(k) + "-in3");
    }
    return text;
}

// The count that the Q outputs show, bit k from flip-flop k.
inline std::uint32_t ripple_count(ManualCircuit& c)
{
    std::uint32_t value = 0;
    for (int k = 0; k < kRippleBits; ++k) {
        auto* f = dynamic_cast<FlipFlopBase*>(c.circuit()->getComponent(ripple_flip_flop(k)));
        if (f && f->getOutPins()[0]->getOutState())
            value |= 1u << k;
    }
    return value;
}

}  // namespace bench
